/*
 * Lets the user arrange accounts into named groups, one per tab, and keeps them in the account
 * model and in a CSV file for each user. A single window hosts the view, which puts the full
 * account list above a page control whose pages each hold one group's grid. The page control knows
 * nothing of the model: it reports pages added, removed and renamed through callbacks, which the
 * view must set before the first page is made. Adding and removing accounts changes model and grid
 * together, saving reads the tabs, and loading rebuilds both. The tab's text is the key to the
 * model's group, so the two names must change together.
 */
#include "Kx2AcctGroupList.h"

#include "Account.h"
#include "AcctGroupFile.h"
#include "AccountModel.h"
#include "eButton.h"
#include "FormChild.h"
#include "Kx2EventMgr.h"
#include "ResourceMan.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtTabBar.h"
#include "Position/PositionViewTools.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ViewStyleListeners.h"

#include "KX2Dialogs.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// This text belongs to an extra last tab that has no page. The bar therefore holds one tab more
// than PageCount(), and a tab index equal to PageCount() means this one.
const QString kNewTab = QStringLiteral("+ New");

// The language is read from the configuration on each call, so a text fetched after a change of
// language follows it.
QString agText(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(id),
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
}

void warn(const QString& text) {
    KX2MessageDlg(text, rt::mtWarning, rt::mbOK, 0);
}

// The slot is created on first use and owns the window. It is returned by reference so that
// GetInstance can fill it and ResetInstance can empty it.
std::unique_ptr<TKx2AcctGroupList>& groupListSlot() {
    static std::unique_ptr<TKx2AcctGroupList> instance;
    return instance;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TKx2CustomAcctGroupFrm

TKx2CustomAcctGroupFrm::TKx2CustomAcctGroupFrm(QWidget* owner) : TKx2AccountListViewFrm(owner) {
    setObjectName(QStringLiteral("Kx2CustomAcctGroupFrm"));
    // The explorer's columns and sort, then only the group's own accounts: no user choice,
    // no search, no shortcuts, no status bar.
    InitialUI();
    for (QWidget* panel : std::initializer_list<QWidget*>{panelUserSelect, panelShortcutEdit, statAccountList}) {
        panel->hide();
        panel->setEnabled(false);
    }
    ClearGridContent(true);
    // It follows name decoding and colours, and nothing else of the explorer's channels.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        // The callbacks hold a QPointer, which turns null when the frame is destroyed, so a late
        // event does nothing instead of reaching a dead frame.
        QPointer<TKx2CustomAcctGroupFrm> self(this);
        FHandles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
            if (self)
                self->UpdateAcctEncoding(event);
        }, this));
        FHandles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->updateColor();
        }, this));
    }
}

// Returns false in two cases: the account is already shown, where "a12" matches "A12", or the
// account model does not know it. The lists hold the model's own account pointers, which this
// frame does not delete.
bool TKx2CustomAcctGroupFrm::AddAccount(const QString& accountId) {
    for (const TAccount* shown : std::as_const(FShownAccounts))
        if (shown->AccountID.compare(accountId, Qt::CaseInsensitive) == 0)
            return false;
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model ? model->GetAccountInfo(accountId) : nullptr;
    if (!account)
        return false;
    FShownAccounts.append(account);
    FAllAccounts.append(account);
    widenColumns({account});
    // RefreshRecord takes an index into the shown accounts, so the one just appended is at size
    // minus one.
    RefreshRecord(int(FShownAccounts.size()) - 1);
    return true;
}

// The ID must match exactly, including case; SelectedIds supplies it from the same accounts.
// AddAccount admits no ID twice, so the search can end at the first match, before the changed list
// upsets the loop.
void TKx2CustomAcctGroupFrm::RemoveAccount(const QString& accountId) {
    for (int i = 0; i < FShownAccounts.size(); ++i)
        if (FShownAccounts.at(i)->AccountID == accountId) {
            // This list goes first because the pointer is looked up in FShownAccounts, which loses
            // it on the next line.
            FAllAccounts.removeOne(FShownAccounts.at(i));
            FShownAccounts.removeAt(i);
            redraw();
            return;
        }
}

void TKx2CustomAcctGroupFrm::ClearAccounts() {
    ClearGridContent(true);
}

void TKx2CustomAcctGroupFrm::redraw() {
    const int current = gridAccountList->Row();
    ClearGrid();
    for (int i = 0; i < FShownAccounts.size(); ++i)
        RefreshRecord(i);
    // The selection goes back to the row the cursor is on.
    gridAccountList->clearSelection();
    // The cursor may have been on a row that is now gone: with the cursor on row 5 and four
    // accounts left, row 4 is selected. The inner max keeps the upper bound at 1 or more, since
    // std::clamp needs bounds in order even when the group is empty.
    const int row = std::clamp(current, 1, std::max(1, int(FShownAccounts.size())));
    if (ShownAccount(row))
        gridAccountList->setRowSelected(row, true);
}

QStringList TKx2CustomAcctGroupFrm::Accounts() const {
    QStringList ids;
    for (const TAccount* account : std::as_const(FShownAccounts))
        ids << account->AccountID;
    return ids;
}

// Returns copies of the IDs, so a caller can remove accounts while walking the result, although
// each removal redraws the grid and changes its selection.
QStringList TKx2CustomAcctGroupFrm::SelectedIds() const {
    QStringList ids;
    for (int row : gridAccountList->Selection())
        if (const TAccount* account = ShownAccount(row))
            ids << account->AccountID;
    return ids;
}

// ---------------------------------------------------------------------------------------
// TCustomPageCtrlFrm

TCustomPageCtrlFrm::TCustomPageCtrlFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("CustomPageCtrlFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TabBar = new rt::TOwnerDrawTabBar(this);
    TabBar->setObjectName(QStringLiteral("PageControl"));
    TabBar->setButtonStyle(true);
    TabBar->setExpanding(false);
    // Without this policy the bar would not emit customContextMenuRequested, and the menu below
    // would never open.
    TabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_stack = new QStackedWidget(this);
    layout->addWidget(TabBar);
    layout->addWidget(m_stack, 1);
    connect(TabBar, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
    // The click position only places the menu; apart from creating a tab, which uses the active
    // one as its anchor, the actions work on the active tab and not on the one under the pointer.
    connect(TabBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(agText("New Tab"), this, [this] { actNewTabExecute(); });
        menu.addAction(agText("Rename"), this, [this] { actRenameExecute(); });
        menu.addAction(agText("Delete Tab"), this, [this] { actDeleteTabExecute(); });
        menu.addAction(agText("Delete Other Tabs"), this, [this] { actDeleteOtherTabsExecute(); });
        menu.exec(TabBar->mapToGlobal(at));
    });
}

// Sets up the tabs only and leaves m_pages alone, so it belongs before the first AddPage.
void TCustomPageCtrlFrm::InitPageControl() {
    // The first tab put into an empty bar becomes current. Unblocked, that would call
    // tabChanged(0) while PageCount() is 0, which reads as a click on "+ New" and would add a
    // page.
    const QSignalBlocker quiet(TabBar);
    while (TabBar->count() > 0)
        TabBar->removeTab(0);
    TabBar->addTab(kNewTab);
}

QWidget* TCustomPageCtrlFrm::Page(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[size_t(index)] : nullptr;
}

QString TCustomPageCtrlFrm::PageName(int index) const {
    return index >= 0 && index < PageCount() ? TabBar->tabText(index) : QString();
}

void TCustomPageCtrlFrm::SetPageName(int index, const QString& name) {
    if (index >= 0 && index < PageCount())
        TabBar->setTabText(index, name);
}

// Gives -1 while the "+ New" tab is current, so callers must be ready for there being no active
// page.
int TCustomPageCtrlFrm::ActiveIndex() const {
    const int index = TabBar->currentIndex();
    return index < PageCount() ? index : -1;
}

void TCustomPageCtrlFrm::SetActiveIndex(int index) {
    if (index >= 0 && index < PageCount())
        TabBar->setCurrentIndex(index);
}

// A blank name falls back to FDefaultName. The number is always joined to the base: with "Asia"
// and "Asia1" taken, the result is "Asia2". Names are compared in upper case because that is how
// FUsedNames stores them.
QString TCustomPageCtrlFrm::MakeUniqueName(const QString& name) const {
    const QString base = name.trimmed().isEmpty() ? FDefaultName : name.trimmed();
    QString candidate = base;
    for (int n = 1; FUsedNames.contains(candidate.toUpper()); ++n)
        candidate = base + QString::number(n);
    return candidate;
}

// Keeps FUsedNames in upper case, without duplicates or empty entries. Checks elsewhere rely on
// this and must convert a name with toUpper() before looking it up.
void TCustomPageCtrlFrm::UpdateUsedNames(const QString& name, bool remove) {
    const QString key = name.toUpper();
    if (remove)
        FUsedNames.removeAll(key);
    else if (!key.isEmpty() && !FUsedNames.contains(key))
        FUsedNames << key;
}

// The names come from the model's groups and not from the tabs, so the model has to be up to date
// before this is called.
void TCustomPageCtrlFrm::RefreshUsedNames() {
    FUsedNames.clear();
    if (const TAccountModel* model = TAccountModel::GetInstance())
        for (int i = 0; i < model->GetAccountGroupCount(); ++i)
            if (const TCustomAccountGroup* group = model->GetAccountGroupByIndex(i); group && !group->GroupName.isEmpty())
                UpdateUsedNames(group->GroupName, false);
}

int TCustomPageCtrlFrm::AddPage(int index, const QString& name) {
    const QString tabName = MakeUniqueName(name);
    auto* page = new QWidget(m_stack);
    // The counter only grows, so an object name is not used again after its page has been deleted.
    page->setObjectName(QStringLiteral("tsPage%1").arg(++m_counter));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // An index outside the existing pages means the end, just before "+ New", which so stays last.
    // With three pages, both -1 and 3 give 3, and "+ New" moves to 4.
    const int at = index >= 0 && index < PageCount() ? index : PageCount();
    m_pages.insert(m_pages.begin() + at, page);
    // The stack keeps pages in order of creation, which can differ from the order of the tabs.
    // Pages are therefore shown by widget pointer and never by tab index.
    m_stack->addWidget(page);
    {
        // Inserting and selecting would otherwise call tabChanged in the middle of the change. As
        // the signal is held back, the stack has to be switched by hand afterwards.
        const QSignalBlocker quiet(TabBar);
        TabBar->insertTab(at, tabName);
        TabBar->setCurrentIndex(at);
    }
    m_stack->setCurrentWidget(page);
    UpdateUsedNames(tabName, false);
    // Called last, when the page already has its layout, tab and name, so the handler can fill it
    // and look it up by index.
    if (OnPageAdded)
        OnPageAdded(at, page);
    return at;
}

// The last remaining page is never removed, so there is always a group to work in.
void TCustomPageCtrlFrm::RemovePage(int index) {
    if (PageCount() <= 1 || index < 0 || index >= PageCount())
        return;
    QWidget* page = m_pages[size_t(index)];
    // The handler runs before anything is taken away, because it finds the group to delete by the
    // text of this tab.
    if (OnPageRemoved)
        OnPageRemoved(index, page);
    UpdateUsedNames(TabBar->tabText(index), true);
    m_pages.erase(m_pages.begin() + index);
    {
        const QSignalBlocker quiet(TabBar);
        TabBar->removeTab(index);
        // Keeps the selection off the "+ New" tab. PageCount() is already the reduced count here:
        // removing page 2 of three selects 1, while removing page 0 selects 0.
        TabBar->setCurrentIndex(std::min(index, PageCount() - 1));
    }
    m_stack->setCurrentWidget(m_pages[size_t(std::min(index, PageCount() - 1))]);
    // Deleted only after the stack has moved on to another page; the stack drops a destroyed child
    // by itself.
    delete page;
}

void TCustomPageCtrlFrm::tabChanged(int index) {
    // The flag stops a further tab change, raised while the page is being added, from adding a
    // second one.
    if (index == PageCount() && !m_adding) {
        // The "+ New" tab adds a group and gives way to it.
        m_adding = true;
        AddPage(-1, QString());
        m_adding = false;
        return;
    }
    if (QWidget* page = Page(index))
        m_stack->setCurrentWidget(page);
}

void TCustomPageCtrlFrm::actNewTabExecute() {
    QString name;
    KX2InputQuery(agText("New Tab"), agText("Name"), name);
    // An unacceptable name is emptied, which makes AddPage fall back to the default name.
    if (!AcctGroupFile::AcceptableGroupName(name))
        name.clear();
    // The new tab goes to the right of the active one. If that is the last page, the index equals
    // PageCount() and AddPage appends.
    AddPage(ActiveIndex() + 1, name);
}

void TCustomPageCtrlFrm::actRenameExecute() {
    const int index = ActiveIndex();
    if (index < 0)
        return;
    const QString old = PageName(index);
    QString name = old;
    // Asks until the name is usable. Cancelling, a blank name or one that differs from the old
    // only in case ends the loop without a change.
    for (;;) {
        if (!KX2InputQuery(agText("Rename"), agText("Name"), name))
            return;
        name = name.trimmed();
        if (name.isEmpty() || name.compare(old, Qt::CaseInsensitive) == 0)
            return;
        if (!AcctGroupFile::AcceptableGroupName(name)) {
            warn(agText("A group name cannot hold \"=\" or a line break"));
            // The rejected text stays in the variable, so the next round starts from what was
            // typed.
            continue;
        }
        if (FUsedNames.contains(name.toUpper())) {
            warn(agText("The name has been used"));
            continue;
        }
        break;
    }
    SetPageName(index, name);
    UpdateUsedNames(old, true);
    UpdateUsedNames(name, false);
    // The handler gets both names because the tab already carries the new one, while the model's
    // group is still filed under the old.
    if (OnPageRenamed)
        OnPageRenamed(old, name);
}

void TCustomPageCtrlFrm::actDeleteTabExecute() {
    if (PageCount() >= 2)
        RemovePage(ActiveIndex());
}

void TCustomPageCtrlFrm::actDeleteOtherTabsExecute() {
    // The page to keep is remembered by pointer, since its index shifts as tabs before it go.
    // Walking from the end leaves the indices still to be visited unchanged.
    const QWidget* kept = Page(ActiveIndex());
    for (int i = PageCount() - 1; i >= 0; --i)
        if (Page(i) != kept)
            RemovePage(i);
}

// ---------------------------------------------------------------------------------------
// TCustomAcctGrpView

TCustomAcctGrpView::TCustomAcctGrpView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("CustomAcctGrpView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splAcctGrpInfo = new QSplitter(Qt::Vertical, this);
    splAcctGrpInfo->setObjectName(QStringLiteral("splAcctGrpInfo"));
    splAcctGrpInfo->setHandleWidth(3);
    // Neither half can be dragged down to nothing.
    splAcctGrpInfo->setChildrenCollapsible(false);
    auto* pnlTotalAcctInfo = new QFrame(splAcctGrpInfo);
    pnlTotalAcctInfo->setObjectName(QStringLiteral("pnlTotalAcctInfo"));
    pnlTotalAcctInfo->setMinimumHeight(30);
    auto* top = new QVBoxLayout(pnlTotalAcctInfo);
    top->setContentsMargins(0, 0, 0, 0);
    FAccountList = new TKx2AccountListViewFrm(pnlTotalAcctInfo);
    top->addWidget(FAccountList);
    auto* pnlCustomAcctGroup = new QFrame(splAcctGrpInfo);
    pnlCustomAcctGroup->setObjectName(QStringLiteral("pnlCustomAcctGroup"));
    auto* lower = new QVBoxLayout(pnlCustomAcctGroup);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    // Creates a button, puts it into the given row and returns it. The caption also serves as the
    // resource ID of its text.
    auto button = [](QWidget* parent, QHBoxLayout* row, const char* name, const char* caption) {
        auto* b = new Fennick::TeButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(agText(caption));
        row->addWidget(b);
        return b;
    };
    // Adding and loading at the left, removing and clearing at the right.
    auto* pnlEditAcctGrpButtons = new QFrame(pnlCustomAcctGroup);
    pnlEditAcctGrpButtons->setObjectName(QStringLiteral("pnlEditAcctGrpButtons"));
    pnlEditAcctGrpButtons->setFixedHeight(35);
    auto* editRow = new QHBoxLayout(pnlEditAcctGrpButtons);
    editRow->setContentsMargins(6, 4, 6, 4);
    btnAdd = button(pnlEditAcctGrpButtons, editRow, "btnAdd", "Add to group");
    btnLoadFromFile = button(pnlEditAcctGrpButtons, editRow, "btnLoadFromFile", "Load from file");
    editRow->addStretch(1);
    btnRemove = button(pnlEditAcctGrpButtons, editRow, "btnRemove", "Remove from group");
    btnClearAcctGroup = button(pnlEditAcctGrpButtons, editRow, "btnClearAcctGroup", "Clear all");
    lower->addWidget(pnlEditAcctGrpButtons);
    auto* pnlEditBtnSplitter = new QFrame(pnlCustomAcctGroup);
    pnlEditBtnSplitter->setObjectName(QStringLiteral("pnlEditBtnSplitter"));
    pnlEditBtnSplitter->setFixedHeight(6);
    auto* lineBox = new QVBoxLayout(pnlEditBtnSplitter);
    lineBox->setContentsMargins(0, 2, 0, 3);
    pnlEditBtnSplitterLine = new QFrame(pnlEditBtnSplitter);
    pnlEditBtnSplitterLine->setObjectName(QStringLiteral("pnlEditBtnSplitterLine"));
    pnlEditBtnSplitterLine->setFixedHeight(1);
    lineBox->addWidget(pnlEditBtnSplitterLine);
    lower->addWidget(pnlEditBtnSplitter);
    auto* pnlAcctGroupInfo = new QFrame(pnlCustomAcctGroup);
    pnlAcctGroupInfo->setObjectName(QStringLiteral("pnlAcctGroupInfo"));
    auto* bottom = new QVBoxLayout(pnlAcctGroupInfo);
    bottom->setContentsMargins(0, 0, 0, 0);
    FPageFrame = new TCustomPageCtrlFrm(pnlAcctGroupInfo);
    bottom->addWidget(FPageFrame);
    lower->addWidget(pnlAcctGroupInfo, 1);
    auto* pnlApplyButtons = new QFrame(pnlCustomAcctGroup);
    pnlApplyButtons->setObjectName(QStringLiteral("pnlApplyButtons"));
    pnlApplyButtons->setFixedHeight(34);
    auto* applyRow = new QHBoxLayout(pnlApplyButtons);
    applyRow->setContentsMargins(6, 4, 6, 4);
    applyRow->addStretch(1);
    btnSave = button(pnlApplyButtons, applyRow, "btnSave", "Save");
    btnSaveAs = button(pnlApplyButtons, applyRow, "btnSaveAs", "Save as...");
    btnCancel = button(pnlApplyButtons, applyRow, "btnCancel", "Close");
    lower->addWidget(pnlApplyButtons);
    // When the window grows, the extra height goes to the groups and the account list keeps its
    // size.
    splAcctGrpInfo->setStretchFactor(0, 0);
    splAcctGrpInfo->setStretchFactor(1, 1);
    // The accounts above open 300 pixels high.
    splAcctGrpInfo->setSizes({300, 300});
    layout->addWidget(splAcctGrpInfo, 1);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnClearAcctGroup, &QPushButton::clicked, this, [this] { btnClearAcctGroupClick(); });
    connect(btnLoadFromFile, &QPushButton::clicked, this, [this] { btnLoadFromFileClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAsClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TCustomAcctGrpView::~TCustomAcctGrpView() {
    // Pages go with the frame; their groups stay in the model.
    FPageFrame->OnPageRemoved = nullptr;
    m_handles.clear();
}

// The order matters: the default name and the callbacks must be in place before the first AddPage,
// which uses the name and relies on OnPageAdded to create the group's grid. The file is loaded
// last, so its first group can take over that page.
void TCustomAcctGrpView::Init() {
    FPageFrame->InitPageControl();
    FPageFrame->FDefaultName = agText("New Group");
    FPageFrame->OnPageAdded = [this](int index, QWidget* page) { CreateGroupFrame(index, page); };
    FPageFrame->OnPageRemoved = [this](int index, QWidget* page) { DropGroupPage(index, page); };
    FPageFrame->OnPageRenamed = [](const QString& old, const QString& name) {
        if (TAccountModel* model = TAccountModel::GetInstance())
            model->ChangeGroupName(old, name);
    };
    // Tabs in the scheme's tab colours, the active one in its own, captions in the title colour.
    FPageFrame->TabBar->OnDrawTab = [this](QPainter& painter, int index, const QRect& rect, bool active) {
        positionview::DrawSummaryTab(painter, *FPageFrame->TabBar, index, rect, active, coActiveTabColor, coTabColor,
                                     TitleFontColor);
    };
    FPageFrame->AddPage(0, QString());
    FAccountList->InitialUI();
    FAccountList->initializeFrame(true);
    // The explorer's own callbacks would close this window on a double click: only its
    // user choice and search are followed here.
    connect(FAccountList->comboUserSelect, &QComboBox::currentIndexChanged, FAccountList,
            [list = FAccountList] { list->comboUserSelectChange(); });
    connect(FAccountList->edtAccountEntry, &QLineEdit::textChanged, FAccountList,
            [list = FAccountList] { list->RefreshData(); });
    FAccountList->SetIsMultiSelected(true);
    FAccountList->statAccountList->hide();
    FAccountList->updateColor();
    FAccountList->updateFont();
    // Only btnSaveClick calls this, after a successful write of the user's own file; saving under
    // another name does not announce the groups.
    OnSaved = [](QObject*) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchApplyNewAcctGroup();
    };
    ListenColorAndFont(this, m_handles);
    // The listeners report later changes only, so the current colours and fonts are applied by
    // hand once.
    OnColorUpdate();
    OnFontUpdate();
    LoadDefaultFile();
}

void TCustomAcctGrpView::OnColorUpdate() {
    // Must come first, because the colours applied below are the ones it loads.
    InitializeColor();
    applyBackColor(this, BackColor);
    // The search goes through all levels of child widgets and picks panels by the "pnl" prefix of
    // their object names, so a new panel needs such a name to be coloured. The thin line is left
    // out because it takes the splitter colour.
    for (QFrame* panel : findChildren<QFrame*>())
        if (panel->objectName().startsWith(QLatin1String("pnl")) && panel != pnlEditBtnSplitterLine)
            applyBackColor(panel, BackColor);
    applyBackColor(FPageFrame, BackColor);
    for (Fennick::TeButton* b : {btnAdd, btnRemove, btnClearAcctGroup, btnLoadFromFile, btnSave, btnSaveAs, btnCancel}) {
        b->SetColor(ButtonBackColor);
        b->SetFontColor(ButtonFontColor);
    }
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    positionview::ApplySplitterColor(splAcctGrpInfo, scheme);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    applyBackColor(pnlEditBtnSplitterLine, store.GetColorValueDef(scheme, QStringLiteral("SplitterColor"), rt::clBtnShadow));
    FAccountList->updateColor();
    for (int i = 0; i < FPageFrame->PageCount(); ++i)
        if (TKx2CustomAcctGroupFrm* frame = GetGroupFrame(i))
            frame->updateColor();
    // The tabs are painted by OnDrawTab, which reads the colours while drawing, so a repaint is
    // all they need.
    FPageFrame->TabBar->update();
}

void TCustomAcctGrpView::OnFontUpdate() {
    InitializeFont();
    for (Fennick::TeButton* b : {btnAdd, btnRemove, btnClearAcctGroup, btnLoadFromFile, btnSave, btnSaveAs, btnCancel})
        b->setFont(ButtonFont);
    FPageFrame->TabBar->setFont(TitleFont);
}

// The spelling is part of the name on disk; changing it would leave groups that are already saved
// unread. For the user ID "U7" the file is "AccoutGroupConf_U7.csv".
QString TCustomAcctGrpView::GroupFileName() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return QDir(TUserConfigMgr::GetInstance().GetUserDocumentPath())
        .filePath(QStringLiteral("AccoutGroupConf_%1.csv").arg(profile ? profile->UserID : QString()));
}

// The text is emptied first, so a failed read leaves nothing old behind. True only means the file
// was read: the text can still be empty, which ApplyGroupsText ignores.
bool TCustomAcctGrpView::ReadGroupsFile(const QString& file, QString& text) {
    text.clear();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        zubLogMsg(QStringLiteral("Custom account group form load account group file failed: %1").arg(in.errorString()),
                  zubLogError);
        return false;
    }
    text = AcctGroupFile::Parse(in.readAll());
    return true;
}

bool TCustomAcctGrpView::WriteGroupsFile(const QString& text, const QString& file) {
    if (file.isEmpty())
        return false;
    // Having nothing to write counts as success and leaves an existing file as it is.
    if (text.isEmpty())
        return true;
    const QByteArray bytes = AcctGroupFile::Format(text);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure midway
    // keeps the previous file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        zubLogMsg(QStringLiteral("Custom account group form save account group file failed: %1").arg(out.errorString()),
                  zubLogError);
        return false;
    }
    return true;
}

// Turns the tabs into nested comma text: a group "Asia" with A1 and A2 becomes the pair
// "Asia=A1,A2", and each pair is one item of the outer list. Reading splits in the same two steps.
// It stops at the first duplicate name or empty group, brings that tab to the front and returns
// false with the text still empty.
bool TCustomAcctGrpView::BuildGroupsText(QString& text) {
    text.clear();
    if (FPageFrame->PageCount() == 0)
        return false;
    rt::TStringList pairs;
    QStringList seen;
    for (int i = 0; i < FPageFrame->PageCount(); ++i) {
        const TKx2CustomAcctGroupFrm* frame = GetGroupFrame(i);
        if (!frame)
            continue;
        const QString name = FPageFrame->PageName(i);
        if (seen.contains(name, Qt::CaseInsensitive)) {
            warn(QStringLiteral("Duplicate account group ID! Please change the group ID: %1.").arg(name));
            FPageFrame->SetActiveIndex(i);
            return false;
        }
        if (frame->Accounts().isEmpty()) {
            warn(QStringLiteral("Account group %1 is null!").arg(name));
            FPageFrame->SetActiveIndex(i);
            return false;
        }
        seen << name;
        pairs.Add(name + u'=' + rt::joinCommaText(frame->Accounts()));
    }
    text = pairs.CommaText();
    return true;
}

// Replaces the model's groups with those in the text, reusing open tabs by position. Empty text
// changes nothing, neither in the model nor in the tabs.
void TCustomAcctGrpView::ApplyGroupsText(const QString& text) {
    if (text.isEmpty())
        return;
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    // The model is cleared before reading, so groups that the text does not name disappear from
    // it.
    model->ClearAllAccountGroups();
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    QStringList loaded;
    for (int i = 0; i < pairs.Count(); ++i) {
        const QString name = pairs.Names(i);
        QStringList ids;
        for (const QString& id : rt::splitCommaText(pairs.ValueFromIndex(i)))
            // The user's accounts are those the account model holds for the session.
            if (model->GetAccountInfo(id))
                ids << id;
        if (name.isEmpty() || ids.isEmpty()) {
            // A skipped item's tab keeps nothing that a later Save could write back.
            if (TKx2CustomAcctGroupFrm* frame = GetGroupFrame(i))
                frame->ClearAccounts();
            continue;
        }
        int tab = i;
        // The returned index is used because skipped items leave gaps. With one tab open and item
        // 1 skipped, item 2 is appended as tab 1.
        if (tab >= FPageFrame->PageCount())
            tab = FPageFrame->AddPage(i, name);
        model->AddCustomAccountGroup(name);
        // AddPage may have put a number after the name to make it unique. The plain name is set
        // again so that the tab matches the group just added to the model.
        FPageFrame->SetPageName(tab, name);
        TKx2CustomAcctGroupFrm* frame = GetGroupFrame(tab);
        // The tab may still show the accounts of its former group. They would mix with the new
        // ones and cause warnings about duplicates.
        if (frame)
            frame->ClearAccounts();
        for (const QString& id : ids)
            if (TAccount* account = model->GetAccountInfo(id)) {
                model->AddAccountToGroup(name, account);
                if (frame)
                    AddAccountToFrame(id, frame);
            }
        loaded << name.toUpper();
    }
    // Surplus tabs go; a group of the same name just loaded stays in the model.
    const auto drop = FPageFrame->OnPageRemoved;
    // Closing a tab normally deletes the model's group of that name. Suppose the tabs are "Asia"
    // and "Europe" and the file holds only "Europe": tab 0 becomes "Europe", and closing the old
    // tab 1 would delete the group just loaded.
    FPageFrame->OnPageRemoved = [this, loaded, drop](int index, QWidget* page) {
        if (!loaded.contains(FPageFrame->PageName(index).toUpper()) && drop)
            drop(index, page);
    };
    // Runs from the end so that removals do not shift the tabs still to be checked, and keeps at
    // least one page.
    for (int i = FPageFrame->PageCount() - 1; i >= std::max(1, int(pairs.Count())); --i)
        FPageFrame->RemovePage(i);
    FPageFrame->OnPageRemoved = drop;
    // SetPageName does not touch the list of used names, so it is rebuilt once the model holds the
    // final groups.
    FPageFrame->RefreshUsedNames();
}

void TCustomAcctGrpView::LoadDefaultFile() {
    const QString file = GroupFileName();
    QString text;
    // A user who has saved no groups yet has no file, so this is logged as information and no
    // message appears.
    if (!QFileInfo::exists(file)) {
        zubLogMsg(QStringLiteral("[Custom account group form]Account group file not exists: %1!").arg(file), zubLogInfo);
        return;
    }
    if (ReadGroupsFile(file, text))
        ApplyGroupsText(text);
}

// Gives null for the "+ New" tab and for an index out of range. It relies on each page holding
// just one group grid, the one CreateGroupFrame puts there.
TKx2CustomAcctGroupFrm* TCustomAcctGrpView::GetGroupFrame(int index) const {
    QWidget* page = FPageFrame->Page(index);
    return page ? page->findChild<TKx2CustomAcctGroupFrm*>() : nullptr;
}

// AddAccount also fails for accounts the model does not know. Both callers look the account up
// first, so a failure here means a duplicate and the message fits.
void TCustomAcctGrpView::AddAccountToFrame(const QString& accountId, TKx2CustomAcctGroupFrm* frame) {
    if (frame && !frame->AddAccount(accountId))
        warn(QStringLiteral("Account %1 is in the group!").arg(accountId));
}

void TCustomAcctGrpView::CreateGroupFrame(int, QWidget* page) {
    auto* frame = new TKx2CustomAcctGroupFrm(page);
    page->layout()->addWidget(frame);
    // The view may already have applied its colours and fonts, so a grid created later has to
    // fetch its own.
    frame->updateColor();
    frame->updateFont();
}

// Works only while the tab still exists, since its text names the group; RemovePage calls it
// before taking the tab away.
void TCustomAcctGrpView::DropGroupPage(int index, QWidget*) {
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->DeleteAccountGroup(FPageFrame->PageName(index));
}

QStringList TCustomAcctGrpView::selectedAllAccounts() const {
    QStringList ids;
    for (int row : FAccountList->gridAccountList->Selection())
        if (const TAccount* account = FAccountList->ShownAccount(row))
            ids << account->AccountID;
    return ids;
}

void TCustomAcctGrpView::btnAddClick() {
    const QStringList ids = selectedAllAccounts();
    const int tab = FPageFrame->ActiveIndex();
    TAccountModel* model = TAccountModel::GetInstance();
    if (ids.isEmpty() || tab < 0 || !model)
        return;
    const QString name = FPageFrame->PageName(tab);
    // Opening a tab creates no group in the model, so the group is requested here before accounts
    // are added under its name.
    model->AddCustomAccountGroup(name);
    for (const QString& id : ids)
        if (TAccount* account = model->GetAccountInfo(id)) {
            model->AddAccountToGroup(name, account);
            AddAccountToFrame(id, GetGroupFrame(tab));
        }
    // Marks the groups as changed, which makes the Close button save them.
    FSaved = false;
}

void TCustomAcctGrpView::btnRemoveClick() {
    const int tab = FPageFrame->ActiveIndex();
    TKx2CustomAcctGroupFrm* frame = GetGroupFrame(tab);
    TAccountModel* model = TAccountModel::GetInstance();
    // The IDs are collected before the loop because RemoveAccount redraws the grid and selects
    // another row. Without an active page the list is empty and nothing happens.
    const QStringList ids = frame ? frame->SelectedIds() : QStringList();
    if (ids.isEmpty() || !model)
        return;
    for (const QString& id : ids) {
        model->DeleteAccountFromAccountGroup(FPageFrame->PageName(tab), id);
        frame->RemoveAccount(id);
    }
    FSaved = false;
}

// Empties the group but keeps both its tab and its name. BuildGroupsText refuses to save until the
// group has an account again or its tab is deleted.
void TCustomAcctGrpView::btnClearAcctGroupClick() {
    const int tab = FPageFrame->ActiveIndex();
    if (TKx2CustomAcctGroupFrm* frame = GetGroupFrame(tab))
        frame->ClearAccounts();
    if (TAccountModel* model = TAccountModel::GetInstance())
        model->ClearAccountGroupAccounts(FPageFrame->PageName(tab));
    FSaved = false;
}

void TCustomAcctGrpView::btnLoadFromFileClick() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    // Creates the folder if needed, so the dialog has an existing place to open in.
    QDir().mkpath(folder);
    rt::OpenDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("AccoutGroupConf.csv");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv|Web Page(*.htm)|*.htm");
    request.folder = folder;
    const QString file = rt::PromptOpenFile(request);
    if (file.isEmpty())
        return;
    QString text;
    if (!ReadGroupsFile(file, text)) {
        warn(QStringLiteral("Load account group file failed: %1!").arg(file));
        return;
    }
    ApplyGroupsText(text);
    // The groups now come from a file the user picked, so they count as changed until they are
    // saved.
    FSaved = false;
}

// Tells the user the outcome either way; the result only lets the caller decide whether to go on.
bool TCustomAcctGrpView::saveTo(const QString& text, const QString& file) {
    if (!WriteGroupsFile(text, file)) {
        warn(QStringLiteral("Save account group file failed: %1!").arg(file));
        return false;
    }
    FSaved = true;
    KX2MessageDlg(rt::moduleText(QStringLiteral("Save account group file success: %1!")).arg(file),
                  rt::mtInformation, rt::mbOK, 0);
    return true;
}

// The groups are checked before the folder, so a duplicate or empty group is reported first. The
// folder must already exist, as it is not created here.
void TCustomAcctGrpView::btnSaveClick() {
    QString text;
    if (!BuildGroupsText(text))
        return;
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QString message = QStringLiteral("Access do not allow: %1!").arg(folder);
        warn(message);
        zubLogMsg(message, zubLogError);
        return;
    }
    if (saveTo(text, GroupFileName()) && OnSaved)
        OnSaved(this);
}

void TCustomAcctGrpView::btnSaveAsClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("AccoutGroupConf.csv");
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv|Web Page(*.htm)|*.htm");
    const QString file = rt::PromptSaveFile(request);
    QString text;
    // The groups are checked only after a file has been chosen, so cancelling the dialog brings up
    // no warnings.
    if (!file.isEmpty() && BuildGroupsText(text))
        saveTo(text, file);
}

void TCustomAcctGrpView::btnCancelClick() {
    if (!FSaved)
        btnSaveClick();
    // The view closes whichever dialog contains it. If its window is not a QDialog, the cast gives
    // null and nothing is closed.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->reject();
}

// ---------------------------------------------------------------------------------------
// TKx2AcctGroupList

TKx2AcctGroupList::TKx2AcctGroupList() {
    setObjectName(QStringLiteral("Kx2AcctGroupList"));
    setWindowTitle(QStringLiteral("Account Group"));
    if (TFormChild::DockMode)
        setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new TCustomAcctGrpView(this);
    // Init also loads the user's group file, so creating this window already replaces the model's
    // groups when that file holds any.
    m_view->Init();
    layout->addWidget(m_view);
    const QRect bounds = m_view->GetDefaultSize();
    resize(bounds.width(), bounds.height());
    // A maximised main window: open on its screen, centred.
    if (const QWidget* main = TFormChild::MainForm(); main && main->isMaximized())
        if (const QScreen* screen = main->screen())
            move(screen->geometry().center() - rect().center());
}

// The window is created on the first call and shared from then on. The slot owns it, so callers
// must not delete the pointer.
TKx2AcctGroupList* TKx2AcctGroupList::GetInstance() {
    if (!groupListSlot())
        groupListSlot().reset(new TKx2AcctGroupList);
    return groupListSlot().get();
}

// Lets callers ask whether the window exists without creating it, which GetInstance would do.
bool TKx2AcctGroupList::HasInstance() {
    return bool(groupListSlot());
}

// Destroys the window, so pointers obtained earlier become invalid. The next GetInstance builds a
// new one and reads the file again, while the groups in the model stay.
void TKx2AcctGroupList::ResetInstance() {
    groupListSlot().reset();
}
