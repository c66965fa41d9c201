#pragma once

#include "ChangeNotifier.h"
#include "Formatter.h"

#include <QWidget>

#include <functional>

namespace rt {
class TStringGrid;
}
class QPushButton;
class TzubOrder;

// "Total Buy & Total Sell": the long and short quantities and amounts of the orders a book
// shows, kept open beside it; each refresh asks the book for its orders again.
class TTFilledShare : public QWidget {
    Q_OBJECT
public:
    explicit TTFilledShare(QWidget* parent = nullptr);
    ~TTFilledShare() override;

    void RefreshTotals();
    void ShowTotals(double longQty, double shortQty, double longAmount, double shortAmount);
    void PrecisionChanged();
    void LoadColors();

    std::function<QList<TzubOrder*>(bool skipChildren)> OnCollectOrders;
    int FAmountPrecision = 2;
    int FQtyPrecision = 0;
    rt::TStringGrid* FilledShareGrid = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TNotifyHandle m_colours, m_precision, m_ratios;
};
