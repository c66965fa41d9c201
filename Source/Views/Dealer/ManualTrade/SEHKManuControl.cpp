/*
 * Passes list notifications on to the monitor grid and turns the trade picked there into a
 * temporary booking order. A selection either clears the entry through OnBookTrade(nullptr) or
 * hands over an order built on the stack. That order lives only until TradeSelected returns, so
 * the receiver has to copy what it wants to keep.
 */
#include "SEHKManuControl.h"

#include "ManuTradeMon.h"
#include "SEHKManuList.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubContainers.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <memory>

void TSEHKManuControl::ListChanged(TObjectRef event, TObjectRef) {
    if (!m_monitor || event.isNull())
        return;
    // A manual trade is a TzubTrade as well, so this narrower test comes first; otherwise it could
    // be taken for a plain row refresh.
    if (TzubSEHKManuTrade* manual = AsManualTrade(event)) {
        m_monitor->TradeChanged(manual);
    } else if (TzubTrade* trade = AsAnyTrade(event)) {
        m_monitor->RefreshTradeRow(trade);
    } else if (TexchOrder* exch = AsExchOnly(event); exch && !exch->systemRef().isEmpty()) {
        m_monitor->ExchOrderChanged(exch);
    }
}

void TSEHKManuControl::RefreshMonitor() {
    if (m_monitor)
        m_monitor->LoadList(TZUBSEHKManuBaseList::GetInstance());
}

void TSEHKManuControl::TradeSelected(TzubTrade* trade) {
    if (!m_monitor)
        return;
    m_monitor->SetStatusText(QString());
    if (trade && trade->tradeType == 0)
        return;
    auto clear = [this] {
        if (OnBookTrade)
            OnBookTrade(nullptr);
    };
    // Type 0 has already returned with the entry untouched; from here on, a trade that cannot be
    // booked clears it.
    if (!trade || trade->side != 0 || trade->status != 3) {
        clear();
        return;
    }
    auto* manual = dynamic_cast<TzubSEHKManuTrade*>(trade);
    if (manual && manual->isBookedTrade()) {
        m_monitor->SetStatusText(QStringLiteral("This trade has been booked"));
        clear();
        return;
    }
    TZUBOrderList* orders = TZUBOrderList::getInstance();
    if (!orders)
        return;
    // The order list keeps its own exchange order; one made here goes with the booking.
    std::unique_ptr<TexchOrder> made;
    TexchOrder* exch = orders->getExchOrder(trade->exchNo);
    std::unique_ptr<TzubTrade> heldTrade;
    if (!exch) {
        made = std::make_unique<TexchOrder>();
        made->assign(*trade);
        heldTrade = std::make_unique<TzubTrade>();
        heldTrade->assign(*trade);
        made->addTrade(heldTrade.get());
        exch = made.get();
    }
    TzubOrder booking;
    booking.TexchOrder::assign(*exch);
    // An exchange order read back from the day's database carries no counterparty broker;
    // the trade the exchange reported names it.
    if (booking.counterParty().isEmpty())
        booking.setCounterParty(trade->brokerId());
    booking.userRef = QStringLiteral("BK:") + trade->tradeNo + u'.';
    booking.instruction = 0x60000;
    booking.flags2 |= 0x20000;
    booking.addExchOrder(exch);
    if (OnBookTrade)
        OnBookTrade(&booking);
    // Both lists hold borrowed pointers. heldTrade is declared after made and so is destroyed
    // before it; emptying the lists first keeps either order from ending with a pointer to a dead
    // object.
    booking.exchOrderList()->Clear();
    if (made && made->tradeList())
        made->tradeList()->Clear();
}
