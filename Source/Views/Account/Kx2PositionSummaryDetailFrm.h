#pragma once

#include "FrameKx2Base.h"
#include "PositionSummaryGrid.h"
#include "PositionSummaryModel.h"

#include "colList.h"

#include <memory>

class QLabel;
class QMenu;
class TAccountEdit;
class TsubItem;
namespace Fennick {
class TColorCombobox;
class TColorEdit;
class TeButton;
}
namespace rt {
class ClockTimer;
}

// "Position Detail": for one symbol, every account that holds it, with the previous day's,
// today's and net long and short, the average prices and the unrealised P&L, a total row and
// CSV. Opened from the position summary with "Symbol=<key>"; the menu does not offer it.
class TKx2PositionSummaryDetailFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PositionSummaryDetailFrm(QWidget* owner = nullptr);
    ~TKx2PositionSummaryDetailFrm() override;

    QString GetFrameName() const override { return QStringLiteral("PositionDetail"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 33; }
    QString GetMenuCaption() const override { return QStringLiteral("Position Detail"); }
    QString GetTitleCaption() const override { return QStringLiteral("Position Detail"); }
    // Not offered in the menu: it opens only with its symbol.
    bool GetIsMenuOffered() const override { return false; }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1180, 400); }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override { return {}; }
    void InitializeColor() override;
    void InitializeFont() override;

    void CreateView();
    void SetSymbol(const QString& symbol);
    void Rebuild();
    void OnSummaryChanged(TPositionSummaryData* row);
    void ApplyFilter();
    void UpdateTotals(bool hideZero);
    void SortBy(int columnId);
    void UserChange();
    void AccountExit();
    QStringList ExportLines() const;
    QString bExportClick();

    QString CellText(const TSummaryNode* node, int columnId) const;
    TSummaryNode* Node(const QString& account) const { return m_nodes.value(account); }
    TSummaryNode* TotalNode() const { return m_nodes.value(QStringLiteral("TOTALNODE")); }
    QList<TSummaryNode*> Rows() const;
    bool GrossFlag() const { return m_gross; }
    QString Symbol() const { return m_symbol; }

    rt::TTreeGrid* Grid = nullptr;
    Fennick::TColorEdit *eExchange = nullptr, *eSymbol = nullptr, *eExpireDate = nullptr;
    TAccountEdit* eAccount = nullptr;
    Fennick::TColorCombobox* cmbUser = nullptr;
    Fennick::TeButton* bExport = nullptr;
    QLabel *lblExchange = nullptr, *lblSymbol = nullptr, *lblExpire = nullptr, *lblAccount = nullptr,
           *lblUser = nullptr;
    QString AccountFilter, UserFilter;

private:
    struct TRowValues {
        TPositionSides sides;
        double buyAvg = 0, sellAvg = 0;  // today's amounts over today's quantities (net)
        double pl = 0;
        QString currency;
        bool hasBuy = false, hasSell = false;
    };
    void UpdateRow(const TPositionSummaryDetailData* entry);
    TRowValues CalcAccountPosition(const TPositionSummaryDetailData* entry) const;
    bool RowPassesFilter(const TSummaryNode* node) const;
    void fillHeader();
    void onSymbolData(void* sender);
    void sortNodes();
    void RefreshGrid();
    QString priceText(double value) const;

    std::unique_ptr<TSummaryNode> m_root;
    // A row was added, shown or hidden since the grid last rebuilt its rows.
    bool m_structure = true;
    QHash<QString, TSummaryNode*> m_nodes;
    QHash<QString, TRowValues> m_values;
    TcolList m_current;
    QString m_symbol;
    bool m_gross = false;
    bool m_headerDone = false;
    bool m_listening = false;
    int SortColumn = -1;
    bool SortDescending = false;
    bool m_pending = false;
    qint64 m_lastRefresh = 0;
    int m_language = 1, m_avgMode = 0, m_precision = 3;
    bool m_realtimeSort = false, m_customFont = false, m_built = false;
    rt::TColor m_totalColor = 0;
    std::unique_ptr<rt::ClockTimer> m_timer;
    QMenu* PopupMenu = nullptr;
    std::vector<TNotifyHandle> m_hub;
};
