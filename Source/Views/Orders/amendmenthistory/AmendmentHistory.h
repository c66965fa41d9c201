#pragma once

#include <QDialog>

class TAmendmentList;

namespace rt {
class TStringGrid;
}

// The audit-trail rows of an order: who changed it, how, to what price and quantity, when.
class TAmendmentHistoryFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAmendmentHistoryFrm(QWidget* owner = nullptr);
    // Reads the list; it stays its owner's.
    void ShowAmendments(const TAmendmentList& list);

    rt::TStringGrid* StringAlignGrid1 = nullptr;
};
