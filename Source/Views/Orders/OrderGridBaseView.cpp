/*
 * Runs the tree grid that order views build on. A subclass fills the column set, BuildColumns
 * turns it into grid columns with font and colours, and rows are then added by key and filled cell
 * by cell through attribute ids. The root node owns the rows, while the key index and the grid
 * hold bare pointers to them, so removal has to clear those pointers as well. Row texts can be
 * left pending and are made by the view at the first read.
 */
#include "OrderGridBaseView.h"

#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include "Kx2BaseSessionModel.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

int ordGridHeaderSize(double fontSize) {
    // Rounded up to a whole point: a grid font of 11 gives 9.17, so a header of 10.
    return int(std::ceil(fontSize * 0.8333));
}

rt::TAlignment ordGridAlignment(int code) {
    // Code 0 is right and 2 is centre; any other code falls to left.
    return code == 0 ? rt::taRightJustify : code == 2 ? rt::taCenter : rt::taLeftJustify;
}

}  // namespace

const QStringList& TOrdGridNode::CellTexts() const {
    if (Pending && Maker) {
        // Cleared before the maker runs, so a maker that reads this row's texts gets the stored
        // ones instead of calling itself again.
        Pending = false;
        Maker->MakeRowTexts(const_cast<TOrdGridNode&>(*this));
    }
    return Texts;
}

TOrdGridBaseView::TOrdGridBaseView(QWidget* owner)
    : QFrame(owner), Formatter(std::make_unique<TFormatter>()) {
    setObjectName(QStringLiteral("OrdGridBaseView"));
    resize(606, 429);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlContainer = new QFrame(this);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    outer->addWidget(pnlContainer);
    auto* inner = new QVBoxLayout(pnlContainer);
    inner->setContentsMargins(0, 0, 0, 0);
    FOrderGrid = new rt::TTreeGrid(pnlContainer);
    FOrderGrid->setObjectName(QStringLiteral("FOrderGrid"));
    inner->addWidget(FOrderGrid);
    FOrderGrid->SetFixedRows(1);
    FOrderGrid->SetHTMLDrawing(true);
    FOrderGrid->SetShowLines(true);
    FOrderGrid->SetShowButtons(true);
    FOrderGrid->SetShowRoot(true);
    FOrderGrid->SetSelectionColors(rt::clHighlight, rt::clWhite);
    FOrderGrid->SetGridLines(true, true);
    FOrderGrid->SetFixedGridLines(true, true);
    FOrderGrid->SetColSizing(true);
    FOrderGrid->SetRowSelect(true);
    FOrderGrid->SetMultiSelect(true);
    FOrderGrid->SetRootNode(&m_root);
}

TOrdGridBaseView::~TOrdGridBaseView() {
    // The members, m_root among them, are destroyed before the QFrame base deletes the child grid,
    // so the grid must let go of the root here.
    FOrderGrid->SetRootNode(nullptr);
    Extra.clear();
}

int TOrdGridBaseView::ColumnOf(int attr) const {
    // The set's attribute ids, read once: a fill places thousands of cells.
    if (m_columnAttrs.size() != size_t(Columns.getCount())) {
        m_columnAttrs.clear();
        for (int i = 0; i < Columns.getCount(); ++i)
            m_columnAttrs.push_back(Columns.getColInfo(i)->attr);
    }
    for (size_t i = 0; i < m_columnAttrs.size(); ++i)
        if (m_columnAttrs[i] == attr)
            return int(i);
    return -1;
}

void TOrdGridBaseView::BuildColumns() {
    // ColumnOf rereads the ids when the number of columns differs; a changed set of the same size
    // is noticed only because the cache is emptied here.
    m_columnAttrs.clear();
    const int fontSize = 11;
    QVector<rt::TTreeGridColumn> columns;
    for (int i = 0; i < Columns.getCount(); ++i) {
        const PColinfo info = Columns.getColInfo(i);
        rt::TTreeGridColumn column;
        column.Caption = info->showLabel;
        column.Key = QString::number(info->attr);
        column.Alignment = ordGridAlignment(info->alignment);
        QFont header(QStringLiteral("Courier New"));
        header.setBold(true);
        header.setPointSize(ordGridHeaderSize(fontSize));
        column.TitleFont = header;
        // The set's width is scaled by the font size: a width of 8 becomes 88.
        column.Width = info->width * fontSize;
        columns.append(column);
    }
    FOrderGrid->SetColumns(columns);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(fontSize);
    // The font and colour steps write to the columns the grid holds at that moment, so both follow
    // SetColumns.
    SetGridFont(font);
    ApplyColors();
}

void TOrdGridBaseView::SetGridFont(const QFont& font) {
    FOrderGrid->setFont(font);
    // A font sized in pixels reports a point size of -1, so its pixel size is used instead.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    // A size of 11 gives 19.8, so rows 20 high.
    FOrderGrid->SetDefaultRowHeight(int(std::ceil(size * 1.8)));
    for (int i = 0; i < FOrderGrid->ColCount(); ++i) {
        QFont header = FOrderGrid->Column(i).TitleFont.value_or(font);
        header.setBold(true);
        header.setPointSize(ordGridHeaderSize(size));
        FOrderGrid->Column(i).TitleFont = header;
    }
    FOrderGrid->ColumnsChanged();
}

void TOrdGridBaseView::ApplyColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The profile's CLIENT APP value carries the user's preferences merged in.
    QString scheme = TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                                    QStringLiteral("color"));
    if (scheme.isEmpty())
        scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // A scheme without a key keeps the grid's own colour, never black.
    auto colour = [&](const char* key, rt::TColor fallback) {
        return store.GetColorValueDef(scheme, QString::fromLatin1(key), fallback);
    };
    const rt::TColor titleFont = colour("TitleFontColor", rt::clWindowText);
    const rt::TColor data = colour("DataColor", rt::clWindowText);
    // Before a login there is no scheme of the user's to take.
    if (!TKx2BaseSessionModel::GetInstance())
        return;
    FOrderGrid->SetSelectionColors(colour("coSelectedBground", rt::clHighlight),
                                   colour("coSelectedFground", rt::clHighlightText));
    FOrderGrid->SetFixedColor(colour("coOrdFixedColor", rt::clBtnFace));
    FOrderGrid->SetColor(colour("coOrdBkBground", rt::clWindow));
    FOrderGrid->SetFontColor(data);
    const rt::TColor line = colour("coOrdLineColor", rt::clSilver);
    for (int i = 0; i < FOrderGrid->ColCount(); ++i)
        FOrderGrid->Column(i).TitleFontColor = titleFont;
    FOrderGrid->ColumnsChanged();
    // These two schemes have separate colours for horizontal and vertical lines. Under any other
    // scheme one colour serves both, and vertical lines stay on or off as they were.
    const bool ownLines =
        scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
        scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0;
    if (!ownLines) {
        FOrderGrid->SetLineColors(line, line);
        FOrderGrid->SetGridLines(true, FOrderGrid->VertLines());
        return;
    }
    FOrderGrid->SetCtl3D(false);
    FOrderGrid->SetLineColors(colour("coHorzLineColor", line), colour("coVertLineColor", line));
    FOrderGrid->SetGridLines(true, true);
}

// The key should not be in use yet: a second row under it takes over the index entry, and FindRow
// no longer reaches the first.
TOrdGridNode* TOrdGridBaseView::AddRow(const QString& key) {
    auto row = std::make_unique<TOrdGridNode>();
    row->Parent = &m_root;
    row->Key = key;
    TOrdGridNode* raw = row.get();
    m_root.Rows.push_back(std::move(row));
    m_index.insert(key, raw);
    FOrderGrid->NodesChanged();
    return raw;
}

int TOrdGridBaseView::RemoveRow(const QString& key) {
    TOrdGridNode* row = m_index.take(key);
    if (!row)
        return -1;
    for (size_t i = 0; i < m_root.Rows.size(); ++i) {
        if (m_root.Rows[i].get() != row)
            continue;
        // The grid keeps pointers to selected rows, so both the multiple selection and the current
        // row are released before the erase frees the node.
        if (FOrderGrid->IsNodeSelected(row))
            FOrderGrid->SetNodeSelected(row, false);
        if (FOrderGrid->Selected() == row)
            FOrderGrid->SetSelection(nullptr);
        m_root.Rows.erase(m_root.Rows.begin() + long(i));
        FOrderGrid->NodesChanged();
        return int(i);
    }
    return -1;
}

void TOrdGridBaseView::ClearRows() {
    // Selection and index go first, since the rows they point to are freed with the vector.
    FOrderGrid->ClearSelection();
    FOrderGrid->SetSelection(nullptr);
    m_index.clear();
    m_root.Rows.clear();
    FOrderGrid->NodesChanged();
}

TOrdGridNode* TOrdGridBaseView::RowAt(int index) const {
    return index >= 0 && index < int(m_root.Rows.size()) ? m_root.Rows[size_t(index)].get()
                                                         : nullptr;
}

TOrdGridNode* TOrdGridBaseView::SelectedRow() const {
    return static_cast<TOrdGridNode*>(FOrderGrid->Selected());
}

// A null row just clears the selection.
void TOrdGridBaseView::SelectRow(TOrdGridNode* row) {
    FOrderGrid->ClearSelection();
    FOrderGrid->SetSelection(row);
    if (row)
        FOrderGrid->SetNodeSelected(row, true);
}

void TOrdGridBaseView::SetCell(TOrdGridNode* row, int attr, const QString& text) const {
    if (!row)
        return;
    const int col = ColumnOf(attr);
    if (col < 0)
        return;
    // The list grows to the grid's full width at once, so filling the remaining cells does not
    // resize it again; col + 1 covers a grid with fewer columns than the set.
    if (row->Texts.size() <= col)
        row->Texts.resize(std::max<qsizetype>(col + 1, FOrderGrid->ColCount()));
    row->Texts[col] = text;
}
