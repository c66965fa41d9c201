#pragma once

#include "FrameKx2Base.h"
#include "PositionSummaryGrid.h"
#include "PositionSummaryModel.h"

#include "ChangeNotifier.h"
#include "colList.h"

#include <QDate>
#include <QSet>

#include <memory>

class QDateEdit;
class QLabel;
class QMenu;
class TPositionSummaryData;
class TSymbolHistoryEdit;
class TsubItem;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TeButton;
}
namespace rt {
class ClockTimer;
}

// A row of the summary: its figures kept with it, so that the total adds up the shown rows as
// they lie, with no look-up of each row's figures and item.
struct TSymbolSummaryNode : TSummaryNode {
    using TSummaryNode::TSummaryNode;
    TPositionSides Sides;
};

// "Position Summary": per symbol, the previous day's, today's and net long and short of every
// account the user sees, added up, with filters by user, exchange, series, symbol and expiry,
// a total row and CSV. A double click opens "Position Detail" of the symbol.
class TKx2PositionSummaryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PositionSummaryFrm(QWidget* owner = nullptr);
    ~TKx2PositionSummaryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("PositionSummary"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 33; }
    QString GetMenuCaption() const override { return QStringLiteral("Position Summary"); }
    QString GetTitleCaption() const override { return QStringLiteral("Position Summary"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("POSum"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1030, 400); }
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;
    void InitializeFont() override;

    void CreateView();
    void OnSummaryChanged(TPositionSummaryData* row);
    void Rebuild();
    void RefreshGrid();
    void ApplyFilter();
    void UpdateTotals(bool hideZero);
    void SortBy(int columnId);
    void GridDblClick();
    QString bExportClick();
    QStringList ExportLines() const;
    void SelectExchange(const QString& exchange);
    void SelectSeries(const QString& series);
    void SymbolExit();
    void ExpireDateClick();
    void UserChange();

    // The drawn text of a node in a column id (the total node included).
    QString CellText(const TSummaryNode* node, int columnId) const;
    TSummaryNode* Node(const QString& key) const { return m_nodes.value(key); }
    TSummaryNode* TotalNode() const { return m_nodes.value(QStringLiteral("TOTALNODE")); }
    // The data rows in display order, hidden ones included.
    QList<TSummaryNode*> Rows() const;

    rt::TTreeGrid* Grid = nullptr;
    Fennick::TColorCombobox *cmbUser = nullptr, *cmbExchange = nullptr, *cmbSeries = nullptr;
    TSymbolHistoryEdit* eSymbol = nullptr;
    Fennick::TColorCheckBox* cbExpireDate = nullptr;
    QDateEdit* dtExpireDate = nullptr;
    Fennick::TeButton* bExport = nullptr;
    QLabel *lblUser = nullptr, *lblExchange = nullptr, *lblSeries = nullptr, *lblSymbol = nullptr;
    std::unique_ptr<rt::ClockTimer> RefreshTimer;
    QMenu* PopupMenu = nullptr;

    QString UserFilter, ExchangeFilter, SeriesFilter, SymbolFilter;
    QDate ExpireLimit;
    // Sort state: -1 before any click (exchange, then key).
    int SortColumn = -1;
    bool SortDescending = false;
    bool RefreshPending = false;

private:
    void UpdateRow(TPositionSummaryData* row);
    bool RowPassesFilter(const TSummaryNode* node) const;
    TPositionSides figures(TPositionSummaryData* row, bool* gross) const;
    void fillNode(TSummaryNode* node, TPositionSummaryData* row);
    void moveTotalLast();
    void sortNodes();
    void loadExchanges();
    void loadSeries();
    void awaitItem(const QString& key);
    void onItemData(void* sender);
    // An exchange or "SER_" item named in a filter list before its data came.
    void awaitName(TsubItem* item);
    // Asks for the chosen exchange's series list and fills the series from it once complete.
    void requestSeries();
    void stopWaitingOnSeries();
    void onNameData(void* sender);
    void renameEntries(TsubItem* item);
    int fieldOf(int columnId) const;

    std::unique_ptr<TSummaryNode> m_root;
    // A row was added, shown or hidden since the grid last rebuilt its rows.
    bool m_structure = true;
    // The rows the total adds lie on more than one exchange: it shows no quantity.
    QHash<QString, TSummaryNode*> m_nodes;
    QHash<QString, TPositionSides> m_values;
    QSet<QString> m_gross;
    QSet<QString> m_awaited;
    QSet<QString> m_awaitedNames;
    QString m_seriesListName;  // the exchange list waited on, if any
    TcolList m_default, m_current;
    QString m_pendingSeries;
    qint64 m_lastRefresh = 0;
    int m_language = 1;
    bool m_realtimeSort = false, m_syncSymbol = false, m_customFont = false;
    bool m_built = false;
    rt::TColor m_totalColor = 0;
    std::vector<TNotifyHandle> m_hub;
};
