// The dealer ticket's principal and open/close selectors: which of them a market shows and
// what an account's customer type fixes.
#include "Kx2OrderTicket.h"

#include "AcctEdit.h"
#include "FennickSet.h"
#include "MarketViewSupport.h"
#include "OpenCloseSelect.h"
#include "PrincipalSelect.h"
#include "SymbolHistoryEdit.h"
#include "subItem.h"
#include "subMgr.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Creates all four selectors hidden and disabled; UpdatePrincipalSelector and
// UpdateOpenCloseSelector later reveal what a market uses. The parent must already have a
// QVBoxLayout, because the cast below is unchecked, and "at" is the row's index in that layout.
void TKx2OrderTicketFrm::buildPrincipalRow(QWidget* parent, int at) {
    eOpenCloseSelect = new TOpenCloseSelect(parent);
    eOpenCloseSelect->setObjectName(QStringLiteral("eOpenCloseSelect"));
    ePrincipalSelect = new TPrincipalSelect(parent);
    ePrincipalSelect->setObjectName(QStringLiteral("ePrincipalSelect"));
    ePrincipalSelectCFFE = new TPrincipalSelectCFFE(parent);
    ePrincipalSelectCFFE->setObjectName(QStringLiteral("ePrincipalSelectCFFE"));
    cFixedPrincipalSelect = new Fennick::TColorCheckBox(parent);
    cFixedPrincipalSelect->setObjectName(QStringLiteral("cFixedPrincipalSelect"));
    // The signal is clicked, not toggled, so the setChecked calls in the update methods do not run
    // the handler; those methods set the enabled state of the lists themselves.
    QObject::connect(cFixedPrincipalSelect, &QCheckBox::clicked, this,
                     [this] { cFixedPrincipalSelectClick(); });
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(eOpenCloseSelect, 1);
    row->addWidget(ePrincipalSelect, 1);
    row->addWidget(ePrincipalSelectCFFE, 1);
    row->addWidget(cFixedPrincipalSelect);
    static_cast<QVBoxLayout*>(parent->layout())->insertLayout(at, row);
    // Qt shows children along with their parent unless they were hidden explicitly, so without
    // this loop the selectors would appear before any market was chosen.
    for (QWidget* w : {static_cast<QWidget*>(eOpenCloseSelect), static_cast<QWidget*>(ePrincipalSelect),
                       static_cast<QWidget*>(ePrincipalSelectCFFE),
                       static_cast<QWidget*>(cFixedPrincipalSelect)}) {
        w->hide();
        w->setEnabled(false);
    }
}

// Leaves either no principal list or exactly one in view, with the fixed box beside it. Each call
// also drops the earlier choice: the shown list returns to its first entry, is unlocked, and the
// box is cleared.
void TKx2OrderTicketFrm::UpdatePrincipalSelector(const QString& exchange) {
    const bool listed = MarketViewSupport::entitled(QStringLiteral("OEPrin")) &&
                        !exchange.isEmpty() &&
                        PrincipalMarkets.exchanges.contains(exchange, Qt::CaseInsensitive);
    if (!listed) {
        for (QWidget* w : {static_cast<QWidget*>(ePrincipalSelect),
                           static_cast<QWidget*>(ePrincipalSelectCFFE),
                           static_cast<QWidget*>(cFixedPrincipalSelect)}) {
            w->hide();
            w->setEnabled(false);
        }
        cFixedPrincipalSelect->setChecked(false);
        return;
    }
    const bool cffe = PrincipalMarkets.cffeExchanges.contains(exchange, Qt::CaseInsensitive);
    TPrincipalSelect* shownList = cffe ? ePrincipalSelectCFFE : ePrincipalSelect;
    TPrincipalSelect* hiddenList = cffe ? static_cast<TPrincipalSelect*>(ePrincipalSelect)
                                        : ePrincipalSelectCFFE;
    shownList->show();
    shownList->setEnabled(true);
    shownList->setCurrentIndex(0);
    // GetPrincipalValue reads whichever list is not hidden and tries ePrincipalSelect first, so
    // leaving both in view would return the wrong list's value for a cffeExchanges market.
    hiddenList->hide();
    hiddenList->setEnabled(false);
    cFixedPrincipalSelect->show();
    cFixedPrincipalSelect->setEnabled(true);
    cFixedPrincipalSelect->setChecked(false);
}

// Uses the same exchange list as the principal selector but its own entitlement, so a market may
// show one without the other.
void TKx2OrderTicketFrm::UpdateOpenCloseSelector(const QString& exchange) {
    const bool listed = MarketViewSupport::entitled(QStringLiteral("OEOpenC")) &&
                        !exchange.isEmpty() &&
                        PrincipalMarkets.exchanges.contains(exchange, Qt::CaseInsensitive);
    eOpenCloseSelect->setVisible(listed);
    eOpenCloseSelect->setEnabled(listed);
    if (listed)
        eOpenCloseSelect->setCurrentIndex(0);
}

// An empty exchange, or the current one in another letter case, changes nothing, which keeps the
// dealer's choices from being reset by repeated calls. The frame is resized last because both
// updates can show or hide controls in the row.
void TKx2OrderTicketFrm::SwitchPrincipalExchange(const QString& exchange) {
    if (exchange.isEmpty() || exchange.compare(PrincipalExchange, Qt::CaseInsensitive) == 0)
        return;
    PrincipalExchange = exchange;
    UpdatePrincipalSelector(exchange);
    UpdateOpenCloseSelector(exchange);
    AdjustFrameRect();
}

int TKx2OrderTicketFrm::GetAccountPrincipalCode(const QString& account,
                                                const QString& exchange) const {
    return OrderEntryShared::AccountPrincipalCode(PrincipalMarkets, account, exchange);
}

// The exchange comes from the subscribed item of the ticket's symbol; without a manager, an item
// or a value there, defaultExchange stands in.
void TKx2OrderTicketFrm::UpdatePrincipalFromAccount() {
    if (!PrincipalMarkets.byAccountType || !MarketViewSupport::entitled(QStringLiteral("OEPrin")))
        return;
    const QString symbol = eSymbol->currentText().trimmed();
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !symbol.isEmpty() ? manager->findItem(symbol) : nullptr;
    QString exchange = item ? item->getValue(20).trimmed() : QString();
    if (exchange.isEmpty())
        exchange = PrincipalMarkets.defaultExchange;
    // The switch has to come before the account's code is applied: it resets the list to its first
    // entry and enables it, which would undo the lock set below.
    if (exchange.compare(PrincipalExchange, Qt::CaseInsensitive) != 0)
        SwitchPrincipalExchange(exchange);
    // Only a China-futures market takes its choice from the account: elsewhere the dealer's
    // own choice, fixed or not, stays.
    if (!PrincipalMarkets.cffeExchanges.contains(exchange, Qt::CaseInsensitive))
        return;
    const int code = GetAccountPrincipalCode(eAccount->text().trimmed(), exchange);
    // The account's type decides a China-futures order's hedge flag; the dealer may not
    // override it.
    ePrincipalSelectCFFE->setEnabled(code == 0);
    // A code of 2, for instance, puts 2 in the list, ticks the box and disables both; a code of 0
    // leaves both enabled with the box clear.
    ePrincipalSelectCFFE->SetValue(code);
    cFixedPrincipalSelect->setEnabled(code == 0);
    cFixedPrincipalSelect->setChecked(code > 0);
}

// The test is isHidden rather than isVisible because isVisible is also false while a parent is not
// shown, and the choice would then read as 0. A market that offers neither list yields 0.
int TKx2OrderTicketFrm::GetPrincipalValue() const {
    if (!ePrincipalSelect->isHidden())
        return ePrincipalSelect->Value();
    if (!ePrincipalSelectCFFE->isHidden())
        return ePrincipalSelectCFFE->Value();
    return 0;
}

// Ticking the box locks the list in view at its present value; clearing it unlocks the list again.
void TKx2OrderTicketFrm::cFixedPrincipalSelectClick() {
    TPrincipalSelect* list = !ePrincipalSelectCFFE->isHidden()
                                 ? static_cast<TPrincipalSelect*>(ePrincipalSelectCFFE)
                                 : ePrincipalSelect;
    list->setEnabled(!cFixedPrincipalSelect->isChecked());
}
