#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QDialog>

class TLoanContractData;
namespace rt {
class TStringGrid;
}

// "Loan Contract": the financing contracts of one account, one row each, redrawn whenever
// the portfolio model reports a loan contract change while the window is open.
class TLoanContractForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoanContractForm(QWidget* owner = nullptr);
    ~TLoanContractForm() override;

    void SetAccount(const QString& account);
    QString Account() const { return m_account; }
    void LoadContracts(TKeyedList<TLoanContractData>* list);
    void OnLoanContractChange();
    // The colour scheme's and the font style's colours and fonts, as the other grids take them.
    void ApplyColors();
    void ApplyFonts();

    rt::TStringGrid* StringAlignGrid1 = nullptr;

private:
    QString m_account;
    TNotifyHandle m_handle;
};
