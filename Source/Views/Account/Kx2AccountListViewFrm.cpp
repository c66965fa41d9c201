/*
 * Shows the accounts of one user, or of all users, in a sortable, searchable grid, with an editor
 * for account shortcuts and a per-login hot list kept in a text file. Accounts go from
 * TAccountModel through FillDataList into FAllAccounts and FShownAccounts; SortAccountList orders
 * them and RefreshAllRecord writes them out, account i in grid row i + 1. Clone builds one working
 * frame and hands it out again later. InitialUI must run before initializeFrame, which relies on
 * its columns and switches, and RegisterCallback comes last. The hot list and several settings
 * live in one process-wide state.
 */
#include "Kx2AccountListViewFrm.h"

#include "rtPrefetch.h"

#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "iAccountModel.h"

#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "zubLog.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace alv {

// The untranslated text; initializeFrame passes it through moduleText, so code must recognise this
// entry by index 0 and not by comparing the combo's text.
const QString kShowAll = QStringLiteral("<Show All>");
const QString kDefaultHotList = QStringLiteral("Kx2HotList.csv");

// Process-wide state shared by every explorer frame.
struct UnitState {
    TKx2AccountListViewFrm* explorer = nullptr;  // the menu instance, once made
    bool explorerCreated = false;
    // hotList keeps the order in which ids are saved, hotSet holds the same ids for fast lookup.
    // Any change has to reach both, or the check boxes and the saved file would disagree.
    QStringList hotList;
    QSet<QString> hotSet;
    int columnCount = 7;
    bool nationalIdSearch = false;
    bool hotListEnabled = false;
    bool sortCaseSensitive = true;
    // Key under which a client id is looked up in an account's custom info, such as "field05".
    // While it is empty there is no Client ID column and GetClientID gives an empty text.
    QString clientIdKey;
    // Index in the user combo last used by LoadAccountData, or -1 for none. It outlives a frame,
    // so a rebuilt explorer can open on the same user.
    int rememberedUserIndex = -1;
};

// A function-local static is built on first use, so the state is ready even for code that runs
// during static initialisation.
UnitState& unit() {
    static UnitState state;
    return state;
}

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

QString clientApp(const QString& key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

bool startsWith(const QString& text, QChar c) {
    return text.startsWith(c, Qt::CaseInsensitive);
}

// CLIENT APP NewCategoryStyle, read once and only when first asked: units register long
// before the preferences are loaded.
bool newCategoryStyle() {
    static const bool on = config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

// Mode 1 hides the frame, see GetIsVisible.
bool iMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 1;
}

// Mode 0 is the one in which the title shows that accounts are loading.
bool dbMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 0;
}

// Gives the caption for a column. The fax column is headed "ID" in the QUX variant, while the
// field behind it stays afFax. A field not listed here gets an empty caption.
QString headerOf(TAccountStringField field, bool qux) {
    switch (field) {
        case afAcctId: return QStringLiteral("Account ID");
        case afDayPhone: return QStringLiteral("Day Phone");
        case afHomePhone: return QStringLiteral("Home Phone");
        case afMobile: return QStringLiteral("Mobile");
        case afFax: return qux ? QStringLiteral("ID") : QStringLiteral("Fax");
        case afShortCut: return QStringLiteral("Shortcut");
        case afClientID: return QStringLiteral("Client ID");
        case afNationalID: return QStringLiteral("National ID");
        case afGender: return QStringLiteral("Gender");
        case afDisplayAcctName: return QStringLiteral("Account Name");
        case afHotList: return QStringLiteral("Hot List");
        case afStatus: return QStringLiteral("Status");
        default: return QString();
    }
}

// The hot list file is named by the desk's settings: only the name part is taken, so a
// setting cannot point the per-user list at another folder.
QString hotListFileName() {
    // Cuts after the last slash or backslash: in "lists/team.csv" the last slash is at 5, so
    // mid(6) leaves "team.csv". With no separator both searches give -1 and mid(0) keeps the whole
    // text.
    QString configured = clientApp(QStringLiteral("HOTLISTFILE")).trimmed();
    configured =
        configured.mid(std::max(configured.lastIndexOf(u'/'), configured.lastIndexOf(u'\\')) + 1);
    // A name such as "C:hot.csv" has no separator and still holds its colon after the cut; it is
    // dropped here and the default name takes its place.
    if (configured.startsWith(QLatin1String("..")) || configured.contains(QLatin1Char(':')))
        configured.clear();
    return configured.isEmpty() ? kDefaultHotList : configured;
}

// The constructor of the one static instance registers the frame factory, so registration happens
// during static initialisation, before main runs.
struct RegisterAccountList {
    RegisterAccountList() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] {
                // The factory's frame is a bare prototype: neither InitialUI nor initializeFrame
                // has run on it. Clearing explorerCreated makes the next Clone build a working
                // frame and put it in the prototype's place as explorer.
                auto* prototype = new TKx2AccountListViewFrm;
                unit().explorer = prototype;
                unit().explorerCreated = false;
                unit().rememberedUserIndex = -1;
                return static_cast<TFrameKx2Base*>(prototype);
            });
    }
} registerAccountList;

}  // namespace alv
using alv::UnitState;
using alv::kShowAll;

// Builds the widgets and wires their signals, but loads no accounts and sets no columns.
// FColumnFields is filled later by InitialUI, which is why the grid handlers below check a column
// against its size before using it.
TKx2AccountListViewFrm::TKx2AccountListViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AccountListViewFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelUserSelect = new QWidget(this);
    panelUserSelect->setObjectName(QStringLiteral("panelUserSelect"));
    panelUserSelect->setFixedHeight(52);
    auto* top = new QHBoxLayout(panelUserSelect);
    lblUserId = new QLabel(QStringLiteral("User"), panelUserSelect);
    comboUserSelect = new QComboBox(panelUserSelect);
    comboUserSelect->setObjectName(QStringLiteral("comboUserSelect"));
    Label2 = new QLabel(QStringLiteral("Search"), panelUserSelect);
    edtAccountEntry = new QLineEdit(panelUserSelect);
    edtAccountEntry->setObjectName(QStringLiteral("edtAccountEntry"));
    SelectedAccountID = new QLabel(panelUserSelect);
    SelectedAccountName = new QLabel(panelUserSelect);
    SelectedAccountName->setFixedWidth(180);
    QFont bold = SelectedAccountID->font();
    bold.setBold(true);
    SelectedAccountID->setFont(bold);
    SelectedAccountName->setFont(bold);
    top->addWidget(lblUserId);
    top->addWidget(comboUserSelect, 1);
    top->addWidget(Label2);
    top->addWidget(edtAccountEntry, 1);
    top->addWidget(SelectedAccountID);
    top->addWidget(SelectedAccountName);
    layout->addWidget(panelUserSelect);

    gridAccountList = new rt::TStringGrid(this);
    gridAccountList->setObjectName(QStringLiteral("gridAccountList"));
    gridAccountList->setFixedCols(0);
    gridAccountList->setFixedRows(1);
    gridAccountList->setDefaultRowHeight(18);
    gridAccountList->setDefaultColWidth(80);
    gridAccountList->setColSizing(true);
    gridAccountList->setColMoving(true);
    // Thousands of accounts and columns as wide as their texts: both ways scroll.
    gridAccountList->setScrollBars(true);
    layout->addWidget(gridAccountList, 1);

    panelShortcutEdit = new QWidget(this);
    panelShortcutEdit->setObjectName(QStringLiteral("panelShortcutEdit"));
    panelShortcutEdit->setFixedHeight(27);
    auto* bottom = new QHBoxLayout(panelShortcutEdit);
    bottom->setContentsMargins(4, 0, 4, 0);
    Label1 = new QLabel(QStringLiteral("Account Shortcut"), panelShortcutEdit);
    edtAcctShortcut = new QLineEdit(panelShortcutEdit);
    edtAcctShortcut->setObjectName(QStringLiteral("edtAcctShortcut"));
    btnShortCutUpdate = new QPushButton(QStringLiteral("Update"), panelShortcutEdit);
    btnShortCutUpdate->setObjectName(QStringLiteral("btnShortCutUpdate"));
    btnShortcutRemove = new QPushButton(QStringLiteral("Remove"), panelShortcutEdit);
    btnShortcutRemove->setObjectName(QStringLiteral("btnShortcutRemove"));
    // Both buttons start disabled. Update is enabled by edtAcctShortcutChange once the text has
    // been edited, Remove by UpdateSelection when the selected account has a shortcut.
    btnShortCutUpdate->setEnabled(false);
    btnShortcutRemove->setEnabled(false);
    bottom->addWidget(Label1);
    bottom->addWidget(edtAcctShortcut);
    bottom->addWidget(btnShortCutUpdate);
    bottom->addWidget(btnShortcutRemove);
    bottom->addStretch(1);
    panelShortcutEdit->hide();
    layout->addWidget(panelShortcutEdit);

    statAccountList = new QStatusBar(this);
    statAccountList->setSizeGripEnabled(false);
    layout->addWidget(statAccountList);

    PopupMenu = new QMenu(this);
    DecodeAsSimplifiedChinese = PopupMenu->addAction(QStringLiteral("Decode As Simplified Chinese"));
    DecodeAsTraditionalChinese = PopupMenu->addAction(QStringLiteral("Decode As Traditional Chinese"));
    connect(DecodeAsSimplifiedChinese, &QAction::triggered, this, [this] { DecodeAsSimplifiedChineseClick(); });
    connect(DecodeAsTraditionalChinese, &QAction::triggered, this, [this] { DecodeAsTraditionalChineseClick(); });

    // Both entry fields take upper case only.
    for (QLineEdit* edit : {edtAccountEntry, edtAcctShortcut}) {
        // textEdited is raised by the user's typing and not by setText, so the setText below does
        // not bring this handler back.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int at = edit->cursorPosition();
                edit->setText(upper);
                // setText clears the modified flag and moves the cursor to the end, so both are
                // put back. btnShortCutUpdateClick does nothing without the flag, and a cursor at
                // the end would spoil typing in the middle of a word.
                edit->setModified(true);
                edit->setCursorPosition(at);
            }
        });
    }
    // Out of filter mode each change of the text jumps to the first match. In filter mode typing
    // leaves the grid alone, and Enter applies the text through eventFilter and FilterRecords.
    connect(edtAccountEntry, &QLineEdit::textChanged, this, [this] {
        if (!FFilterMode)
            JumpSearch();
    });
    connect(edtAcctShortcut, &QLineEdit::textChanged, this, [this] { edtAcctShortcutChange(); });
    connect(btnShortCutUpdate, &QPushButton::clicked, this, [this] { btnShortCutUpdateClick(); });
    connect(btnShortcutRemove, &QPushButton::clicked, this, [this] { btnShortcutRemoveClick(); });
    // activated comes only from the user's own choice. Code that calls setCurrentIndex has to call
    // comboUserSelectChange itself, as initializeFrame does when it restores the remembered user.
    connect(comboUserSelect, &QComboBox::activated, this, [this] { comboUserSelectChange(); });
    edtAccountEntry->installEventFilter(this);
    gridAccountList->installEventFilter(this);

    gridAccountList->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos, bool) {
        HandleGridMouseDown(button, mods, pos);
    };
    gridAccountList->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
        HandleGridMouseUp(button, mods, pos);
        // The press has already set FClickedRow and shown or hidden the two actions in
        // HandleGridMouseDown, so the menu opens only for a right click on an account row in the
        // name column.
        if (button == Qt::RightButton && FSupportMultiLang && FClickedRow >= 1 &&
            (DecodeAsSimplifiedChinese->isVisible() || DecodeAsTraditionalChinese->isVisible()))
            PopupMenu->popup(gridAccountList->mapToGlobal(pos));
    };
    gridAccountList->OnDblClick = [this](QPoint) { HandleGridDbClick(); };
    gridAccountList->OnSelectCell = [this](int, int row, bool& canSelect) {
        // The header is no account: a click on it sorts and keeps the selected account.
        if (row < gridAccountList->FixedRows()) {
            canSelect = false;
            return;
        }
        // The grid is making this selection itself, so mark is false and UpdateSelection leaves
        // the row marks alone. It refreshes the labels and the shortcut editor.
        UpdateSelection(row, true, false);
    };
    // Keeps FColumnFields in step with the columns as shown, since every cell is read and written
    // through it. Moving column 0 to 2 in A, B, C erases A, leaving B, C, and inserts it at 2: B,
    // C, A.
    gridAccountList->OnColumnMoved = [this](int from, int to) {
        if (from < 0 || to < 0 || from >= int(FColumnFields.size()) || to >= int(FColumnFields.size()))
            return;
        const TAccountStringField moved = FColumnFields[size_t(from)];
        FColumnFields.erase(FColumnFields.begin() + from);
        FColumnFields.insert(FColumnFields.begin() + to, moved);
    };
    gridAccountList->OnDrawCell = [this](QPainter& painter, int col, int row, const QRect& rect) {
        if (col < 0 || col >= int(FColumnFields.size()))
            return;
        const TAccountStringField field = FColumnFields[size_t(col)];
        if (row == 0 && field == FSortField) {
            // The sort mark: a triangle pointing up for ascending, down for descending.
            int topY = rect.top() + 4, bottomY = rect.bottom() - 6;
            // The triangle is as wide as it is high. In a cell 18 pixels high and 80 wide with its
            // corner at 0,0, topY is 4, bottomY 11, right 69, left 62 and middle 65. widenColumns
            // reserves room for this, so the two must change together.
            const int right = rect.right() - 10, left = right - (bottomY - topY), middle = (left + right) / 2;
            const QColor light = palette().color(QPalette::Light);
            const QColor dark = palette().color(QPalette::Shadow);
            painter.save();
            if (!FSortDescending) {
                painter.setPen(light);
                painter.drawLine(middle, topY, right, bottomY);
                painter.drawLine(right, bottomY, left, bottomY);
                painter.setPen(dark);
                painter.drawLine(left, bottomY, middle, topY);
            } else {
                // With the ends swapped, the point drawn at topY lies at the bottom and the flat
                // side on top, which turns the triangle over.
                std::swap(topY, bottomY);
                painter.setPen(dark);
                painter.drawLine(middle, topY, left, bottomY);
                painter.drawLine(left, bottomY, right, bottomY);
                painter.setPen(light);
                painter.drawLine(right, bottomY, middle, topY);
            }
            // The row check leaves out the blank row that the grid keeps when no account is shown,
            // so it gets no check box.
            painter.restore();
        } else if (row > 0 && field == afHotList && row - 1 < FShownAccounts.size()) {
            // The hot list column is a check box; the cell's "1" or "0" is its state.
            const int side = qMin(13, qMin(rect.width(), rect.height()) - 4);
            QRect box(0, 0, side, side);
            box.moveCenter(rect.center());
            painter.save();
            // Paints over the "1" or "0" the cell holds as text, in the row's own background
            // colour. The one-pixel inset spares the cell's edge.
            painter.fillRect(rect.adjusted(1, 1, -1, -1), rt::toQColor(gridAccountList->IsRowSelected(row)
                                                                            ? gridAccountList->SelectedColor()
                                                                            : GridBackColor));
            painter.fillRect(box, rt::toQColor(coCheckBackColor));
            painter.setPen(rt::toQColor(coBorderColor));
            painter.drawRect(box);
            if (gridAccountList->Cells(col, row) == QLatin1String("1")) {
                QPen tick(rt::toQColor(coCheckTickColor), 2);
                painter.setPen(tick);
                painter.drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 2);
                painter.drawLine(box.center().x() - 1, box.bottom() - 2, box.right() - 2, box.top() + 2);
            }
            painter.restore();
        }
    };
    resize(730, 330);
}

// Saves the hot list through UnloadFrame before anything is cleared. The account lists hold plain
// pointers, so clearing them destroys no account.
TKx2AccountListViewFrm::~TKx2AccountListViewFrm() {
    // Set first because the QPointer in RegisterCallback still points here while this body runs;
    // the flag is what stops an event from reaching a half-cleared frame.
    FDestroying = true;
    UnloadFrame();
    FAllAccounts.clear();
    FShownAccounts.clear();
    FMoreClientInfo.clear();
    FHandles.clear();
    // Only the current explorer resets the shared pointer. A prototype that Clone has already
    // replaced must not wipe out the working frame when it goes.
    if (alv::unit().explorer == this) {
        alv::unit().explorer = nullptr;
        alv::unit().explorerCreated = false;
    }
}

// Category, menu index and caption all ask newCategoryStyle, whose answer is fixed at first use,
// so they agree for the whole run: 9, 1 and "Account Shortcut Setting", or 7, 5 and "Shortcut".
int TKx2AccountListViewFrm::GetFrameCategory() const {
    return alv::newCategoryStyle() ? 9 : 7;
}

int TKx2AccountListViewFrm::GetFrameMenuItemIndex() const {
    return alv::newCategoryStyle() ? 1 : 5;
}

QString TKx2AccountListViewFrm::GetMenuCaption() const {
    return alv::newCategoryStyle() ? QStringLiteral("Account Shortcut Setting") : QStringLiteral("Shortcut");
}

// Reads FLoading, so setLoading has to change the flag before it announces the new caption.
QString TKx2AccountListViewFrm::GetTitleCaption() const {
    QString caption = GetMenuCaption();
    if (FLoading && alv::dbMode())
        caption += QStringLiteral("(loading...)");
    return caption;
}

bool TKx2AccountListViewFrm::GetIsVisible() const {
    return !alv::iMode();
}

// Hands out one shared frame instead of a fresh copy. The first call builds and fills it; later
// calls show the same one until it is destroyed or the factory runs again.
TFrameKx2Base* TKx2AccountListViewFrm::Clone() {
    UnitState& state = alv::unit();
    if (!state.explorerCreated) {
        auto* frame = new TKx2AccountListViewFrm;
        state.explorer = frame;
        frame->FShowShortcutEditor = true;
        // InitialUI sets the columns and switches on the hot list, which initializeFrame needs to
        // load the file and fill rows. Callbacks come after both, so these handlers do not run
        // while the frame is still being set up.
        frame->InitialUI();
        frame->initializeFrame(true);
        frame->RegisterCallback();
        state.explorerCreated = true;
        frame->updateColor();
        frame->updateFont();
    }
    TKx2AccountListViewFrm* frame = state.explorer;
    frame->SetShortCutVisible(true);
    // Loads only if the user index differs from the last one loaded. Right after a first build the
    // indexes match and nothing is fetched twice; when NewAccountLoaded has reset FLastUserIndex
    // to -1, this call reloads.
    frame->comboUserSelectChange();
    // The explorer made for an earlier desk speaks this one's language.
    frame->ShowSelectedStatus();
    // In filter mode the text stays, because it still describes the rows being shown.
    if (!alv::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AcctExplorerFilterMode")))
        frame->edtAccountEntry->clear();
    return frame;
}

// With the hot list switched off or no file path set, as in a prototype that never ran
// initializeFrame, this writes nothing.
void TKx2AccountListViewFrm::UnloadFrame() {
    SaveHotListAccounts();
}

// --- own virtual operations ---

void TKx2AccountListViewFrm::HotListOnChanged(TObjectRef sender) {
    // The frame that made the change has already updated its own cells. The others redraw from the
    // shared hot list and the accounts.
    if (!(sender == TObjectRef(this)))
        RefreshAllRecord();
}

// upperText must already be in upper case, because only the account's side is converted here. The
// column searched is the current sort column, with the National ID as a second chance when that
// column is in use.
bool TKx2AccountListViewFrm::matchesFilter(TAccount* account, const QString& upperText) const {
    if (SearchValue(account).toUpper().contains(upperText))
        return true;
    return alv::unit().nationalIdSearch && account->NationalID.toUpper().contains(upperText);
}

// Appends to both lists without clearing them, so a caller that has not run ClearGridContent(true)
// first would get each account twice. The order is the model's; sorting is a separate step.
void TKx2AccountListViewFrm::FillDataList() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    const QString filter = FFilterMode ? edtAccountEntry->text().trimmed().toUpper() : QString();
    const QString suffix = alv::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctSuffix"));
    const bool cnyMapping = !alv::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctMapExchList")).isEmpty();
    auto take = [&](TAccount* account) {
        if (!account)
            return;
        // With a CNY mapping set, accounts whose id ends in the suffix are left out of both lists.
        // With suffix "-C", "100-C" is skipped, while an account called just "-C" stays, as the id
        // has to be longer than the suffix.
        if (cnyMapping && account->AccountID.size() > suffix.size() && account->AccountID.endsWith(suffix))
            return;
        // FAllAccounts takes the account whether it matches or not, so a later filter text can
        // bring it back without asking the model again.
        if (filter.isEmpty() || matchesFilter(account, filter))
            FShownAccounts.append(account);
        FAllAccounts.append(account);
    };
    const int index = comboUserSelect->currentIndex();
    // Index 0 is the entry for all users. Any other index is looked up by the user id shown in the
    // combo, and a user for whom the model has no list adds nothing.
    if (index != 0) {
        if (const TRefList<TAccount>* list = model->GetUserAcctList(comboUserSelect->currentText().trimmed()))
            for (int i = 0; i < list->Count(); ++i)
                take(list->At(i));
    } else {
        for (int i = 0; i < model->Accounts.Count(); ++i)
            take(model->Accounts.At(i));
    }
}

void TKx2AccountListViewFrm::BatchLoadEnd(TObjectRef) {
    // Starts again from the model, since rows added one at a time by NewAccountLoaded stand in
    // order of arrival, whatever the sort column.
    ClearGridContent(true);
    FillDataList();
    widenColumns(FAllAccounts);
    SortAccountList();
    RefreshAllRecord();
    // Comes last, so listeners hear that loading has ended when the grid is already complete.
    setLoading(false);
}

void TKx2AccountListViewFrm::HandleGridMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {}

// A press on the header sorts, a press on a row may toggle the hot list. A press outside the cells
// returns early and leaves FClickedRow and FClickedCol as they were.
void TKx2AccountListViewFrm::HandleGridMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
    const QPoint cell = gridAccountList->MouseToCell(pos);
    const int col = cell.x(), row = cell.y();
    if (col < 0 || row < 0 || col >= int(FColumnFields.size()))
        return;
    if (row == 0) {
        const TAccountStringField field = FColumnFields[size_t(col)];
        // A new column is sorted in the direction already in force; a second press on the same
        // column turns the direction round.
        if (field != FSortField)
            FSortField = field;
        else
            FSortDescending = !FSortDescending;
        // The newly sorted caption makes room for its mark.
        widenColumns({});
        SortAccountList();
        RefreshAllRecord();
        gridAccountList->update();
        if (edtAccountEntry->isVisible())
            edtAccountEntry->setFocus();
    } else {
        // A click on the hot list column toggles without asking; columns other than that one are
        // ignored by the called method.
        HandleHotListClick(col, row, false);
    }
    if (FSupportMultiLang) {
        const bool onName = FColumnFields[size_t(col)] == afDisplayAcctName;
        DecodeAsSimplifiedChinese->setVisible(onName);
        DecodeAsTraditionalChinese->setVisible(onName);
    }
    // Has to come after the sort, because RefreshAllRecord sets FClickedRow to the selected
    // account's row. A header press must leave 0 here, so that a double click on the header does
    // not close the host in HandleGridDbClick.
    FClickedRow = row;
    FClickedCol = col;
}

// Also serves Enter in the grid, see eventFilter. It accepts the selection and closes the host
// only if both the last clicked row and the first selected row lie below the header.
void TKx2AccountListViewFrm::HandleGridDbClick() {
    const QList<int> selection = gridAccountList->Selection();
    const int topRow = selection.isEmpty() ? gridAccountList->Row() : selection.first();
    const int fixed = gridAccountList->FixedRows();
    if (FClickedRow < fixed || topRow < fixed)
        return;
    closeHost(true);
}

// Flips the cell and the shared list together, then tells the other frames. With confirm set,
// removal is put to the user first and Cancel is the default answer.
void TKx2AccountListViewFrm::HandleHotListClick(int col, int row, bool confirm) {
    if (!alv::unit().hotListEnabled || col < 0 || col >= int(FColumnFields.size()) || FColumnFields[size_t(col)] != afHotList)
        return;
    // The user can drag columns about, so the id column is looked up each time and not taken to be
    // the first.
    int idCol = -1;
    for (size_t c = 0; c < FColumnFields.size(); ++c)
        if (FColumnFields[c] == afAcctId)
            idCol = int(c);
    // The blank row of an empty grid has no id and stops here, before anything is ticked.
    const QString id = gridAccountList->Cells(idCol, row).trimmed();
    if (id.isEmpty())
        return;
    if (gridAccountList->Cells(col, row) != QLatin1String("1")) {
        gridAccountList->setCells(col, row, QStringLiteral("1"));
        AmendHotList(id, true);
    } else if (confirm) {
        rt::DialogRequest request;
        request.text = QStringLiteral("Do you want to remove the account \"%1\" from the hot list?").arg(id);
        request.type = rt::mtWarning;
        request.buttons = rt::mbOK | rt::mbCancel;
        request.defaultButton = rt::mbCancel;
        request.parent = this;
        if (rt::ShowDialog(request) == rt::mrOk) {
            gridAccountList->setCells(col, row, QStringLiteral("0"));
            AmendHotList(id, false);
        } else {
            // The account is still listed at this point, so adding it again changes nothing:
            // AmendHotList ignores ids already in the set.
            AmendHotList(id, true);
        }
    } else {
        gridAccountList->setCells(col, row, QStringLiteral("0"));
        AmendHotList(id, false);
    }
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchHotListChanged(this);
}

// Rewrites the rows from FShownAccounts and finds the selected account again by its id, so it
// stays selected when a sort moves it: at index 4 it is marked in row 5. If it is gone, or nothing
// was selected, row 1 is taken.
void TKx2AccountListViewFrm::RefreshAllRecord() {
    int row = 1;
    for (int i = 0; i < FShownAccounts.size(); ++i) {
        RefreshRecord(i);
        if (!FSelectedAccountID.isEmpty() && FShownAccounts.at(i)->AccountID == FSelectedAccountID)
            row = i + 1;
    }
    gridAccountList->clearSelection();
    gridAccountList->setRowSelected(row, true);
    FClickedRow = row;
    // The second argument is true only when the flag is already clear, so a text the user has
    // typed keeps its modified flag. With no accounts shown, row 1 is out of range and the
    // selection is emptied.
    UpdateSelection(row, !edtAccountEntry->isModified(), true);
}

void TKx2AccountListViewFrm::SortAccountList() {
    // Sort keys are read once per account into one block of text, so the sort compares
    // texts lying side by side rather than fields spread over the accounts; accounts of
    // equal keys keep the order they had.
    auto sortList = [this](QList<TAccount*>& list) {
        // Keys are noted as offset and length, because the block may move in memory while it
        // grows. Keys "AB" and "C" become the text "ABC" with spans (0, 2) and (2, 1).
        std::vector<char16_t> text;
        std::vector<std::pair<size_t, size_t>> spans;
        spans.reserve(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            TAccount* account = list[i];
            // The accounts lie apart in memory: the keys a few accounts ahead are asked for
            // early, the account's field first and then the text it points to.
            if (i + 16 < list.size())
                if (const QString* field = list[i + 16]->FieldText(FSortField))
                    rt::PrefetchForRead(field);
            if (i + 8 < list.size())
                if (const QString* ahead = list[i + 8]->FieldText(FSortField))
                    rt::PrefetchForRead(ahead->constData());
            // A stored field is copied from where it stands, without a copy of its QString;
            // the client id and the hot list are worked out, not stored.
            const QString* stored = account->FieldText(FSortField);
            QString key;
            if (!stored) {
                if (FSortField == afClientID)
                    key = GetClientID(account);
                else if (FSortField == afHotList)
                    key = IsInHotList(account->AccountID) ? QStringLiteral("1") : QStringLiteral("0");
                else
                    key = account->GetFieldValue(FSortField);
            }
            const QString& shown = stored ? *stored : key;
            spans.emplace_back(text.size(), size_t(shown.size()));
            text.insert(text.end(), shown.utf16(), shown.utf16() + shown.size());
        }
        struct Keyed {
            QStringView key;
            TAccount* account;
        };
        // Views into the text are made only now that it has its final size; taken earlier, they
        // could point into memory the vector has given up.
        std::vector<Keyed> keyed;
        keyed.reserve(spans.size());
        for (size_t i = 0; i < spans.size(); ++i)
            keyed.push_back({QStringView(text.data() + spans[i].first, qsizetype(spans[i].second)),
                             list[qsizetype(i)]});
        const Qt::CaseSensitivity cs = alv::unit().sortCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const bool descending = FSortDescending;
        std::stable_sort(keyed.begin(), keyed.end(), [cs, descending](const Keyed& a, const Keyed& b) {
            const int order = a.key.compare(b.key, cs);
            // Descending tests for greater and does not reverse an ascending result, so accounts
            // with equal keys keep their earlier order in both directions.
            return descending ? order > 0 : order < 0;
        });
        for (int i = 0; i < list.size(); ++i)
            list[i] = keyed[size_t(i)].account;
    };
    sortList(FShownAccounts);
    // FilterRecords rebuilds the shown list from FAllAccounts without sorting, so in filter mode
    // the full list has to be in order too.
    if (FFilterMode)
        sortList(FAllAccounts);
}

// Reads the settings that decide the columns, the sort and the search, and resets the frame to
// empty. The settings kept in the unit state affect the other frames as well.
void TKx2AccountListViewFrm::InitialUI() {
    FAllAccounts.clear();
    FShownAccounts.clear();
    FMoreClientInfo.clear();
    UnitState& state = alv::unit();
    state.nationalIdSearch = false;
    FLoading = false;
    // -1 matches no combo index, so the next LoadAccountData fetches in any case.
    FLastUserIndex = -1;
    FFilterMode = FLastFilterMode =
        alv::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AcctExplorerFilterMode"));
    FQuxVariant = alv::clientApp(QStringLiteral("positionView")).toUpper() == QLatin1String("QUX");
    const QString more = alv::clientApp(QStringLiteral("MoreClientInfo"));
    // Items are compared in upper case and without blanks: "gender, hotlist" becomes GENDER and
    // HOTLIST. With no client id key that gives nine columns: the seven standing ones, then Gender
    // and Hot List.
    if (!more.isEmpty())
        for (const QString& item : more.toUpper().split(QLatin1Char(',')))
            FMoreClientInfo << item.trimmed();
    state.sortCaseSensitive = !alv::startsWith(alv::clientApp(QStringLiteral("AcctListView_SortCaseSensitive")), QLatin1Char('N'));
    FSupportMultiLang = alv::startsWith(alv::clientApp(QStringLiteral("SupportMultiLang")), QLatin1Char('Y'));
    if (!FSupportMultiLang) {
        DecodeAsSimplifiedChinese->setVisible(false);
        DecodeAsTraditionalChinese->setVisible(false);
    }
    const QString fieldClientId = alv::clientApp(QStringLiteral("FieldClientID")).trimmed();
    bool number = false;
    const int n = fieldClientId.toInt(&number);
    // The number becomes a key with at least two digits: "5" gives "field05" and "12" gives
    // "field12". A number below 1 clears the key, and an empty or non-numeric setting leaves the
    // earlier key in place.
    if (!fieldClientId.isEmpty() && number) {
        if (n < 1)
            state.clientIdKey.clear();
        else if (fieldClientId.size() == 1)
            state.clientIdKey = QStringLiteral("field0") + fieldClientId;
        else
            state.clientIdKey = QStringLiteral("field") + fieldClientId;
    }

    // The columns, left to right.
    FColumnFields.clear();
    state.columnCount = 7;
    const bool nationalId = FMoreClientInfo.contains(QStringLiteral("NATIONAL_ID"));
    const bool gender = FMoreClientInfo.contains(QStringLiteral("GENDER"));
    const bool status = FMoreClientInfo.contains(QStringLiteral("STATUS"));
    const bool hotList = FMoreClientInfo.contains(QStringLiteral("HOTLIST"));
    FColumnFields.push_back(afAcctId);
    if (nationalId) {
        FColumnFields.push_back(afNationalID);
        state.nationalIdSearch = true;
    }
    FColumnFields.push_back(afDisplayAcctName);
    if (!state.clientIdKey.isEmpty())
        FColumnFields.push_back(afClientID);
    for (TAccountStringField f : {afDayPhone, afHomePhone, afMobile, afFax, afShortCut})
        FColumnFields.push_back(f);
    if (gender)
        FColumnFields.push_back(afGender);
    if (status)
        FColumnFields.push_back(afStatus);
    if (hotList) {
        FColumnFields.push_back(afHotList);
        // AmendHotList, LoadHotListAccounts and SaveHotListAccounts do nothing until this is set,
        // so it must be set before initializeFrame loads the file.
        state.hotListEnabled = true;
    }
    state.columnCount = int(FColumnFields.size());

    ClearGridContent(true);
    // With the National ID column the list opens by account id, descending; otherwise by account
    // name, ascending.
    if (state.nationalIdSearch) {
        FSortField = afAcctId;
        FSortDescending = true;
    } else {
        FSortField = afDisplayAcctName;
        FSortDescending = false;
    }
    SetIsMultiSelected(true);
}

// Fills the user combo, loads the hot list and shows the first accounts. Without a user profile it
// stops after the shortcut panel, leaving the combo, the hot list and the grid as they are.
// restore also decides whether accounts are fetched at all.
void TKx2AccountListViewFrm::initializeFrame(bool restore) {
    edtAccountEntry->clear();
    if (FShowShortcutEditor)
        panelShortcutEdit->show();
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!profile)
        return;
    const QString login = profile->UserID;
    QStringList users = profile->GetAccessableUser().Keys();
    users.removeAll(QString());
    // The login is added if it is not among its own accessible users, so that it can always be
    // found and chosen below.
    if (!login.isEmpty() && !users.contains(login))
        users << login;
    users.sort();
    comboUserSelect->clear();
    // The first item stands for every user; it is told by its place, shown in the user's
    // language.
    comboUserSelect->addItem(rt::moduleText(kShowAll));
    comboUserSelect->addItems(users);
    // Taken after the show-all item is in place, so the index counts it: users A and B with login
    // A give the items show-all, A, B and index 1. An id that is not found gives -1, which qMax
    // below turns into 0.
    const int loginIndex = comboUserSelect->findText(login);

    // The path depends on the login, so it is set before the load, which returns at once on an
    // empty path.
    FHotListFile = HotListFilePath(login);
    LoadHotListAccounts();

    UnitState& state = alv::unit();
    // The remembered index is used only if it still fits the new combo, as the list of users may
    // have become shorter.
    if (state.rememberedUserIndex != -1 && restore && state.rememberedUserIndex < comboUserSelect->count()) {
        comboUserSelect->setCurrentIndex(state.rememberedUserIndex);
        comboUserSelectChange();
    } else {
        const int index = alv::startsWith(alv::clientApp(QStringLiteral("ACCOUNTSHOWALL")), QLatin1Char('Y')) ? 0 : qMax(0, loginIndex);
        comboUserSelect->setCurrentIndex(index);
        // Recorded here because this branch loads by itself and not through LoadAccountData.
        // Otherwise the comboUserSelectChange in Clone would see a new index and load a second
        // time.
        FLastUserIndex = index;
        if (!login.isEmpty() && restore) {
            ClearGridContent(true);
            if (TAccountModel* model = TAccountModel::GetInstance()) {
                if (index == 0) {
                    model->EnumAccountByUserNMember(false, false, true, false, nullptr);
                } else {
                    model->setCurrentUserID(login);
                    model->EnumAccountByUser(login, false, true, false, false, nullptr);
                }
            }
            FillDataList();
            widenColumns(FAllAccounts);
            SortAccountList();
            RefreshAllRecord();
        }
    }
    // Two items are the show-all entry and a single user, which leaves nothing to choose, so the
    // label and the combo are hidden.
    const bool oneUser = comboUserSelect->count() == 2;
    lblUserId->setVisible(!oneUser);
    comboUserSelect->setVisible(!oneUser);
    UpdateSelection(1, true, true);
    if (edtAccountEntry->isVisible())
        edtAccountEntry->setFocus();
}

// Listens to the event hub and to the account model. Either may be absent, in which case its
// channels are left out and the frame works without those updates.
void TKx2AccountListViewFrm::RegisterCallback() {
    FHandles.clear();
    QPointer<TKx2AccountListViewFrm> self(this);
    // Wraps a handler so that it runs only while the frame lives and is not being destroyed. The
    // second event argument is dropped, as none of the handlers use it.
    auto guarded = [self](auto handler) {
        return [self, handler](TObjectRef event, TObjectRef) {
            if (self && !self->FDestroying)
                handler(self.data(), event);
        };
    };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        FHandles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE,
            guarded([](TKx2AccountListViewFrm* f, TObjectRef e) { f->UpdateAcctEncoding(e); }), this));
        FHandles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE,
            guarded([](TKx2AccountListViewFrm* f, TObjectRef) { f->updateColor(); }), this));
        FHandles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE,
            guarded([](TKx2AccountListViewFrm* f, TObjectRef) { f->FilterModeChanged(); }), this));
        FHandles.push_back(hub->ListenChannel(
            kx2cid::HOTLISTCHANGED,
            guarded([](TKx2AccountListViewFrm* f, TObjectRef e) { f->HotListOnChanged(e); }),
            this));
    }
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        FHandles.push_back(model->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND),
            guarded([](TKx2AccountListViewFrm* f, TObjectRef e) { f->AccountQueryEnd(e); }), this));
        FHandles.push_back(model->ListenChannel(QStringLiteral(CID_NEWACCOUNTLOADED),
            guarded([](TKx2AccountListViewFrm* f, TObjectRef e) { f->NewAccountLoaded(e); }), this));
        FHandles.push_back(model->ListenChannel(QStringLiteral("CID_BATCHPROCESSEND"),
            guarded([](TKx2AccountListViewFrm* f, TObjectRef e) { f->BatchLoadEnd(e); }), this));
    }
}

// With clearAll false, FAllAccounts survives as the source for a new filter. The lists are emptied
// before ClearGrid, whose UpdateSelection then finds no account and drops the selected one.
void TKx2AccountListViewFrm::ClearGridContent(bool clearAll) {
    FShownAccounts.clear();
    if (clearAll)
        FAllAccounts.clear();
    ClearGrid();
}

// Writes account index into row index + 1 and grows the grid when needed. It never shrinks it;
// ClearGrid does that.
void TKx2AccountListViewFrm::RefreshRecord(int index) {
    if (index < 0 || index >= FShownAccounts.size())
        return;
    // Makes room for the whole list in one step. With 500 accounts and the 2 rows left by
    // ClearGrid, index 0 fits, index 1 needs 3 rows, and the count goes straight to 501.
    if (gridAccountList->RowCount() < index + 2)
        gridAccountList->setRowCount(qMax(FShownAccounts.size() + 1, 2));
    TAccount* account = FShownAccounts.at(index);
    for (size_t c = 0; c < FColumnFields.size(); ++c)
        gridAccountList->setCells(int(c), index + 1, CellValue(account, FColumnFields[c]));
}

// --- other operations ---

void TKx2AccountListViewFrm::comboUserSelectChange() {
    // Loads only when another user has been chosen, while RefreshData fetches again for the same
    // one.
    LoadAccountData(false);
}

void TKx2AccountListViewFrm::RefreshData() {
    LoadAccountData(true);
}

void TKx2AccountListViewFrm::LoadAccountData(bool force) {
    const int index = comboUserSelect->currentIndex();
    // Stored before the early return, so the shared index follows the combo even when there is
    // nothing to load.
    alv::unit().rememberedUserIndex = index;
    if (!force && index == FLastUserIndex)
        return;
    FLastUserIndex = index;
    ClearGridContent(true);
    // The model is asked for the accounts first, then FillDataList takes whatever it holds at that
    // moment. Accounts that arrive later are added by NewAccountLoaded, and BatchLoadEnd refills
    // the grid at the end.
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        model->setCurrentUserID(loginUser());
        if (index < 1)
            model->EnumAccountByUserNMember(false, false, true, false, nullptr);
        else
            model->EnumAccountByUser(comboUserSelect->currentText(), false, true, false, false, nullptr);
    }
    FillDataList();
    widenColumns(FAllAccounts);
    SortAccountList();
    RefreshAllRecord();
}

void TKx2AccountListViewFrm::updateColor() {
    InitializeColor();
    // The selection is remembered and marked again at the end, because multi-select is switched
    // off while the colours are changed.
    const QList<int> selected = gridAccountList->Selection();
    gridAccountList->setMultiSelect(false);
    const QString scheme = alv::config().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const QString section = scheme.isEmpty() ? QStringLiteral("Color") : scheme;
    auto schemeValue = [&](const QString& key, bool& present) {
        const QString text = alv::config().GetStrValue(section, key).trimmed();
        present = !text.isEmpty();
        bool ok = false;
        // A leading dollar sign marks hexadecimal: "$00FF00" gives 65280, while other texts are
        // read as decimal. A text that is no number, or does not fit an int, counts as present but
        // gives 0.
        int value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok);
        return ok ? rt::TColor(value) : rt::TColor(0);
    };
    bool hasMulti = false, hasSelected = false;
    const rt::TColor multi = schemeValue(QStringLiteral("coMultiSelBground"), hasMulti);
    schemeValue(QStringLiteral("coSelectedBground"), hasSelected);
    // The multi-select colour wins over the plain selected colour. The call before this one is
    // made only to learn whether the scheme names a selected colour.
    const rt::TColor selection = hasMulti ? multi : coSelectedBground;
    // A scheme that names no selection colour keeps the grid's own: its unset value, black,
    // would hide the selected account's row.
    if ((hasMulti || hasSelected || selection != 0) && gridAccountList->SelectedColor() != selection)
        gridAccountList->setSelectedColor(selection);
    bool present = false;
    const rt::TColor data = schemeValue(QStringLiteral("DataColor"), present);
    applyBackColor(this, BackColor);
    applyBackColor(panelUserSelect, BackColor);
    applyBackColor(panelShortcutEdit, BackColor);
    gridAccountList->setColor(GridBackColor);
    gridAccountList->setFontColor(data);
    gridAccountList->setRowColor(0, TitleBackColor);
    gridAccountList->setRowFontColor(0, TitleFontColor);
    for (QWidget* input : std::initializer_list<QWidget*>{comboUserSelect, edtAccountEntry, edtAcctShortcut}) {
        applyFontColor(input, data);
        applyBackColor(input, NormalInputBackColor);
    }
    for (QLabel* label : {lblUserId, Label2, SelectedAccountID, SelectedAccountName, Label1})
        applyFontColor(label, LabelFontColor);
    for (QPushButton* button : {btnShortCutUpdate, btnShortcutRemove}) {
        applyFontColor(button, ButtonFontColor);
        applyBackColor(button, ButtonBackColor);
    }
    applyFontColor(statAccountList, data);
    applyGridLines(gridAccountList, scheme);
    gridAccountList->setMultiSelect(true);
    for (int row : selected)
        gridAccountList->setRowSelected(row, true);
    gridAccountList->update();
}

void TKx2AccountListViewFrm::updateFont() {
    InitializeFont();
    gridAccountList->setFont(DataFont);
    gridAccountList->setRowFont(0, TitleFont);
    // Measured after the new fonts are set, because widths taken with the old ones could cut off
    // texts.
    widenColumns(FAllAccounts);
}

void TKx2AccountListViewFrm::SetIsMultiSelected(bool value) {
    gridAccountList->setMultiSelect(value);
}

void TKx2AccountListViewFrm::SetShortCutVisible(bool show) {
    FShowShortcutEditor = show;
    panelShortcutEdit->setVisible(show);
}

// Makes the account in the given row the selected one and brings labels, status bar and shortcut
// editor into line. clearSearchModified marks the search text as no longer being typed; mark also
// selects the row in the grid, for callers where the grid has not done so.
void TKx2AccountListViewFrm::UpdateSelection(int row, bool clearSearchModified, bool mark) {
    // Row r stands for account r - 1, so valid rows run from 1 to the number of shown accounts.
    // Row 1 of an empty list is out of range and clears the selection.
    if (row < 1 || FShownAccounts.size() < row) {
        FSelectedAccountID.clear();
        FSelectedAccountName.clear();
        SelectedAccountID->clear();
        SelectedAccountName->clear();
        SelectedAccountName->setToolTip(QString());
        ShowSelectedStatus();
        return;
    }
    TAccount* account = FShownAccounts.at(row - 1);
    FSelectedAccountID = account->AccountID;
    FSelectedAccountName = account->DisplayAcctName;
    SelectedAccountID->setText(FSelectedAccountID);
    // The name has a box of its own width: a longer one ends in an ellipsis, never cut off
    // mid-letter, and its tool tip gives it whole.
    SelectedAccountName->setText(SelectedAccountName->fontMetrics().elidedText(
        FSelectedAccountName, Qt::ElideRight, SelectedAccountName->width()));
    SelectedAccountName->setToolTip(FSelectedAccountName);
    ShowSelectedStatus();
    if (clearSearchModified) {
        FUpdatingSelection = true;
        edtAccountEntry->setModified(false);
        FUpdatingSelection = false;
    }
    {
        // Loading the account's shortcut is not an edit. With signals blocked
        // edtAcctShortcutChange does not run, which is why both buttons are set by hand below.
        const QSignalBlocker block(edtAcctShortcut);
        edtAcctShortcut->setText(account->ShortCut);
        edtAcctShortcut->setModified(false);
    }
    btnShortCutUpdate->setEnabled(false);
    setBtnShortcutRemoveEnable();
    if (mark && gridAccountList->MultiSelect()) {
        gridAccountList->clearSelection();
        gridAccountList->setRowSelected(row, true);
    }
}

void TKx2AccountListViewFrm::ShowSelectedStatus() {
    statAccountList->showMessage(
        rt::moduleText(QStringLiteral("Account Selected")) + QStringLiteral(": ") +
        (FSelectedAccountID.isEmpty() ? rt::moduleText(QStringLiteral("None"))
                                      : FSelectedAccountID));
}

void TKx2AccountListViewFrm::ClearGrid() {
    // One header row and one data row are the least the grid is given; the data row is blanked
    // below, so an empty list shows one empty row.
    gridAccountList->setRowCount(2);
    gridAccountList->setLeftCol(0);
    gridAccountList->clearSelection();
    gridAccountList->setColCount(int(FColumnFields.size()));
    for (size_t c = 0; c < FColumnFields.size(); ++c)
        gridAccountList->setCells(int(c), 0, alv::headerOf(FColumnFields[c], FQuxVariant));
    widenColumns({});
    gridAccountList->clearRow(1);
    gridAccountList->update();
    const QList<int> selection = gridAccountList->Selection();
    // When called from ClearGridContent no accounts are shown, so this drops the selected account
    // and the next RefreshAllRecord starts on row 1. A sort by header click does not pass through
    // here and so keeps its account.
    UpdateSelection(selection.isEmpty() ? 1 : selection.first(), true, true);
}

// The single place that turns an account and a column into text. Client id and hot list are worked
// out here because the account does not store them; drawing, column widths and search all rely on
// the same result.
QString TKx2AccountListViewFrm::CellValue(TAccount* account, TAccountStringField field) const {
    if (field == afClientID)
        return GetClientID(account);
    if (field == afHotList)
        return IsInHotList(account->AccountID) ? QStringLiteral("1") : QStringLiteral("0");
    return account->GetFieldValue(field);
}

// Gives an empty text when there is no account, key, model or custom info, so callers need no
// checks of their own.
QString TKx2AccountListViewFrm::GetClientID(const TAccount* account) {
    const QString& key = alv::unit().clientIdKey;
    if (!account || key.isEmpty())
        return QString();
    TAccountModel* model = TAccountModel::GetInstance();
    const TCustomAccountInfo* info = model ? model->GetCustomAccountInfo(account->AccountID) : nullptr;
    return info ? info->GetValue(key) : QString();
}

// Search and filter work on the sort column: sorted by name they look for names, sorted by mobile
// for mobile numbers.
QString TKx2AccountListViewFrm::SearchValue(TAccount* account) const {
    return CellValue(account, FSortField);
}

// Goes to the first shown account whose sort column, or National ID when in use, starts with the
// text. Only the account's side is put in upper case, as the entry field has already converted
// what was typed.
void TKx2AccountListViewFrm::JumpSearch() {
    if (FUpdatingSelection)
        return;
    const QString text = edtAccountEntry->text();
    if (text.isEmpty())
        return;
    const bool byNationalId = alv::unit().nationalIdSearch;
    int found = -1;
    for (int i = 0; i < FShownAccounts.size() && found < 0; ++i) {
        TAccount* account = FShownAccounts.at(i);
        if (SearchValue(account).toUpper().startsWith(text) ||
            (byNationalId && account->NationalID.toUpper().startsWith(text)))
            found = i + 1;
    }
    if (found < 0)
        return;
    const int leftCol = gridAccountList->LeftCol();
    // With the National ID search the match is only scrolled to the top, and the selected account
    // stays as it was.
    if (byNationalId) {
        gridAccountList->setTopRow(found);
    } else {
        const int visible = gridAccountList->VisibleRowCount();
        // Puts the match in the middle of the view. With 10 visible rows and 101 in all, a match
        // in row 50 gives top 45; a match in row 98 gives 93, which runs past the end and is
        // pulled back to 90.
        int top = qMax(1, found - visible / 2);
        if (top + visible > gridAccountList->RowCount() - 1)
            top = qMax(1, gridAccountList->RowCount() - visible - 1);
        gridAccountList->setTopRow(top);
        gridAccountList->SelectCell(gridAccountList->Col() < 0 ? 0 : gridAccountList->Col(), found);
        // false keeps the modified flag of the search text, since the user is still typing.
        UpdateSelection(found, false, true);
    }
    // Selecting a cell may scroll sideways; the columns are put back where the user had them.
    if (gridAccountList->LeftCol() != leftCol)
        gridAccountList->setLeftCol(leftCol);
}

// Rebuilds the shown list from FAllAccounts in that list's order, without asking the model. An
// empty text shows all the accounts again.
void TKx2AccountListViewFrm::FilterRecords() {
    ClearGridContent(false);
    const QString text = edtAccountEntry->text().trimmed().toUpper();
    for (TAccount* account : std::as_const(FAllAccounts))
        if (text.isEmpty() || matchesFilter(account, text))
            FShownAccounts.append(account);
    RefreshAllRecord();
}

// The preference event may come for other settings too, so nothing happens unless the mode has
// really changed.
void TKx2AccountListViewFrm::FilterModeChanged() {
    FFilterMode = alv::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AcctExplorerFilterMode"));
    if (FFilterMode == FLastFilterMode)
        return;
    FLastFilterMode = FFilterMode;
    // FFilterMode already holds the new value, so the textChanged handler set off here acts by the
    // new mode.
    edtAccountEntry->clear();
    if (!FFilterMode) {
        ClearGridContent(false);
        FShownAccounts = FAllAccounts;
        RefreshAllRecord();
        JumpSearch();
    }
}

// Only ever widens columns, so measuring a few accounts, or none, cannot cut off texts that
// already fit. An empty list measures just the captions; null entries are skipped.
void TKx2AccountListViewFrm::widenColumns(const QList<TAccount*>& accounts) {
    const int columns = std::min(gridAccountList->ColCount(), int(FColumnFields.size()));
    const int inset = 2 * rt::TStringGrid::kTextInset;
    const QFont titleFont = gridAccountList->CellFont(0, 0);
    const QFontMetricsF title(titleFont), data(gridAccountList->font());
    // The sort column's caption carries the sort mark, drawn 10 pixels in from its right edge
    // and as wide as the row is high less 10: the caption keeps clear of it.
    const int sortMark = std::max(0, gridAccountList->DefaultRowHeight() - 10) + 12;
    for (int c = 0; c < columns; ++c) {
        const TAccountStringField field = FColumnFields[size_t(c)];
        qreal widest = title.horizontalAdvance(gridAccountList->Cells(c, 0)) + (field == FSortField ? sortMark : 0);
        if (field != afHotList)  // a check box, narrower than its caption
            for (TAccount* account : accounts)
                if (account)
                    widest = std::max(widest, data.horizontalAdvance(CellValue(account, field)));
        const int need = int(std::ceil(widest)) + inset;
        if (need > gridAccountList->ColWidths(c))
            gridAccountList->setColWidths(c, need);
    }
}

// A repeated true is ignored, so a run of arriving accounts announces loading once. False is
// always passed on, even if loading was never announced.
void TKx2AccountListViewFrm::setLoading(bool loading) {
    if (FLoading == loading && loading)
        return;
    FLoading = loading;
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
    if (OnLoadingChange)
        OnLoadingChange(this, loading);
    if (OnLoading)
        OnLoading(this, loading);
}

// Adds one arriving account at the end of the grid, if it belongs to the chosen user or all users
// are shown. It is not sorted in; BatchLoadEnd puts the list in order.
void TKx2AccountListViewFrm::NewAccountLoaded(TObjectRef event) {
    TAccount* account = event.as<TAccount>();
    if (!account)
        return;
    TAccountModel* model = TAccountModel::GetInstance();
    // A newly opened account does not start the loading state. It resets FLastUserIndex instead,
    // so the next comboUserSelectChange reloads even for the same user.
    if (model && model->NewOpenAccounts.Contains(account->AccountID))
        FLastUserIndex = -1;
    else if (!FLoading)
        setLoading(true);
    if (comboUserSelect->currentIndex() == 0 ||
        account->UserID == comboUserSelect->currentText().trimmed()) {
        FAllAccounts.append(account);
        FShownAccounts.append(account);
        widenColumns({account});
        RefreshRecord(FShownAccounts.size() - 1);
    }
}

void TKx2AccountListViewFrm::AccountQueryEnd(TObjectRef event) {
    TAccount* account = event.as<TAccount>();
    // With one user chosen, the result of a query for another user is ignored, and so is an event
    // without an account. With all users shown any result leads to a refill.
    if (comboUserSelect->currentIndex() != 0 &&
        (!account || account->UserID != comboUserSelect->currentText().trimmed()))
        return;
    ClearGridContent(true);
    FillDataList();
    widenColumns(FAllAccounts);
    SortAccountList();
    RefreshAllRecord();
}

// Refreshes the rows of the account whose encoding has changed, matched by id and not by pointer,
// and renews the labels if it is the selected one.
void TKx2AccountListViewFrm::UpdateAcctEncoding(TObjectRef event) {
    TAccount* account = event.as<TAccount>();
    if (!account)
        return;
    widenColumns({account});
    for (int i = 0; i < FShownAccounts.size(); ++i)
        if (FShownAccounts.at(i)->AccountID == account->AccountID)
            RefreshRecord(i);
    if (account->AccountID == FSelectedAccountID) {
        const QList<int> selection = gridAccountList->Selection();
        UpdateSelection(selection.isEmpty() ? 1 : selection.first(), !edtAccountEntry->isModified(), true);
    }
}

// --- hot list ---

bool TKx2AccountListViewFrm::IsInHotList(const QString& accountId) {
    // Asked for each row drawn or sorted, so it uses the set and does not search the list.
    return alv::unit().hotSet.contains(accountId);
}

QStringList TKx2AccountListViewFrm::HotList() {
    return alv::unit().hotList;
}

// Takes over a new list of ids. If the ids have changed, both containers are rebuilt through
// AmendHotList, which leaves out empty ids, duplicates and ids with a line break.
void TKx2AccountListViewFrm::ReplaceHotList(const QStringList& ids) {
    UnitState& state = alv::unit();
    // A sort gives the same ids in another order: only the order changes.
    if (ids.size() == state.hotList.size() &&
        std::all_of(ids.begin(), ids.end(), [&state](const QString& id) { return state.hotSet.contains(id); }) &&
        QSet<QString>(ids.begin(), ids.end()).size() == ids.size()) {
        state.hotList = ids;
        return;
    }
    state.hotList.clear();
    state.hotSet.clear();
    state.hotSet.reserve(ids.size());
    for (const QString& id : ids)
        AmendHotList(id, true);
}

void TKx2AccountListViewFrm::ReorderHotList(const QStringList& ids) {
    UnitState& state = alv::unit();
    // Listed ids only, as many as listed: with each id once (the caller's promise) the same
    // ids. The set of thousands is not built again for a sort.
    if (ids.size() != state.hotList.size() ||
        !std::all_of(ids.begin(), ids.end(), [&state](const QString& id) { return state.hotSet.contains(id); })) {
        ReplaceHotList(ids);
        return;
    }
    state.hotList = ids;
}

// Login "JO" with the default name gives "JO_Kx2HotList.csv" in the user's document folder, which
// is created if missing. An empty result turns off both loading and saving.
QString TKx2AccountListViewFrm::HotListFilePath(const QString& login) {
    const QString folder = alv::config().GetUserDocumentPath();
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(login + QLatin1Char('_') + alv::hotListFileName());
}

// Adds or removes one id in the list and the set together. Adding a listed id or removing an
// unlisted one changes nothing, so callers need not check first.
void TKx2AccountListViewFrm::AmendHotList(const QString& accountId, bool add) {
    UnitState& state = alv::unit();
    if (!state.hotListEnabled || accountId.isEmpty())
        return;
    // One id a line: an id that would break a line is never listed.
    if (accountId.contains(QLatin1Char('\n')) || accountId.contains(QLatin1Char('\r'))) {
        zubLogMsg(QStringLiteral("Error while AmendHotList: an account id holds a line break"), zubLogError);
        return;
    }
    if (add) {
        if (!state.hotSet.contains(accountId)) {
            state.hotList << accountId;
            state.hotSet.insert(accountId);
        }
    } else if (state.hotSet.remove(accountId)) {
        state.hotList.removeAll(accountId);
    }
}

void TKx2AccountListViewFrm::LoadHotListAccounts() {
    UnitState& state = alv::unit();
    // The file is read only while the shared list is empty. Once one frame has loaded it, later
    // frames use the list in memory, and changes not yet saved are not overwritten.
    if (!state.hotListEnabled || !state.hotList.isEmpty() || FHotListFile.isEmpty() || !QFile::exists(FHotListFile))
        return;
    QFile file(FHotListFile);
    if (!file.open(QIODevice::ReadOnly)) {
        zubLogMsg(QStringLiteral("Error while loading HotList: ") + file.errorString(), zubLogError);
        return;
    }
    const QString text = rt::ansiToString(file.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A file of thousands of ids fills the set without growing it step by step.
    state.hotSet.reserve(lines.size());
    for (const QString& line : lines) {
        // Lines are split at the line feed, so trimming also removes the carriage return written
        // by SaveHotListAccounts: "A1\r\nB2\r\n" gives A1, B2 and an empty last piece, which is
        // skipped.
        const QString id = line.trimmed();
        if (!id.isEmpty())
            AmendHotList(id, true);
    }
}

void TKx2AccountListViewFrm::SaveHotListAccounts() {
    if (!alv::unit().hotListEnabled || FHotListFile.isEmpty())
        return;
    QString text;
    for (const QString& id : std::as_const(alv::unit().hotList))
        text += id + QStringLiteral("\r\n");
    // QSaveFile writes beside the target and replaces it only on commit, so after a failed write
    // the previous list is still there. The conditions run in order: there is no commit unless
    // open and write have succeeded.
    QSaveFile file(FHotListFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(rt::stringToAnsi(text)) < 0 || !file.commit())
        zubLogMsg(QStringLiteral("Error while SaveHotList: ") + file.errorString(), zubLogError);
}

// Resets the shared settings without saving the hot list. As hotListEnabled goes off as well, a
// later UnloadFrame writes nothing, so changes to be kept must be saved before this call.
void TKx2AccountListViewFrm::ResetUnitState() {
    UnitState& state = alv::unit();
    state.hotList.clear();
    state.hotSet.clear();
    state.hotListEnabled = false;
    state.nationalIdSearch = false;
    state.clientIdKey.clear();
    state.rememberedUserIndex = -1;
}

// --- shortcut editor and name decoding ---

QString TKx2AccountListViewFrm::loginUser() const {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

void TKx2AccountListViewFrm::edtAcctShortcutChange() {
    // Update needs a text that the user has edited. Clearing the field disables it, because taking
    // a shortcut away belongs to Remove.
    btnShortCutUpdate->setEnabled(edtAcctShortcut->isModified() && !edtAcctShortcut->text().isEmpty());
}

void TKx2AccountListViewFrm::setBtnShortcutRemoveEnable() {
    btnShortcutRemove->setEnabled(!edtAcctShortcut->text().isEmpty());
}

namespace alv {
int systemAlert(QWidget* parent, const QString& text, rt::TMsgDlgButtons buttons) {
    rt::DialogRequest request;
    request.caption = QStringLiteral("System Alert");
    request.text = text;
    // A box with only an OK button informs, while other button sets ask the user to decide.
    request.type = buttons == rt::TMsgDlgButtons(rt::mbOK) ? rt::mtInformation : rt::mtConfirmation;
    request.buttons = buttons;
    request.parent = parent;
    return rt::ShowDialog(request);
}
}  // namespace alv

// Stores the edited shortcut for the selected account. If the model refuses, the code finds out
// whether another account holds the shortcut and offers to move it; otherwise the failure is
// reported and the editor goes back to the stored value.
void TKx2AccountListViewFrm::btnShortCutUpdateClick() {
    if (!edtAcctShortcut->isModified())
        return;
    const QString account = FSelectedAccountID.trimmed();
    if (account.isEmpty()) {
        alv::systemAlert(this, QStringLiteral("Account is null, please select account first!"), rt::mbOK);
        return;
    }
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    const QString user = loginUser();
    const QString shortcut = edtAcctShortcut->text().trimmed();
    const QList<int> selection = gridAccountList->Selection();
    const int row = selection.isEmpty() ? 1 : selection.first();
    if (model->UpdateAccountShortcut(user, account, shortcut)) {
        btnShortCutUpdate->setEnabled(false);
        edtAcctShortcut->setModified(false);
        widenColumns({ShownAccount(row)});
        RefreshRecord(row - 1);
        setBtnShortcutRemoveEnable();
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchHotListChanged(this);
        return;
    }
    QString other;
    model->GetAccountIdByShortcut(user, shortcut, other);
    // No owner, or this account itself as owner, means there is nothing to override.
    if (other.isEmpty() || other == account) {
        // Not a conflict: the store itself failed.
        alv::systemAlert(this, QStringLiteral("The shortcut %1 could not be given to account %2.").arg(shortcut, account), rt::mbOK);
        UpdateSelection(row, false, false);
        return;
    }
    const QString question = QStringLiteral("Shortcut conflict! The shortcut %1 has been assign to account %2. Do you want to override?")
                                 .arg(shortcut, other);
    if (alv::systemAlert(this, question, rt::mbYes | rt::mbNo) != rt::mrYes) {
        // On refusal nothing is stored. The text stays selected, so typing replaces it at once.
        edtAcctShortcut->selectAll();
        edtAcctShortcut->setFocus();
        return;
    }
    // The other account gives the code up only for as long as the new owner takes to store
    // it: when the store fails the code goes back to where it was.
    model->RemoveAccountShortcut(user, other);
    const bool stored = model->UpdateAccountShortcut(user, account, shortcut);
    if (!stored) {
        model->UpdateAccountShortcut(user, other, shortcut);
        alv::systemAlert(this, QStringLiteral("The shortcut %1 could not be given to account %2.").arg(shortcut, account), rt::mbOK);
    }
    btnShortCutUpdate->setEnabled(false);
    edtAcctShortcut->setModified(false);
    widenColumns({ShownAccount(row)});
    RefreshRecord(row - 1);
    // The other account may be on show as well and has lost its shortcut, or got it back, so its
    // row is rewritten too.
    for (int i = 0; i < FShownAccounts.size(); ++i)
        if (FShownAccounts.at(i)->AccountID == other) {
            RefreshRecord(i);
            break;
        }
    if (!stored)
        UpdateSelection(row, false, false);
    setBtnShortcutRemoveEnable();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchHotListChanged(this);
}

// Removes the shortcut of the selected account. Clearing the field raises textChanged, which
// disables Update, and Remove is then disabled because the field is empty.
void TKx2AccountListViewFrm::btnShortcutRemoveClick() {
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->RemoveAccountShortcut(loginUser(), FSelectedAccountID);
    edtAcctShortcut->clear();
    const QList<int> selection = gridAccountList->Selection();
    RefreshRecord((selection.isEmpty() ? 1 : selection.first()) - 1);
    setBtnShortcutRemoveEnable();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchHotListChanged(this);
}

void TKx2AccountListViewFrm::DecodeAsSimplifiedChineseClick() {
    // The account comes from the selection and the field from the last clicked column. Both are
    // checked because the click column may not yet be set.
    if (FSelectedAccountID.isEmpty() || FClickedCol < 0 || FClickedCol >= int(FColumnFields.size()))
        return;
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->EncodingUpdate(FSelectedAccountID, FColumnFields[size_t(FClickedCol)], 936);
}

void TKx2AccountListViewFrm::DecodeAsTraditionalChineseClick() {
    if (FSelectedAccountID.isEmpty() || FClickedCol < 0 || FClickedCol >= int(FColumnFields.size()))
        return;
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->EncodingUpdate(FSelectedAccountID, FColumnFields[size_t(FClickedCol)], 950);
}

// --- keys and closing ---

void TKx2AccountListViewFrm::closeHost(bool accepted) {
    // Inside a dialog the result tells the dialog's caller whether an account was chosen. A frame
    // whose parent is not a dialog is just closed.
    Close();
    if (auto* dialog = qobject_cast<QDialog*>(parentWidget()))
        dialog->done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

// Handles Enter and Escape in the search field and Enter in the grid. Returning true uses the key
// up, so Enter does not go on to press a dialog's default button.
bool TKx2AccountListViewFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edtAccountEntry) {
        if (enter) {
            // In filter mode Enter applies the filter and the frame stays open; otherwise it
            // accepts the selected account and closes.
            if (FFilterMode) {
                FilterRecords();
            } else {
                FSelectedAccountID = SelectedAccountID->text();
                closeHost(true);
            }
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeHost(false);
            return true;
        }
    } else if (watched == gridAccountList && enter) {
        HandleGridDbClick();
        return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Joins the ids of the selected rows with commas. The header and the blank row of an empty grid
// are skipped, and a null view gives an empty text.
QString GetSelectedAcctList(TKx2AccountListViewFrm* view) {
    if (!view)
        return QString();
    QStringList ids;
    for (int r : view->gridAccountList->Selection()) {
        if (r <= 0 || r - 1 >= view->FShownAccounts.size())
            continue;
        QString id = view->FShownAccounts.at(r - 1)->AccountID;
        // An id with a blank, comma or quote is put in quotes, with inner quotes doubled, so the
        // list can be split again: A,1 becomes "A,1" and A"1 becomes "A""1".
        if (id.contains(QLatin1Char(' ')) || id.contains(QLatin1Char(',')) || id.contains(QLatin1Char('"')))
            id = QLatin1Char('"') + id.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        ids << id;
    }
    return ids.join(QLatin1Char(','));
}
