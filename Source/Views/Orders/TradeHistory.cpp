/*
 * Keeps a combo box and a list of trade numbers in step, so that line i of the box belongs to
 * entry i of the list and a picked line can be turned back into a trade number. A load refills
 * both from an order list and remembers that list; later single changes use it to tell whether a
 * trade's order is hidden. Whatever inserts or removes a line must do the same to both at the same
 * index.
 */
#include "TradeHistory.h"

#include "Formatter.h"

#include "OrderHistory.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QComboBox>

TTradeHistory::TTradeHistory(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TradeHistory"));
    TradeHistCombo = MakeHistoryCombo(this, 280);
    TradeHistCombo->setObjectName(QStringLiteral("TradeHistCombo"));
    FShowOthers = TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "ShowOthersOrder");
    // The activated signal comes from the user's pick only, so the setCurrentIndex calls made
    // while loading or adding a trade do not reach OnSelect.
    connect(TradeHistCombo, &QComboBox::activated, this, [this](int index) {
        if (OnSelect && index >= 0 && index < FTradeNumbers.size())
            OnSelect(FTradeNumbers[index]);
    });
}

// The symbol, quantity and price are cut to 10, 5 and 8 characters and padded on the right to the
// same widths (a negative width in arg aligns left), so the columns line up in a fixed-pitch font.
QString TTradeHistory::ItemText(const TzubTrade* trade) {
    const QString side = trade->side == 0 ? QStringLiteral("B") : trade->side == 1 ? QStringLiteral("S") : QStringLiteral(" ");
    QString line = QStringLiteral("%1 %2 %3 %4 ")
                       .arg(side)
                       .arg(trade->symbol.left(10), -10)
                       .arg(HistoryQuantity(trade->fillQty).left(5), -5)
                       .arg(TFormatter::GetInstance()
                                .FormatTradeRecordField(const_cast<TzubTrade*>(trade), QStringLiteral("RFill_Price"))
                                .left(8),
                            -8);
    return line + trade->brokerId();
}

// Without a loaded order list, or when the list has no exchange order for the trade, only the user
// test decides.
bool TTradeHistory::listed(const TzubTrade* trade) const {
    if (!HistoryShowsUser(FShowOthers, trade->user, trade->account))
        return false;
    // A trade of a hidden order is as hidden as its order.
    if (FOrderList)
        if (TexchOrder* exch = FOrderList->getExchOrder(trade->exchNo))
            if (HistoryHidesOrder(FOrderList->getOrderByOrderNum(exch->zubOrderNo)))
                return false;
    return true;
}

void TTradeHistory::LoadColors() { ApplyHistoryComboColors(TradeHistCombo); }

void TTradeHistory::LoadFonts() { ApplyHistoryComboFont(TradeHistCombo); }

void TTradeHistory::Load(TZUBOrderBaseList* orderList) {
    TradeHistCombo->clear();
    FTradeNumbers.clear();
    FOrderList = orderList;
    if (!orderList)
        return;
    // Newest first: walk back from the last trade until the list is full.
    QStringList lines;
    // The limit counts accepted trades, so skipped ones use up no room. Of two trades with one
    // number the later in the list is kept, as the walk meets it first.
    for (int i = orderList->getTradeCount() - 1; i >= 0 && FTradeNumbers.size() < FMaxEntries; --i) {
        TzubTrade* trade = orderList->getTradeByIndex(i);
        if (!trade || !listed(trade) || FTradeNumbers.contains(trade->tradeNo))
            continue;
        FTradeNumbers.append(trade->tradeNo);
        lines.append(ItemText(trade));
    }
    TradeHistCombo->addItems(lines);
    if (!lines.isEmpty())
        TradeHistCombo->setCurrentIndex(0);
}

// With a trade at row 3, inPlace rewrites row 3, while a call without inPlace takes it out there
// and puts it back at row 0. An inPlace change of a trade that has no row adds none.
void TTradeHistory::TradeChanged(TzubTrade* trade, bool inPlace) {
    if (!trade || !HistoryShowsUser(FShowOthers, trade->user, trade->account))
        return;
    const int at = FTradeNumbers.indexOf(trade->tradeNo);
    if (at >= 0 && (inPlace || at == 0) && listed(trade)) {
        TradeHistCombo->setItemText(at, ItemText(trade));
        return;
    }
    if (at >= 0) {
        FTradeNumbers.removeAt(at);
        TradeHistCombo->removeItem(at);
    }
    // A trade of an order hidden since it was listed leaves at its next change.
    if (!listed(trade) || inPlace)
        return;
    FTradeNumbers.prepend(trade->tradeNo);
    TradeHistCombo->insertItem(0, ItemText(trade));
    // Both ends are trimmed together, or the last lines would lose their numbers.
    while (FTradeNumbers.size() > FMaxEntries) {
        FTradeNumbers.removeLast();
        TradeHistCombo->removeItem(TradeHistCombo->count() - 1);
    }
    TradeHistCombo->setCurrentIndex(0);
}
