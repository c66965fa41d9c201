#pragma once

#include "FrameKx2Base.h"
#include "PTAAllocation.h"
#include "colList.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TPTAAccountRecord;
class TPTATrade;

// The account selection dialog body: the accounts of the account model on the left, the
// chosen ones with their ratio and quantity on the right, a search, and the ratio import.
class TPTAAccountView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TPTAAccountView(QWidget* owner = nullptr);
    ~TPTAAccountView() override;
    void Setup(int lotSize, double totalQuantity);
    bool ValidateChoice();

    // The chosen accounts after an "OK", in the order chosen.
    std::vector<std::unique_ptr<TPTAAccountRecord>> Chosen;

    void ApplySearch();
    void AddHighlighted();
    void RemoveHighlighted();
    void ImportClick();
    void ImportFrom(const QString& path);
    // An edited Ratio or QTY cell of a chosen row.
    void CellEdited(TFlyNodes* row, int attr, const QString& text);
    TFlyNodes* ChosenRow(const QString& account) const;
    int ChosenCount() const;
    QString ChosenText(const TFlyNodes* row, int attr) const;
    bool AccountVisible(const QString& account) const;

    TKx2BaseFlyGridView* AccountGrid = nullptr;
    TKx2BaseFlyGridView* ChosenGrid = nullptr;
    QLineEdit* edtSearch = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnToRight = nullptr;
    QPushButton* btnToLeft = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    bool Passes(const QString& id, const QString& name) const;
    void AddChosen(const QString& account, const QString& ratio, const QString& qty);
    TcolList m_accountColumns, m_chosenColumns;
    QStringList m_chosen;  // accounts in the order chosen
    QString m_search;
    int m_lotSize = 1;
    double m_total = 0;
};

// The ratio editor ("Edit PTA"): the accounts' first ratio and quantity beside new ones.
class TPTAAllocItemEditorFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TPTAAllocItemEditorFrame(QWidget* owner = nullptr);
    ~TPTAAllocItemEditorFrame() override;
    void LoadRecords(const std::vector<std::unique_ptr<TPTAAccountRecord>>& entries);
    bool ValidateResult();
    void CellEdited(TFlyNodes* row, int attr, const QString& text);
    TFlyNodes* RowAt(int index) const;
    QString Text(const TFlyNodes* row, int attr) const;

    int LotSize = 1;
    std::vector<std::unique_ptr<TPTAAccountRecord>> Results;

    TKx2BaseFlyGridView* Grid = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TcolList m_columns;
    double m_total = 0;
};

// The allocation editor: the ticked trades on the left, the client accounts' split on the
// right (one row per account and trade), the common average price inside its band, "Submit".
class TPTAAllocEditorFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TPTAAllocEditorFrame(QWidget* owner = nullptr);
    ~TPTAAllocEditorFrame() override;

    void LoadTrades(const QList<TPTATrade*>& trades);
    void SelectAccountClick();
    void EditClick();
    void UpdateAvgPriceClick();
    bool ValidateSubmit();
    void SubmitClick();
    void SplitTrades();
    // The lot size of the symbol: attribute 24 of its live item, else 1.
    int LotSize() const;

    std::function<void(TPTAAllocEditorFrame* sender)> OnGoBack;
    std::function<void(TPTAAllocEditorFrame* sender)> OnSubmit;

    // Read at submission.
    QList<TPTATrade*> Trades;
    std::vector<std::unique_ptr<TPTAAccountRecord>> Accounts;
    std::vector<std::unique_ptr<TPTAAccountRecord>> SplitRows;
    QStringList SplitKeys;  // "account_n", beside SplitRows
    double TotalQuantity = 0, TradedAmount = 0, AveragePrice = 0, InitialAveragePrice = 0;
    QString Symbol;
    int Side = 0;
    PTAAllocation::Band PriceBand;

    TKx2BaseFlyGridView* TradeGrid = nullptr;
    TKx2BaseFlyGridView* SplitGrid = nullptr;
    QLabel* lblTotal = nullptr;
    QLineEdit* edtAvgPrice = nullptr;
    QPushButton* btnGoBack = nullptr;
    QPushButton* btnSelectAccount = nullptr;
    QPushButton* btnUpdateAvgPrice = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnSubmit = nullptr;

private:
    void ClearSplit();
    void ShowSplitRow(const QString& key, const TPTAAccountRecord& row);
    TcolList m_tradeColumns, m_splitColumns;
    TNotifyHandle m_colourHandle;
};
