#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"

#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TKx2BaseFlyGridView;
class TZUBHistoryList;
class TzubOrder;

// "Managerial Report" (desk, Report menu): basket instructions, the orders worked for them,
// both together, cash deposit and withdrawal instructions, or completed orders over a range
// of days, in a grid that exports as CSV. A range is today alone (the day's database) or
// lies wholly before today (the history database).
class TKx2OrderReport : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderReport(QWidget* owner = nullptr);
    ~TKx2OrderReport() override;

    QString GetFrameName() const override { return QStringLiteral("ZubnManagerialReportFrame"); }
    int GetFrameCategory() const override { return 10; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 2; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 940, 450}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("Rpt.ManagerialReport"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TKx2OrderReport* CreateView();

    void InitView();
    void cbReportTypeSelect();
    // The pickers keep a range that is today alone or lies wholly before today; leaving one
    // that crossed the other moves the other to it.
    void dtpStartDayChange();
    void dtpEndDayChange();
    void btnSearchClick();
    void btnExportClick();
    void PrecisionChanged();
    void FillGrid(const QString& databaseAlias, const QDate& start, const QDate& end);
    // The export's lines: the column titles, then every row, commas taken out of the cells.
    QStringList ExportLines() const;
    int RowCount() const;
    QStringList RowCells(int row) const;  // the node text first
    const QString& HistoryAlias() const { return m_history; }

    QWidget* pSearchTop = nullptr;
    QLabel *lblReportType = nullptr, *lblStartDay = nullptr, *lblEndDay = nullptr;
    QComboBox* cbReportType = nullptr;
    QDateEdit *dtpStartDay = nullptr, *dtpEndDay = nullptr;
    QPushButton *btnSearch = nullptr, *btnExport = nullptr;
    QWidget* pOrderGrid = nullptr;
    TKx2BaseFlyGridView* Grid = nullptr;

private:
    void BuildColumns();
    void keepRange(bool leavingStart);
    QString cellText(const TzubOrder& order, int id, int kind) const;

    QString m_history;
    std::vector<std::unique_ptr<TzubOrder>> m_result;
    std::unique_ptr<TZUBHistoryList> m_query;
    TcolList m_sets[5];
    int m_pricePrecision = 3, m_qtyPrecision = 0;
    TNotifyHandle m_colorHandle, m_precisionHandle;
};
