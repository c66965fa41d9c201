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
    // The colours of the scheme named by Preference Color, the fonts of Preference FontStyle.
    void LoadColors();
    void LoadFonts();

    rt::TStringGrid* StringAlignGrid1 = nullptr;
};
