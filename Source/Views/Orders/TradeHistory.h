#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class TZUBOrderBaseList;
class TzubTrade;

// The latest trades of an order book as one drop-down list, newest first; picking one
// names its trade number to the book. Like the latest orders it keeps at most 200 lines,
// so a busy day does not grow the list without end.
class TTradeHistory : public QWidget {
    Q_OBJECT
public:
    explicit TTradeHistory(QWidget* owner = nullptr);

    void Load(TZUBOrderBaseList* orderList);
    // Lists the trade at the top, or (inPlace) refreshes its line where it is listed.
    void TradeChanged(TzubTrade* trade, bool inPlace);
    static QString ItemText(const TzubTrade* trade);
    QStringList TradeNumbers() const { return FTradeNumbers; }
    void LoadColors();
    void LoadFonts();

    QComboBox* TradeHistCombo = nullptr;
    bool FShowOthers = false;
    int FMaxEntries = 200;
    std::function<void(const QString& tradeNo)> OnSelect;

private:
    bool listed(const TzubTrade* trade) const;

    QStringList FTradeNumbers;
    TZUBOrderBaseList* FOrderList = nullptr;
};
