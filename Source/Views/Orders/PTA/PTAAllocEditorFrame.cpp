/*
 * Divides the fills of chosen trades among accounts. The allocation editor totals the trades and
 * their average price, takes accounts from the chooser dialog or changed quantities from the ratio
 * editor, and stores them in Accounts. SplitTrades then matches trades to what each account still
 * lacks and fills SplitRows and the split grid, which are checked before submitting. LoadTrades
 * comes first, as the dialogs work from its symbol and total. The grids share helpers that find a
 * cell by attribute id, such as 4 for quantity and 130 for ratio.
 */
#include "PTAAllocEditorFrame.h"
#include "PTASourceFrame.h"

#include "Account.h"
#include "AccountModel.h"
#include "FlyNodes.h"
#include "Formatter.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2EventMgr.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZUBPTAModel.h"
#include "rtFileDialog.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

using PTAAllocation::kEpsilon;

// The view's own texts, under its own ids: the messages file's entries of the same English
// words are other views' captions ("SYMBOL" is "Symbol" there, "Book" is "BOOK").
QString edText(const char* key) {
    return TResourceMan::GetInstance().GetOwnCaption(
        "PTA", key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

void ed_warn(const char* key) {
    KX2MessageDlg(edText(key), rt::mtWarning, rt::mbOK, 0);
}

QString pta_fmt(int kind, double value) {
    return TFormatter::GetInstance().FormatValue(kind, value);
}

QString pta_totalText(double total) {
    return edText("Total Qty: ") + pta_fmt(TFormatter::kQuantity, total);
}

// A pta_cell's number as typed: thousands commas dropped, blanks trimmed.
bool pta_readNumber(const QString& text, double& value) {
    QString plain = text;
    // A comma is never a decimal sign here: "1,250" reads as 1250 and "1,5" as 15. Blank text and
    // results that are infinite or not a number fail.
    plain.remove(u',');
    plain = plain.trimmed();
    return !plain.isEmpty() && rt::TryStrToFloat(plain, value) && std::isfinite(value);
}

int pta_colOf(const TKx2BaseFlyGridView* grid, int attr) {
    // The position of the id in the grid's current column list is also the cell index in a row. It
    // is -1 for an id the grid does not show, which the helpers below test before touching a cell.
    return grid->CurColList.indexOf(QString::number(attr));
}

QString pta_cell(const TKx2BaseFlyGridView* grid, const TFlyNodes* row, int attr) {
    const int col = pta_colOf(grid, attr);
    // A null row or an absent column reads as empty text, which pta_readNumber then refuses, so
    // callers need no separate test.
    return row && col >= 0 ? row->NodeText(col) : QString();
}

void pta_setCell(const TKx2BaseFlyGridView* grid, TFlyNodes* row, int attr, const QString& text) {
    const int col = pta_colOf(grid, attr);
    if (row && col >= 0)
        row->SetNodeText(col, text);
}

// An pta_editable number pta_cell: a line editor whose text goes to the owner when accepted.
class pta_TNumberCell : public rt::TTreeGridCellHandler {
public:
    pta_TNumberCell(int attr, std::function<void(TFlyNodes*, int, const QString&)> done)
        : m_attr(attr), m_done(std::move(done)) {}
    bool PaintCell(QPainter&, const rt::TTreeGridCell&) override { return false; }
    bool EditOnClick(const rt::TTreeGridCell&) const override { return true; }
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& c) override {
        if (!c.node)
            return nullptr;
        // Made a child of the viewport, so the editor shares the coordinates of the cells and is
        // destroyed with the grid at the latest.
        auto* edit = new QLineEdit(grid->viewport());
        edit->setFrame(false);
        edit->setText(c.text);
        edit->selectAll();
        return edit;
    }
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& c,
                    bool accept) override {
        // A cancelled edit, or one without a node, is dropped. The cast relies on the grid's rows
        // being TFlyNodes, and constness is removed because the callback writes to the row.
        if (auto* edit = qobject_cast<QLineEdit*>(editor); accept && edit && c.node)
            m_done(static_cast<TFlyNodes*>(const_cast<rt::TTreeGridNode*>(c.node)), m_attr,
                   edit->text());
    }

private:
    int m_attr;
    std::function<void(TFlyNodes*, int, const QString&)> m_done;
};

void pta_editable(TKx2BaseFlyGridView* grid, int attr,
                  std::function<void(TFlyNodes*, int, const QString&)> done) {
    const int col = pta_colOf(grid, attr);
    // The handler is stored on the column itself, so the grid must have its columns before this is
    // called. Every column gets a handler of its own, as the handler carries the attribute id it
    // reports.
    if (col >= 0)
        grid->DataGrid->Column(col).Handler =
            std::make_shared<pta_TNumberCell>(attr, std::move(done));
}

// The Ratio/QTY pair of a row after one of them was typed: a quantity gives its ratio of the
// total, a ratio its lot-rounded quantity. False (and nothing changed) when the text is not
// a number; an empty text is refused silently where `emptyIsSilent`.
bool pta_applyRatioOrQuantity(TKx2BaseFlyGridView* grid, TFlyNodes* row, int attr,
                              const QString& typed, double total, int lot, bool emptyIsSilent) {
    QString text = typed;
    // Commas go before the emptiness test, so a cell holding nothing but a comma counts as empty
    // too.
    text.remove(u',');
    text = text.trimmed();
    if (text.isEmpty() && emptyIsSilent)
        return false;
    double value = 0;
    if (!pta_readNumber(text, value)) {
        ed_warn("Invalid input, only digits are allowed!");
        return false;
    }
    // A typed quantity is kept as it is, without lot rounding, and sets the ratio: 250 of a total
    // of 1000 gives 0.25. A total of zero gives a ratio of 0 rather than a division by zero.
    if (attr == 4) {
        pta_setCell(grid, row, 4, pta_fmt(TFormatter::kQuantity, value));
        pta_setCell(grid, row, 130, pta_fmt(TFormatter::kAmount, total > 0 ? value / total : 0));
    } else {
        // A typed ratio is kept as entered while the quantity is rounded to lots, so dividing that
        // quantity by the total need not give the same ratio back. The checks behind "OK" go by
        // the quantity for this reason.
        pta_setCell(grid, row, 130, pta_fmt(TFormatter::kAmount, value));
        pta_setCell(grid, row, 4,
                    pta_fmt(TFormatter::kQuantity,
                            double(PTAAllocation::LotRoundedQuantity(value, total, lot))));
    }
    // The edit changed two cells of the row, so the grid is told even though the editor was open
    // on one.
    grid->DataGrid->NodesChanged();
    return true;
}

QPushButton* pta_makeButton(QWidget* parent, const char* caption, const char* name, int width) {
    auto* button = new QPushButton(edText(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(width);
    return button;
}

QWidget* pta_makePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

void pta_closeWith(QWidget* frame, bool accepted) {
    // The frame finds its dialog through its top-level window. Placed in a window that is not a
    // dialog, the frame ignores the request.
    if (auto* dialog = qobject_cast<QDialog*>(frame->window())) {
        if (accepted)
            dialog->accept();
        else
            dialog->reject();
    }
}

// The bottom bar's total label and its "OK" and "Cancel": "OK" closes the dialog only when
// the frame's check passes.
QLabel* pta_addOkCancel(QWidget* frame, QWidget* bottom, QHBoxLayout* bar, int width,
                        QPushButton*& ok, QPushButton*& cancel, std::function<bool()> check) {
    auto* total = new QLabel(bottom);
    total->setObjectName(QStringLiteral("lblTotal"));
    bar->addWidget(total);
    bar->addStretch();
    ok = pta_makeButton(bottom, "OK", "btnOK", width);
    cancel = pta_makeButton(bottom, "Cancel", "btnCancel", width);
    bar->addWidget(ok);
    bar->addWidget(cancel);
    // The frame is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards. The check is captured by value because the parameter is gone by the
    // time the button is clicked.
    QObject::connect(ok, &QPushButton::clicked, frame, [frame, check] {
        if (check())
            pta_closeWith(frame, true);
    });
    QObject::connect(cancel, &QPushButton::clicked, frame,
                     [frame] { pta_closeWith(frame, false); });
    return total;
}

// The Ratio and QTY cells of a grid take typed numbers.
void pta_editRatioAndQuantity(TKx2BaseFlyGridView* grid,
                              const std::function<void(TFlyNodes*, int, const QString&)>& done) {
    // Both columns share one callback, which is copied into each handler; the attribute id passed
    // to it tells which cell was typed.
    pta_editable(grid, 130, done);
    pta_editable(grid, 4, done);
}

// The account held, or else the one the model loads on demand.
const TAccount* pta_findAccount(TAccountModel* accounts, const QString& id) {
    // Null stands for an account that cannot be found, and both adding and importing skip such an
    // account.
    if (!accounts || id.isEmpty())
        return nullptr;
    const TAccount* held = accounts->GetAccount(id);
    return held ? held : accounts->GetAccountInfo(id);
}

}  // namespace

// --- account selection ---

TPTAAccountView::TPTAAccountView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("PTAAccountView"));
    resize(960, 420);
    // The column sets are filled before MakeGrid, which builds the grids from them. The first
    // number of an entry is the attribute id by which the cell helpers find its column.
    PTAViews::AddColumns(m_accountColumns, {{10, "Account", 200}, {21, "Account Name", 270}});
    PTAViews::AddColumns(m_chosenColumns,
                         {{10, "Account", 200}, {130, "Ratio", 100, true}, {4, "QTY", 120, true}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QHBoxLayout;
    QWidget* left = pta_makePanel(this, "pnl_Left");
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    AccountGrid = PTAViews::MakeGrid(this, m_accountColumns, 10);
    AccountGrid->setObjectName(QStringLiteral("AccountGrid"));
    AccountGrid->DataGrid->SetMultiSelect(true);
    leftBox->addWidget(AccountGrid);
    body->addWidget(left, 3);
    QWidget* middle = pta_makePanel(this, "pnl_Middle");
    auto* middleBox = new QVBoxLayout(middle);
    middleBox->addStretch();
    btnToRight = pta_makeButton(pta_makePanel(middle, "pnl_ToRight"), " >> ", "btnToRight", 40);
    btnToLeft = pta_makeButton(pta_makePanel(middle, "pnl_ToLeft"), " << ", "btnToLeft", 40);
    btnImport = pta_makeButton(pta_makePanel(middle, "pnl_Import"), "Import", "btnImport", 40);
    // Each button's parent is a panel of its own, so the layout takes the panels rather than the
    // buttons.
    for (QPushButton* b : {btnToRight, btnToLeft, btnImport})
        middleBox->addWidget(b->parentWidget());
    middleBox->addStretch();
    body->addWidget(middle);
    QWidget* right = pta_makePanel(this, "pnl_Right");
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    ChosenGrid = PTAViews::MakeGrid(this, m_chosenColumns, 10);
    ChosenGrid->setObjectName(QStringLiteral("ChosenGrid"));
    ChosenGrid->DataGrid->SetMultiSelect(true);
    rightBox->addWidget(ChosenGrid);
    body->addWidget(right, 3);
    layout->addLayout(body, 1);

    QWidget* bottom = pta_makePanel(this, "pnl_Bottom");
    auto* bar = new QHBoxLayout(bottom);
    bar->addWidget(new QLabel(edText("Search"), bottom));
    edtSearch = new QLineEdit(bottom);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setFixedWidth(80);
    bar->addWidget(edtSearch);
    lblTotal = pta_addOkCancel(this, bottom, bar, 50, btnOK, btnCancel,
                               [this] { return ValidateChoice(); });
    layout->addWidget(bottom);

    // This has to follow MakeGrid, because the handlers are attached to columns that already
    // exist.
    pta_editRatioAndQuantity(
        ChosenGrid, [this](TFlyNodes* r, int a, const QString& t) { CellEdited(r, a, t); });
    // The filter changes on Enter, not with each character typed.
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { ApplySearch(); });
    connect(btnToRight, &QPushButton::clicked, this, [this] { AddHighlighted(); });
    // A double-click goes through the same path as the button, so it adds every selected row that
    // qualifies and not just the one under the pointer.
    AccountGrid->DataGrid->OnDblClick = [this](QPoint) { AddHighlighted(); };
    connect(btnToLeft, &QPushButton::clicked, this, [this] { RemoveHighlighted(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { ImportClick(); });
    PTAViews::ApplyBarColours(this);
}

TPTAAccountView::~TPTAAccountView() = default;

// Call this before the dialog is shown: the lot size and total kept here drive the edits, the
// import and the final check. It refills the list of available accounts and leaves the chosen ones
// alone.
void TPTAAccountView::Setup(int lotSize, double totalQuantity) {
    m_lotSize = lotSize;
    m_total = totalQuantity;
    lblTotal->setText(pta_totalText(totalQuantity));
    TFlyNodes* nodes = AccountGrid->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        for (int i = 0; i < accounts->Accounts.Count(); ++i) {
            const TAccount* a = accounts->Accounts.At(i);
            TFlyNodes* row = nodes->AddNode(QString());
            pta_setCell(AccountGrid, row, 10, a->AccountID);
            // An account without a display name shows the full name from the model instead.
            pta_setCell(AccountGrid, row, 21,
                        a->DisplayAcctName.isEmpty() ? accounts->GetAccountFullName(a->AccountID)
                                                     : a->DisplayAcctName);
        }
    nodes->EndUpdate();
    AccountGrid->DataGrid->NodesChanged();
}

bool TPTAAccountView::Passes(const QString& id, const QString& name) const {
    // An empty search lets every account through; otherwise the text may stand anywhere in the id
    // or the name, in either case.
    return m_search.isEmpty() || id.contains(m_search, Qt::CaseInsensitive) ||
           name.contains(m_search, Qt::CaseInsensitive);
}

bool TPTAAccountView::AccountVisible(const QString& account) const {
    for (int i = 0; i < AccountGrid->Nodes()->GetCount(); ++i) {
        const TFlyNodes* row = AccountGrid->Nodes()->GetNode(i);
        // The id is compared exactly, and an account missing from the grid counts as not visible.
        if (pta_cell(AccountGrid, row, 10) == account)
            return !row->Hidden();
    }
    return false;
}

void TPTAAccountView::ApplySearch() {
    m_search = edtSearch->text().trimmed();
    TAccountModel* accounts = TAccountModel::GetInstance();
    for (int i = 0; i < AccountGrid->Nodes()->GetCount(); ++i) {
        TFlyNodes* row = AccountGrid->Nodes()->GetNode(i);
        const QString id = pta_cell(AccountGrid, row, 10);
        // Just the accounts already held are consulted, so a search does not load one for each
        // row. A row whose account is not held is matched by its id alone.
        const TAccount* a = accounts ? accounts->GetAccount(id) : nullptr;
        // Rows are hidden rather than removed, so an emptied search brings them back without
        // another Setup.
        row->SetHidden(!Passes(id, a ? a->DisplayAcctName : QString()));
    }
    AccountGrid->DataGrid->NodesChanged();
}

TFlyNodes* TPTAAccountView::ChosenRow(const QString& account) const {
    for (int i = 0; i < ChosenGrid->Nodes()->GetCount(); ++i) {
        TFlyNodes* row = ChosenGrid->Nodes()->GetNode(i);
        // Case is ignored, so the same account cannot be chosen twice in different spellings.
        // Adding and importing both ask here first.
        if (pta_cell(ChosenGrid, row, 10).compare(account, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

int TPTAAccountView::ChosenCount() const {
    return ChosenGrid->Nodes()->GetCount();
}

QString TPTAAccountView::ChosenText(const TFlyNodes* row, int attr) const {
    return pta_cell(ChosenGrid, row, attr);
}

void TPTAAccountView::AddChosen(const QString& account, const QString& ratio, const QString& qty) {
    TFlyNodes* row = ChosenGrid->Nodes()->AddNode(QString());
    pta_setCell(ChosenGrid, row, 10, account);
    pta_setCell(ChosenGrid, row, 130, ratio);
    pta_setCell(ChosenGrid, row, 4, qty);
    // The list and the grid rows are kept in step: whatever adds or removes a row has to do the
    // same to m_chosen. Telling the grid is left to the caller, so a batch of additions needs one
    // notice.
    m_chosen << account;
}

void TPTAAccountView::AddHighlighted() {
    TAccountModel* accounts = TAccountModel::GetInstance();
    QList<rt::TTreeGridNode*> picked = AccountGrid->DataGrid->SelectedNodes();
    // With no multiple selection the current row is taken, so a single focused account can still
    // be added.
    if (picked.isEmpty() && AccountGrid->DataGrid->Selected())
        picked << AccountGrid->DataGrid->Selected();
    for (rt::TTreeGridNode* node : picked) {
        const auto* row = static_cast<TFlyNodes*>(node);
        const QString id = pta_cell(AccountGrid, row, 10);
        const TAccount* a = pta_findAccount(accounts, id);
        // A row selected before a search may be hidden by now, so its visibility and the search
        // text are tested again here, along with whether it was chosen before.
        if (!a || row->Hidden() || !Passes(id, a->DisplayAcctName) || ChosenRow(id))
            continue;
        // Ratio and quantity start out blank until the user types one of them; ValidateChoice
        // turns cells left blank into 0.
        AddChosen(a->AccountID, QString(), QString());
    }
    ChosenGrid->DataGrid->NodesChanged();
}

void TPTAAccountView::RemoveHighlighted() {
    QList<rt::TTreeGridNode*> picked = ChosenGrid->DataGrid->SelectedNodes();
    if (picked.isEmpty() && ChosenGrid->DataGrid->Selected())
        picked << ChosenGrid->DataGrid->Selected();
    // The selection is dropped before the rows are deleted, so the grid does not keep pointers to
    // them. The loop works on its own list of the picked nodes.
    ChosenGrid->DataGrid->ClearSelection();
    for (rt::TTreeGridNode* node : picked) {
        auto* row = static_cast<TFlyNodes*>(node);
        // The account has to be read from the row before the row is deleted.
        m_chosen.removeAll(pta_cell(ChosenGrid, row, 10));
        ChosenGrid->Nodes()->DeleteItem(row);
    }
    ChosenGrid->DataGrid->NodesChanged();
}

void TPTAAccountView::ImportClick() {
    const QString path = PTAViews::PromptImportFile(this);
    // An empty path means no file was picked, and the present choice stays.
    if (!path.isEmpty())
        ImportFrom(path);
}

void TPTAAccountView::ImportFrom(const QString& path) {
    // An import replaces the choice instead of adding to it. The old rows go before the file is
    // read, so a file without a usable line leaves nothing chosen.
    ChosenGrid->DataGrid->ClearSelection();
    ChosenGrid->Nodes()->Clear();
    m_chosen.clear();
    const QStringList lines = PTAViews::ReadImportLines(path);
    TAccountModel* accounts = TAccountModel::GetInstance();
    // The first line is taken as a heading and is never parsed.
    for (int i = 1; i < lines.size(); ++i) {
        QString id;
        double ratio = 0;
        if (!PTAAllocation::ParseRatioLine(lines[i], id, ratio))
            continue;
        const TAccount* a = pta_findAccount(accounts, id);
        // The first line of an account wins: later lines for it are skipped, as are accounts that
        // cannot be found. The test and the new row use the id as the model spells it, not as the
        // file does.
        if (!a || ChosenRow(a->AccountID))
            continue;
        AddChosen(a->AccountID, pta_fmt(TFormatter::kAmount, ratio),
                  pta_fmt(TFormatter::kQuantity,
                          double(PTAAllocation::LotRoundedQuantity(ratio, m_total, m_lotSize))));
    }
    ChosenGrid->DataGrid->NodesChanged();
}

void TPTAAccountView::CellEdited(TFlyNodes* row, int attr, const QString& text) {
    // The last argument makes an emptied cell silent, since rows added by hand begin without
    // numbers.
    pta_applyRatioOrQuantity(ChosenGrid, row, attr, text, m_total, m_lotSize, true);
}

// Rebuilds Chosen from the grid on each press of "OK" and empties it again on failure, so it holds
// records only after a passed check. Cells that cannot be read are rewritten as 0 along the way.
bool TPTAAccountView::ValidateChoice() {
    Chosen.clear();
    if (ChosenCount() == 0) {
        ed_warn("Please select account(s) for allocation!");
        return false;
    }
    double ratios = 0, quantities = 0;
    for (int i = 0; i < ChosenCount(); ++i) {
        TFlyNodes* row = ChosenGrid->Nodes()->GetNode(i);
        double ratio = 0, qty = 0;
        if (!pta_readNumber(pta_cell(ChosenGrid, row, 130), ratio)) {
            ratio = 0;
            pta_setCell(ChosenGrid, row, 130, QStringLiteral("0"));
        }
        if (pta_readNumber(pta_cell(ChosenGrid, row, 4), qty)) {
            // A readable quantity overrules the ratio cell: with a total of 1000, a ratio of 0.333
            // beside a quantity of 300 becomes 0.3.
            ratio = m_total > 0 ? qty / m_total : 0;
            pta_setCell(ChosenGrid, row, 130, pta_fmt(TFormatter::kAmount, ratio));
        } else {
            qty = 0;
            pta_setCell(ChosenGrid, row, 4, QStringLiteral("0"));
        }
        auto record = std::make_unique<TPTAAccountRecord>();
        record->Account = pta_cell(ChosenGrid, row, 10);
        record->Percent = ratio;
        record->Quantity = qty;
        // The chosen quantity is stored as the target too, and the target is what the allocation
        // editor takes over.
        record->TargetQuantity = qty;
        ratios += ratio;
        quantities += qty;
        Chosen.push_back(std::move(record));
    }
    ChosenGrid->DataGrid->NodesChanged();
    // Either sum is enough. Ratios are fractions, so the whole is 1.0: quantities of 600 and 400
    // out of 1000 give 0.6 + 0.4. Comparing quantities as well accepts a full allocation whose
    // divided ratios carry rounding errors.
    if (std::fabs(ratios - 1.0) < kEpsilon || quantities == m_total)
        return true;
    Chosen.clear();
    ed_warn("Invalid allocation ratio, and it must be equal to 100%!");
    return false;
}

// --- ratio editor ---

TPTAAllocItemEditorFrame::TPTAAllocItemEditorFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("PTAAllocItemEditorFrame"));
    resize(520, 300);
    // Columns 200 and 201 keep the loaded ratio and quantity in view for comparison, while 130 and
    // 4 start with the same values and take the edits.
    PTAViews::AddColumns(m_columns, {{10, "Account", 120},
                                     {200, "Orig Ratio", 100, true},
                                     {201, "Orig QTY", 100, true},
                                     {130, "Ratio", 80, true},
                                     {4, "QTY", 80, true}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* gridPanel = pta_makePanel(this, "pnl_Grid");
    auto* box = new QVBoxLayout(gridPanel);
    box->setContentsMargins(0, 0, 0, 0);
    Grid = PTAViews::MakeGrid(this, m_columns, 10);
    Grid->setObjectName(QStringLiteral("ItemGrid"));
    box->addWidget(Grid);
    layout->addWidget(gridPanel, 1);
    QWidget* bottom = pta_makePanel(this, "pnl_Bottom");
    auto* bar = new QHBoxLayout(bottom);
    lblTotal = pta_addOkCancel(this, bottom, bar, 80, btnOK, btnCancel,
                               [this] { return ValidateResult(); });
    layout->addWidget(bottom);
    pta_editRatioAndQuantity(
        Grid, [this](TFlyNodes* r, int a, const QString& t) { CellEdited(r, a, t); });
    PTAViews::ApplyBarColours(this);
}

TPTAAllocItemEditorFrame::~TPTAAllocItemEditorFrame() = default;

TFlyNodes* TPTAAllocItemEditorFrame::RowAt(int index) const {
    return Grid->Nodes()->GetNode(index);
}

QString TPTAAllocItemEditorFrame::Text(const TFlyNodes* row, int attr) const {
    return pta_cell(Grid, row, attr);
}

void TPTAAllocItemEditorFrame::LoadRecords(
    const std::vector<std::unique_ptr<TPTAAccountRecord>>& entries) {
    TFlyNodes* nodes = Grid->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    m_total = 0;
    for (const auto& entry : entries) {
        TFlyNodes* row = nodes->AddNode(QString());
        pta_setCell(Grid, row, 10, entry->Account);
        pta_setCell(Grid, row, 200, pta_fmt(TFormatter::kAmount, entry->Percent));
        pta_setCell(Grid, row, 201, pta_fmt(TFormatter::kQuantity, entry->Quantity));
        pta_setCell(Grid, row, 130, pta_fmt(TFormatter::kAmount, entry->Percent));
        pta_setCell(Grid, row, 4, pta_fmt(TFormatter::kQuantity, entry->Quantity));
        // The total is what these entries hold together, not the quantity of the trades, so
        // editing moves quantity between the accounts and cannot raise or lower the sum.
        m_total += entry->Quantity;
    }
    nodes->EndUpdate();
    lblTotal->setText(pta_totalText(m_total));
    Grid->DataGrid->NodesChanged();
}

void TPTAAllocItemEditorFrame::CellEdited(TFlyNodes* row, int attr, const QString& text) {
    // Unlike the account chooser, this editor warns about an emptied cell, because its rows start
    // with numbers.
    pta_applyRatioOrQuantity(Grid, row, attr, text, m_total, LotSize, false);
}

// Goes by the quantity cells alone and works the ratio out again from them. Results gets an entry
// for each row even when the check fails, so it is meant to be read only after the dialog was
// accepted.
bool TPTAAllocItemEditorFrame::ValidateResult() {
    Results.clear();
    double sum = 0;
    bool readable = true;
    for (int i = 0; i < Grid->Nodes()->GetCount(); ++i) {
        const TFlyNodes* row = RowAt(i);
        auto result = std::make_unique<TPTAAccountRecord>();
        result->Account = pta_cell(Grid, row, 10);
        double qty = 0;
        if (pta_readNumber(pta_cell(Grid, row, 4), qty)) {
            result->Quantity = qty;
            result->Percent = m_total > 0 ? qty / m_total : 0;
            sum += qty;
        } else {
            // The loop carries on after an unreadable cell, so several of them still lead to a
            // single warning.
            readable = false;
        }
        Results.push_back(std::move(result));
    }
    if (!readable) {
        ed_warn("Invalid input, only digits are allowed!");
        return false;
    }
    // The quantities must add up to the loaded total: 600 and 400 may become 700 and 300, but 700
    // and 400 are refused.
    if (std::fabs(sum - m_total) >= kEpsilon) {
        ed_warn("Invalid allocation quantity found!");
        return false;
    }
    return true;
}

// --- allocation editor ---

TPTAAllocEditorFrame::TPTAAllocEditorFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("PTAAllocEditorFrame"));
    PTAViews::AddColumns(m_tradeColumns, {{10, "Account", 120},
                                          {0, "SYMBOL", 70},
                                          {11, "SIDE", 40},
                                          {4, "QTY", 80, true},
                                          {3, "PRICE", 75, true}});
    PTAViews::AddColumns(m_splitColumns, {{10, "Account", 120},
                                          {130, "Ratio", 80, true},
                                          {4, "QTY", 80, true},
                                          {3, "PRICE", 100, true}});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* left = pta_makePanel(this, "pnl_Left");
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    TradeGrid = PTAViews::MakeGrid(this, m_tradeColumns, 10);
    TradeGrid->setObjectName(QStringLiteral("TradeGrid"));
    leftBox->addWidget(TradeGrid, 1);
    QWidget* leftBottom = pta_makePanel(left, "pnl_LeftBottom");
    auto* leftBar = new QHBoxLayout(leftBottom);
    btnGoBack = pta_makeButton(leftBottom, "<< Go back", "btnGoBack", 80);
    lblTotal = new QLabel(leftBottom);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setMinimumWidth(160);
    leftBar->addWidget(btnGoBack);
    leftBar->addWidget(lblTotal);
    leftBar->addStretch();
    leftBox->addWidget(leftBottom);
    layout->addWidget(left, 4);

    QWidget* middle = pta_makePanel(this, "pnl_Middel");
    auto* middleBox = new QVBoxLayout(middle);
    QWidget* load = pta_makePanel(middle, "pnl_LoadAccount");
    auto* loadBox = new QVBoxLayout(load);
    btnSelectAccount = pta_makeButton(load, "Select Account", "btnSelectAccount", 100);
    btnSelectAccount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    loadBox->addWidget(btnSelectAccount);
    middleBox->addWidget(load);
    layout->addWidget(middle);

    QWidget* right = pta_makePanel(this, "pnl_Right");
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    SplitGrid = PTAViews::MakeGrid(this, m_splitColumns, 10);
    SplitGrid->setObjectName(QStringLiteral("SplitGrid"));
    rightBox->addWidget(SplitGrid, 1);
    QWidget* rightBottom = pta_makePanel(right, "pnl_RightBottom");
    auto* rightBar = new QHBoxLayout(rightBottom);
    rightBar->addWidget(new QLabel(edText("Avg Price"), rightBottom));
    edtAvgPrice = new QLineEdit(rightBottom);
    edtAvgPrice->setObjectName(QStringLiteral("edtAvgPrice"));
    edtAvgPrice->setFixedWidth(80);
    // The validator limits the characters, not their order, so text such as "1-2" can be typed;
    // pta_readNumber decides later whether it is a number.
    edtAvgPrice->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ./,-]*")), edtAvgPrice));
    rightBar->addWidget(edtAvgPrice);
    btnUpdateAvgPrice = pta_makeButton(rightBottom, "Update Avg Price", "btnUpdateAvgPrice", 100);
    btnEdit = pta_makeButton(rightBottom, "Edit", "btnEdit", 60);
    btnSubmit = pta_makeButton(rightBottom, "Submit", "btnSubmit", 80);
    rightBar->addWidget(btnUpdateAvgPrice);
    rightBar->addWidget(btnEdit);
    rightBar->addStretch();
    rightBar->addWidget(btnSubmit);
    rightBox->addWidget(rightBottom);
    layout->addWidget(right, 4);

    // The permitted range is parsed once, when the frame is made, and used at each price update.
    PriceBand = PTAAllocation::Band::Parse(TKx2ApplicationProfile::GetInstance().PTAAvgPriceRange);
    connect(btnGoBack, &QPushButton::clicked, this, [this] {
        if (OnGoBack)
            OnGoBack(this);
    });
    connect(btnSelectAccount, &QPushButton::clicked, this, [this] { SelectAccountClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnUpdateAvgPrice, &QPushButton::clicked, this, [this] { UpdateAvgPriceClick(); });
    connect(btnSubmit, &QPushButton::clicked, this, [this] { SubmitClick(); });
    PTAViews::ApplyBarColours(this);
    // The call above sets the first colours; the channel repeats it whenever the colours are
    // updated while the frame is open. Without an event manager the first colours stay.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colourHandle = hub->ListenChannel(
            kx2cid::COLORUPDATE,
            [this](TObjectRef, TObjectRef) { PTAViews::ApplyBarColours(this); }, this);
}

TPTAAllocEditorFrame::~TPTAAllocEditorFrame() = default;

// Replaces everything the frame holds, including accounts and split. The trades are kept as bare
// pointers and read again by later splits, so they must outlive their use here. Symbol comes from
// the first trade and Side from the last, so the list is expected to share one symbol and one
// side.
void TPTAAllocEditorFrame::LoadTrades(const QList<TPTATrade*>& trades) {
    Trades.clear();
    TotalQuantity = TradedAmount = AveragePrice = InitialAveragePrice = 0;
    Symbol.clear();
    bool oneAccount = true;
    QString account;
    for (int i = 0; i < trades.size(); ++i) {
        TPTATrade* t = trades[i];
        if (i == 0) {
            Symbol = t->symbol;
            // The manager is asked for the symbol now, as LotSize looks up its item there later.
            if (TsubMgr* manager = TsubMgr::last())
                manager->symbolOf(Symbol, true);
            account = t->account;
        }
        Side = t->side;
        oneAccount = oneAccount && t->account == account;
        bool listed = false;
        // A trade number that repeats, in either case, is counted once, so the totals are not
        // inflated.
        for (const TPTATrade* known : std::as_const(Trades))
            listed = listed || known->tradeNo.compare(t->tradeNo, Qt::CaseInsensitive) == 0;
        if (listed)
            continue;
        Trades << t;
        TotalQuantity += t->fillQty;
        TradedAmount += t->fillPrice * t->fillQty;
    }
    // The average is weighted by quantity: 100 at 10 and 300 at 12 make 4600 / 400 = 11.5. Without
    // any quantity it stays 0.
    if (TotalQuantity > 0)
        AveragePrice = InitialAveragePrice = TradedAmount / TotalQuantity;
    edtAvgPrice->setText(pta_fmt(TFormatter::kProfileAvgPrice, AveragePrice));
    lblTotal->setText(pta_totalText(TotalQuantity));
    double shown = 0;
    // The price is read back from the edit, so the frame calculates with the rounded figure the
    // user sees. Pressing the update button without typing then changes nothing.
    if (pta_readNumber(edtAvgPrice->text(), shown))
        AveragePrice = InitialAveragePrice = shown;

    TFlyNodes* nodes = TradeGrid->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    for (const TPTATrade* t : std::as_const(Trades)) {
        TFlyNodes* row = nodes->AddNode(QString());
        pta_setCell(TradeGrid, row, 10, t->account);
        pta_setCell(TradeGrid, row, 0, t->symbol);
        pta_setCell(TradeGrid, row, 11, t->GetBuySellText());
        pta_setCell(TradeGrid, row, 4, pta_fmt(TFormatter::kQuantity, t->fillQty));
        pta_setCell(TradeGrid, row, 3, pta_fmt(TFormatter::kPrice, t->fillPrice));
    }
    nodes->EndUpdate();
    TradeGrid->DataGrid->NodesChanged();
    // The former accounts and rows refer to the previous trades and their total, so they cannot be
    // kept.
    Accounts.clear();
    ClearSplit();
    // Trades of one account only: that account takes them all.
    if (oneAccount && !Trades.isEmpty()) {
        auto entry = std::make_unique<TPTAAccountRecord>();
        entry->Account = account;
        entry->Percent = 1.0;
        // The target is the whole quantity; SplitTrades below counts up what the account has
        // received.
        entry->TargetQuantity = TotalQuantity;
        entry->AveragePrice = AveragePrice;
        entry->Symbol = Symbol;
        entry->Side = Side;
        Accounts.push_back(std::move(entry));
        SplitTrades();
    }
}

// Returns 1 whenever no usable lot is known: no manager, symbol or item, an item in state 0, or a
// value that is not a positive whole number. Callers can therefore pass the result on unchecked.
int TPTAAllocEditorFrame::LotSize() const {
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager && !Symbol.isEmpty() ? manager->findItem(Symbol) : nullptr;
    int lot = 0;
    if (item && item->state != 0 && rt::TryStrToInt(item->getValue(24).trimmed(), lot) && lot > 0)
        return lot;
    return 1;
}

void TPTAAllocEditorFrame::ClearSplit() {
    // Rows, keys and grid lines are cleared together because they share one index, which
    // UpdateAvgPriceClick relies on.
    SplitRows.clear();
    SplitKeys.clear();
    SplitGrid->Nodes()->Clear();
    SplitGrid->DataGrid->NodesChanged();
}

void TPTAAllocEditorFrame::ShowSplitRow(const QString&, const TPTAAccountRecord& r) {
    // Appended at the end, so that grid row i shows SplitRows[i].
    TFlyNodes* row = SplitGrid->Nodes()->AddNode(QString());
    pta_setCell(SplitGrid, row, 10, r.Account);
    pta_setCell(SplitGrid, row, 130, pta_fmt(TFormatter::kAmount, r.Percent));
    pta_setCell(SplitGrid, row, 4, pta_fmt(TFormatter::kQuantity, r.Quantity));
    pta_setCell(SplitGrid, row, 3, pta_fmt(TFormatter::kAvgPrice, r.AveragePrice));
}

void TPTAAllocEditorFrame::SplitTrades() {
    std::vector<double> quantities, targets;
    for (const TPTATrade* t : std::as_const(Trades))
        quantities.push_back(t->fillQty);
    for (const auto& entry : Accounts)
        targets.push_back(entry->TargetQuantity - entry->Quantity);
    SplitGrid->Nodes()->BeginUpdate();
    // Each take names its account and trade by index, so the two vectors must keep the order of
    // Accounts and Trades.
    for (const PTAAllocation::Take& take : PTAAllocation::SplitTrades(quantities, targets)) {
        TPTAAccountRecord& entry = *Accounts[size_t(take.account)];
        const TPTATrade* trade = Trades[take.trade];
        // The account's entry adds up its takes, while the new row below holds this one take.
        // Ratio and target are copied whole to every row of the account.
        entry.Quantity += take.quantity;
        ++entry.TradeCount;
        auto row = std::make_unique<TPTAAccountRecord>();
        row->Account = entry.Account;
        row->Percent = entry.Percent;
        row->AveragePrice = entry.AveragePrice;
        row->TargetQuantity = entry.TargetQuantity;
        row->Quantity = take.quantity;
        row->TradeNo = trade->tradeNo;
        row->TradePrice = trade->fillPrice;
        row->Symbol = trade->symbol;
        row->Side = trade->side;
        // The running number keeps keys apart when an account has several rows, such as "A_0" and
        // "A_1". It is the row's future index, so the key is made before the row is appended.
        const QString key = QStringLiteral("%1_%2").arg(entry.Account).arg(SplitRows.size());
        // The row has to be shown before it is moved into SplitRows, as the pointer is empty
        // afterwards.
        ShowSplitRow(key, *row);
        SplitKeys << key;
        SplitRows.push_back(std::move(row));
    }
    SplitGrid->Nodes()->EndUpdate();
    SplitGrid->DataGrid->NodesChanged();
}

void TPTAAllocEditorFrame::SelectAccountClick() {
    auto* view = new TPTAAccountView;
    view->Setup(LotSize(), TotalQuantity);
    std::unique_ptr<QDialog> dialog(PTAViews::MakeDialog(view, btnSelectAccount->text()));
    dialog->setObjectName(QStringLiteral("PTAAccountDialog"));
    // Cancelling leaves the present accounts and their split as they were.
    if (PTAViews::RunDialog(*dialog) != QDialog::Accepted)
        return;
    Accounts.clear();
    ClearSplit();
    for (const auto& chosen : view->Chosen) {
        auto entry = std::make_unique<TPTAAccountRecord>();
        entry->Account = chosen->Account;
        entry->Percent = chosen->Percent;
        // The target is copied but not the quantity, which SplitTrades counts up as it hands out
        // trades.
        entry->TargetQuantity = chosen->TargetQuantity;
        entry->Symbol = Symbol;
        entry->Side = Side;
        entry->AveragePrice = AveragePrice;
        Accounts.push_back(std::move(entry));
    }
    SplitTrades();
}

void TPTAAllocEditorFrame::EditClick() {
    auto* editor = new TPTAAllocItemEditorFrame;
    // Set before the dialog runs, since a typed ratio is rounded to this lot.
    editor->LotSize = LotSize();
    editor->LoadRecords(Accounts);
    std::unique_ptr<QDialog> dialog(PTAViews::MakeDialog(editor, edText("Edit PTA")));
    dialog->setObjectName(QStringLiteral("PTAEditDialog"));
    if (PTAViews::RunDialog(*dialog) != QDialog::Accepted)
        return;
    // Results are matched to accounts by name, ignoring case; symbol, side and average price of an
    // entry stay as they are.
    for (const auto& result : editor->Results)
        for (auto& entry : Accounts)
            if (entry->Account.compare(result->Account, Qt::CaseInsensitive) == 0) {
                entry->Percent = result->Percent;
                // The edited quantity becomes the new target, and the received amount starts again
                // at 0. Without that, lowering an account from 400 to 300 would ask SplitTrades
                // for -100.
                entry->TargetQuantity = result->Quantity;
                entry->Quantity = 0;
                entry->TradeCount = 0;
            }
    ClearSplit();
    SplitTrades();
}

void TPTAAllocEditorFrame::UpdateAvgPriceClick() {
    // Thousands separators are dropped, as loading does: the edit shows the price with them.
    double price = 0;
    if (!pta_readNumber(edtAvgPrice->text(), price))
        return;
    // The range is measured from the price found at loading, not from the last accepted one, so
    // repeated small changes cannot drift out of it.
    if (!PriceBand.Contains(price, InitialAveragePrice)) {
        KX2MessageDlg(edText("Invalid avg price range found, and the range should be [%s]")
                          .replace(QLatin1String("%s"),
                                   TKx2ApplicationProfile::GetInstance().PTAAvgPriceRange),
                      rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // The price is kept in several places: here for accounts chosen later, in Accounts for the
    // next split, and in the present rows and their cells. All of them have to change together.
    AveragePrice = price;
    for (auto& entry : Accounts)
        entry->AveragePrice = price;
    for (size_t i = 0; i < SplitRows.size(); ++i) {
        SplitRows[i]->AveragePrice = price;
        pta_setCell(SplitGrid, SplitGrid->Nodes()->GetNode(int(i)), 3,
                    pta_fmt(TFormatter::kAvgPrice, price));
    }
    SplitGrid->DataGrid->NodesChanged();
}

bool TPTAAllocEditorFrame::ValidateSubmit() {
    // Checks the split rows rather than Accounts, so an account that received no trade does not
    // count towards the ratios.
    if (SplitRows.empty()) {
        ed_warn("Please allocate trade(s)!");
        return false;
    }
    double ratios = 0;
    QString previous;
    bool first = true;
    for (const auto& row : SplitRows) {
        if (row->TargetQuantity < kEpsilon) {
            ed_warn("Invalid allocation quantity found!");
            return false;
        }
        // Each row repeats its account's full ratio, so it is added once per run of rows with the
        // same account: two rows of A at 0.6 and one of B at 0.4 make 1.0, not 1.6. This needs an
        // account's rows to stand together. The flag makes the first row count even when its
        // account is empty, as the starting text is.
        if (first || row->Account != previous)
            ratios += row->Percent;
        previous = row->Account;
        first = false;
    }
    if (std::fabs(ratios - 1.0) >= kEpsilon) {
        ed_warn("Invalid allocation ratio, and it must be equal to 100%!");
        return false;
    }
    return true;
}

void TPTAAllocEditorFrame::SubmitClick() {
    // The owner is called only after the check has passed, and it reads the result from the frame
    // it is handed.
    if (ValidateSubmit() && OnSubmit)
        OnSubmit(this);
}
