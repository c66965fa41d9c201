/*
 * Shows a tree of text nodes in a grid whose columns the user can sort, drag, pick and restyle,
 * and saves those choices as one line of text. Three column lists carry the state: the full set,
 * the shown set, whose order is also the index of a node's cell texts, and the current set, which
 * follows the order on screen after dragging. A title click turns a screen position into a column
 * attribute, and the sort turns that attribute into a cell index, builds keys and hands the grid a
 * permutation or asks it to rebuild. Columns have to be set before a saved layout is applied,
 * because widths and the sort column are matched against them. Colours and fonts are copied into
 * the grid and its columns, so each change is pushed out again.
 */
#include "Kx2BaseFlyGridView.h"

#include "CustomColumnForm.h"

#include "FlyNodes.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "PlugColumn.h"
#include "PlugSections.h"
#include "ResourceMan.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "rtTreeGrid.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

QString resourceText(const QString& key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Gives an empty string for a record that is neither an order nor a trade; compareKeys never looks
// at the number in that case, as recordKind is then 0.
QString orderNumberOf(const TObjectRef& record) {
    if (auto* order = record.as<TzubOrder>())
        return order->ROrder_No();
    if (auto* trade = record.as<TzubTrade>())
        return trade->ROrder_No();
    return QString();
}

int sign(double value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// The key a row sorts by, made once per sort so the comparisons only compare.
struct SortKey {
    // Set from the text after its colour tag is removed, so a cell that holds nothing but a tag
    // counts as empty.
    bool empty = true;
    double number = 0;
    QString text;
    int recordKind = 0;  // 1 order, 2 trade, 0 none
    QString orderNo;
};

// Empty cells come before filled ones when ascending. The order number breaks a tie only between
// two orders or two trades. A descending sort negates the finished result, so the empty cells go
// last and the tie-break runs backwards too.
int compareKeys(const SortKey& a, const SortKey& b, bool numeric, bool ascending) {
    int result = 0;
    if (a.empty != b.empty)
        result = a.empty ? -1 : 1;
    else if (!a.empty)
        result = numeric ? sign(a.number - b.number) : QString::compare(a.text, b.text);
    if (result == 0 && a.recordKind != 0 && a.recordKind == b.recordKind)
        result = QString::compare(a.orderNo, b.orderNo);
    return ascending ? result : -result;
}

}  // namespace

// --- comparer ---

QString TFlyGridComparer::StripColorTag(const QString& text) {
    // Most cells hold no tag: one scan for its first character settles them.
    if (!text.contains(u'<') || !text.contains(QLatin1String("<Color")))
        return text;
    // Everything up to and including the first ">" goes, so "<Color=$000000FF>12" becomes "12". A
    // tag that is never closed leaves the text as it was.
    const int end = int(text.indexOf('>'));
    return end < 0 ? text : text.mid(end + 1);
}

namespace {

// The amount reader's one pass. With `stopped` given, a "<" ends the read (*stopped set): the
// caller takes the text's colour tag off first, as the tagged text's amount follows it.
double readAmount(const QString& text, bool* stopped) {
    // One pass without allocating: thousands separators skipped, the K, M or B suffix
    // taken as a multiplier (K before M before B), the rest read as a number.
    char buffer[64];
    // Example: "1,250.5k" puts "1250.5" in the buffer and sets k, which gives 1250500. Text that
    // can't be read as one whole number gives 0, so it sorts level with a real zero.
    int length = 0;
    bool k = false, m = false, b = false;
    for (const QChar qc : text) {
        // Only ASCII can be part of a number: no other character's capital is a digit, a
        // sign, a point, "," or a suffix letter, so the capital of ASCII alone is needed.
        char16_t c = qc.unicode();
        // Capitals are made here so that "k" and "K" count alike and an exponent's "e" becomes
        // "E", which from_chars accepts as well.
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - ('a' - 'A'));
        if (c == ',')
            continue;
        if (c == 'K') {
            k = true;
            continue;
        }
        if (c == 'M') {
            m = true;
            continue;
        }
        if (c == 'B') {
            b = true;
            continue;
        }
        // With no flag to set, the "<" goes into the buffer like any other character, and the
        // parse below fails and gives 0.
        if (c == '<' && stopped) {
            *stopped = true;
            return 0;
        }
        // At most 63 characters are kept; a longer number gives 0 rather than a value cut short.
        if (c > 127 || length >= int(sizeof buffer) - 1)
            return 0;
        buffer[length++] = char(c);
    }
    // Spaces are trimmed only after the suffix has been taken out, so "12 K" leaves "12 " in the
    // buffer and still reads as 12000. A space between digits stays and makes the read fail.
    int start = 0;
    while (start < length && buffer[start] == ' ')
        ++start;
    while (length > start && buffer[length - 1] == ' ')
        --length;
    // from_chars takes a leading minus but not a plus, so "+5" would be refused without this step.
    if (start < length && buffer[start] == '+')
        ++start;
    double value = 0;
    const auto [end, error] = std::from_chars(buffer + start, buffer + length, value);
    // The parse has to use up the whole buffer: "12abc" would otherwise pass as 12.
    if (error != std::errc() || end != buffer + length || start == length)
        return 0;
    const double multiplier = k ? 1000.0 : m ? 1000000.0 : b ? 1000000000.0 : 1.0;
    return multiplier * value;
}

}  // namespace

// Expects text without a colour tag; a tagged amount reads as 0 here, so callers run StripColorTag
// first.
double TFlyGridComparer::GetDoubleValue(const QString& text) {
    return readAmount(text, nullptr);
}

QString TFlyGridComparer::SortText(const TFlyNodes* node) const {
    return StripColorTag(node->NodeText(SortColIndex));
}

// Builds both keys afresh on each call, which suits a single comparison; sortLevel makes its keys
// once per row but applies the same rule through compareKeys. A null node compares equal to
// anything.
int TFlyGridComparer::Compare(const TFlyNodes* a, const TFlyNodes* b) const {
    if (!a || !b)
        return 0;
    auto keyOf = [this](const TFlyNodes* node) {
        SortKey key;
        key.text = SortText(node);
        key.empty = key.text.isEmpty();
        if (SortNumeric)
            key.number = GetDoubleValue(key.text);
        const TObjectRef record = RecordOf ? RecordOf(node) : TObjectRef();
        key.recordKind = record.as<TzubOrder>() ? 1 : record.as<TzubTrade>() ? 2 : 0;
        key.orderNo = orderNumberOf(record);
        return key;
    };
    return compareKeys(keyOf(a), keyOf(b), SortNumeric, SortAscending);
}

// --- the view ---

TKx2BaseFlyGridView::TKx2BaseFlyGridView(QWidget* owner) : TFrameKx2Base(owner) {
    QFont font("Fixedsys");
    font.setPixelSize(16);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataGrid = new rt::TTreeGrid(this);
    DataGrid->setObjectName("DataGrid");
    layout->addWidget(DataGrid);
    m_nodes = std::make_unique<TFlyNodes>();
    // A node with no entry in the map yields a null record, which leaves its key without a
    // tie-break.
    Comparer.RecordOf = [this](const TFlyNodes* node) { return m_records.value(node); };
    m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { UpdateColor(); }, this);
    // InitialGrid hands DataFont and GridBackColor to the grid, and the two calls after it load
    // the configured colours and fonts and hand them over again. The grid and the root node must
    // exist before these calls.
    InitialGrid();
    UpdateColor();
    updateFont();
}

// The listener goes first, so no colour update reaches a half-destroyed view. The grid is a child
// widget and outlives the members, so it must let go of the root before m_nodes is destroyed.
TKx2BaseFlyGridView::~TKx2BaseFlyGridView() {
    m_colorHandle.reset();
    DataGrid->SetRootNode(nullptr);
}

// A null record removes the entry instead of storing it, so the map is empty exactly when no node
// has a record. sortLevel relies on that to choose its faster route for amounts.
void TKx2BaseFlyGridView::SetNodeRecord(TFlyNodes* node, TObjectRef record) {
    if (record.isNull())
        m_records.remove(node);
    else
        m_records.insert(node, record);
}

// The records are keyed by node address, so they are cleared together with the nodes; an old entry
// could otherwise match a new node placed at the same address.
void TKx2BaseFlyGridView::InitialGrid() {
    m_nodes->Clear();
    m_records.clear();
    DataGrid->SetRootNode(m_nodes.get());
    DataGrid->SetHTMLDrawing(true);
    DataGrid->SetFixedRows(1);
    DataGrid->SetStructureCol(0);
    DataGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
        // The place of the right click is kept because FontClick runs later, from the menu, and
        // uses it to tell the title row from the data rows.
        if (button == Qt::RightButton) {
            RightClickX = pos.x();
            RightClickY = pos.y();
        }
        if (OnGridMouseDown)
            OnGridMouseDown(this, button, mods, pos.x(), pos.y());
    };
    DataGrid->OnColumnMoved = [this](int from, int to) { GridColumnMoved(from, to); };
    DataGrid->OnTitleClick = [this](int col) { DataGridSort(col); };
    DataGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* node, int row, rt::TColor& back,
                                           rt::TColor& text) {
        DataGridGetNodeAttributes(node, row, back, text);
    };
    DataGrid->SetWordWrap(false);
    DataGrid->SetIndent(1);
    DataGrid->SetShowLines(true);
    DataGrid->SetShowRoot(true);
    DataGrid->SetShowButtons(true);
    DataGrid->SetShowImages(false);
    DataGrid->SetRowSelect(true);
    DataGrid->SetGridLines(true, true);
    DataGrid->setFont(DataFont);
    DataGrid->SetColor(GridBackColor);
}

// If one list is empty the other serves as both, and if both are empty or either pointer is null
// the present columns stay. CurColList starts as a copy of ShowColList and drifts from it only
// when columns are dragged.
void TKx2BaseFlyGridView::SetColList(const TcolList* all, const TcolList* shown) {
    if (!all || !shown || (all->getCount() == 0 && shown->getCount() == 0))
        return;
    if (all->getCount() == 0) {
        AllColList.Assign(*shown);
        ShowColList.Assign(*shown);
    } else if (shown->getCount() == 0) {
        AllColList.Assign(*all);
        ShowColList.Assign(*all);
    } else {
        AllColList.Assign(*all);
        ShowColList.Assign(*shown);
    }
    CurColList.Assign(ShowColList);
    InitialColumnHead();
}

// The attribute is remembered even while its column is not shown, so InitialColumnHead can apply
// it once a later column list contains it.
void TKx2BaseFlyGridView::SetDataGridStructColAttr(int attr) {
    StructColAttr = attr;
    const int index = ShowColList.indexOf(QString::number(attr));
    if (index >= 0)
        DataGrid->SetStructureCol(index);
}

// The label is compared with the translated text, so a cancel column is recognised in whichever
// language its label was taken from the resources, as long as the setting is still the same.
QString TKx2BaseFlyGridView::buttonCaption(const Tcolinfo& info) {
    // A cancel column's buttons say what they do.
    if (info.showLabel == resourceText("CXL"))
        return info.showLabel;
    return resourceText(info.attr == 5001 ? "CHG" : "Now");
}

// The section keeps its own copies of the colours, which is why UpdateColor calls this again after
// a scheme change. Columns of any other style are left alone.
void TKx2BaseFlyGridView::applyPlugColumn(int col, const Tcolinfo& info) {
    if (info.ColStyle == csCheckBox) {
        auto plug = SetPlugColumn(DataGrid, col, tetCheckBox);
        if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
            section->SetCustomDrawOn(true);
            section->SetBorderColor(coBorderColor);
            section->SetColor(coCheckBackColor);
            section->SetTickColor(coCheckTickColor);
        }
    } else if (info.ColStyle == csButton) {
        auto plug = SetPlugColumn(DataGrid, col, tetButton);
        plug->ButtonCaption = buttonCaption(info);
        // The handler passes on the clicked cell rather than the column info captured here, so
        // OrderGridButtonClick looks the column up in its present place.
        plug->OnButtonClick = [this](QObject*, int aCol, int aRow, TPressedButtons) {
            OrderGridButtonClick(aCol, aRow);
        };
        if (TYxPlugSection* section = plug->Sections()->Getsection(0)) {
            section->SetBtnImageType(oiNull);
            section->SetCustomDrawOn(true);
            section->SetBorderColor(coBorderColor);
            section->SetColor(ButtonBackColor);
            section->SetFontcolor(DataColor);
        }
    }
}

void TKx2BaseFlyGridView::InitialColumnHead() {
    QVector<rt::TTreeGridColumn> columns;
    for (int i = 0; i < ShowColList.getCount(); ++i) {
        const PColinfo info = ShowColList.getColInfo(i);
        rt::TTreeGridColumn column;
        column.Caption = info->showLabel;
        column.Key = QString::number(info->attr);
        // Zero means right-justified; any other value means left.
        column.Alignment = info->alignment != 0 ? rt::taLeftJustify : rt::taRightJustify;
        column.TitleFont = TitleFont;
        column.TitleColor = TitleBackColor;
        column.TitleFontColor = TitleFontColor;
        column.Width = info->width;
        columns.append(column);
    }
    // The columns go in before the plugs, the structure column and the widths, as all of these
    // address a column by its index in the grid.
    DataGrid->SetColumns(columns);
    for (int i = 0; i < ShowColList.getCount(); ++i)
        applyPlugColumn(i, *ShowColList.getColInfo(i));
    SetDataGridStructColAttr(StructColAttr);
    if (columns.size() == 1)
        DataGrid->SetColWidths(0, ShowColList.getColInfo(0)->width);
    applyRowHeights();
}

namespace {

// A row 1.8 times the font's point size, and never lower than the font's own line: a font
// given in pixels has no point size, and a large one would have its digits cut.
int flyRowHeightFor(const QFont& font) {
    // Qt reports a negative point size for a font set in pixels, so pixels are converted. A 16
    // pixel font counts as 12 points; 12 times 1.8 is 21.6, rounded up to 22, unless the font's
    // own line is taller.
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : std::max(1, font.pixelSize()) * 0.75;
    return std::max(int(std::ceil(points * 1.8)), QFontMetrics(font).height());
}

}  // namespace

// The data rows and the title row are sized separately, each from its own font. SetTitleFont,
// SetTextFont and InitialColumnHead end with this call so that the heights match the fonts just
// set.
void TKx2BaseFlyGridView::applyRowHeights() {
    DataGrid->SetDefaultRowHeight(flyRowHeightFor(DataFont));
    DataGrid->SetTitleRowHeight(flyRowHeightFor(TitleFont));
}

void TKx2BaseFlyGridView::SetRightClickMenu(QMenu* menu) {
    if (!menu)
        return;
    // Tested before m_menu is replaced: the popup handler is connected once and reads m_menu when
    // it fires, so a later menu takes over without a second connection, which would pop it up
    // twice.
    const bool first = !m_menu;
    m_menu = menu;
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    if (first)
        connect(DataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            if (m_menu)
                m_menu->popup(DataGrid->mapToGlobal(pos));
        });
    // The separator is added only below entries that the caller has already put in, so those have
    // to be added before this call for the font item to stand apart from them.
    if (!menu->actions().isEmpty())
        m_separator = menu->addSeparator();
    m_fontItem = menu->addAction(resourceText("Font"));
    connect(m_fontItem, &QAction::triggered, this, [this] { FontClick(); });
    // Read at this moment only, so AllowCustomColumn has to be set before the menu is handed over.
    if (AllowCustomColumn) {
        m_customItem = menu->addAction(resourceText("Customize Column"));
        connect(m_customItem, &QAction::triggered, this, [this] { CustomColumn(); });
    }
}

// Each grid column holds its own copy of the title font, so the columns already there are updated
// one by one; those built later take it from TitleFont.
void TKx2BaseFlyGridView::SetTitleFont(const QFont& font) {
    TitleFont = font;
    for (int i = 0; i < DataGrid->ColCount(); ++i)
        DataGrid->Column(i).TitleFont = font;
    DataGrid->ColumnsChanged();
    applyRowHeights();
}

void TKx2BaseFlyGridView::SetTextFont(const QFont& font) {
    DataFont = font;
    DataGrid->setFont(font);
    applyRowHeights();
}

// Gathers the visible nodes once and then measures them for each column. With no rows the width is
// the title's plus 6 pixels.
void TKx2BaseFlyGridView::AutoFitColumnWidth() {
    const QFontMetrics gridMetrics(DataGrid->font());
    QList<const TFlyNodes*> nodes;
    std::function<void(const TFlyNodes*)> walk = [&](const TFlyNodes* parent) {
        for (int i = 0; i < parent->GetCount(); ++i) {
            const TFlyNodes* node = parent->GetNode(i);
            // A hidden node is not measured, but the walk still goes into its children, which are
            // judged by their own Hidden flag.
            if (!node->Hidden())
                nodes.append(node);
            walk(node);
        }
    };
    walk(m_nodes.get());
    for (int i = 0; i < ShowColList.getCount(); ++i) {
        const PColinfo info = ShowColList.getColInfo(i);
        const QFontMetrics titleMetrics(TitleFont);
        int width = titleMetrics.horizontalAdvance(info->showLabel) + 6;
        const bool button = info->ColStyle == csButton;
        for (const TFlyNodes* node : nodes) {
            // A button cell draws its caption and not the node's text, so the caption is what gets
            // measured. Tags are removed afterwards because they take no room on screen.
            QString text = button ? buttonCaption(*info) : node->NodeText(i);
            text = TFlyGridComparer::StripColorTag(text);
            // Text containing "@" gets 16 pixels of padding instead of 8. A title 40 wide and a
            // cell text 50 wide make a column of 58, the larger of 46 and 58.
            const int w = gridMetrics.horizontalAdvance(text) + (text.contains('@') ? 16 : 8);
            width = std::max(width, w);
        }
        info->width = width;
        // Cell texts follow ShowColList, but the grid's columns may have been dragged, so the
        // width goes to the column's place in CurColList.
        const int position = CurColList.indexOf(QString::number(info->attr));
        if (position >= 0 && position < DataGrid->ColCount())
            DataGrid->SetColWidths(position, width);
    }
}

void TKx2BaseFlyGridView::DataGridGetNodeAttributes(rt::TTreeGridNode* node, int row,
                                                    rt::TColor& back, rt::TColor& text) {
    Q_UNUSED(text);
    // The selected row is skipped because a background set here would replace its selection
    // colour. With alternation off, the colour passed in stays as it is.
    if (!AlternateRowColor || node == DataGrid->Selected())
        return;
    back = row % 2 == 0 ? RowColor1 : RowColor2;
}

// The clicked column is a place on screen, hence the lookup in CurColList. Without
// OnVerifyColumnType the column sorts as text, where "10" comes before "9".
void TKx2BaseFlyGridView::DataGridSort(int col) {
    if (!AllowSort)
        return;
    const PColinfo column = CurColList.getColInfo(col);
    if (!column)
        return;
    const bool numeric = OnVerifyColumnType ? OnVerifyColumnType(*column) : false;
    if (ShowColList.indexOf(QString::number(column->attr)) < 0)
        return;
    // The attribute is stored rather than an index, so the choice survives dragging. A second
    // click on the same column reverses the direction; a different column starts ascending.
    if (SortAttr == column->attr) {
        SortAsc = !SortAsc;
    } else {
        SortAttr = column->attr;
        SortAsc = true;
    }
    NeedSort = true;
    SortNumberic = numeric;
    SortGrid();
}

// Orders the direct children of one node and, if asked, each level below. While rebuild is false
// the grid is told of every permutation; once it is true those messages are skipped, since
// SortGrid has the whole grid rebuilt at the end.
void TKx2BaseFlyGridView::sortLevel(TFlyNodes* parent,
                                    const std::function<int(TFlyNodes*, TFlyNodes*)>& comparer,
                                    bool recursive, bool& rebuild) {
    const int count = parent->GetCount();
    if (count > 1) {
        if (comparer) {
            rebuild = true;  // the order it made is not known here
            parent->CustomSort(
                [&](TTreeCollection* a, TTreeCollection* b) {
                    return comparer(static_cast<TFlyNodes*>(a), static_cast<TFlyNodes*>(b));
                },
                false);
        } else {
            // Each row's key is made once and the rows' positions are sorted by their keys
            // (rows of equal keys keep their order); the children then take the sorted
            // order in one pass instead of a sort that compares through the nodes.
            const bool numeric = Comparer.SortNumeric, ascending = Comparer.SortAscending;
            std::vector<int> order(static_cast<size_t>(count));
            // The children as they stand, read with their keys: the grid moves their rows
            // by the permutation without reading a node again.
            std::vector<rt::TTreeGridNode*> before(static_cast<size_t>(count));
            // Without records no order number can break a tie, so the amount and whether the cell
            // is filled are the entire key.
            if (numeric && m_records.isEmpty()) {
                // Amounts alone decide: read each row's amount straight into a list beside
                // its row's position, close together in memory, and sort that.
                struct Amount {
                    double number;
                    int row;
                    bool filled;
                };
                std::vector<Amount> amounts(static_cast<size_t>(count));
                // The cells are read where they stand, in the one pass of the reader; only a
                // cell with a "<" (perhaps a colour tag) is read again without its tag.
                for (int i = 0; i < count; ++i) {
                    TFlyNodes* node = parent->GetNode(i);
                    before[size_t(i)] = node;
                    const QString& cell = node->NodeTextRef(Comparer.SortColIndex);
                    bool tagged = false;
                    double number = readAmount(cell, &tagged);
                    bool filled = !cell.isEmpty();
                    // The reader gave up at the "<" with 0, so the cell is read again after its
                    // tag: "<Color=$000000FF>-3.5K" gives -3500. Whether it is filled is judged
                    // again as well, as a tag alone shows nothing.
                    if (tagged) {
                        const QString shown = TFlyGridComparer::StripColorTag(cell);
                        number = TFlyGridComparer::GetDoubleValue(shown);
                        filled = !shown.isEmpty();
                    }
                    amounts[size_t(i)] = {number, i, filled};
                }
                std::stable_sort(amounts.begin(), amounts.end(),
                                 [ascending](const Amount& a, const Amount& b) {
                                     // A descending sort swaps the two sides rather than reversing
                                     // the finished list, so rows of equal amount keep their order
                                     // in both directions. The rule for empty cells matches
                                     // compareKeys.
                                     const Amount& x = ascending ? a : b;
                                     const Amount& y = ascending ? b : a;
                                     if (x.filled != y.filled)
                                         return !x.filled;
                                     return x.filled && x.number < y.number;
                                 });
                // Each entry names the old position of the row that moves there: amounts 30, 10,
                // 20 ascending give 1, 2, 0.
                for (int i = 0; i < count; ++i)
                    order[size_t(i)] = amounts[size_t(i)].row;
            } else {
                // Text columns, and amounts whose rows may carry records, need the full key with
                // its order number.
                std::vector<SortKey> keys(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i) {
                    TFlyNodes* node = parent->GetNode(i);
                    before[size_t(i)] = node;
                    SortKey& key = keys[size_t(i)];
                    key.text = Comparer.SortText(node);
                    key.empty = key.text.isEmpty();
                    if (numeric)
                        key.number = TFlyGridComparer::GetDoubleValue(key.text);
                    if (!m_records.isEmpty()) {
                        const TObjectRef record = m_records.value(node);
                        key.recordKind = record.as<TzubOrder>()   ? 1
                                         : record.as<TzubTrade>() ? 2
                                                                  : 0;
                        key.orderNo = orderNumberOf(record);
                    }
                }
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    return compareKeys(keys[size_t(a)], keys[size_t(b)], numeric, ascending) < 0;
                });
            }
            // The collection's own sort procedure is set aside for one call, so that the
            // permutation already worked out can be applied through CustomSort.
            const TTreeCollectionSortProc own = parent->SortProc;
            parent->SortProc = [&order](TTreeCollection*, QList<TTreeCollection*>& list, int, int,
                                        const TTreeCollectionCompare&) {
                QList<TTreeCollection*> sorted;
                sorted.reserve(list.size());
                // Depends on the list still holding the children in the order in which their keys
                // were read; nothing may be added, removed or moved between the two passes.
                for (int i : order)
                    sorted.append(list.at(i));
                list.swap(sorted);
            };
            // The comparison is a placeholder: the procedure installed above ignores it and
            // follows the permutation.
            parent->CustomSort([](TTreeCollection*, TTreeCollection*) { return 0; }, false);
            // This has to be put back before returning, because the temporary procedure refers to
            // a local vector that ends with this block.
            parent->SortProc = own;
            if (!rebuild)
                DataGrid->ChildrenPermuted(parent, before, order);
        }
    }
    if (recursive) {
        for (int i = 0; i < count; ++i)
            sortLevel(parent->GetNode(i), comparer, true, rebuild);
    }
}

void TKx2BaseFlyGridView::SortGrid(const std::function<int(TFlyNodes*, TFlyNodes*)>& comparer,
                                   bool recursive) {
    // A sort that knows its permutation moves the shown rows; anything else (no sort, a
    // caller's comparer) has the grid rebuild its rows, which also shows nodes added since.
    DataGrid->BeginUpdate();
    // Both updates stay open during the sort. The nodes' update closes first, then the grid
    // rebuilds if it must, and the grid's own update closes last, around all of it.
    m_nodes->BeginUpdate();
    // Looked up again for each sort because the shown columns may have changed. A sort column no
    // longer shown gives a negative index, and then only a caller's comparer can sort.
    Comparer.SortColIndex = ShowColList.indexOf(QString::number(SortAttr));
    Comparer.SortAscending = SortAsc;
    Comparer.SortNumeric = SortNumberic;
    // With fewer than two top rows there is no permutation to report at that level, so the grid
    // rebuilds and picks up a first row just added.
    bool rebuild = !(comparer || Comparer.SortColIndex >= 0) || m_nodes->GetCount() < 2;
    if (comparer || Comparer.SortColIndex >= 0)
        sortLevel(m_nodes.get(), comparer, recursive, rebuild);
    m_nodes->EndUpdate();
    if (rebuild)
        DataGrid->NodesChanged();
    DataGrid->EndUpdate();
    // Called even when nothing was sorted, so a handler can't take it as proof that the order
    // changed.
    if (OnAfterSort)
        OnAfterSort(this);
}

// Brings widths the user has dragged back into CurColList, whose order matches the grid's. The
// loop stops at the shorter of the two, so a list and a grid of different lengths do no harm.
void TKx2BaseFlyGridView::UpdateColumnWidth() {
    for (int i = 0; i < DataGrid->ColCount() && i < CurColList.getCount(); ++i)
        CurColList.getColInfo(i)->width = DataGrid->GetColWidths(i);
}

QString TKx2BaseFlyGridView::GetDesktopData() {
    // Has to come first: the column list is written out below with its widths, which would
    // otherwise be those from before the user's last drag.
    UpdateColumnWidth();
    QString widths;
    ColWidthToStringEx(*DataGrid, widths);
    rt::TStringList list;
    list.Add("ColList=" + CurColList.WriteObjectsToString());
    list.Add("TitleFont=" + GetFontString(TitleFont, TitleFontColor));
    list.Add("TextFont=" + GetFontString(DataFont, DataColor));
    list.Add("SortAttr=" + QString::number(SortAttr));
    list.Add(QString("NeedSort=") + (NeedSort ? "1" : "0"));
    list.Add(QString("SortAsc=") + (SortAsc ? "1" : "0"));
    list.Add(QString("SortNumberic=") + (SortNumberic ? "1" : "0"));
    list.Add("ColWidths=" + widths);
    return list.CommaText();
}

// An entry that is missing leaves the present setting alone. The columns must already be in place,
// and the ColList entry is not applied here.
void TKx2BaseFlyGridView::SetDesktopData(const QString& text) {
    rt::TStringList list;
    list.SetCommaText(text);
    const QString titleFont = list.Values("TitleFont");
    if (!titleFont.isEmpty())
        SetTitleFont(GetFontFromString(titleFont));
    const QString textFont = list.Values("TextFont");
    if (!textFont.isEmpty())
        SetTextFont(GetFontFromString(textFont));
    const QString widths = list.Values("ColWidths");
    if (!widths.isEmpty()) {
        QString error;
        // If the saved widths can't be applied, the failure is logged and the widths the grid
        // really has are copied into CurColList, so the two agree.
        if (!ColWidthFromStringEx(*DataGrid, widths, error)) {
            zubLogMsg("Error found when applying Kx2BaseFlyGrid column width: " + error,
                      zubLogInfo);
            UpdateColumnWidth();
        }
    }
    const QString sortAttr = list.Values("SortAttr");
    // The sort settings are taken as a group, and only if their column is among those shown;
    // otherwise the present sort stays and no sort is run.
    if (ShowColList.indexOf(sortAttr) >= 0) {
        bool ok = false;
        SortAttr = sortAttr.toInt(&ok);
        if (!ok)
            SortAttr = -1;
        NeedSort = list.Values("NeedSort") == "1";
        SortAsc = list.Values("SortAsc") == "1";
        SortNumberic = list.Values("SortNumberic") == "1";
        SortGrid();
    }
}

// The colour is written as eight capital hex digits, so 255 gives "<Color=$000000FF>". Only the
// digits are put in capitals: StripColorTag looks for "<Color" in exactly this spelling.
QString TKx2BaseFlyGridView::GetColorString(bool flag) const {
    const uint color = uint(flag ? IDataColor : DataColor);
    return "<Color=$" + QString("%1").arg(color, 8, 16, QChar('0')).toUpper() + ">";
}

void TKx2BaseFlyGridView::UpdateColor() {
    // Runs before the row colours are read, because GridBackColor is their fallback and has to
    // belong to the new scheme already.
    InitializeColor();
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue("Preference", "Color");
    // Names and numbers both: the scheme may write these colours either way. A scheme
    // without the alternate row colours keeps its grid background, not black rows.
    RowColor1 = store.GetColorValueDef(section, "coAlerterBground", GridBackColor);
    RowColor2 = store.GetColorValueDef(section, "SBColor", GridBackColor);
    SelBackColor = store.GetColorValue(section, "coSelectedBground");
    SelTextColor = store.GetColorValue(section, "DataColor");
    if (!DataGrid)
        return;
    DataGrid->SetColor(GridBackColor);
    DataGrid->SetFontColor(DataColor);
    DataGrid->SetSelectionColors(SelBackColor, SelTextColor);
    DataGrid->SetFixedColor(TitleBackColor);
    // The columns carry copies of the title colours made when they were built, so a new scheme
    // reaches them only through this loop and ColumnsChanged.
    for (int i = 0; i < DataGrid->ColCount(); ++i) {
        DataGrid->Column(i).TitleFontColor = TitleFontColor;
        DataGrid->Column(i).TitleColor = TitleBackColor;
    }
    DataGrid->ColumnsChanged();
    for (int i = 0; i < ShowColList.getCount() && i < DataGrid->ColCount(); ++i)
        applyPlugColumn(i, *ShowColList.getColInfo(i));
    const bool flat = section.compare("BlackStyleColor", Qt::CaseInsensitive) == 0 ||
                      section.compare("DayStyleColor", Qt::CaseInsensitive) == 0;
    if (flat) {
        DataGrid->SetLineColors(coHorzLineColor, coVertLineColor);
        DataGrid->SetGridLines(false, true);
    } else {
        // Needed when leaving one of the two flat schemes, which switch one set of lines off;
        // without it that set would stay hidden.
        DataGrid->SetGridLines(true, true);
    }
    DataGrid->viewport()->update();
    // This also fires on a plain colour change, so a handler must cope with being called when the
    // columns are still the same.
    if (OnAfterCustomColumn)
        OnAfterCustomColumn(this);
}

// Loads the fonts again and copies them to the grid and to each column, which keeps its own title
// font.
void TKx2BaseFlyGridView::updateFont() {
    InitializeFont();
    DataGrid->setFont(DataFont);
    for (int i = 0; i < DataGrid->ColCount(); ++i)
        DataGrid->Column(i).TitleFont = TitleFont;
    DataGrid->ColumnsChanged();
}

void TKx2BaseFlyGridView::CustomColumn() {
    QStringList hidden, shown;
    // Equal counts are taken to mean that nothing is hidden, and the search is skipped.
    if (CurColList.getCount() != AllColList.getCount()) {
        for (int i = 0; i < AllColList.getCount(); ++i) {
            const PColinfo info = AllColList.getColInfo(i);
            if (CurColList.indexOf(QString::number(info->attr)) < 0)
                hidden << info->showLabel;
        }
    }
    for (int i = 0; i < CurColList.getCount(); ++i)
        shown << CurColList.getColInfo(i)->showLabel;
    // Stays empty if the dialog is left without a choice, and the columns are then not touched. A
    // handler in OnCustomColumnDialog replaces the dialog altogether and signals the same by
    // returning an empty string.
    QString result;
    if (OnCustomColumnDialog) {
        result = OnCustomColumnDialog(hidden, shown, ReservedColumn);
    } else {
        // The reserved column cannot be taken away from the chosen ones.
        TCustomColForm chooser(windowTitle());
        chooser.SetReservedColumn(ReservedColumn);
        chooser.onCustomColumnEvent = [&](TCustomColumnFormInfo& info) {
            result = info.ChosenColumns;
        };
        chooser.Execute(rt::joinCommaText(hidden), rt::joinCommaText(shown));
    }
    if (!result.isEmpty())
        HandleCustomColumnEvent(result);
}

// The labels' order becomes the column order. Case is ignored, a label not found in AllColList is
// dropped, and if two columns share a label the first one is taken.
void TKx2BaseFlyGridView::HandleCustomColumnEvent(const QString& labels) {
    const QStringList chosen = rt::splitCommaText(labels);
    TcolList shown;
    for (const QString& label : chosen) {
        for (int i = 0; i < AllColList.getCount(); ++i) {
            const PColinfo info = AllColList.getColInfo(i);
            if (info->showLabel.compare(label, Qt::CaseInsensitive) == 0) {
                shown.setColInfo(shown.getCount(), info);
                break;
            }
        }
    }
    // Cell texts are indexed by place in ShowColList, so a new list changes which text each column
    // shows. OnAfterCustomColumn comes last, when the lists and the column heads already agree.
    ShowColList.Assign(shown);
    CurColList.Assign(shown);
    InitialColumnHead();
    if (OnAfterCustomColumn)
        OnAfterCustomColumn(this);
}

// Only CurColList follows the drag. ShowColList keeps its order because the nodes' cell texts are
// indexed by it.
void TKx2BaseFlyGridView::GridColumnMoved(int from, int to) {
    DataGrid->viewport()->update();
    const int count = CurColList.getCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    std::vector<PColinfo> order;
    for (int i = 0; i < count; ++i)
        order.push_back(CurColList.getColInfo(i));
    const PColinfo moved = order[size_t(from)];
    // The column is taken out before it is put back, so the target is its final place: moving A
    // from 0 to 2 in A B C D gives B C A D.
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    TcolList reordered;
    for (const PColinfo& info : order)
        reordered.setColInfo(reordered.getCount(), info);
    CurColList.Assign(reordered);
}

// The column on screen is looked up in CurColList, so a dragged button column still reports its
// own info. A row without a node or a place without a column is ignored.
void TKx2BaseFlyGridView::OrderGridButtonClick(int col, int row) {
    auto* node = static_cast<TFlyNodes*>(DataGrid->GetNodeAtRow(row));
    const PColinfo column = CurColList.getColInfo(col);
    if (node && column && OnGridButtonClick)
        OnGridButtonClick(node, *column);
}

void TKx2BaseFlyGridView::FontClick() {
    // Row 0 is the title row. A grid with no columns counts as a data click, which also keeps
    // Column(0) below from being read when there is none.
    const bool dataRow = DataGrid->ColCount() == 0 ||
                         DataGrid->MouseToCell(QPoint(RightClickX, RightClickY)).y() != 0;
    bool ok = false;
    // The title font offered is that of the first column, or TitleFont if that column has none of
    // its own.
    const QFont start =
        dataRow ? DataGrid->font() : DataGrid->Column(0).TitleFont.value_or(TitleFont);
    const QFont font = QFontDialog::getFont(&ok, start, this);
    if (!ok)
        return;
    if (dataRow)
        SetTextFont(font);
    else
        SetTitleFont(font);
}
