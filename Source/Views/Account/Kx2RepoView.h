#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "zubTrade.h"

#include <QDate>
#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TsubItem;
class TsubMgr;
class TZubButton;
namespace rt {
class TTreeGrid;
}

// The data of a total row: one currency's repo trades summed.
class TTotalNodeData : public TzubTrade {
public:
    explicit TTotalNodeData(const QString& currency);
    QString Currency;
    double TotalQuantity = 0;
    double TotalAmount = 0;
    double TotalInterest = 0;
};

// "REPO - Unexpired": the repo trades of the last 273 days in the shared history list that
// have not expired, each with its amount due and interest from the symbol's static data, and
// a total row per currency at the top. Filters by account, symbol, exchange, expiry and
// execution date; sort by any column; a choice of columns.
class TKx2RepoFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    struct TRepoColumn {
        int Id;
        const char* Caption;
        int Width;
        bool Left;
    };
    class TRepoNode;

    explicit TKx2RepoFrm(QWidget* owner = nullptr);
    ~TKx2RepoFrm() override;

    QString GetFrameName() const override { return QStringLiteral("REPO View"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 30; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 800, 300}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("REPO.Unexpired"); }
    bool GetIsVisible() const override;
    QList<TZubButton*> GetZubButton() override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    // The steps of the factory after the frame is made: listeners, colours and fonts, rows.
    void CreateView();
    void OnFormShown();
    void OnDataPrecision();
    void OnColorUpdate();
    void OnFontUpdate();
    void ReloadRows();
    bool IsRowShown(TzubTrade* trade) const;
    QString CurrencyOf(TzubTrade* trade) const;
    QString GetCellText(TzubTrade* trade, int columnId) const;
    int CompareRows(TzubTrade* a, TzubTrade* b) const;
    void OrderGridClickSort(int column);
    void OrderGridColumnMoved(int from, int to);
    // The current row moved to `row`: unless Shift or Ctrl is held it becomes the only
    // selected row, so the keys move the selection as a click does.
    void OrderGridChange(int row);
    void ColumnsChosen(const QStringList& captions);
    void CustomizeColumnClick();
    void Font1Click();
    void ShowHideClick(TZubButton* button);
    void UpdateFilterPanel();
    void SetColumns(const QList<int>& ids);

    // What the grid shows, for tests: the cell texts of each top-level row in order.
    QList<QStringList> RowTexts() const;
    QList<int> ColumnIds() const;
    // The date the view judges expiry by: the runtime clock's today.
    static QDate Today();

    rt::TTreeGrid* OrderGrid = nullptr;
    QWidget* pGrid = nullptr;
    QWidget* pFilter = nullptr;
    QLabel *lAccount = nullptr, *lSymbol = nullptr, *lExch = nullptr;
    QLineEdit *eAccount = nullptr, *eSymbol = nullptr, *eExchange = nullptr;
    QCheckBox *cbExpire = nullptr, *cbOrderTime = nullptr;
    QDateEdit *dtExpiry = nullptr, *dtOrderTime = nullptr;
    QPushButton* btnFilter = nullptr;
    QMenu* PopupMenu1 = nullptr;

    QPointer<TZubButton> FShowHideBtn;
    int FShowHideState = 1;
    QList<TRepoColumn> FAllColumns, FColumns, FLayoutColumns;
    int FLanguage = 1;
    int FPricePrecision = 3;
    int FAmountPrecision = 2;
    const TRepoColumn* FSortColumn = nullptr;
    int FSortDescending = 0;
    rt::TColor FTotalRowColor = 13355928;
    // The modifiers of the key or mouse press the grid is handling.
    Qt::KeyboardModifiers FInputModifiers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitView();
    void BuildColumns();
    void AddRow(TzubTrade* trade);
    void BuildTotals();
    void UpdateTotalCells(TRepoNode* node);
    void FreeTotals();
    void SortRows();
    void MoveTotalsToTop();
    void OnStaticData(void* sender);
    void ClearPending();
    TsubItem* ItemOf(const QString& symbol) const;
    const TRepoColumn* CatalogueColumn(int id) const;
    void ApplyGridFont(const QFont& font);
    bool ListenToHistory();

    std::unique_ptr<TRepoNode> m_root;
    QHash<QString, TRepoNode*> FRows;           // by the history list's repo key
    QHash<QString, TsubItem*> FPendingSymbols;  // awaiting static data
    QHash<QString, TRepoNode*> FTotals;         // by currency
    std::weak_ptr<TsubMgr*> m_manager;
    bool m_holdsList = false;
    bool m_started = false;
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_repoHandle;
};
