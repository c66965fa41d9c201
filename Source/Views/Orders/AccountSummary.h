#pragma once

#include "Formatter.h"

#include <QDialog>
#include <QStringList>

namespace rt {
class TStringGrid;
}
class TzubOrder;
class TzubTrade;

// One side's completed fills of an account in a symbol.
struct TSummaryData {
    QString Account;
    QString Symbol;
    double AvgPrice = 0;
    double TotalQty = 0;
    int Side = 0;
};

// The total filled quantity and average fill price of an account's completed trades in
// one symbol, a row per side.
class TAccountSum : public QDialog {
    Q_OBJECT
public:
    explicit TAccountSum(QWidget* parent = nullptr);
    // Fills the rows from the order list's trades; the opener runs it before showing.
    void FormShow();
    TSummaryData SummarizeTrades(const QList<TzubTrade*>& trades) const;
    void ShowSummaryRow(const TSummaryData& summary, int row);
    QString GetOperatorFlag(TzubOrder* order) const;
    // The colours of the scheme named by Preference Color, the fonts of Preference FontStyle.
    void LoadColors();
    void LoadFonts();

    QString FAccount, FSymbol;
    int FPriceDecimals = 3;
    int FAvgPriceMode = 0;
    int FQtyPrecision = 0;
    bool FTrimZeros = false;
    QStringList FExcludedSources;
    rt::TStringGrid* AcctGrid = nullptr;

private:
    TFormatter m_formatter;
};
