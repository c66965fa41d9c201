// The warning dialog of orders the order server's checks refused, and the choice that
// places them again.
#include "Alerter.h"

#include "AccountModel.h"
#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "MsgForm.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtSysUtils.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

TRecordServices& warningServices() {
    return TRecordServices::Instance();
}

QString clientApp(const char* key) {
    return warningServices().ClientApp(QLatin1String(key));
}

QString staticAttr(const QString& symbol, int id) {
    const TRecordServices::SymbolItem item = warningServices().SymbolOfStatic(symbol);
    return item.has() ? item.item->getValue(id) : QString();
}

// A "464" parameter in the text: "d" amounts with six decimals at most, "n" whole numbers.
QString parameterText(const QString& parameter) {
    const auto number = [&parameter](const char* mask) {
        double value = 0;
        const QString digits = parameter.mid(1).trimmed();
        if (!rt::TryStrToFloat(digits, value))
            return parameter;
        return rt::FormatFloat(QLatin1String(mask), value);
    };
    if (parameter.startsWith(u'd'))
        return number("#,##0.######");
    if (parameter.startsWith(u'n'))
        return number("#,##0");
    return parameter;
}

}  // namespace

bool TAlerter::IsSelfTradeError(const TzubOrder& order) {
    return order.errorCode == -5 && ((order.side == 0 && order.rejectCode == -50006) ||
                                     (order.side == 1 && order.rejectCode == -50007));
}

void TAlerter::setOddLotExchange(TzubOrder& order) const {
    const QString exchange = clientApp("SetOddLot").trimmed();
    if (!exchange.isEmpty())
        order.exchange = exchange;
}

QString TAlerter::GetOrderErrorMessage(const TzubOrder& order) const {
    const int lang = warningServices().Language();
    TResourceMan& texts = TResourceMan::GetInstance();
    QString result;
    const QString items = order.ExtraAttr(QStringLiteral("464"));
    if (!items.isEmpty()) {
        QStringList lines;
        for (const QString& item : GetSplitList(items)) {
            QString text = texts.GetErrorString(item, lang);
            const QStringList parameters = GetSplitList(order.ExtraAttr(item));
            for (int j = 0; j < parameters.size(); ++j)
                text.replace(QStringLiteral("%%1s").arg(j + 1), parameterText(parameters.at(j)));
            lines << text;
        }
        result = lines.join(QStringLiteral("\r\n"));
    } else {
        result = texts.GetErrorString(QString::number(order.rejectCode), lang);
        if (result.isEmpty() && order.errorCode != 2)
            result = texts.GetErrorString(QString::number(order.errorCode), lang);
    }
    if (result.trimmed().isEmpty())
        result = errorMessage(order.message, order.errorCode, order.rejectCode);
    return result;
}

QString TAlerter::currencyLine(const TzubOrder& order) const {
    if (!IsSwitchOn(clientApp("MultiCurrency").trimmed()))
        return QString();
    QString currency = order.currency;
    if (currency.isEmpty())
        currency = staticAttr(order.symbol, 23);
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (accounts && !accounts->IsUnconvertCurrency(order.account, currency)) {
        const QString base = clientApp("BaseCurrency").trimmed();
        currency = base.isEmpty() ? QStringLiteral("HKD") : base;
    }
    const QString amount = order.ExtraAttr(QStringLiteral("amtcur")).trimmed();
    if (!amount.isEmpty())
        currency = amount;
    return QStringLiteral("\r\nCurrency : ") + currency;
}

void TAlerter::HandleCrossErrorOrder(TzubOrder* order, bool cancelled) {
    if (!order || !IsSwitchOn(clientApp("AutoCrossTrade").trimmed()) || !OrderList)
        return;
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    const QString reference = order->ExtraAttr(QStringLiteral("CrossRef"));
    if (!s || order->ExtraAttr(QStringLiteral("CrossOwner")) != s->GetLoginID() ||
        reference.isEmpty())
        return;
    const int code = order->errorCode;
    const bool offersChoice = code == 1 || code == -6 || code == -30 || code == -34 ||
                              (code == -5 && !IsSelfTradeError(*order));
    if (cancelled != offersChoice)
        return;
    TCrossRefItem* item = OrderList->getCrossRefItem(reference);
    if (!item)
        item = OrderList->UpdateCrossRef(reference, QString(), QString());
    if (!item)
        return;
    if (order->side == 0)
        item->SetBuyState(-1);
    else
        item->SetSellState(-1);
}

void TAlerter::dispatcherrorOrder(TzubOrder* order) {
    if (!order)
        return;
    HandleCrossErrorOrder(order, false);
    if (!m_settings.orderErrorAlert || !m_errorHandleActive)
        return;
    if (!order->shortSessionId().isEmpty()) {
        if (order->shortSessionId() != SessionKey())
            return;
    } else if (order->orderSource != SessionOrderSource()) {
        return;
    }
    if (order->exchange == QLatin1String("MANU"))
        return;
    if (!order->riskCtrlLevel().isEmpty() && OnNeedApproveOrder) {
        OnNeedApproveOrder(order);
        return;
    }
    if (OnRequestError)
        OnRequestError(order, 0);
    if (!order->zubOrderNo.isEmpty()) {
        refusedChangeDialog(order);
        return;
    }
    const Settings& s = m_settings;
    const QString message = GetOrderErrorMessage(*order);
    const QString errorHead = QStringLiteral("Error : Account ") + order->account;
    TMsgForm form;
    ColourForm(form);
    form.AnywayBtn->hide();
    form.ApproveBtn->hide();
    form.plApproval->hide();
    form.resize(form.width(), 358);
    const QString shortSellMsg = clientApp("SHORTSELLMSG");
    QString label =
        shortSellMsg.isEmpty() ? errorHead + QStringLiteral("\r\n") + message : shortSellMsg;
    const int code = order->errorCode;
    const int sub = order->rejectCode;
    switch (code) {
        case 1:
            if (s.submitAnywayOn) {
                form.AnywayBtn->show();
                form.plApproval->show();
            }
            if (s.oddLotEntitled) {
                form.ApproveBtn->show();
                form.plApproval->show();
            }
            form.AnywayBtn->setText(QStringLiteral("Submit Anyway"));
            form.ApproveBtn->setText(QStringLiteral("Submit as Odd lot Order"));
            if (s.submitAsOddlotDefaultCancel)
                QWidget::setTabOrder(form.CancelBtn, form.ApproveBtn);
            break;
        case -6:
        case -34:
            label = errorHead + QStringLiteral("\r\n") + message + currencyLine(*order);
            form.ApproveBtn->setText(OnInstanceApproval ? QStringLiteral("Approve it")
                                                        : QStringLiteral("Submit for approval"));
            form.ApproveBtn->show();
            form.plApproval->show();
            break;
        case -30:
            if (sub == -3000002) {
                const QString days = staticAttr(order->symbol, 441);
                label =
                    errorHead + QStringLiteral("\r\n") +
                    (days.isEmpty()
                         ? QStringLiteral("The stock %1 is in delisting period.").arg(order->symbol)
                         : QStringLiteral(
                               "The stock %1 is in delisting period, remaining [%2] trading days.")
                               .arg(order->symbol, days)) +
                    QStringLiteral(" Please note the delisting risk!");
            } else {
                label = errorHead + QStringLiteral("\r\n") + message;
            }
            form.ApproveBtn->setText(QStringLiteral("Confirm"));
            form.ApproveBtn->show();
            break;
        case -19:
            if (sub == -190002 || sub == -190001) {
                label = QStringLiteral("Symbol:") + order->symbol + QStringLiteral("\r\n") +
                        (sub == -190002
                             ? QStringLiteral(
                                   "The contract will be expired soon, cannot open new contract")
                             : QStringLiteral("Cannot trade expired contract"));
                form.CancelBtn->setText(QStringLiteral("OK"));
            }
            break;
        case -5:
            label = errorHead + QStringLiteral(", order qty ") +
                    rt::FormatFloat(QStringLiteral("#,##0.######"), order->qty) +
                    QStringLiteral(" - ") + message;
            if (IsSelfTradeError(*order)) {
                form.CancelBtn->setText(QStringLiteral("OK"));
            } else if (OnInstanceApproval) {
                form.ApproveBtn->setText(QStringLiteral("Approve it"));
                form.ApproveBtn->show();
                form.plApproval->show();
            } else if (!s.shortSellSkip && (order->exchange == QLatin1String("SEHK") ||
                                            order->exchange == QLatin1String("HKFE"))) {
                form.ApproveBtn->setText(QStringLiteral("Submit for approval"));
                form.ApproveBtn->show();
                form.plApproval->show();
            } else if (s.shortSellSkip) {
                form.ApproveBtn->setText(QStringLiteral("Submit Direct"));
                form.ApproveBtn->show();
                form.plApproval->show();
            }
            break;
        default:
            form.CancelBtn->setText(QStringLiteral("OK"));
            break;
    }
    if ((code == -30 && !s.needShowConfirmDialog) || (code != -30 && !s.needShowApproveDialog))
        form.JustShowCancelBtn();
    form.MsgLabel->setText(label);
    runForm(form);
    if (form.PressedButton == TMsgForm::Approve) {
        order->setAppReason(form.GetApprovalReason());
        if (OnInstanceApproval)
            OnInstanceApproval(this, order);
        if (!OnOrderErrorReply)
            return;
        if (code == 1) {
            setOddLotExchange(*order);
            OnOrderErrorReply(order, 1);
        } else if (code == -6 || code == -34) {
            OnOrderErrorReply(order, 3);
        } else if (code == -30) {
            OnOrderErrorReply(order, 5);
        } else if (code == -5) {
            OnOrderErrorReply(order, s.shortSellSkip ? 4 : 3);
        }
    } else if (form.PressedButton == TMsgForm::Anyway) {
        order->setAppReason(form.GetApprovalReason());
        if (code == 1 && OnOrderErrorReply)
            OnOrderErrorReply(order, 2);
    } else {
        HandleCrossErrorOrder(order, true);
    }
}

void TAlerter::refusedChangeDialog(TzubOrder* order) {
    QString message = GetOrderErrorMessage(*order);
    const int code = order->errorCode;
    if (code == -19 && order->rejectCode == -190001)
        message = QStringLiteral("Cannot trade expired contract");
    else if (code == -19 && order->rejectCode == -190004)
        message = QStringLiteral("Price limit check failed");
    QString label = QStringLiteral("Order ") + order->zubOrderNo +
                    QStringLiteral(":Cannot change order: \r\n") + message;
    if (code == -6 || code == -34)
        label += currencyLine(*order);
    TMsgForm form;
    ColourForm(form);
    form.MsgLabel->setText(label);
    form.AnywayBtn->hide();
    if (order->status != 8) {
        form.JustShowCancelBtn();
        runForm(form);
        return;
    }
    form.ApproveBtn->setText(QStringLiteral("Submit for approval"));
    form.ApproveBtn->show();
    form.plApproval->show();
    form.Panel3->show();
    form.resize(form.width(), 458);
    if (IsSwitchOn(clientApp("CancelOutStanding").trimmed()))
        form.rbCancel->setChecked(true);
    else
        form.rbQueue->setChecked(true);
    runForm(form);
    if (form.PressedButton != TMsgForm::Approve)
        return;
    order->setAppReason(form.GetApprovalReason());
    order->instruction = form.CancelChecked ? 32 : 0;
    if (OnOrderChangeErrorReply)
        OnOrderChangeErrorReply(this, order);
}
