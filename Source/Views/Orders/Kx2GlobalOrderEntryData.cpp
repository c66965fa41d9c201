// The global ticket's figures and what keeps them current: the arrangement and information
// labels, the maximum quantity and the position, reverse and replace of an order, the stop
// types, the account's extras, the quantity data and preferences with the listeners that keep
// them, and the order book's filters. Its keyboard is in Kx2GlobalOrderEntryKeys.cpp.
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GlobalOrderEntryHelpers.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "MarketViewSupport.h"
#include "EntrySettings.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2OrderUtils.h"
#include "MktOptionList.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "RiskManModel.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "rtLanguageModule.h"
#include "rtAction.h"
#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>

#include <cmath>

namespace {

using globalentry::focusSelect;
using globalentry::keysClientApp;
using globalentry::keysYes;
using globalentry::kMaxEditQuantity;

}  // namespace

// --- arrangement and information labels ---

void TKx2GlobalOrderEntryFrm::ArrangeControls(bool showResQty) {
    m_showResQty = showResQty;
    if (!FBCANLabel || m_holdArrange)
        return;  // not built yet: the build arranges once it is done
    const int lw = m_labelWidth, rh = m_rowHeight;
    // The options group reaches 2 past the stop price edit of the font size.
    const int groupWidth = m_groupWidth;

    // Buy, Submit over Clear and Recall, then Sell.
    const int bw = btnBuy->width();
    btnBuy->move(3, 5);
    btnSubmit->setGeometry(btnBuy->x() + bw + 2, 5, groupWidth - bw - btnSell->width() - 12,
                           bw / 2 - 6);
    btnClear->setGeometry(btnSubmit->x(), btnSubmit->y() + btnSubmit->height() + 4,
                          groupWidth - bw - btnSell->width() - btnRecall->width() - 14, bw / 2 - 8);
    btnRecall->setGeometry(btnClear->x() + btnClear->width() + 2, btnClear->y() + 1,
                           btnRecall->width(), btnClear->height() - 1);
    btnSell->move(btnSubmit->x() + btnSubmit->width() + 2, 5);
    pnlBtn->setFixedHeight(btnBuy->height() + 10);

    // A lock box beside its edit, lowered by half the difference of their heights, at least 1.
    const auto lockBeside = [](QCheckBox* box, QWidget* edit) {
        box->move(edit->x() + edit->width() + 2,
                  edit->y() + std::max(1, (edit->height() - box->height()) / 2));
    };
    lblMkt->setGeometry(3, 6, lw, rh);
    cmbMkt->move(3 + lw, 2);
    lockBeside(cbMkt, cmbMkt);
    pnlGlobalMkt->setFixedHeight(cmbMkt->y() + cmbMkt->height() + 2);

    // The order column: each label 5 below the row before, its edit 4 above it.
    int y = 6;
    const auto row = [&](QLabel* label, QWidget* edit, QCheckBox* box) {
        if (edit->isHidden()) {
            label->hide();
            if (box)
                box->hide();
            return;
        }
        label->show();
        label->setGeometry(3, y, lw, rh);
        edit->move(3 + lw, y - 4);
        if (box) {
            box->setVisible(box != cbAcct || !m_accountLockHidden);
            lockBeside(box, edit);
        }
        y = std::max(label->y() + label->height(), edit->y() + edit->height()) + 5;
    };
    row(lblAcct, edtAcct, cbAcct);
    lblAcctName->move(3, lblAcct->y() + lblAcct->height() + 4);
    lblAcctName->resize(groupWidth - 3, rh);
    // Broken anew for the label's width and font, the name keeps one line or takes two.
    const QFontMetrics metrics(lblAcctName->font());
    QString name = m_accountName;
    if (metrics.horizontalAdvance(name) > lblAcctName->width()) {
        int n = int(name.size());
        while (n > 1 && metrics.horizontalAdvance(name.left(n)) > lblAcctName->width())
            --n;
        name = name.left(n) + u'\n' + name.mid(n);
        lblAcctName->resize(lblAcctName->width(), 2 * rh);
    }
    lblAcctName->setText(name);
    y = lblAcctName->y() + lblAcctName->height() + 4;
    row(lblSymbol, edtSymbol, cbSymbol);
    lblSymbolName->setVisible(FEntrySymbolName);
    if (FEntrySymbolName) {
        lblSymbolName->setGeometry(3, y, groupWidth - 3, rh);
        y += rh + 5;
    }
    row(lblPrice, edtPrice, cbPrice);
    row(lblQty, edtQty, cbQty);
    edtResQty->setVisible(showResQty);
    row(lblResQty, edtResQty, cbResQty);
    row(lblRefID, edtRefID, cbRefID);
    row(lblRoute, cmbRoute, cbRoute);
    btnCustomInfo->move(cbRoute->x() + cbRoute->width() + 2, cmbRoute->y());
    edtMaxSellQty->setVisible(FShowMaxSellQty);
    edtMaxSellQty->resize(edtQty->width(), edtRefID->height());
    row(lblMaxSellQty, edtMaxSellQty, nullptr);

    // Lot size and amount, then Max(Buy) and Max(Sell): the lines the settings ask for.
    pnlMAXQty->setVisible(FShowMaxBSQty || FShowLotSize);
    const int half = groupWidth / 2 + 10;
    int line = 0;
    for (QLabel* l : {lblLotSize, lblOrderAmt})
        l->setVisible(FShowLotSize);
    for (QLabel* l : {lblMaxBuy, lblMaxSell})
        l->setVisible(FShowMaxBSQty);
    if (FShowLotSize) {
        lblLotSize->setGeometry(0, line, half - 3, rh);
        lblOrderAmt->setGeometry(half, line, groupWidth - half, rh);
        line += rh + 5;
    }
    if (FShowMaxBSQty) {
        lblMaxBuy->setGeometry(0, line, half - 3, rh);
        lblMaxSell->setGeometry(half, line, groupWidth - half, rh);
        line += rh + 5;
    }
    if (!pnlMAXQty->isHidden()) {
        pnlMAXQty->setGeometry(3, y, groupWidth, line - 5);
        y += line;
    }

    // The investor id beside its two-line caption, the BCAN under it, then the HKIDR lines.
    int bottom = y;
    const bool ccog = !cmbCCOGInvestorID->isHidden();
    lblCCOGInvestorID->setVisible(ccog);
    cbCCOGInvestorID->setVisible(ccog);
    if (ccog) {
        lblCCOGInvestorID->setGeometry(3, y, lw, 2 * rh + 2);
        cmbCCOGInvestorID->move(3 + lw, y + 6);
        lockBeside(cbCCOGInvestorID, cmbCCOGInvestorID);
        bottom = y = lblCCOGInvestorID->y() + lblCCOGInvestorID->height();
        y += 5;
    }
    if (!cmbBCAN->isHidden()) {
        cmbBCAN->move(3 + lw, ccog && EnableCCOGInvestorID
                                  ? cmbCCOGInvestorID->y() + cmbCCOGInvestorID->height() + 5
                                  : y);
        lblBCAN->setGeometry(3, cmbBCAN->y() + 6, lw, rh);
        y = cmbBCAN->y() + cmbBCAN->height() + 5;
        bottom = y;
    }
    if (!FBCANLabel->isHidden()) {
        FBCANLabel->move(3, y);
        y += FBCANLabel->height() + 3;
        bottom = y + 7;
    }
    if (!FBCANEdit->isHidden()) {
        FBCANEdit->move(3 + lw + 30, y);
        m_bcanUpdateLabel->setGeometry(3, y + 3, lw + 27, rh);
        FBCANUpdateCheck->move(FBCANEdit->x() + FBCANEdit->width() + 2, y + 3);
        bottom = m_bcanUpdateLabel->y() + m_bcanUpdateLabel->height() + 10;
    }
    pnlOrderInfo->setFixedHeight(bottom);
    cOption->move(cbAcct->x(), cOption->y());
    // The options group asks for the room of what it shows, the rest of the ticket is its own.
    int options = 0;
    for (QWidget* w : gpOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w != FHintWindow)
            options = std::max(options, w->y() + w->height());
    gpOptions->setMinimumHeight(options + 4);
    // Rows the default size does not count (an account's BCANs, its aggregated box) make the
    // ticket taller than its window: the window grows to show them all.
    const int needed = minimumSizeHint().height();
    if (isVisible() && needed > height() && OnResizeRequest)
        OnResizeRequest(this, QRect(0, 0, std::max(width(), GetDefaultBounds().width()), needed));
}

void TKx2GlobalOrderEntryFrm::SetAccountNameText(const QString& text) {
    m_accountName = text;
    // The column places and breaks the name; until it is built the text stands as given.
    if (m_inited && pnlOrderInfo)
        ArrangeControls(m_showResQty);
    else
        lblAcctName->setText(text);
}

QString TKx2GlobalOrderEntryFrm::MaxQtyText(double value) {
    if (value >= 1e9)
        return rt::FormatFloat(QStringLiteral("#,##0.##"), value / 1e9) + u'B';
    if (value >= 1e6)
        return rt::FormatFloat(QStringLiteral("#,##0.##"), value / 1e6) + u'M';
    return rt::FormatFloat(QStringLiteral("#,##0"), value);
}

void TKx2GlobalOrderEntryFrm::UpdateLotSizeLabel() {
    if (!FShowLotSize)
        return;
    const int lot = m_item ? rt::StrToIntDef(m_item->getValue(24).trimmed(), 0) : 0;
    lblLotSize->setText(
        QStringLiteral("Lot Size: ") +
        (lot > 0 ? rt::FormatFloat(QStringLiteral("#,##0"), lot) : QStringLiteral("N/A")));
}

void TKx2GlobalOrderEntryFrm::UpdateMaxBuyLabel() {
    if (!FShowMaxBSQty)
        return;
    const QString account = edtAcct->text().trimmed();
    const double price = edtPrice->GetValueWithoutWarn();
    const double max =
        !account.isEmpty() && !Symbol().isEmpty() && !edtPrice->text().trimmed().isEmpty()
            ? CalcMaxQty(account, Symbol(), price)
            : 0;
    lblMaxBuy->setText(QStringLiteral("Max(Buy): ") + MaxQtyText(max));
    lblMaxBuy->setToolTip(lblMaxBuy->text());
}

void TKx2GlobalOrderEntryFrm::UpdateMaxSellLabel() {
    if (!FShowMaxSellQty && !FShowMaxBSQty)
        return;
    const QString account = edtAcct->text().trimmed();
    QString edit, value;
    if (!cmbCCOGInvestorID->isHidden() && cmbCCOGInvestorID->currentIndex() > 0) {
        // Shares held under another investor id are not this position's to sell.
        edit = value = QStringLiteral("N/A");
    } else if (account.isEmpty() || Symbol().isEmpty()) {
        edit = value = QStringLiteral("0");
    } else {
        const double qty = GetPositionQty(account, Symbol());
        edit = rt::FormatFloat(QStringLiteral("#,##0.#####"), qty);
        value = MaxQtyText(qty);
    }
    edtMaxSellQty->setText(edit);
    lblMaxSell->setText(QStringLiteral("Max(Sell): ") + value);
    lblMaxSell->setToolTip(lblMaxSell->text());
}

void TKx2GlobalOrderEntryFrm::UpdateQtyLabels() {
    UpdateMaxBuyLabel();
    UpdateMaxSellLabel();
    lblOrderAmt->setText(QStringLiteral("Amount: ") +
                         rt::FormatFloat(QStringLiteral("#,##0.00"),
                                         edtPrice->GetValueWithoutWarn() * edtQty->doubleValue()));
}

// --- maximum quantity and position ---

double TKx2GlobalOrderEntryFrm::CalcMaxQty(const QString& account, const QString& symbol,
                                           double price) const {
    if (account.isEmpty() || symbol.isEmpty() || std::fabs(price) < 1e-8)
        return 0;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    int lot = 0;
    double rate = 1;
    QString currency, exchange;
    if (item && item->state != 0) {
        lot = rt::StrToIntDef(item->getValue(24).trimmed(), 0);
        currency = item->getValue(23).trimmed();
        rate = OrderEntryShared::CurrencyRate(currency);
        exchange = item->getValue(20).trimmed();
    }
    // The markets traded in CNY keep their money in the account's twin with the suffix.
    QString id = account;
    const QStringList cnyExchanges =
        rt::splitCommaText(EntrySettings::preference(QStringLiteral("CNYAcctMapExchList")));
    if (!exchange.isEmpty() && cnyExchanges.contains(exchange, Qt::CaseInsensitive))
        GetAcctIDWithCNYSuffix(account, id);
    TAccount* known = nullptr;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        known = accounts->GetAccountInfo(id);
    if (!known || lot == 0)
        return 0;
    const double power = OrderEntryShared::BuyingPower(*known, currency, rate);
    return OrderEntryShared::MaxBuyQuantity(power, price * rate, lot, 1e-10);
}

double TKx2GlobalOrderEntryFrm::GetPositionQty(const QString& account,
                                               const QString& symbol) const {
    return OrderEntryShared::SellablePositionQty(account, symbol, FGCustomer, FT1Markets,
                                                 FIncludeStockSI);
}

// --- reverse and replace ---

void TKx2GlobalOrderEntryFrm::ReverseOrReplace(const TzubOrder& order) {
    if (!order.account.isEmpty() && edtAcct->isEnabled()) {
        edtAcct->setText(order.account);
        emit edtAcct->editingFinished();
    }
    if (!order.symbol.isEmpty() && edtSymbol->isEnabled() && !LoadSymbol(order.symbol))
        return;
    if (!edtPrice->isEnabled() && cbPrice->isEnabled()) {
        cbPrice->setChecked(false);
        edtPrice->setEnabled(true);
    }
    edtPrice->SetValue(order.price);
    if (cbQty->isChecked())
        cbQty->click();
    const double qty = std::min(order.qty, kMaxEditQuantity);
    if (edtQty->Rules().SupportFraction)
        edtQty->SetValue(qty);
    else
        edtQty->SetValue(int(std::trunc(qty)));
    FOrder->assign(order);
    LoadOrderOptions(*FOrder);
    if (order.side == 0)
        btnBuyClick();
    else if (order.side == 1)
        btnSellClick();
    focusSelect(edtPrice);
}

// --- stop types ---

QString TKx2GlobalOrderEntryFrm::StopTypeKey() const {
    if (cmbStopOrdType->isHidden())
        return FStopTypeKeys.isEmpty() ? QString() : FStopTypeKeys.first();
    return FStopTypeKeys.value(cmbStopOrdType->currentIndex());
}

bool TKx2GlobalOrderEntryFrm::IsStopMarket() const {
    return cbStop->isChecked() && StopTypeKey() == QLatin1String("STOPMKT");
}

void TKx2GlobalOrderEntryFrm::RebuildStopTypes(bool noStopMarket, bool forceOff,
                                               const QString& exchange) {
    if (!cmbStopOrdType->isHidden()) {
        const QString kept = StopTypeKey();
        const QSignalBlocker block(cmbStopOrdType);
        cmbStopOrdType->clear();
        FStopTypeKeys.clear();
        if (m_stopLimitAllowed) {
            FStopTypeKeys << QStringLiteral("STOPLIMIT");
            cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Limit")));
        }
        if (m_stopMarketAllowed && !noStopMarket) {
            FStopTypeKeys << QStringLiteral("STOPMKT");
            cmbStopOrdType->addItem(rt::moduleText(QStringLiteral("Stop Market")));
        }
        cmbStopOrdType->setCurrentIndex(
            FStopTypeKeys.isEmpty() ? -1 : std::max(0, int(FStopTypeKeys.indexOf(kept))));
    }
    const QString upper = exchange.toUpper();
    if (forceOff ||
        (noStopMarket && upper != QLatin1String("SEHK") && upper != QLatin1String("HKFE"))) {
        cbStop->setChecked(false);
        cbStop->setEnabled(false);
        cmbStopOrdType->setEnabled(false);
    } else if (!FChangeMode) {
        cbStop->setEnabled(!cOption->isChecked());
        cmbStopOrdType->setEnabled(cbStop->isChecked());
    }
    if (cOption->isChecked() || FChangeMode) {
        cbStop->setEnabled(false);
        cmbStopOrdType->setEnabled(false);
    }
}

// --- the account's extras ---

void TKx2GlobalOrderEntryFrm::RefreshAccountExtras() {
    // However the rows end up, the column closes up around them.
    struct Rearrange {
        TKx2GlobalOrderEntryFrm* ticket;
        ~Rearrange() { ticket->ArrangeControls(ticket->m_showResQty); }
    } rearrange{this};
    // A change shows the extras its order carries, set when it was loaded; data arriving
    // for its symbol later does not bring back what the order has not.
    if (FChangeMode)
        return;
    const QString account = edtAcct->text().trimmed();
    const bool keepUpdate = keysYes(keysClientApp("ClearIgnoreBCAN")) &&
                            FBCANUpdateCheck->isChecked() && cbAcct->isChecked() &&
                            !account.isEmpty();
    lblBCAN->hide();
    cmbBCAN->hide();
    cmbBCAN->clear();
    FBCANLabel->hide();
    if (!keepUpdate)
        for (QWidget* w :
             {static_cast<QWidget*>(FBCANUpdateCheck), static_cast<QWidget*>(FBCANEdit),
              static_cast<QWidget*>(m_bcanUpdateLabel)})
            if (w)
                w->hide();
    FAggregatedCheck->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(lblCCOGInvestorID), static_cast<QWidget*>(cmbCCOGInvestorID),
          static_cast<QWidget*>(cbCCOGInvestorID)})
        w->hide();
    RefreshCCOGInvestorIDs();
    if (!m_item)
        return;
    const QString exchange = m_item->getValue(20).trimmed().toUpper();
    TAccountModel* accounts = TAccountModel::GetInstance();
    const bool visible = !account.isEmpty();
    // The investor ids only for an A-share and an account that has some.
    const bool ccog = EnableCCOGInvestorID && visible && FAShareExchanges.contains(exchange) &&
                      cmbCCOGInvestorID->count() > 1;
    for (QWidget* w :
         {static_cast<QWidget*>(lblCCOGInvestorID), static_cast<QWidget*>(cmbCCOGInvestorID),
          static_cast<QWidget*>(cbCCOGInvestorID)})
        w->setVisible(ccog);
    if (visible && accounts && FAShareExchanges.contains(exchange)) {
        QString text;
        accounts->GetBCAN(account, text);
        QStringList ids;
        for (const QString& id : rt::splitCommaText(text))
            if (!id.trimmed().isEmpty())
                ids << id.trimmed();
        cmbBCAN->addItems(ids);
        if (!ids.isEmpty()) {
            const int at = int(ids.indexOf(m_selectedBCAN));
            cmbBCAN->setCurrentIndex(at >= 0 ? at : 0);
            m_selectedBCAN = cmbBCAN->currentText();
        }
        // A single BCAN goes with the order without asking.
        lblBCAN->setVisible(ids.size() > 1);
        cmbBCAN->setVisible(ids.size() > 1);
    }
    FBCANList.clear();
    const bool deskOrAE = TKx2ApplicationProfile::GetInstance().Mode != 1;
    if (exchange == QLatin1String("SEHK") && deskOrAE) {
        if (visible && accounts) {
            if (MarketViewSupport::entitled(QStringLiteral("OEDispHKIDR"))) {
                const QString caption = OrderEntryShared::HKBCANCaption(account);
                if (!caption.isEmpty()) {
                    FBCANList = caption.mid(6).split(u',');
                    FBCANLabel->setText(caption);
                    FBCANLabel->show();
                }
            }
            TAccount* known = accounts->GetAccountInfo(account);
            if (MarketViewSupport::entitled(QStringLiteral("OEHKIDR")) ||
                (MarketViewSupport::entitled(QStringLiteral("OERRIHKIDR")) && known &&
                 known->ClientNature == 128)) {
                FBCANUpdateCheck->show();
                FBCANEdit->show();
                if (m_bcanUpdateLabel)
                    m_bcanUpdateLabel->show();
            }
        }
        // Its row joins the foot of the left column: the rows under it move down.
        if (MarketViewSupport::entitled(QStringLiteral("OEAggr")))
            FAggregatedCheck->show();
    }
    if (FAggregatedCheck->isHidden() != m_aggregatedHidden) {
        m_aggregatedHidden = FAggregatedCheck->isHidden();
        RestackOptions();
    }
}

// --- what keeps the quantity data current ---

void TKx2GlobalOrderEntryFrm::ListenQtyData() {
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::QTYSIZEUPDATE, [this](TObjectRef, TObjectRef) { QtySizeUpdated(); }, this));
    if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance()) {
        m_handles.push_back(
            orders->Listen([this](TObjectRef e, TObjectRef) { PortfolioItemUpdated(e); }, this));
        orders->RegisterClearOrder(this, [this](TObjectRef, TObjectRef) { OrderListCleared(); });
        // The clear-order list has no handle of its own: the destructor takes it off.
        m_clearOrderList = orders;
    }
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(
            this, [this](const TRiskManRecord* r) { RiskRecordUpdated(r); }));
}

void TKx2GlobalOrderEntryFrm::QtySizeUpdated() {
    const bool symbol = m_item && !Symbol().isEmpty();
    int lot = 1;
    if (symbol && (!rt::TryStrToInt(m_item->getValue(24).trimmed(), lot) || lot <= 0))
        lot = 1;
    // Futures and options have their own largest order in the settings, stocks share one.
    SetMaxLotSize(OrderEntryShared::MaxOrderQuantity(symbol ? m_item : nullptr));
    edtQty->SetLotSize(lot);
    if (symbol)
        edtResQty->SetLotSize(lot);
    UpdateLotSizeLabel();
}

void TKx2GlobalOrderEntryFrm::SetMaxLotSize(int value) {
    // A count of lots: the largest quantity follows the lot size of the symbol shown.
    if (FAutoRoundDownMaxQty)
        edtQty->SetMaxLotCount(value);
}

void TKx2GlobalOrderEntryFrm::LoadPreferences() {
    ClearAfterSubmit = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    ClearOnSuccessOnly = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    loadKeySettings();
    // The ticket is laid out for its size already; only another size lays it out again.
    const QString size = EntrySettings::preference(QStringLiteral("EntryFontSize")).trimmed();
    if (size != EntryFontSize) {
        EntryFontSize = size;
        ApplyEntryFontSize(EntryFontSize);
    }
    UpdateProfitLossBase();
}

void TKx2GlobalOrderEntryFrm::UpdateProfitLossBase() {
    // Entered as prices ("A") they step on their own.
    const double base = BBOPLType == QLatin1String("A") ? 0 : edtPrice->GetValueWithoutWarn();
    edtProfit->Rules().BaseValue = base;
    edtProfit->Rules().DirectAdd = true;
    edtLoss->Rules().BaseValue = base;
    edtLoss->Rules().DirectAdd = false;
}

void TKx2GlobalOrderEntryFrm::PortfolioItemUpdated(TObjectRef object) {
    const QString account = edtAcct->text().trimmed();
    if (!(FShowMaxSellQty || FShowMaxBSQty) || account.isEmpty())
        return;
    if (OrderEntryShared::AccountOfOrderOrTrade(object) != account)
        return;
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->ReplayOtherAccount(account);
    UpdateQtyLabels();
}

void TKx2GlobalOrderEntryFrm::OrderListCleared() {
    if (FShowMaxSellQty || FShowMaxBSQty)
        UpdateQtyLabels();
}

void TKx2GlobalOrderEntryFrm::RiskRecordUpdated(const TRiskManRecord* r) {
    if (r && r->Status == 1 && r->ReceiverID == edtAcct->text().trimmed() &&
        r->TargetSystem == QLatin1String("ORD") && r->ReceiverType == QLatin1String("10") &&
        r->Attribute == QLatin1String("AutoConvertSym"))
        UpdateQtyLabels();
}

// --- order book filters ---

void TKx2GlobalOrderEntryFrm::ApplyAutoFilters() {
    // Without AutoFilterOrder the ticket keeps no filter values of its own and leaves the
    // books' filters as its fields' exits set them.
    if (!FAutoFilterOrder)
        return;
    FFilterAccount = edtAcct->text().trimmed();
    FFilterSymbol = Symbol();
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, FFilterAccount);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        selection.setValue(4002, FFilterSymbol);
}

void TKx2GlobalOrderEntryFrm::AutoFilterPrefChanged(TObjectRef event) {
    // A filter switched on takes this ticket's values, unless another view in front already
    // set one; switched off it is emptied.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    bool own = false;
    const auto apply = [&](const char* preference, int id, const QString& value) {
        if (!EntrySettings::preferenceOn(QString::fromLatin1(preference))) {
            selection.setValue(id, QString());
        } else if (!FAutoFilterOrder || (!FActive && !selection.getValue(id).isEmpty())) {
            selection.setValue(id, selection.getValue(id));
        } else {
            selection.setValue(id, value);
            own = true;
        }
    };
    apply("AutoFilterByAcct", 4001, FFilterAccount);
    apply("AutoFilterBySymbol", 4002, FFilterSymbol);
    if (own)
        TKx2EventMgr::GetInstance()->DisPatchAutoFilterValueUpdate(event);
}
