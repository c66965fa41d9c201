#pragma once

#include "ChangeNotifier.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class TZUBOrderBaseList;
class TzubOrder;

// The orders that wait for approval (Inac, CPnd) as one drop-down list; an approver sees
// every user's, anyone else their own. Picking one names its order number to the book.
class TApprovalOrderHistory : public QWidget {
    Q_OBJECT
public:
    explicit TApprovalOrderHistory(QWidget* owner = nullptr);

    void Load(TZUBOrderBaseList* orderList);
    void OrderChanged(TzubOrder* order);
    static QString ItemText(const TzubOrder* order);
    QStringList OrderNumbers() const { return FOrderNumbers; }
    // Loads and changes are ignored while the list is not shown.
    void SetEnabled(bool on) { FEnabled = on; }
    // Waiting orders are written in the scheme's inactive-status colour when it names one,
    // except in the two black-and-day schemes; the list follows colour and font changes
    // itself.
    void LoadColors();
    void LoadFonts();

    QComboBox* ApprovalOrderCombo = nullptr;
    bool FEnabled = false;
    bool FIsApprover = false;
    std::function<void(const QString& orderNo)> OnSelect;

private:
    bool listed(const TzubOrder* order) const;

    QStringList FOrderNumbers;
    TNotifyHandle m_colours, m_fonts;
};
