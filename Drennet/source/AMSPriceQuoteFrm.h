#pragma once

#include "rtStringGrid.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;

// The compact quote that replaces the grids of the full quote when the host runs a per-click
// market-data service: the last price and change on the left with the best prices above the
// update time, and a grid of day figures filling the rest.
class TAMSPriceQuoteFrm : public QWidget {
    Q_OBJECT
public:
    explicit TAMSPriceQuoteFrm(QWidget* owner = nullptr);

    QWidget* pLeft;
    QWidget* pLast;
    QLabel* pLastPrice;
    QLabel* pChange;
    rt::TStringGrid* PriceGrid;
    QLabel* lTime;
    rt::TStringGrid* InfoGrid;

    // Mouse releases on the two grids (widget positions) and a click on the last price.
    std::function<void(QPoint pos)> OnPriceGridMouseUp;
    std::function<void(QPoint pos)> OnInfoGridMouseUp;
    std::function<void()> OnLastPriceClick;

    // The attribute a cell stands for: 0 for a cell that stands for none.
    static int priceGridAttr(int col, int row);
    static int infoGridAttr(int col, int row);

    // Empties every value, keeping the labels.
    void clearValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
