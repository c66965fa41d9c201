#pragma once

#include "rtTreeGrid.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TFieldStore;

// One order of a strategy; also one line of a strategy file.
class TGroupOrderInfo : public rt::TTreeGridNode {
public:
    QString tmpNum, acctount, symbol, userId, algoCom, GTCInfoText, expirDate, operatorFlag;
    QString GenRadioItem = QStringLiteral("Normal"), TypeComboItem = QStringLiteral("EnhancedStop"),
            GTTypeComboItem = QStringLiteral("EOT");
    double price = 0, price1 = 0, StopPrice = 0, StepPrice = 0;
    int orderType = -1, qty = 0, instruct = 0, instruct1 = 0, TolerQty = 0;
    bool SymCheckBox = false, QtyCheckBox = false, AcctCheckBox = false, PriceCheckBox = false,
         ManuCheckBox = false, StopCheckBox = false, TraStopCheckBox = false,
         ActOrdCheckBox = false, GTCheckBox = false, IsCompOrder = false;
    QDate ActYearVal, GTTimeVal;
    QTime ActTimeVal;

    void Reset();
    void Assign(const TGroupOrderInfo& other);
    void CheckComplete();
    QString GetRowText() const;

    // The strategy grid's view of the row. The price and option texts depend on the ticket's
    // settings and on the order the row makes: the ticket writes them when it shows the row.
    QString PriceText, OptionText;
    rt::TTreeGridNode* Parent = nullptr;
    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return 0; }
    rt::TTreeGridNode* NodeChild(int) const override { return nullptr; }
    QString NodeText(int col) const override;
};

namespace GroupStrategyFile {
// The names line of a strategy file: the row's 34 fields and the strategy type.
QString HeaderText();
// Fills a row from one values line; a non-empty error is the text to show. The first row
// decides the strategy type. A row entered by a user that this login may not act for is
// refused.
void ParseStrategyRow(TFieldStore& store, TGroupOrderInfo& row, QString& strategyType,
                      QString& error, const QString& line, const QDate& today);
}  // namespace GroupStrategyFile

namespace GroupStrategyFile {
// The condition-text bits of a strategy row's tag 489 and what its flag words may carry: the
// order kind and the options the ticket itself sets, so that a file cannot smuggle other
// instructions into an order.
extern const quint32 kGroupAlgo, kRow40Mask, kRow489Mask;

// A whole strategy file (or the desktop's copy of the rows): the names line, then one row
// per line; the first bad row (a blank line among them) ends the reading with its error.
struct TStrategyRows {
    std::vector<std::unique_ptr<TGroupOrderInfo>> rows;
    QString strategyType;
    QString error;
    bool named = false;  // a names line was read
};
TStrategyRows ReadStrategyText(const QString& text, const QDate& today);
// The rows of the desktop's comma text, read under the names of HeaderText.
TStrategyRows ReadOrderListText(const QString& text, const QDate& today);
}  // namespace GroupStrategyFile
