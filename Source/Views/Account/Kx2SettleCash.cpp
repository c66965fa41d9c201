#include "Kx2SettleCash.h"

#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "eButton.h"

#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QLabel>

using Fennick::TColorCheckBox;
using Fennick::TColorCombobox;
using Fennick::TColorEdit;

namespace settlecash {

struct RegisterSettleCash {
    RegisterSettleCash() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2SettleCashView); });
    }
} registerSettleCash;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

QString clientApp(const char* key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).trimmed();
}

bool on(const QString& value) {
    return value.startsWith(u'Y') || value.startsWith(u'y');
}

}  // namespace settlecash

TKx2SettleCashView::TKx2SettleCashView(QWidget* owner) : TKx2SettleBaseView(owner) {
    setObjectName(QStringLiteral("Kx2SettleCashView"));
}

TKx2SettleCashView::~TKx2SettleCashView() = default;

int TKx2SettleCashView::GetFrameMenuItemIndex() const {
    return NewCategoryStyle() ? 12 : 18;
}

QString TKx2SettleCashView::GetMenuCaption() const {
    return NewCategoryStyle() ? Text("Cash Adjustment")
                                          : Text("Cash Settlement");
}

bool TKx2SettleCashView::GetIsVisible() const {
    return Entitled(QStringLiteral("SIMAKER")) &&
           (Entitled(QStringLiteral("CD")) || Entitled(QStringLiteral("CW")));
}

TFrameKx2Base* TKx2SettleCashView::Clone() {
    auto* view = new TKx2SettleCashView;
    view->CreateView();
    return view;
}

void TKx2SettleCashView::CreateView() {
    resize(215, 265);
    buildCommon();
    lCurrency = fieldLabel("lCurrency", QStringLiteral("Currency"), 76);
    cbCurrency = new TColorCombobox(this);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    cbCurrency->setEditable(false);
    cbCurrency->setGeometry(100, 74, 103, 22);
    lAmount = fieldLabel("lAmount", QStringLiteral("Amount"), 102);
    eAmount = new TColorEdit(this);
    eAmount->setObjectName(QStringLiteral("eAmount"));
    eAmount->setGeometry(100, 100, 103, 22);
    acceptNumbersOnly(eAmount);
    connect(eAmount, &QLineEdit::editingFinished, this, [this] { eAmountExit(); });
    LoadChoices();
    cbCreditTransfer = new TColorCheckBox(this);
    cbCreditTransfer->setObjectName(QStringLiteral("cbCreditTransfer"));
    cbCreditTransfer->setText(QStringLiteral("Credit Transfer"));
    cbCreditTransfer->setGeometry(cbDVP->x(), eDVP->geometry().bottom() + 5, 150, 20);
    cbCreditTransfer->setVisible(FCreditTransfer);
    placeButtonsBelow(FCreditTransfer ? cbCreditTransfer->geometry().bottom() + 1
                                      : eDVP->geometry().bottom() + 1);
    orderTabs(cbCurrency, eAmount);
    connect(bSend, &QPushButton::clicked, this, [this] { bSendClick(); });
    startListening();
}

void TKx2SettleCashView::LoadChoices() {
    cbCurrency->clear();
    FCNYMode = !settlecash::config()
                    .GetStrValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctMapExchList"))
                    .trimmed()
                    .isEmpty();
    if (FCNYMode) {
        cbCurrency->addItems({QStringLiteral("HKD"), QStringLiteral("CNY")});
    } else {
        const QString base = TCurrencyProcessor::BaseCurrency();
        if (!base.isEmpty())
            cbCurrency->addItem(base);
        TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
        for (int i = 0; i < currencies.CurrencyCount(); ++i) {
            const QString code = currencies.CurrencyAt(i)->Code.trimmed();
            if (!code.isEmpty() && code != base && cbCurrency->findText(code) < 0)
                cbCurrency->addItem(code);
        }
    }
    cbCurrency->setCurrentIndex(cbCurrency->count() > 0 ? 0 : -1);
    rDeposit->setEnabled(Entitled(QStringLiteral("CD")));
    rWithdraw->setEnabled(Entitled(QStringLiteral("CW")));
    FSymbolIsCurrency = settlecash::on(settlecash::clientApp("ST_Symbol"));
    FCreditTransfer = settlecash::on(settlecash::clientApp("SettlementCT"));
    FConditionType = ClientAppNumber("ConditionType", 0);
    const QString exchange = settlecash::clientApp("SettleCashExch");
    FExchange = exchange.isEmpty() ? QStringLiteral("MANU") : exchange;
    FSendOutStatus = ClientAppNumber("SettleCashSendOutStatus", 5);
    LoadReferences();
}

void TKx2SettleCashView::eAmountExit() {
    QString text = eAmount->text();
    text.remove(u',');
    double value = 0;
    if (ReadSettlementNumber(text, value))
        eAmount->setText(rt::FormatFloat(QStringLiteral("#,##0.###"), value));
}

void TKx2SettleCashView::clearOwnFields() {
    cbCurrency->setCurrentIndex(-1);
    eAmount->clear();
    cbCreditTransfer->setChecked(false);
}

void TKx2SettleCashView::bSendClick() {
    if (!Entitled(QStringLiteral("SIMAKER")))
        return;
    if (!CheckCommon())
        return;
    TSettlementFields f;
    f.flagWord = SettlementFlagWord(FConditionType);
    if (!rDeposit->isChecked() && !rWithdraw->isChecked()) {
        KX2ShowMessage(rt::moduleText(QStringLiteral("Please select Deposit/Withdraw")));
        return;
    }
    f.side = rDeposit->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    f.currency = cbCurrency->currentText();
    if (f.currency.isEmpty()) {
        KX2ShowMessage(QStringLiteral("please select a currency!"));
        return;
    }
    double amount = 0;
    if (!ReadSettlementNumber(eAmount->text(), amount)) {
        KX2ShowMessage(QStringLiteral("please input numerical for amount!"));
        return;
    }
    // Nothing moves for a zero amount, and the direction says which way the money goes: a
    // signed amount would turn a deposit into a withdrawal.
    if (amount <= 0) {
        KX2ShowMessage(QStringLiteral("please input an amount greater than zero!"));
        return;
    }
    f.dvp = cbDVP->isChecked();
    double dvp = 0;
    if (f.dvp && !ReadSettlementNumber(eDVP->text(), dvp)) {
        KX2ShowMessage(QStringLiteral("please input numerical for DVP amount!"));
        return;
    }
    f.amount = eAmount->text().remove(u',').trimmed();
    f.quantity = QStringLiteral("1");
    f.account = AccountEdit->text().trimmed();
    f.symbol = FSymbolIsCurrency ? f.currency : QStringLiteral("HKD");
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        f.user = session->GetLoginID();
    f.exchange = FExchange;
    f.sendOutStatus = FSendOutStatus;
    f.reference = cbReference->currentText();
    f.dvpAmount = eDVP->text();
    f.creditTransfer = FCreditTransfer && cbCreditTransfer->isChecked();
    f.guid = NewSettlementGuid();
    QString line;
    try {
        line = CashSettlementLine(f);
    } catch (const EUnsafeRecordValue&) {
        KX2ShowMessage(RecordTextError(QStringLiteral("|")));
        return;
    }
    Send(line, true);
}
