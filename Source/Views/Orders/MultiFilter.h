#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TFilterControl;

// The "Multi Filter" dialog: one row of conditions (account, symbol, user, side, source,
// exchange, instruct) that must all hold, with one shared operator. Apply (or Enter in a
// field) switches the multi-filter on; Clear empties the fields and switches it off when
// no condition remains.
class TMultiFilterFrm : public QDialog {
    Q_OBJECT
public:
    explicit TMultiFilterFrm(QWidget* owner = nullptr);
    ~TMultiFilterFrm() override;

    // The filter control it edits, not owned.
    void SetFilterControl(TFilterControl* filter);
    void FormShow();
    void BuildMultiFilter();
    void bOKClick();
    void bClearClick();

    QComboBox* cmbResult = nullptr;
    QLineEdit* edAccount = nullptr;
    QLineEdit* edSymbol = nullptr;
    QLineEdit* edUser = nullptr;
    QComboBox* cbBuySell = nullptr;
    QLineEdit* edSource = nullptr;
    QLineEdit* edExchange = nullptr;
    QComboBox* cbInstruct = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bClear = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFilterControl* m_filter = nullptr;
};
