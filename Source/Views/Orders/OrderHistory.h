#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class TZUBOrderBaseList;
class TzubOrder;

// What the three history lists of a book share: a hidden order is never listed, and
// unless the list shows other users' entries only the user's own are.
bool HistoryHidesOrder(const TzubOrder* order);
bool HistoryShowsUser(bool showOthers, const QString& user, const QString& account);
// The fixed-width drop-down of a history list, so the fields line up under each other.
QComboBox* MakeHistoryCombo(QWidget* owner, int width);
// The scheme's colours on a history drop-down: the font colour of the key (DataColor
// unless a list says otherwise), NormalInputBackColor, coBorderColor and coArrowColor.
// Nothing without a scheme.
void ApplyHistoryComboColors(QComboBox* combo, const QString& fontKey = QStringLiteral("DataColor"));
// LabelFont of the user's font style; the combo keeps its fixed-width font without a style.
void ApplyHistoryComboFont(QComboBox* combo);
// A quantity of a history line: whole, abbreviated from a thousand up (1.5K, 2M).
QString HistoryQuantity(double quantity);

// The latest orders of an order book as one drop-down list, newest first and at most 200;
// picking one names its order number to the book.
class TOrderHistory : public QWidget {
    Q_OBJECT
public:
    explicit TOrderHistory(QWidget* owner = nullptr);

    void Load(TZUBOrderBaseList* orderList);
    // Lists the order (moved to the top when moveTop) or refreshes its line where it is.
    void OrderChanged(TzubOrder* order, bool moveTop);
    // The status reads Comp for a filled open-end order when completeOpenEnd.
    static QString ItemText(const TzubOrder* order, bool completeOpenEnd = false);
    QStringList OrderNumbers() const { return FOrderNumbers; }
    void LoadColors();
    void LoadFonts();

    QComboBox* OrderHistCombo = nullptr;
    bool FShowOthers = false;
    bool FShowOpenEndComplete = false;  // CLIENT APP OpenEndShowComp
    int FMaxEntries = 200;
    std::function<void(const QString& orderNo)> OnSelect;

private:
    static QString announcedLine(const TzubOrder* order, bool completeOpenEnd);
    bool listed(const TzubOrder* order) const;

    QStringList FOrderNumbers;
};
