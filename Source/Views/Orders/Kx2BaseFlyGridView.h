#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QAction;
class TFlyNodes;
class TTreeCollection;
namespace rt {
class TTreeGrid;
class TTreeGridNode;
}  // namespace rt

// The sort of one grid: which shown column, which direction, numeric or text. Each grid
// keeps its own, so two grids never share a sort in progress.
class TFlyGridComparer {
public:
    int SortColIndex = -1;
    bool SortAscending = true;
    bool SortNumeric = false;
    // The record a row stands for, for the tie-break on order numbers.
    std::function<TObjectRef(const TFlyNodes* node)> RecordOf;

    // Negative, 0 or positive: empty cells first, then numbers (K/M/B amounts) or texts;
    // equal orders or trades by their order number; all reversed when descending.
    int Compare(const TFlyNodes* a, const TFlyNodes* b) const;
    // The cell text a node sorts by (a colour tag in front is dropped).
    QString SortText(const TFlyNodes* node) const;

    // "1.5K" 1500, "2,300" 2300, "3M" 3000000, "1B" 1e9; 0 for a text without a number.
    static double GetDoubleValue(const QString& text);
    // The text behind a leading colour tag "<Color=...>".
    static QString StripColorTag(const QString& text);
};

// The view frame the list views share: one tree grid with a catalogue of columns, the
// shown columns in the user's order, column customisation, title-click sorting (numeric
// sorts understand K/M/B amounts), automatic widths, alternate row colours, colour tags in
// cells, the "Font" and "Customize Column" menu items and the grid layout string that the
// views keep in their desktop layouts.
class TKx2BaseFlyGridView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2BaseFlyGridView(QWidget* owner = nullptr);
    ~TKx2BaseFlyGridView() override;

    rt::TTreeGrid* DataGrid = nullptr;
    // The grid's nodes: every row is a child (or deeper) of this root.
    TFlyNodes* Nodes() const { return m_nodes.get(); }
    // The record behind a row, for the order-number tie-break of the sort.
    void SetNodeRecord(TFlyNodes* node, TObjectRef record);

    void SetColList(const TcolList* all, const TcolList* shown);
    void SetDataGridStructColAttr(int attr);
    void SetRightClickMenu(QMenu* menu);
    void SetTitleFont(const QFont& font);
    void SetTextFont(const QFont& font);
    void AutoFitColumnWidth();
    // Sorts by SortAttr/SortAsc/SortNumberic: with the default comparer when none is given.
    void SortGrid(const std::function<int(TFlyNodes*, TFlyNodes*)>& comparer = nullptr,
                  bool recursive = false);
    QString GetDesktopData();
    void SetDesktopData(const QString& text);
    void UpdateColumnWidth();
    virtual QString GetColorString(bool flag) const;
    void UpdateColor();
    void updateFont();
    void CustomColumn();
    void HandleCustomColumnEvent(const QString& labels);
    void DataGridSort(int col);
    void GridColumnMoved(int from, int to);
    void OrderGridButtonClick(int col, int row);
    void FontClick();

    // The names the later list views use for the same operations.
    void SetColumnLists(const TcolList* all, const TcolList* shown) { SetColList(all, shown); }
    QString GetGridLayout() { return GetDesktopData(); }
    void SetGridLayout(const QString& text) { SetDesktopData(text); }
    void AutoFitColumns() { AutoFitColumnWidth(); }
    QString GetColorTag(bool flag) const { return GetColorString(flag); }

    int StructColAttr = -1;
    QString ReservedColumn;
    rt::TColor RowColor1 = 0, RowColor2 = 0, SelBackColor = 0, SelTextColor = 0;
    int RightClickX = 0, RightClickY = 0;
    int SortAttr = -1;
    bool SortAsc = true;
    bool SortNumberic = false;
    bool NeedSort = false;
    bool AllowSort = false;
    bool AllowCustomColumn = true;
    bool AlternateRowColor = true;
    TcolList AllColList, ShowColList, CurColList;
    TFlyGridComparer Comparer;

    std::function<void(QObject* sender)> OnAfterSort;
    std::function<bool(const Tcolinfo& column)> OnVerifyColumnType;
    std::function<void(QObject* sender)> OnAfterCustomColumn;
    std::function<void(TFlyNodes* node, const Tcolinfo& column)> OnGridButtonClick;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnGridMouseDown;
    // The customisation dialog: hidden and shown labels in, the chosen labels (comma text)
    // out, empty when cancelled. Tests answer it; the default asks the user.
    std::function<QString(const QStringList& hidden, const QStringList& shown,
                          const QString& reserved)>
        OnCustomColumnDialog;

    QAction* FontItem() const { return m_fontItem; }

private:
    void InitialGrid();
    void InitialColumnHead();
    void applyPlugColumn(int col, const Tcolinfo& info);
    void applyRowHeights();
    void DataGridGetNodeAttributes(rt::TTreeGridNode* node, int row, rt::TColor& back,
                                   rt::TColor& text);
    static QString buttonCaption(const Tcolinfo& info);
    void sortLevel(TFlyNodes* parent, const std::function<int(TFlyNodes*, TFlyNodes*)>& comparer,
                   bool recursive, bool& rebuild);

    std::unique_ptr<TFlyNodes> m_nodes;
    QHash<const TFlyNodes*, TObjectRef> m_records;
    QPointer<QMenu> m_menu;
    QAction* m_separator = nullptr;
    QAction* m_fontItem = nullptr;
    QAction* m_customItem = nullptr;
    TNotifyHandle m_colorHandle;
};
