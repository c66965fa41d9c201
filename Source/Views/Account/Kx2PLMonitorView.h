#pragma once

#include "FrameKx2Base.h"
#include "PLMonitorData.h"

#include "colList.h"

#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class TAccountEdit;
namespace Fennick {
class TColorCheckBox;
class TeButton;
}
namespace rt {
class TOwnerDrawTabWidget;
class TStringGrid;
}

// "P & L Monitor": the profit and loss of every account the user sees on four tabs (account
// summary, one account's detail, positions by symbol, positions by account and symbol). One
// per run: the registered prototype is built on its first open and every open returns it.
class TKX2PLMonitorView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2PLMonitorView(QWidget* owner = nullptr);
    ~TKX2PLMonitorView() override;

    QString GetFrameName() const override { return QStringLiteral("KX2PLMonitorView"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 34; }
    QString GetMenuCaption() const override { return QStringLiteral("P && L Monitor"); }
    QString GetTitleCaption() const override { return QStringLiteral("P & L Monitor"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("PLMon"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1025, 434); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;
    void InitializeFont() override;

    // Builds the content on the first call; every call returns the frame itself.
    TKX2PLMonitorView* CreateView();
    bool Built() const { return m_built; }

    // Handlers.
    void ChangeFontClick();
    QString GridPrintClick();
    void pgc1Change(int index);
    void FAcctEditExit();
    void cbHideQtyMouseUp();
    void UpdateClick(int set);
    void AsGridDblClick();
    // The header column under a point of a grid (-1 below the header or past the columns).
    int PerGridMouseUp(rt::TStringGrid* grid, const QPoint& pos) const;

    // The grid of a set (filled first when its rows changed while its tab was hidden), its
    // column list, and the text of one cell.
    rt::TStringGrid* Grid(int set);
    TcolList& Columns(int set) { return m_cols[set]; }
    QString CellText(int set, int row, int columnId) const;
    void FillGrid(int set, int row = -1);
    void UpdateTotals(int set);
    // The HTML report of the visible tab, line by line.
    QStringList ReportLines() const;

    std::unique_ptr<TPLMonitorData> Data;
    rt::TOwnerDrawTabWidget* PageCtrlSummary = nullptr;
    TAccountEdit* FAcctEdit = nullptr;
    QLabel* lblAccountName = nullptr;
    Fennick::TColorCheckBox* cbHideQty = nullptr;
    Fennick::TeButton* btnUpdate[4] = {nullptr, nullptr, nullptr, nullptr};
    QList<QLabel*> SummaryCaptions, SummaryValues, DetailCaptions, DetailValues;
    QMenu* PopupMenu = nullptr;

private:
    // The monitor's rows over the program's models of now, and the view's hooks on them.
    void makeData();
    void connectData();
    void buildTabs();
    rt::TStringGrid* makeGrid(int set);
    void defaultColumns(int set);
    void applyHeaders(int set);
    void fitColWidths(int set);
    QString fontsKey() const;
    // Places the totals in two columns (the first split of them in the first) and makes their
    // panel tall enough for every row, and at least `height`.
    void layoutLabels(const QList<QLabel*>& captions, const QList<QLabel*>& values, int split,
                      int firstTop, int secondTop, int height);
    // Shows the rows of totals the view holds whole and hides those a window too short for
    // their panel cuts: half a row would show its figure's ground and no figure.
    void showWholeRows(const QList<QLabel*>& captions, const QList<QLabel*>& values);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void readPrecisions();
    void GridMouseDown(rt::TStringGrid* grid, Qt::MouseButton button, QPoint pos);
    void GridMouseUp(rt::TStringGrid* grid, Qt::MouseButton button, QPoint pos);
    void ColumnMoved(int set, int from, int to);
    // The monitor's rows changed: a shown set's grid is filled now, a hidden tab's when it is
    // shown or read.
    void RowsChanged(int set, int row);
    void FillIfStale(int set);

    bool m_built = false;
    // The fonts the columns were last fitted to.
    QString m_fittedFonts;
    // What each block of total labels (by its first caption) was last laid out from: its
    // texts, fonts, language and resolution. The totals are set again every pass, mostly to
    // the texts they show, and measuring them again would move nothing.
    struct TLabelsLayout {
        QStringList texts;
        QList<QFont> fonts;
        bool operator==(const TLabelsLayout&) const = default;
    };
    QHash<const QLabel*, TLabelsLayout> m_labelsLaidOut;
    rt::TStringGrid* m_grids[4] = {nullptr, nullptr, nullptr, nullptr};
    // What the account summary's grid was last filled from: its cells show no more than the
    // rows' own figures in the grid's columns, at the amount precision and row colours, so
    // a fill from the same, into the grid untouched since (its text generation), would
    // change nothing. The figures are kept as their bits: -0 and 0 read apart.
    struct TSummaryFilled {
        QStringList accounts;
        std::vector<quint64> figures;
        std::vector<bool> noMarketValue;
        QList<int> columns;
        int precision = 0;
        rt::TColor odd = 0, even = 0;
        quint64 generation = 0;
        bool operator==(const TSummaryFilled&) const = default;
    };
    TSummaryFilled summaryFilledFrom(const rt::TStringGrid* grid) const;
    std::optional<TSummaryFilled> m_summaryFilled;
    // The sets whose rows changed since their grid was last filled.
    bool m_gridStale[4] = {false, false, false, false};
    TcolList m_cols[4];
    int m_amountPrecision = 2, m_qtyPrecision = 0, m_pricePrecision = 3, m_defaultPrecision = 3;
    int m_avgPriceMode = 0;
    rt::TColor m_selBack = 0, m_selFore = 0, m_oddColor = 0, m_evenColor = 0;
    QString m_scheme;
    // The press that a release must match to sort.
    QPointer<rt::TStringGrid> m_downGrid;
    QPoint m_downPos;
    int m_downCol = -1;
    bool m_downOutsideHeader = false;
    std::vector<TNotifyHandle> m_hub;
};
