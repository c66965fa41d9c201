#pragma once

#include "Formatter.h"

#include <QDialog>
#include <QList>

namespace rt {
class TStringGrid;
}
class QPushButton;
class QWidget;
class TzubTrade;

// "Trade Details": the fills of one order, a row each with time, price, quantity and broker.
class TZUBGridDlgBox : public QDialog {
    Q_OBJECT
public:
    explicit TZUBGridDlgBox(QWidget* parent = nullptr);
    // Fills a row per trade in the list's order, prices and quantities as the book shows them;
    // the opener shows the dialog afterwards.
    void ShowTrades(const QList<TzubTrade*>& trades);

    rt::TStringGrid* Grid = nullptr;
    QWidget* pnlbutton = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void LoadColors();
    void fitColumns();

    TFormatter m_formatter;
};
