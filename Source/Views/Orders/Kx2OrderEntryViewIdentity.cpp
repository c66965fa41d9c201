// The stock ticket's rows that depend on entitlement, symbol and account together: principal
// and open/close, the trading session of US symbols, Aggregated and the BCAN rows of SEHK
// symbols; and the Tab and Enter chain through the entry fields.
#include "Kx2OrderEntryView.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "FennickSet.h"
#include "Kx2ApplicationProfile.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "eButton.h"
#include "subItem.h"
#include "zubOrder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void showAll(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets)
        w->setVisible(on);
}

// A hidden row that keeps its room: the rows appear as the trader types the account or the
// symbol, the last fields before the click, and must not push the Buy and Sell buttons down
// from under the pointer.
void keepRoom(std::initializer_list<QWidget*> widgets, bool keep) {
    for (QWidget* w : widgets) {
        QSizePolicy policy = w->sizePolicy();
        // QWidget hands out its size policy by value, so the flag is set on a copy and takes
        // effect only through the setSizePolicy call that follows.
        policy.setRetainSizeWhenHidden(keep);
        w->setSizePolicy(policy);
    }
}

}  // namespace

// buildOptions calls this last, passing its group box as parent and its own column, so these rows
// land under the validity row. Every widget made here starts hidden: ApplyIdentityEntitlements
// later fixes which of them the user may see, and identityForSymbol shows them for the current
// symbol.
void TKx2OrderEntryFrm::buildIdentityRows(QWidget* group, QVBoxLayout* column) {
    using namespace Fennick;
    auto box = [group](const char* name) {
        auto* b = new TColorCheckBox(group);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto label = [group](const QString& caption, const char* name) {
        auto* l = new QLabel(caption, group);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    cbTradingSession = box("cbTradingSession");
    cmbTradingSession = new QComboBox(group);
    cmbTradingSession->setObjectName(QStringLiteral("cmbTradingSession"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    cmbTradingSession->setFont(bold);
    cmbTradingSession->setEnabled(false);
    // Qt sends clicked for the user's click but not for setChecked, so code that ticks this box
    // must set the list's state itself, as copyIdentity does, or call cbTradingSessionClick, as
    // SetLayoutData does.
    QObject::connect(cbTradingSession, &QCheckBox::clicked, this, [this] { cbTradingSessionClick(); });
    cAggregated = box("cAggregated");
    lAggregated = label(MarketViewSupport::caption("Aggregated"), "lAggregated");
    // The label is part of the box: a click on it ticks the box while it is enabled.
    lAggregated->installEventFilter(this);
    lbBCAN = label(QStringLiteral("BCAN: "), "lbBCAN");
    lbBCANUpdate = label(MarketViewSupport::caption("BCAN Update"), "lbBCANUpdate");
    eBCAN = new TColorEdit(group);
    eBCAN->setObjectName(QStringLiteral("eBCAN"));
    eBCAN->setFixedWidth(90);
    cFixedBCAN = box("cFixedBCAN");
    QObject::connect(cFixedBCAN, &QCheckBox::clicked, this, [this] { cFixedBCANClick(); });

    auto* sessionRow = new QHBoxLayout;
    sessionRow->addWidget(cbTradingSession);
    sessionRow->addWidget(cmbTradingSession);
    sessionRow->addSpacing(12);
    sessionRow->addWidget(cAggregated);
    sessionRow->addWidget(lAggregated);
    sessionRow->addStretch(1);
    // The account's BCANs and the BCAN entry share one row: the room the rows keep while
    // hidden is taken from the ticket's height.
    auto* bcanRow = new QHBoxLayout;
    bcanRow->addWidget(lbBCANUpdate);
    bcanRow->addWidget(eBCAN);
    bcanRow->addWidget(cFixedBCAN);
    bcanRow->addSpacing(12);
    bcanRow->addWidget(lbBCAN);
    bcanRow->addStretch(1);
    column->addLayout(sessionRow);
    column->addLayout(bcanRow);
    hideIdentityRows();
    // The session pair is hidden separately because hideIdentityRows leaves it out:
    // RefreshBCANControls calls that on every refresh and must not take the session of a US symbol
    // away.
    cbTradingSession->hide();
    cmbTradingSession->hide();
}

void TKx2OrderEntryFrm::buildSelectorRow(QWidget* parent, QVBoxLayout* column) {
    ePrincipalSelect = new TPrincipalSelect(parent);
    ePrincipalSelect->setObjectName(QStringLiteral("ePrincipalSelect"));
    cFixedPrincipalSelect = new Fennick::TColorCheckBox(parent);
    cFixedPrincipalSelect->setObjectName(QStringLiteral("cFixedPrincipalSelect"));
    // toggled, unlike clicked, is also sent when code changes the box, so a fixed principal
    // restored by SetLayoutData disables the selector without a further call.
    QObject::connect(cFixedPrincipalSelect, &QCheckBox::toggled, ePrincipalSelect,
                     &QWidget::setDisabled);
    eOpenCloseSelect = new TOpenCloseSelect(parent);
    eOpenCloseSelect->setObjectName(QStringLiteral("eOpenCloseSelect"));
    // Both start on their first item ("Not Specify"), where Clear puts them back.
    ePrincipalSelect->setCurrentIndex(0);
    eOpenCloseSelect->setCurrentIndex(0);
    auto* row = new QHBoxLayout;
    row->addWidget(ePrincipalSelect, 1);
    row->addWidget(cFixedPrincipalSelect);
    row->addWidget(eOpenCloseSelect, 1);
    column->addLayout(row);
}

// Apart from the principal and open/close selectors, this only stores rights and reserves room.
// The stored flags change what is on screen when RefreshBCANControls next runs, and the session
// list when identityForSymbol does.
void TKx2OrderEntryFrm::ApplyIdentityEntitlements() {
    using MarketViewSupport::entitled;
    const bool principal = entitled(QStringLiteral("OEPrin"));
    for (QWidget* w : {static_cast<QWidget*>(ePrincipalSelect),
                       static_cast<QWidget*>(cFixedPrincipalSelect)}) {
        w->setVisible(principal);
        w->setEnabled(principal);
    }
    const bool openClose = entitled(QStringLiteral("OEOpenC"));
    eOpenCloseSelect->setVisible(openClose);
    eOpenCloseSelect->setEnabled(openClose);
    // The identity rows belong to the broker's own desks; an internet client has none.
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // Mode 1 switches the four identity rights off whatever the entitlements say.
    const bool desk = profile.Mode != 1;
    m_aggr = desk && entitled(QStringLiteral("OEAggr"));
    m_dispHKIDR = desk && entitled(QStringLiteral("OEDispHKIDR"));
    m_hkidr = desk && entitled(QStringLiteral("OEHKIDR"));
    m_rriHKIDR = desk && entitled(QStringLiteral("OERRIHKIDR"));
    // Overnight store asks for Mode 0 exactly, which is narrower than the desk test: with Mode 2,
    // for example, Aggregated can still be allowed while this stays false.
    OvernightStoreAllowed = profile.Mode == 0 && entitled(QStringLiteral("ORDStore"));
    // Only the rows these rights can show take room before they show.
    keepRoom({lbBCAN}, m_dispHKIDR);
    // Either right can bring up the BCAN entry, so either one reserves its room. With m_rriHKIDR
    // alone the room may stay blank, since the account must then also pass the ClientNature test
    // in RefreshBCANControls.
    keepRoom({lbBCANUpdate, eBCAN, cFixedBCAN}, m_hkidr || m_rriHKIDR);
    keepRoom({cAggregated, lAggregated}, m_aggr);
    LoadTradingSessions();
}

// SessionKeys and the items of cmbTradingSession run in parallel: the position of a key is the
// index of its caption. SelectedTradingSession, copyIdentity and SetLayoutData depend on this, so
// the two must be filled and changed together.
void TKx2OrderEntryFrm::LoadTradingSessions() {
    cmbTradingSession->clear();
    SessionKeys = OrderEntryShared::TradingSessionKeys(
        MarketViewSupport::entitled(QStringLiteral("OEPreMarket")),
        MarketViewSupport::entitled(QStringLiteral("OEPostMarket")));
    for (const QString& key : SessionKeys)
        cmbTradingSession->addItem(OrderEntryShared::TradingSessionCaption(key));
    cmbTradingSession->setCurrentIndex(SessionKeys.isEmpty() ? -1 : 0);
}

QString TKx2OrderEntryFrm::SelectedTradingSession() const {
    // value() returns an empty string for an index outside the list, so an index of -1 needs no
    // test of its own here.
    return SessionKeys.value(cmbTradingSession->currentIndex());
}

// The option handlers call this after a tick or a change of validity. A shown session box is ruled
// out by one ticked option from the list below or by a validity other than DayOrder; a call made
// before buildIdentityRows has created the box returns at once.
void TKx2OrderEntryFrm::UpdateTradingSessionAvailability() {
    if (!cbTradingSession)
        return;
    bool closed = false;
    for (QCheckBox* b : {static_cast<QCheckBox*>(cAO), static_cast<QCheckBox*>(cALO),
                         static_cast<QCheckBox*>(cFAK), static_cast<QCheckBox*>(cBestPrice),
                         static_cast<QCheckBox*>(cFOK), static_cast<QCheckBox*>(cFixedStopPrice),
                         static_cast<QCheckBox*>(cStoreOrder)})
        closed = closed || b->isChecked();
    // Extended sessions take plain day orders only.
    if (OrderEntryShared::Shown(eGoodTillCacelSelect) && eGoodTillCacelSelect->count() > 0 &&
        SelectedValidity() != QLatin1String("DayOrder"))
        closed = true;
    if (closed) {
        // Disabling alone would not be enough: applyIdentity looks at whether the box is shown and
        // ticked, not whether it is enabled, so a tick left here would still put the session flag
        // into the order.
        OrderEntryShared::Untick(cbTradingSession);
        cbTradingSession->setEnabled(false);
        cmbTradingSession->setEnabled(false);
        cmbTradingSession->setCurrentIndex(SessionKeys.isEmpty() ? -1 : 0);
    } else {
        // Only the box comes back. The list beside it waits for cbTradingSessionClick, so a
        // session cannot be picked while the box is unticked.
        cbTradingSession->setEnabled(true);
    }
}

void TKx2OrderEntryFrm::cbTradingSessionClick() {
    if (cbTradingSession->isChecked()) {
        // With the options locked the list stays disabled even though the box is ticked.
        // SetLayoutData relies on this, because it restores the lock before it restores the
        // session.
        cmbTradingSession->setEnabled(!cOption->isChecked());
    } else {
        cmbTradingSession->setEnabled(false);
        cmbTradingSession->setCurrentIndex(SessionKeys.isEmpty() ? -1 : 0);
    }
}

void TKx2OrderEntryFrm::hideIdentityRows() {
    showAll({lbBCAN, lbBCANUpdate, eBCAN, cFixedBCAN, cAggregated, lAggregated}, false);
}

// A null item, another exchange or an empty session list hides the pair. The tick is left as it
// is, which does no harm to the order because applyIdentity passes over a hidden box. The caller
// must have set m_item beforehand: the session follows the argument, but RefreshBCANControls reads
// the member.
void TKx2OrderEntryFrm::identityForSymbol(TsubItem* item) {
    const bool us = item && item->getValue(20).trimmed() == QLatin1String("US") &&
                    !SessionKeys.isEmpty();
    cbTradingSession->setVisible(us);
    cmbTradingSession->setVisible(us);
    RefreshBCANControls();
}

void TKx2OrderEntryFrm::RefreshBCANControls() {
    if (!lbBCAN)
        return;
    // Everything is hidden first and then shown again where its conditions hold, so each early
    // return below leaves no row behind from the previous symbol or account.
    hideIdentityRows();
    if (eSymbol->currentText().trimmed().isEmpty() || !m_item ||
        m_item->getValue(20).trimmed() != QLatin1String("SEHK"))
        return;
    // The BCAN rows need an account, while Aggregated further down needs only an SEHK symbol and
    // the right, so it can appear before an account is typed.
    const QString account = eAccount->text().trimmed();
    if (!account.isEmpty()) {
        if (m_dispHKIDR) {
            const QString caption = OrderEntryShared::HKBCANCaption(account);
            if (!caption.isEmpty()) {
                lbBCAN->setText(caption);
                lbBCAN->show();
            }
        }
        TAccountModel* accounts = TAccountModel::GetInstance();
        // An account the model does not know gives null here. m_hkidr shows the entry all the
        // same; m_rriHKIDR needs a known account whose ClientNature is 128.
        const TAccount* known = accounts ? accounts->GetAccountInfo(account) : nullptr;
        if (m_hkidr || (m_rriHKIDR && known && known->ClientNature == 128))
            showAll({lbBCANUpdate, eBCAN, cFixedBCAN}, true);
    }
    if (m_aggr)
        showAll({cAggregated, lAggregated}, true);
}

// A ticked box keeps the BCAN from being typed over, and clearIdentity then leaves its text in
// place. Code that unticks the box calls this afterwards to open the entry again.
void TKx2OrderEntryFrm::cFixedBCANClick() {
    eBCAN->setEnabled(!cFixedBCAN->isChecked());
}

void TKx2OrderEntryFrm::lockIdentityRows(bool locked) {
    if (locked) {
        for (QWidget* w : {static_cast<QWidget*>(cbTradingSession),
                           static_cast<QWidget*>(cmbTradingSession),
                           static_cast<QWidget*>(cAggregated), static_cast<QWidget*>(cFixedBCAN),
                           static_cast<QWidget*>(eBCAN)})
            w->setEnabled(false);
        return;
    }
    // When the validity list is shown, cOptionClick has just run eGoodTillCacelSelectOnChange,
    // which settled this box. Enabling it here as well would reopen the session for a GTCancel
    // order, for example.
    if (!OrderEntryShared::Shown(eGoodTillCacelSelect))
        cbTradingSession->setEnabled(true);
    // This follows the box after its state is settled: if the session was ruled out, the box is
    // unticked and the list stays disabled.
    cmbTradingSession->setEnabled(cbTradingSession->isChecked());
    cAggregated->setEnabled(true);
    cFixedBCAN->setEnabled(true);
    eBCAN->setEnabled(!cFixedBCAN->isChecked());
}

void TKx2OrderEntryFrm::LoadOrderTradingSession(const TzubOrder& order) {
    const QString key = OrderEntryShared::TradingSessionOfFlags(order.flags3);
    if (!key.isEmpty() && OrderEntryShared::Shown(cbTradingSession)) {
        cbTradingSession->setChecked(true);
        cmbTradingSession->setCurrentIndex(SessionKeys.indexOf(key));
    }
    // Both are disabled whether or not the order carries a session, so a loaded order shows its
    // session without letting it be changed here.
    cbTradingSession->setEnabled(false);
    cmbTradingSession->setEnabled(false);
}

void TKx2OrderEntryFrm::LoadOrderAggregated(const TzubOrder& order) {
    if ((order.flags3 & OrderEntryShared::AggregatedFlag) && m_aggr)
        cAggregated->setChecked(true);
    cAggregated->setEnabled(false);
}

// Hidden controls add nothing, so a choice left over from an earlier symbol stays out of the
// order; disabled but shown ones still count, which keeps locked choices working. Flags are added
// with OR to keep those set elsewhere. The BCAN is appended, so a second call on the same order
// would list it twice.
void TKx2OrderEntryFrm::applyIdentity(TzubOrder& order) {
    if (OrderEntryShared::Shown(ePrincipalSelect))
        order.origin = ePrincipalSelect->Value();
    if (OrderEntryShared::Shown(eOpenCloseSelect))
        order.openClose = eOpenCloseSelect->Value();
    if (OrderEntryShared::Shown(eBCAN) && !eBCAN->text().trimmed().isEmpty())
        order.extraAttrs << QStringLiteral("BCAN=") + eBCAN->text().trimmed();
    if (OrderEntryShared::Shown(cbTradingSession) && cbTradingSession->isChecked())
        order.flags3 |= OrderEntryShared::TradingSessionFlag(SelectedTradingSession());
    if (OrderEntryShared::Shown(cAggregated) && cAggregated->isChecked())
        order.flags3 |= OrderEntryShared::AggregatedFlag;
}

void TKx2OrderEntryFrm::clearIdentity() {
    StoreMarker.clear();
    // The lock protects the session choice from Clear, in the same way as clearOptions spares the
    // locked option boxes.
    if (!cOption->isChecked()) {
        OrderEntryShared::Untick(cbTradingSession);
        cmbTradingSession->setEnabled(false);
    }
    if (!cFixedPrincipalSelect->isChecked())
        ePrincipalSelect->setCurrentIndex(0);
    eOpenCloseSelect->setCurrentIndex(0);
    const bool noSymbol = eSymbol->currentText().trimmed().isEmpty();
    if (noSymbol) {
        cbTradingSession->hide();
        cmbTradingSession->hide();
    }
    OrderEntryShared::Untick(cAggregated);
    // A fixed BCAN belongs to the account and symbol it was entered for. Once either is gone the
    // box is released, and cFixedBCANClick is called by hand because unticking in code sends no
    // clicked.
    if (noSymbol || eAccount->text().trimmed().isEmpty()) {
        hideIdentityRows();
        OrderEntryShared::Untick(cFixedBCAN);
        cFixedBCANClick();
    }
    // This must come after the release above: with no account the box is now unticked and the text
    // is cleared, while a fixed BCAN on a ticket that keeps both symbol and account survives.
    if (!cFixedBCAN->isChecked()) {
        OrderBCAN.clear();
        eBCAN->clear();
    }
}

// The lock covers the session, the BCAN text and Aggregated, but not principal and open/close. A
// zero in the order's origin or openClose counts as unset and leaves the ticket's own choice
// alone.
void TKx2OrderEntryFrm::copyIdentity(const TzubOrder& order) {
    if (OrderEntryShared::Shown(ePrincipalSelect) && order.origin != 0 && !cFixedPrincipalSelect->isChecked())
        ePrincipalSelect->SetValue(order.origin);
    if (OrderEntryShared::Shown(eOpenCloseSelect) && order.openClose != 0)
        eOpenCloseSelect->SetValue(order.openClose);
    const bool locked = cOption->isChecked();
    if (!locked) {
        const QString key = OrderEntryShared::TradingSessionOfFlags(order.flags3);
        // A session outside the user's own list is not copied, so indexOf below always finds a
        // valid position.
        if (SessionKeys.contains(key)) {
            // The pair is shown explicitly because applyIdentity ignores a hidden box, and the
            // list is enabled by hand because setChecked does not run cbTradingSessionClick.
            cbTradingSession->show();
            cbTradingSession->setChecked(true);
            cmbTradingSession->show();
            cmbTradingSession->setCurrentIndex(SessionKeys.indexOf(key));
            cmbTradingSession->setEnabled(true);
        }
    }
    // The order's BCAN is remembered even if the lock, a fixed BCAN or a hidden entry keeps it
    // from being put into the field.
    OrderBCAN = order.GetBCAN();
    if (!locked && !cFixedBCAN->isChecked() && !OrderBCAN.isEmpty() && OrderEntryShared::Shown(eBCAN))
        eBCAN->setText(OrderBCAN);
    if (!locked && (order.flags3 & OrderEntryShared::AggregatedFlag) && m_aggr)
        cAggregated->setChecked(true);
}

void TKx2OrderEntryFrm::bStoreClick() {
    // The marker has to be set before SubmitEntry runs, and it stays until clearIdentity empties
    // it. Without the right the click still submits, only without setting the marker.
    if (OvernightStoreAllowed)
        StoreMarker = QStringLiteral("OverNight");
    SubmitEntry();
}

// --- Tab and Enter ---

namespace {

bool focusable(const QWidget* w) {
    // isVisible is also false when a parent is hidden, so a field in a hidden group is skipped
    // although it was never hidden itself.
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

// The first control of the list that is showing and can take the focus gets it.
bool FocusFirstControl(std::initializer_list<QWidget*> candidates) {
    for (QWidget* w : candidates)
        if (focusable(w)) {
            // The Tab reason makes Qt's line edits select their text on arrival, so the next key
            // typed replaces the old value.
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    return false;
}

}  // namespace

// For the five entry fields the result is true even if the focus stays put, as with Tab in an
// empty symbol. Other widgets, and an account holding just ".", give false.
bool TKx2OrderEntryFrm::moveFocusOn(QObject* watched) {
    if (watched == eSymbol) {
        if (!eSymbol->currentText().trimmed().isEmpty())
            FocusFirstControl({ePrice, eQty, eRefID, eAccount, bBuy, bSell, bClear});
    } else if (watched == ePrice) {
        // An empty price holds the focus unless AllowEmptyPrice is set.
        const QString price = ePrice->text().trimmed();
        if (price == QLatin1String("0") || !price.isEmpty() || AllowEmptyPrice)
            FocusFirstControl({eQty, eRefID, eAccount, bBuy, bSell, bClear, eSymbol});
    } else if (watched == eQty) {
        // Each list starts with the next field and goes on until one can take the focus. With the
        // reference hidden, for example, leaving the quantity lands on the account.
        FocusFirstControl({eRefID, eAccount, bBuy, bSell, bClear, eSymbol, ePrice});
    } else if (watched == eRefID) {
        FocusFirstControl({eAccount, bBuy, bSell, bClear, eSymbol, ePrice, eQty});
    } else if (watched == eAccount) {
        // "." opens the account edit's own search.
        if (eAccount->text() == QLatin1String("."))
            return false;
        // The account closes the circle: from here the symbol comes before Buy and Sell, so the
        // buttons are reached only if the four other fields cannot take the focus.
        FocusFirstControl({eSymbol, ePrice, eQty, eRefID, bBuy, bSell, eAccount});
    } else {
        return false;
    }
    return true;
}
