#pragma once

#include "ZUBDlgbox.h"

#include <QList>

class QLabel;
class QSpinBox;

// The split-quantity confirmation box ("Split Order Message"): the order's quantity over
// five rows, each a whole number of lots; a row that is not shows its marker, and a total
// that is not keeps OK disabled with the odd-lot warning.
class TSplitQtyZUBDlgbox : public TZUBDlgbox {
    Q_OBJECT
public:
    TSplitQtyZUBDlgbox(const QList<qint64>& rows, qint64 totalQty, qint64 lotSize,
                       QWidget* parent = nullptr);

    void But_OKClick() override;
    void UpdateTotal();
    QList<qint64> SplitQtys() const;

    QList<QSpinBox*> qtyEdits;   // qtyEdt1SplitQty .. qtyEdt5SplitQty
    QList<QLabel*> markers;      // lab1SplitQty .. lab5SplitQty
    QLabel* labTotal;
    QLabel* labTotalQty;

private:
    void rowChanged(int row);

    qint64 m_total = 0;
    qint64 m_lot = 0;
    qint64 m_running = 0;
};
