/*
 * Builds the order book area: a bar with history lists and view buttons above a stack of pages,
 * one per view. FViewNames holds the list positions, FViews the built views, FSavedViews the
 * descriptions still to be built, and FPageMap pairs a position with a page index; these and the
 * combo box must change together. AddView registers a view and ViewListChange shows it, building
 * it from its description first if needed. BindView routes a view's events to the container's
 * handlers. TOrderBookContainerPro adds a row of action buttons, steered by entitlement and
 * selection, that call the current view or send bulk codes.
 */
#include "OrderBookContainer.h"

#include "FilterControl.h"

#include "Kx2EventMgr.h"
#include "FrameKx2Base.h"

#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderUtils.h"
#include "OrderBookFlyTreeView.h"
#include "OrderBookInfo.h"
#include "ApprovalOrder.h"
#include "FennickSet.h"
#include "OrderHistory.h"
#include "TradeHistory.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "rtStringList.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The language is read from the preferences at every call, but a text already set on a button or
// label stays in the language it was made in.
QString res(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Without a session every entitlement counts as refused, so entitled buttons stay hidden and bulk
// actions are turned down until one exists.
bool entitled(const QString& code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

// Read afresh at each call and not cached, so a changed preference counts from the next auto
// filter step on.
bool autoFilterBy(const char* key) {
    return TUserConfigMgr::GetInstance().GetBooleanValue("Preference", QString::fromLatin1(key));
}

// The button takes no focus, so a click on it leaves the keyboard where it was, for instance in
// the grid. The parent owns the button.
QPushButton* smallButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// --- naming dialogs ---

TChgNameFrm::TChgNameFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Please input a new name"));
    auto* grid = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Old Name :"), this));
    OldNameLbl = new QLabel(this);
    row1->addWidget(OldNameLbl, 1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("New Name :"), this));
    NewNameEDT = new QLineEdit(this);
    NewNameEDT->setMinimumWidth(169);
    row2->addWidget(NewNameEDT, 1);
    auto* row3 = new QHBoxLayout;
    row3->addStretch();
    OKbut = new QPushButton(QStringLiteral("OK"), this);
    CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
    row3->addWidget(OKbut);
    row3->addWidget(CancelBut);
    grid->addLayout(row1);
    grid->addLayout(row2);
    grid->addLayout(row3);
    OKbut->setDefault(true);
    resize(305, 122);
    connect(OKbut, &QPushButton::clicked, this, &TChgNameFrm::OKClick);
    connect(NewNameEDT, &QLineEdit::returnPressed, this, &TChgNameFrm::OKClick);
    connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
}

void TChgNameFrm::SetOldName(const QString& name) { OldNameLbl->setText(name); }

QString TChgNameFrm::GetNewName() const { return NewNameEDT->text(); }

// Accepts a name of 1 to 40 characters: 40 pass, 41 are refused. After a refusal the dialog stays
// open with the text as typed. Whether the name is already taken is not looked at here;
// ChangeViewName does that after the dialog closes.
void TChgNameFrm::OKClick() {
    const QString name = NewNameEDT->text();
    if (name.isEmpty())
        KX2ShowMessage(QStringLiteral("Please enter a valid name"));
    else if (name.size() > 40)
        KX2ShowMessage(QStringLiteral("The name should be within 40 characters."));
    else
        accept();
}

// ChangeViewName shows the same dialog again after a clash of names, so the field is emptied and
// focused at each showing, not once in the constructor. The colours are read again for the same
// reason: they follow the scheme in force when the dialog appears.
void TChgNameFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadColors();
    NewNameEDT->clear();
    NewNameEDT->setFocus();
}

// The style sheet has seven placeholders and the list seven colour keys, in the same order: %1 is
// BackColor, %7 ButtonBackColor. A colour added to one needs its partner at the same place in the
// other.
void TChgNameFrm::LoadColors() {
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TChgNameFrm { background-color: %1; }"
                       "QLabel { color: %2; }"
                       "QLineEdit { color: %3; background-color: %4; border: 1px solid %5; }"
                       "QPushButton { color: %6; background-color: %7; }"),
        {"BackColor", "LabelFontColor", "DataColor", "coEntryInactiveBground", "coBorderColor", "ButtonFontColor",
         "ButtonBackColor"}));
}

TNewViewSelFrm::TNewViewSelFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Please select view type"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("View Type"), this);
    auto* gl = new QVBoxLayout(group);
    ViewTypeLB = new QListWidget(group);
    // The row order is the dialog's result: row 0 is the tree and row 1 the grid, and
    // NewViewBtnClick tests for 1. Reordering these entries changes which kind of view gets built.
    ViewTypeLB->addItems({QStringLiteral("Tree View"), QStringLiteral("Grid View")});
    ViewTypeLB->setCurrentRow(0);
    ViewTypeLB->installEventFilter(this);
    gl->addWidget(ViewTypeLB);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch();
    OK_But = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(OK_But);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(OK_But, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ViewTypeLB, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(207, 110);
}

// Gives the row number, or -1 when no row is current; the caller treats anything but 1 as a tree
// view.
int TNewViewSelFrm::GetViewType() const { return ViewTypeLB->currentRow(); }

void TNewViewSelFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadColors();
    ViewTypeLB->setCurrentRow(0);
}

void TNewViewSelFrm::LoadColors() {
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TNewViewSelFrm { background-color: %1; }"
                       "QGroupBox { color: %2; border: 1px solid %3; margin-top: 1.2em; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"
                       "QListWidget { color: %4; background-color: %5; }"
                       "QPushButton { color: %6; background-color: %7; }"),
        {"BackColor", "LabelFontColor", "coBorderColor", "DataColor", "GridBackColor", "ButtonFontColor",
         "ButtonBackColor"}));
}

// Return and the keypad's Enter in the list accept the dialog. The key is then reported as
// handled, so it travels no further and cannot set off the default button as well. Other keys
// reach the list as usual.
bool TNewViewSelFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ViewTypeLB && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- container ---

TOrderBookContainer::TOrderBookContainer(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("OrderBookContainer"));
    // Read once, at construction. A value beginning with Y in either case, such as "y" or "Yes",
    // turns the setting on; an empty one leaves it off. RememberLastNewOrder then passes over
    // deposit and withdrawal orders.
    FIgnoreSIForLastOrder = TUserConfigMgr::GetInstance()
                                .GetStrValue("CLIENT APP", "CancelLastNewOrderShortcutIgnoreSI")
                                .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A widget of its own around the bar, with a vertical layout, so that a derived class can put
    // a further row above Panel1. TOrderBookContainerPro inserts its buttons there at index 0 and
    // relies on this layout being a QVBoxLayout.
    TopBar = new QWidget(this);
    auto* top = new QVBoxLayout(TopBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    layout->addWidget(TopBar);

    Panel1 = new QWidget(this);
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 1, 2, 1);
    OrderHistory = new TOrderHistory(Panel1);
    // Picking one of the latest orders brings its row into view.
    OrderHistory->OnSelect = [this](const QString& orderNo) {
        if (FCurrentView)
            FCurrentView->SelectNode(FCurrentView->FindOrderNode(orderNo));
    };
    // The two lists keep their form widths; the approval list takes the room left.
    OrderHistory->setFixedWidth(292);
    bar->addWidget(OrderHistory);
    TradeHistory = new TTradeHistory(Panel1);
    TradeHistory->OnSelect = [this](const QString& tradeNo) {
        if (FCurrentView)
            FCurrentView->GotoRow(tradeNo, 3);
    };
    TradeHistory->setFixedWidth(280);
    bar->addWidget(TradeHistory);
    ApprovalHistory = new TApprovalOrderHistory(Panel1);
    ApprovalHistory->OnSelect = [this](const QString& orderNo) {
        if (FCurrentView)
            FCurrentView->SelectNode(FCurrentView->FindOrderNode(orderNo));
    };
    ApprovalHistory->hide();
    // Its width follows the bar's (FrameResize); the stretch behind it takes what is left.
    ApprovalHistory->setMaximumWidth(FApprovalWidth);
    bar->addWidget(ApprovalHistory, 1);
    bar->addStretch();
    // Panel2 holds the whole right side of the bar, Panel3 with the view controls included.
    // FrameResize subtracts this one width to find the room left for the approval list.
    Panel2 = new QWidget(Panel1);
    auto* right = new QHBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    ResizeViewBtn =
        smallButton(res("Full Screen"), res("Full Screen/Restore"), Panel2);
    right->addWidget(ResizeViewBtn);
    Panel3 = new QWidget(Panel2);
    auto* views = new QHBoxLayout(Panel3);
    views->setContentsMargins(0, 0, 0, 0);
    views->setSpacing(0);
    PrintViewBtn = smallButton(res("Print"), res("Print"), Panel3);
    NewViewBtn = smallButton(res("New"), res("New View"), Panel3);
    ViewList = new Fennick::TColorCombobox(Panel3);
    ViewList->setToolTip(QStringLiteral("Press Enter to edit"));
    ViewList->setMinimumWidth(160);
    // The filter catches Return on the combo box, which opens the rename dialog through
    // ChangeViewName.
    ViewList->installEventFilter(this);
    DelViewBtn = smallButton(res("Delete"), res("Delete current view"), Panel3);
    MulSortBtn = smallButton(res("Sort"), res("Multiple Sort"), Panel3);
    MulSortBtn->setObjectName(QStringLiteral("MulSortBtn"));
    // Set here for the start; CommonPrefChanged sets it again when the preference changes.
    MulSortBtn->setVisible(TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("Preference"), QStringLiteral("OrdBookMultiSort")));
    // The casts give the braced list one element type: the buttons and the combo box are different
    // classes, and the loop could not deduce a common one by itself.
    for (QWidget* w : {static_cast<QWidget*>(PrintViewBtn), static_cast<QWidget*>(NewViewBtn),
                       static_cast<QWidget*>(ViewList), static_cast<QWidget*>(DelViewBtn),
                       static_cast<QWidget*>(MulSortBtn)})
        views->addWidget(w);
    right->addWidget(Panel3);
    bar->addWidget(Panel2);
    top->addWidget(Panel1);

    // Starts without pages. makeView appends one for each view, and a page's index here is
    // unrelated to the view's position in the list once views have been deleted or built late;
    // FPageMap ties the two together.
    PageControl1 = new QStackedWidget(this);
    layout->addWidget(PageControl1, 1);

    // The activated signal comes from a choice by the user and not from setCurrentIndex. Code that
    // moves the combo box itself therefore has to call ViewListChange afterwards, as AddView,
    // DeleteView and ReadViews do.
    connect(ViewList, &QComboBox::activated, this, [this](int) { ViewListChange(); });
    connect(NewViewBtn, &QPushButton::clicked, this, &TOrderBookContainer::NewViewBtnClick);
    connect(DelViewBtn, &QPushButton::clicked, this, &TOrderBookContainer::DeleteView);
    connect(ResizeViewBtn, &QPushButton::clicked, this, &TOrderBookContainer::ResizeViewBtnClick);
    connect(MulSortBtn, &QPushButton::clicked, this, &TOrderBookContainer::MulSortBtnClick);
    connect(PrintViewBtn, &QPushButton::clicked, this, &TOrderBookContainer::PrintScreens);
    // While this constructor runs, the base versions of LoadFonts and LoadColors are the ones
    // called, so a derived class has to apply both again once its own widgets exist.
    ApplyFonts();
    ApplyColors();
}

TOrderBookContainer::~TOrderBookContainer() {
    // The views go with their pages; their events must not reach a half-destroyed owner.
    for (TOrderBookFlyTreeView* view : std::as_const(FViews)) {
        view->OnOrderSelected = nullptr;
        view->OnOrderAction = nullptr;
        view->OnListOrderAction = nullptr;
        view->OnBulkOrderAction = nullptr;
        view->OnCheckOrderAction = nullptr;
        view->OnSendCommand = nullptr;
        view->OnOrderEventHistory = nullptr;
        view->OnTradeMove = nullptr;
        view->OnBookCaption = nullptr;
    }
}

// Goes from list position to name to view. Null means either a position out of range or an entry
// whose saved view has not been built yet; ViewListChange tells the two apart by checking the
// range first.
TOrderBookFlyTreeView* TOrderBookContainer::GetView(int index) const {
    return index >= 0 && index < FViewNames.size() ? FViews.value(FViewNames[index]) : nullptr;
}

// Tries numbers upwards from start until the name is not listed. Names of saved views not built
// yet count as taken too, since FViewNames holds them. With "Default Tree 2" listed, a start of 2
// gives "Default Tree 3".
QString TOrderBookContainer::NextDefaultViewName(int start, bool tree) const {
    const QString kind = tree ? res("Tree") : res("Grid");
    // The module's texts are kept trimmed: a prefix in a language that spaces its words
    // gets back the blank before the kind.
    QString prefix = res("Default ");
    // A prefix that ends in a blank, or in a letter from 0x2E80 up, is left as it is. The text
    // "Default" gets its blank, so that with the kind "Grid" and the number 0 the name reads
    // "Default Grid 0" and not "DefaultGrid 0".
    if (!prefix.isEmpty() && prefix.back().isLetter() && prefix.back().unicode() < 0x2E80)
        prefix += QLatin1Char(' ');
    for (int n = start;; ++n) {
        const QString name = prefix + kind + QLatin1Char(' ') + QString::number(n);
        if (!FViewNames.contains(name))
            return name;
    }
}

TOrderBookFlyTreeView* TOrderBookContainer::AddGridView() { return addView(false); }

TOrderBookFlyTreeView* TOrderBookContainer::AddTreeView() { return addView(true); }

// Makes one page with one view on it and leaves both unregistered; AddView does the listing. The
// page starts without a parent and passes to the stack at addWidget. The view is the page's child,
// so view->parentWidget() is the page: AddView, DeleteView and clearViews count on that, and
// nothing may be put between the two.
TOrderBookFlyTreeView* TOrderBookContainer::makeView(bool tree) {
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    PageControl1->addWidget(page);
    // A tree view groups its rows by RUser and then by RAccount; a grid view gets an empty list
    // and so no groups.
    TOrderBookFlyTreeView* view =
        NewView(page, tree ? QStringList{QStringLiteral("RUser"), QStringLiteral("RAccount")} : QStringList{});
    view->FTreeView = tree;
    // The columns a view may hold depend on these: a view built from a saved description
    // checks its columns against them before it is bound.
    view->FReverseColumns = FReverseColumns;
    view->FActionColumns = FQuickPadMode;
    pl->addWidget(view);
    return view;
}

TOrderBookFlyTreeView* TOrderBookContainer::NewView(QWidget* page, const QStringList& groupBy) {
    return new TOrderBookFlyTreeView(page, groupBy);
}

// The name is chosen before makeView, because makeView adds a page and would shift the count. On
// an empty stack the first grid takes number 0; a tree made next finds one page and starts looking
// at 2. The view is bound before AddView, since AddView makes it the current one and its events
// must already have somewhere to go.
TOrderBookFlyTreeView* TOrderBookContainer::addView(bool tree) {
    // A tree view takes its first free number from the page count, a grid view from 0.
    const QString name = tree ? NextDefaultViewName(PageControl1->count() + 1, true)
                              : NextDefaultViewName(0, false);
    TOrderBookFlyTreeView* view = makeView(tree);
    BindView(view);
    // Only views made here tell their clicks; a view built from a saved description does not.
    view->OnGridClick = [this](QObject* sender) { ForwardGridClick(sender); };
    AddView(view, name);
    // A new view starts in the book's own grid font.
    QFont font(QStringLiteral("Courier"), DefaultViewFontSize());
    font.setBold(true);
    // The view is loaded first and given its font afterwards, so that the font meets a grid that
    // is already there.
    view->EnsureLoaded();
    view->SetOBFont(font);
    if (OnViewAdded)
        OnViewAdded(view);
    // Needed although ViewListChange sets the panel as well: while the default views are being
    // made, that method returns before it reaches the panel.
    SetFilterPanelVisible(view, FActionPanelVisible);
    return view;
}

// Builds the view a description stands for. The steps depend on each other: the saved columns are
// filtered against the new view's catalogue, then applied, then the container's own settings are
// laid over them by BindView, and the sort comes last. The description is changed on the way but
// not freed; ViewListChange removes and deletes it afterwards, and also resets FRestoringView if
// this method throws.
TOrderBookFlyTreeView* TOrderBookContainer::CreateViewFromInfo(TOrderBookInfo& info) {
    // The name is listed already; the view takes its place there.
    FRestoringView = true;
    TOrderBookFlyTreeView* view = makeView(info.ViewType == TOrderBookInfo::vTree);
    if (FLoadingCustomColumns) {
        // The columns were just chosen: the saved widths belong to the columns before.
        info.ColWidth.clear();
    } else {
        // A column the profile no longer allows goes with its width and sort entry.
        FilterSavedColumns(info, view->GetColumnCatalog());
    }
    info.ApplyToView(view);
    // Comes after ApplyToView, so where both set the same field of the view, the container's
    // present setting wins over the saved one.
    BindView(view);
    AddView(view, info.ViewName);
    // A view on a page not shown has no room of its own yet: it keeps the size it was saved
    // with, so that it saves the same again until it is shown.
    if (!view->isVisible() && info.Width > 0 && info.Height > 0)
        view->resize(info.Width, info.Height);
    // Keeps CreateDefaultViews from adding a second grid when a saved one has already been built.
    if (info.ViewType == TOrderBookInfo::vGrid)
        FHasGridView = true;
    if (OnViewAdded)
        OnViewAdded(view);
    // The saved sort was read before the rows came: now it orders them.
    view->ApplySort();
    SetFilterPanelVisible(view, FActionPanelVisible);
    FRestoringView = false;
    return view;
}

// Gives the built views in the order of the list, leaving out entries that are still only
// descriptions. Settings that should also reach those must be kept in a member and handed over by
// BindView, or be written into FSavedViews.
QList<TOrderBookFlyTreeView*> TOrderBookContainer::builtViews() const {
    QList<TOrderBookFlyTreeView*> views;
    for (const QString& name : FViewNames)
        if (TOrderBookFlyTreeView* view = FViews.value(name))
            views.append(view);
    return views;
}

// Null for an unknown name and also for a view that has been built, as its description is dropped
// then. The result still belongs to FSavedViews.
TOrderBookInfo* TOrderBookContainer::savedView(const QString& name) const {
    for (TOrderBookInfo* info : FSavedViews)
        if (info->ViewName == name)
            return info;
    return nullptr;
}

// Connects a view to the container and copies the shared settings into it; it runs for new and
// restored views alike. The event functions look up the container's handler at the moment of the
// event, so a handler may be set after the view was made and an unset one is passed over.
// OnCalculateWork is the exception: the view gets the function itself, and SetOnCalculateWork has
// to hand a new one to the views already built.
void TOrderBookContainer::BindView(TOrderBookFlyTreeView* view) {
    view->FCompletedWhenFilled = FCompletedWhenFilled;
    // The order list is shared by the views, so it takes the setting at each binding and not per
    // view.
    OrderHistory->FShowOpenEndComplete = FCompletedWhenFilled;
    // Views are bound before their grid is made, which builds the titles in this font.
    view->FHeaderFontChange = FHeaderFontChange;
    if (view->ShowParentOrderBtn)
        view->ShowParentOrderBtn->setVisible(FParentOrderButton);
    // With the approval box switched off, the box and its label go together, so no lone caption is
    // left behind. Either may be absent, hence the check for null.
    if (!FApprovalBox)
        for (QWidget* w : {static_cast<QWidget*>(view->StatusBox(QStringLiteral("ApprBox"))),
                           static_cast<QWidget*>(view->StatusLabel(QStringLiteral("ApprBox")))})
            if (w)
                w->hide();
    view->OnOrderSelected = [this](TOrderBookBaseView* v, TzubOrder* order) {
        // The cast holds because the handler is set on TOrderBookFlyTreeView objects, the
        // parameter type of BindView.
        auto* fly = static_cast<TOrderBookFlyTreeView*>(v);
        if (OnOrderSelected)
            OnOrderSelected(fly, order);
        // The outside handler runs first, and the container's own reaction to the selection
        // follows.
        SelectionChanged(fly);
    };
    // The sender passed on is the container, not the view, so the receiver sees one source
    // whichever view the action came from.
    view->OnOrderAction = [this](TOrderBookBaseView*, const QString& orderNo, int code) {
        if (OnOrderAction)
            OnOrderAction(this, orderNo, code);
    };
    view->OnListOrderAction = [this](TOrderBookBaseView*, const QStringList& numbers,
                                     const QString& key, int code) {
        if (OnListOrderAction)
            OnListOrderAction(this, numbers, key, code);
    };
    view->OnBulkOrderAction = [this](TOrderBookBaseView*, const QStringList& numbers, int code) {
        if (OnBulkOrderAction)
            OnBulkOrderAction(this, numbers, code);
    };
    // Without a handler the answer is false: an action that nobody can check counts as not
    // allowed.
    view->OnCheckOrderAction = [this](TOrderBookBaseView*, TzubOrder* order, int code) {
        return OnCheckOrderAction && OnCheckOrderAction(order, code);
    };
    view->OnSendCommand = [this](TOrderBookBaseView*, const QByteArray& line) {
        if (OnSendCommand)
            OnSendCommand(line);
    };
    view->OnOrderEventHistory = [this](TOrderBookBaseView* v, const QString& address) {
        if (OnOrderEventHistory)
            OnOrderEventHistory(static_cast<TOrderBookFlyTreeView*>(v), address);
    };
    view->OnTradeMove = [this](TOrderBookBaseView*, const QString& source, const QString& target) {
        if (OnTradeMove)
            OnTradeMove(source, target);
    };
    // The box shows unless the entry begins with N in either case, so an empty entry leaves it
    // visible.
    view->SetApprovalBoxVisible(!TUserConfigMgr::GetInstance()
                                     .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ApprFilter"))
                                     .startsWith(QLatin1Char('N'), Qt::CaseInsensitive));
    // An order waiting for its acknowledgement has the book's window flash.
    view->OnOrderAlert = [](TzubOrder* order, const QString& alert, bool on) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchAlertOrder(order, alert, on ? 1 : 0);
    };
    view->OnBookCaption = [this](TOrderBookBaseView* v, const QString& caption) {
        if (OnBookCaption)
            OnBookCaption(static_cast<TOrderBookFlyTreeView*>(v), caption);
    };
    view->OnPriceCellsRefreshed = [this](TzubOrder* order, TzubTrade* trade) { ShowHistoriesOf(order, trade); };
    // The view that reports its columns here is destroyed by the rebuild that follows;
    // CustomColumnsChanged puts that off until the event is over.
    view->OnColumnsChosen = [this](TOrderBookFlyTreeView* v) { CustomColumnsChanged(v); };
    view->FReverseColumns = FReverseColumns;
    view->FActionColumns = FQuickPadMode;
    view->FSortEnabled = FSortByClick;
    view->FInactiveOnly = FInactiveOnly;
    // TOrderBookContainerPro sets FViewOnly in its constructor, before a view exists, so that each
    // view it builds gets the setting here.
    view->SetViewOnly(FViewOnly);
    if (OnCalculateWork)
        view->SetOnCalculateWork(OnCalculateWork);
}

// Either pointer may be null; then the list for that one is left alone.
void TOrderBookContainer::ShowHistoriesOf(TzubOrder* order, TzubTrade* trade) {
    // In place: only the controller's change notices bring an entry to the top.
    if (order)
        OrderHistory->OrderChanged(order, false);
    if (trade)
        TradeHistory->TradeChanged(trade, true);
}

// Handles four cases. A view already registered is renamed. A new view under the name of a built
// one replaces it. A view being restored joins its existing entry. Anything else is appended and
// shown. The name must not be empty, because an empty key from FViews means that the view is not
// registered; ReadViews and the rename dialog both refuse empty names.
void TOrderBookContainer::AddView(TOrderBookFlyTreeView* view, const QString& name) {
    const QString oldName = FViews.key(view);
    if (!oldName.isEmpty()) {
        // A rename: the entry keeps its position and page.
        if (oldName == name)
            return;
        // FPageMap goes by position and not by name, so a rename leaves it untouched; the name
        // list, the view table, the combo box and the view's own name are what must agree.
        const int pos = FViewNames.indexOf(oldName);
        FViews.remove(oldName);
        FViews.insert(name, view);
        FViewNames[pos] = name;
        ViewList->setItemText(pos, name);
        view->FViewName = name;
        return;
    }
    QWidget* page = view->parentWidget();
    if (TOrderBookFlyTreeView* old = FViews.value(name)) {
        // Another view of that name: the new one takes its place in the list, on its own
        // page, and the old one goes.
        const int pos = FViewNames.indexOf(name);
        // The entry keeps its position and is pointed at the new page: for position 2, "2=4"
        // becomes "2=6" if the new view lies on page 6.
        const QString key = QString::number(pos) + QLatin1Char('=');
        for (QString& line : FPageMap)
            if (line.startsWith(key))
                line = key + QString::number(PageControl1->indexOf(page));
        view->FViewName = name;
        FViews.insert(name, view);
        // Clears the pointer to the view about to go. It also makes ViewListChange see a switch,
        // so the new view gets its colours, panel and filters.
        if (FCurrentView == old)
            FCurrentView = nullptr;
        if (QWidget* oldPage = old->parentWidget())
            oldPage->hide();
        // Deleted once control is back in the event loop, so code of the old view that may still
        // be running can finish. Its page stays in the stack, hidden, and the other page indexes
        // do not move.
        old->deleteLater();
        ViewList->setCurrentIndex(pos);
        ViewListChange();
        return;
    }
    view->FViewName = name;
    FViews.insert(name, view);
    if (FRestoringView && FViewNames.contains(name)) {
        // A saved view built when first selected: its entry is listed already.
        FPageMap.append(QStringLiteral("%1=%2").arg(FViewNames.indexOf(name)).arg(PageControl1->indexOf(page)));
        return;
    }
    // The new name lands at the end of the list and the map line is made from that position: as
    // the third entry, on page 4, the view gets "2=4". The names, the combo box and the map have
    // to be complete before ViewListChange, which reads all of them.
    FViewNames.append(name);
    ViewList->addItem(name);
    FPageMap.append(QStringLiteral("%1=%2").arg(FViewNames.size() - 1).arg(PageControl1->indexOf(page)));
    ViewList->setCurrentIndex(FViewNames.size() - 1);
    ViewListChange();
}

// Gives the page index for a list position, or -1 for an entry without a built view.
int TOrderBookContainer::pageOf(int position) const {
    // The equals sign belongs to the key: without it, position 1 would also match the line "12=7".
    const QString key = QString::number(position) + QLatin1Char('=');
    for (const QString& line : FPageMap)
        if (line.startsWith(key))
            return line.mid(key.size()).toInt();
    return -1;
}

// Makes a grid, unless there has been one already, and then a tree. FCreatingDefaults holds back
// the work of a switch for each of them. Afterwards FCurrentView is cleared, so that the closing
// ViewListChange counts as a switch and OnViewShown fires once, for the view that stays in front.
void TOrderBookContainer::CreateDefaultViews() {
    FCreatingDefaults = true;
    if (!FHasGridView) {
        AddGridView();
        FHasGridView = true;
    }
    AddTreeView();
    FCreatingDefaults = false;
    // Defaults were made quietly; the last one is the one the user sees.
    FCurrentView = nullptr;
    ViewListChange();
}

// The one place where the shown view changes. It follows the combo box: it builds the view if the
// entry is only a description, brings up its page and makes it current, and on a real switch gives
// it what only the shown view receives, namely colours, auto filter and fixed account. An index
// out of range, such as -1 for an empty list, ends it early.
void TOrderBookContainer::ViewListChange() {
    FCurrentIndex = ViewList->currentIndex();
    if (FCurrentIndex < 0 || FCurrentIndex >= FViewNames.size())
        return;
    TOrderBookFlyTreeView* view = GetView(FCurrentIndex);
    if (!view) {
        // A saved view is built when it is first selected.
        TOrderBookInfo* info = savedView(FViewNames[FCurrentIndex]);
        if (!info)
            return;
        // A build that throws is logged and the description stays in FSavedViews, as it is removed
        // only after success. FRestoringView is reset here because the normal reset at the end of
        // CreateViewFromInfo was skipped; left on, it would misdirect a later AddView.
        try {
            view = CreateViewFromInfo(*info);
        } catch (const std::exception& e) {
            FRestoringView = false;
            zubLogMsg(QStringLiteral("Cannot convert object from stream: ") + QString::fromLocal8Bit(e.what()),
                      zubLogError);
            return;
        }
        // From here on the view itself is what gets saved, so its description must go; savedView
        // would otherwise still find the old state.
        FSavedViews.removeOne(info);
        delete info;
    }
    const int page = pageOf(FCurrentIndex);
    if (page >= 0)
        PageControl1->setCurrentIndex(page);
    // Compared before FCurrentView is overwritten. Choosing the entry already shown gives false
    // and skips the repainting and filtering below.
    const bool switched = !FCreatingDefaults && view != FCurrentView;
    FCurrentView = view;
    // Only the shown view applies changes at once; the others park them until shown.
    for (TOrderBookFlyTreeView* other : std::as_const(FViews))
        other->FViewReady = other == view;
    if (!switched)
        return;
    if (OnViewShown)
        OnViewShown(view);
    ApplyColors(0, view);
    SetFilterPanelVisible(view, FActionPanelVisible);
    // The values were applied to the view that was current when they arrived; the view now coming
    // to the front catches up here.
    if (FHasAutoFilterValues && (autoFilterBy("AutoFilterByAcct") || autoFilterBy("AutoFilterBySymbol")))
        ApplyAutoFilter(FAutoFilterValues, 0);
    // SetFixedAccount refilters the view, so it is called only when the view does not yet carry
    // the present account.
    if (FFixedAccountOn && (!view->FFixedAccountOn || view->FFixedAccount != FFixedAccount))
        SetFixedAccount(FFixedAccount);
}

// Remembers the account and applies it to the current view only; ViewListChange brings the others
// up to date as they are shown. FFixedAccountOn is copied along, so it has to hold its new value
// before this call.
void TOrderBookContainer::SetFixedAccount(const QString& account) {
    FFixedAccount = account;
    if (!FCurrentView)
        return;
    FCurrentView->FFixedAccountOn = FFixedAccountOn;
    FCurrentView->FFixedAccount = account;
    FCurrentView->Refilter();
}

// The member is kept as well as passed on: BindView reads it for views built later.
void TOrderBookContainer::SetInactiveOnly(bool on) {
    FInactiveOnly = on;
    for (TOrderBookFlyTreeView* view : builtViews())
        view->FInactiveOnly = on;
}

// Works like SetInactiveOnly: built views take the flag now, later ones from the member through
// BindView.
void TOrderBookContainer::SetSortByClick(bool on) {
    FSortByClick = on;
    for (TOrderBookFlyTreeView* view : builtViews())
        view->FSortEnabled = on;
}

// Built views hold their own function, so each is given the new one, an empty one included. Views
// made later get it from BindView.
void TOrderBookContainer::SetOnCalculateWork(std::function<void(QObject* sender, TzubOrder* order)> handler) {
    OnCalculateWork = std::move(handler);
    for (TOrderBookFlyTreeView* view : builtViews())
        view->SetOnCalculateWork(OnCalculateWork);
}

void TOrderBookContainer::MulSortBtnClick() {
    if (FCurrentView)
        FCurrentView->ShowMultiSort();
}

void TOrderBookContainer::NewViewBtnClick() {
    TNewViewSelFrm dialog(this);
    if (KX2ShowModal(dialog) != QDialog::Accepted)
        return;
    // Row 1 of the dialog is the grid. The flag is noted for it so that CreateDefaultViews adds no
    // further grid.
    if (dialog.GetViewType() == 1) {
        AddGridView();
        FHasGridView = true;
    } else {
        AddTreeView();
    }
}

// Renames the current view, asking again as long as the name belongs to another view and ending at
// Cancel. One dialog serves the whole loop. An entry without a built view is left alone.
void TOrderBookContainer::ChangeViewName() {
    TOrderBookFlyTreeView* view = GetView(FCurrentIndex);
    if (!view)
        return;
    TChgNameFrm dialog(this);
    dialog.SetOldName(FViewNames[FCurrentIndex]);
    while (KX2ShowModal(dialog) == QDialog::Accepted) {
        const QString name = dialog.GetNewName();
        // The view itself is the default of the lookup, so the test holds in two cases: the name
        // is free, or it is the view's own. In the second, AddView sees the same name and returns
        // without a change.
        if (FViews.value(name, view) == view) {
            AddView(view, name);
            return;
        }
        KX2ShowMessage(res("View with the same name has already existed.\r\nPlease choose a different name."));
    }
}

// Removes the current entry and shows its neighbour. The names, combo box, view table, description
// and page map are all brought into line before the closing ViewListChange, which looks the next
// view up through them.
void TOrderBookContainer::DeleteView() {
    if (FViewNames.size() <= 1) {
        KX2ShowMessage(res("You must have at least one view."));
        return;
    }
    const int index = FCurrentIndex;
    if (index < 0 || index >= FViewNames.size())
        return;
    const QString name = FViewNames.takeAt(index);
    ViewList->removeItem(index);
    // The entry before the deleted one comes next: deleting position 2 shows position 1, deleting
    // position 0 shows the new first entry. FCurrentIndex still has the old value here and follows
    // in ViewListChange.
    ViewList->setCurrentIndex(std::max(0, index - 1));
    TOrderBookFlyTreeView* view = FViews.take(name);
    if (TOrderBookInfo* info = savedView(name)) {
        // An entry whose saved view was never built goes with its description.
        FSavedViews.removeOne(info);
        delete info;
    }
    // Pages are never removed, so the page indexes of the other views stay valid.
    const QString key = QString::number(index) + QLatin1Char('=');
    // Positions behind the gap move down by one while their pages stay. After deleting position 1
    // from "0=0", "1=1", "2=2" the map reads "0=0", "2=2" renumbered to "1=2".
    QString removed;
    for (QString& line : FPageMap) {
        const int eq = line.indexOf(QLatin1Char('='));
        const int pos = line.left(eq).toInt();
        if (line.startsWith(key))
            removed = line;
        else if (pos > index)
            line = QString::number(pos - 1) + line.mid(eq);
    }
    // Taken out after the loop, as removing a line inside would upset the iteration. An entry
    // never built has no line; then removed is empty and matches nothing.
    FPageMap.removeOne(removed);
    if (FCurrentView == view)
        FCurrentView = nullptr;
    if (view) {
        if (view->parentWidget())
            view->parentWidget()->hide();
        // Only the view goes; its page stays behind, hidden, until the stack itself is destroyed.
        view->deleteLater();
    }
    ViewListChange();
}

// Writes the built views in list order, then the descriptions still unbuilt, and the current view
// last, because ReadViews opens the last entry. The order of the list can therefore differ after a
// save and a load: with A, B, C listed and A current, it comes back as B, C, A.
void TOrderBookContainer::WriteViews(QIODevice& stream) const {
    // Parent of the descriptions made just for this call, which go with it on return. Those taken
    // from FSavedViews keep their own owner and must not be freed here.
    QObject owner;
    QList<TOrderBookInfo*> infos;
    for (TOrderBookFlyTreeView* view : builtViews())
        if (view != FCurrentView)
            infos.append(new TOrderBookInfo(&owner, view));
    // Saved views never selected go as they were read.
    for (TOrderBookInfo* info : FSavedViews)
        if (!FViews.contains(info->ViewName))
            infos.append(info);
    if (FCurrentView)
        infos.append(new TOrderBookInfo(&owner, FCurrentView));
    stream.write(WriteViewInfos(infos).toUtf8());
}

QString TOrderBookContainer::GetViewsText() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteViews(buffer);
    return QString::fromUtf8(buffer.data());
}

void TOrderBookContainer::SetViewsText(const QString& text) {
    QBuffer buffer;
    // The data has to be set before the buffer is opened: QBuffer ignores setData on an open
    // buffer.
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    ReadViews(buffer);
}

bool TOrderBookContainer::WriteViewsFile(const QString& path) const {
    // Written whole or not at all: a half-written file would lose every view on reading.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    WriteViews(file);
    // The target file is replaced only at this commit. It returns false if a write went wrong, and
    // the earlier file then stays as it was.
    return file.commit();
}

// A file that cannot be opened leaves the present views as they are.
void TOrderBookContainer::ReadViewsFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    ReadViews(file);
}

// Rebuilds the views by writing them to memory and reading them back. The call is queued because
// reading destroys every built view, among them the one whose handler is calling. Having this
// object as its context, it is dropped if the container goes first. Which view chose the columns
// does not matter, so the parameter has no name.
void TOrderBookContainer::CustomColumnsChanged(TOrderBookFlyTreeView*) {
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                QBuffer buffer;
                buffer.open(QIODevice::ReadWrite);
                WriteViews(buffer);
                // The position is at the end after writing; without going back, reading would find
                // nothing and ReadViews would keep the old views.
                buffer.seek(0);
                FLoadingCustomColumns = true;
                ReadViews(buffer);
            } catch (const std::exception& e) {
                zubLogMsg(QStringLiteral("Custom Order Book column failed: ") + QString::fromLocal8Bit(e.what()),
                          zubLogError);
            }
            // Reached after a failure too. Left on, the flag would make CreateViewFromInfo discard
            // the widths of views restored later for other reasons.
            FLoadingCustomColumns = false;
        },
        Qt::QueuedConnection);
}

// Empties the names, views, descriptions, page map and combo box together, as they refer to each
// other by name or position. FCurrentView is cleared before the views are deleted, so it does not
// point to a destroyed one meanwhile.
void TOrderBookContainer::clearViews() {
    // Pages go with their views, so restores do not pile up pages.
    FCurrentView = nullptr;
    for (const QString& name : std::as_const(FViewNames))
        if (TOrderBookFlyTreeView* view = FViews.value(name))
            delete view->parentWidget();
    FViews.clear();
    qDeleteAll(FSavedViews);
    FSavedViews.clear();
    FViewNames.clear();
    FPageMap.clear();
    ViewList->clear();
    FCurrentIndex = -1;
}

void TOrderBookContainer::ReadViews(QIODevice& stream) {
    // Read before anything is cleared: text without a view in it, or reading that throws, leaves
    // the present views standing.
    const QList<TOrderBookInfo*> infos = ReadViewInfos(QString::fromUtf8(stream.readAll()), this);
    if (infos.isEmpty())
        return;
    clearViews();
    for (TOrderBookInfo* info : infos) {
        // Of two views with one name the first is kept and the later one dropped, since names are
        // the keys everywhere else. A nameless one is dropped too: AddView takes an empty name as
        // a sign of an unregistered view.
        if (info->ViewName.isEmpty() || FViewNames.contains(info->ViewName)) {
            delete info;
            continue;
        }
        FSavedViews.append(info);
        FViewNames.append(info->ViewName);
        ViewList->addItem(info->ViewName);
    }
    // The one written last was current when saved: it is built now, the others when first
    // selected.
    ViewList->setCurrentIndex(FViewNames.size() - 1);
    ViewListChange();
}

// Turns only the flag; the resizing itself is left to the handler, which can read the new state
// from the container.
void TOrderBookContainer::ResizeViewBtnClick() {
    FFullScreen = !FFullScreen;
    if (OnFullScreenChanged)
        OnFullScreenChanged(this);
}

// Return on the view list opens the rename dialog. The event is reported as handled, so the combo
// box does not act on the key as well.
bool TOrderBookContainer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ViewList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChangeViewName();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The first order of the current view's selection when several are selected, or null without a
// view or a selected order.
TzubOrder* TOrderBookContainer::SelectedOrder() const {
    if (!FCurrentView)
        return nullptr;
    const QList<TzubOrder*> orders = FCurrentView->CollectSelection();
    return orders.isEmpty() ? nullptr : orders.first();
}

// Gives the numbers of the orders the current view lets through, in the order of its tree. A
// hidden node is skipped with all that lies under it, so a filter also limits the bulk actions of
// TOrderBookContainerPro, which take their numbers from here.
QStringList TOrderBookContainer::CollectOrders() const {
    QStringList numbers;
    if (!FCurrentView || !FCurrentView->RootNode())
        return numbers;
    // A std::function because the lambda calls itself by name. It captures by reference, which is
    // sound as it is used only during this call.
    std::function<void(TOrderBookNode*)> walk = [&](TOrderBookNode* node) {
        for (const auto& child : node->Children) {
            if (child->Hidden)
                continue;
            if (child->NodeKind == TOrderBookNode::nkOrder) {
                // Child orders go with their parent.
                if (TzubOrder* order = child->Order())
                    numbers.append(order->RZubOrder_No());
            } else if (child->NodeKind == TOrderBookNode::nkGroup1 ||
                       child->NodeKind == TOrderBookNode::nkGroup2) {
                // Two levels of groups may lie above the orders, so the walk goes into groups; it
                // does not go below an order.
                walk(child.get());
            }
        }
    };
    walk(FCurrentView->RootNode());
    return numbers;
}

void TOrderBookContainer::SelectionChanged(TOrderBookFlyTreeView*) {}

// Sends the cancel code for the remembered order: 83 for a deposit or withdrawal, 7 for any other
// order. The CXL button is tied to the same two codes in ShowOrderActions.
void TOrderBookContainer::CancelLastNewOrder(QObject* sender) {
    zubLogMsg(QStringLiteral("INFO|Shortcut keyCancelLastNewOrder executed!"), zubLogInfo);
    if (!FLastNewOrder) {
        zubLogMsg(QStringLiteral("There is no last new order!"), zubLogError);
        return;
    }
    if (OnOrderAction)
        OnOrderAction(sender, FLastNewOrder->RZubOrder_No(),
                      IsDepositWithdrawOrder(FLastNewOrder) ? 83 : 7);
}

// With FIgnoreSIForLastOrder set, a deposit or withdrawal is passed over and the order remembered
// before it stays. Null is stored and clears the memory. The pointer is kept without ownership and
// read when the shortcut comes, so it has to be replaced before its order is destroyed.
void TOrderBookContainer::RememberLastNewOrder(TzubOrder* order) {
    if (order && FIgnoreSIForLastOrder && IsDepositWithdrawOrder(order))
        return;
    FLastNewOrder = order;
}

// True only when the order's row was found and selected. Null, a container without a current view,
// an order missing from the view and one its filter hides all give false, and the selection then
// stays as it was.
bool TOrderBookContainer::SelectOrderInCurrentView(TzubOrder* order) {
    if (!order || FCurrentIndex < 0 || !FCurrentView)
        return false;
    TOrderBookNode* node = FCurrentView->FindOrderNode(order->RZubOrder_No());
    if (!node || node->Hidden)
        return false;
    FCurrentView->SelectNode(node);
    return true;
}

void TOrderBookContainer::FocusOrderBook() {
    if (FCurrentView && FCurrentView->OrderGrid)
        reinterpret_cast<QWidget*>(FCurrentView->OrderGrid)->setFocus();
}

void TOrderBookContainer::FocusViewList() { ViewList->setFocus(); }

void TOrderBookContainer::CancelNReplaceOrder() {
    if (FCurrentView)
        FCurrentView->CancelNReplaceOrder();
}

void TOrderBookContainer::CancelNReverseOrder() {
    if (FCurrentView)
        FCurrentView->CancelNReverseOrder();
}

void TOrderBookContainer::PrintScreens() {
    if (FCurrentView)
        FCurrentView->itemPrintScrnClick();
}

void TOrderBookContainer::QuickSearch() {
    if (FCurrentView)
        FCurrentView->QuickSearch();
}

void TOrderBookContainer::FocusFilterField() {
    if (FCurrentView && FCurrentView->FilterFieldValue)
        FCurrentView->FilterFieldValue->setFocus();
}

void TOrderBookContainer::FilterAll() {
    if (!FCurrentView)
        return;
    FCurrentView->FilterAll();
    // Filtering all also flips the full screen state, exactly as the button would, so a second
    // call flips it back.
    ResizeViewBtnClick();
}

void TOrderBookContainer::ShowOrderActions(const TOrderActionSet&, const QString&) {}

void TOrderBookContainer::SetApprovalHistoryVisible(bool on) {
    ApprovalHistory->SetEnabled(on);
    ApprovalHistory->setVisible(on);
}

// Each list is compared with its own flag, so one that already has the right setting is not loaded
// again. The others are refilled from the order list, because turning the flag alone does not
// change the entries they already show.
void TOrderBookContainer::SetShowOthersOrder(bool on) {
    if (FShowOthersOrder == on)
        return;
    FShowOthersOrder = on;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (OrderHistory->FShowOthers != on) {
        OrderHistory->FShowOthers = on;
        OrderHistory->Load(list);
    }
    if (TradeHistory->FShowOthers != on) {
        TradeHistory->FShowOthers = on;
        TradeHistory->Load(list);
    }
}

// Reads the preferences again and passes them to the built views. Settings go in first and
// SetShowOthersOrder comes last, which reloads the history lists only if that preference really
// changed.
void TOrderBookContainer::CommonPrefChanged() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    auto pref = [&](const char* key) { return store.GetBooleanValue("Preference", QString::fromLatin1(key)); };
    auto text = [&](const char* key) { return store.GetStrValue("Preference", QString::fromLatin1(key)); };
    FSortByClick = pref("SortByClick");
    MulSortBtn->setVisible(pref("OrdBookMultiSort"));
    for (TOrderBookFlyTreeView* view : builtViews()) {
        view->SetRealTimeSort(pref("OBSortRealTime"));
        view->FSortEnabled = FSortByClick;
        view->FAppendNewRows = pref("AddChildMode");
        view->BindGridDblClick(text("OrdBookTessaline"));
        view->FFocusAfterAction = text("OBAutoSelection");
        view->FSecondarySort = pref("OBSecondarySortChecked");
        view->SetSecondarySortField(text("OBSecondarySort"));
    }
    SetShowOthersOrder(pref("ShowOthersOrder"));
}

void TOrderBookContainer::ChildOrderPrefChanged() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (TOrderBookFlyTreeView* view : builtViews()) {
        view->FChildOrderBackground = store.GetBooleanValue("Preference", "ChildOrderBGColor");
        view->FChildOrderMoreInfo = store.GetBooleanValue("Preference", "ChildOrderMoreInfo");
        view->FShowChildByParent = store.GetBooleanValue("Preference", "ShowChildByParent");
    }
    // The flags are set on every built view, but a reload is requested just for the one on show.
    if (OnReloadView && FCurrentView)
        OnReloadView(FCurrentView);
}

void TOrderBookContainer::PrecisionPrefChanged() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (TOrderBookFlyTreeView* view : builtViews()) {
        view->FQtyPrecision = store.GetIntValue("Preference", "QtyPrecision", view->FQtyPrecision);
        view->FAmountPrecision = store.GetIntValue("Preference", "AmountPrecision", view->FAmountPrecision);
        // The view's flag is the reverse of the preference: ShowZeroDecimal on means that nothing
        // is hidden.
        view->FHideZeroDecimals = !store.GetBooleanValue("Preference", "ShowZeroDecimal");
    }
    if (OnReloadView && FCurrentView)
        OnReloadView(FCurrentView);
}

namespace {

// Keeps a list of "name=value" lines with one line per name. With "RAccount=A1" in the list,
// setting RAccount to A2 turns that line into "RAccount=A2"; a name not yet present is appended.
void setValue(QStringList& pairs, const QString& name, const QString& value) {
    const QString key = name + QLatin1Char('=');
    for (QString& line : pairs)
        if (line.startsWith(key)) {
            line = key + value;
            return;
        }
    pairs.append(key + value);
}

// The key includes the equals sign, so a longer name with the same beginning is not removed.
void removeValue(QStringList& pairs, const QString& name) {
    const QString key = name + QLatin1Char('=');
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const QString& line) { return line.startsWith(key); }),
                pairs.end());
}

}  // namespace

// Reaches the current view only. Other views get the kept values from ViewListChange when they are
// switched in.
void TOrderBookContainer::ApplyAutoFilter(const QStringList& values, int mode) {
    if (FCurrentView)
        FCurrentView->ApplyOriginFilter(values, mode);
}

void TOrderBookContainer::ReapplyCurrentOriginFilter() {
    if (FCurrentView)
        FCurrentView->ReapplyOriginFilter();
}

// Takes a new account (kind 1) or symbol (kind 2) into the kept pairs and filters the current view
// by them. Nothing happens while both preferences are off. An account that arrives while only the
// symbol preference is on is not stored.
void TOrderBookContainer::SetAutoFilterValue(const QString& value, int kind) {
    const bool byAccount = autoFilterBy("AutoFilterByAcct");
    const bool bySymbol = autoFilterBy("AutoFilterBySymbol");
    if (!byAccount && !bySymbol)
        return;
    FHasAutoFilterValues = true;
    if (kind == 1 && byAccount)
        setValue(FAutoFilterValues, QStringLiteral("RAccount"), value);
    if (kind == 2) {
        if (bySymbol)
            setValue(FAutoFilterValues, QStringLiteral("RSymbol"), value);
        else
            removeValue(FAutoFilterValues, QStringLiteral("RSymbol"));
    }
    // The mode is 3 when both preferences are on, whichever value has just changed; otherwise it
    // is the kind passed in. A symbol change thus filters with 3 if both are on, and with 2 if
    // only the symbol is.
    ApplyAutoFilter(FAutoFilterValues, byAccount && bySymbol ? 3 : kind);
}

// Brings the filter into line after the preferences changed. Before the first SetAutoFilterValue
// there is nothing to adjust. With one preference off, its pair is dropped and the rest applied.
void TOrderBookContainer::AutoFilterPrefChanged() {
    if (!FHasAutoFilterValues)
        return;
    const bool byAccount = autoFilterBy("AutoFilterByAcct");
    const bool bySymbol = autoFilterBy("AutoFilterBySymbol");
    if (!byAccount && !bySymbol) {
        // With both switched off the view goes back to its origin filter. The pairs are not
        // removed on this path, so they are still there when a preference is switched on again.
        ReapplyCurrentOriginFilter();
        return;
    }
    if (!bySymbol)
        removeValue(FAutoFilterValues, QStringLiteral("RSymbol"));
    if (!byAccount)
        removeValue(FAutoFilterValues, QStringLiteral("RAccount"));
    ApplyAutoFilter(FAutoFilterValues, 0);
}

// Fits the approval list into what the bar has left. Say Panel1 is 1400 wide, Panel2 400, the two
// history lists 292 and 280, and FApprovalWidth 301: free is 1400 - 400 + 80 - 873 = 207, and the
// list may grow to 508. If the bar then shrinks to 1200, free is -200 and the width falls to 308.
void TOrderBookContainer::FrameResize() {
    const int free = Panel1->width() - Panel2->width() + 80 -
                     (OrderHistory->width() + TradeHistory->width() + FApprovalWidth);
    // Growth takes the whole gain. Shrinking happens only above 301, and a loss of 290 or more
    // goes straight to 301 instead of being subtracted: from 508, a free of -300 gives 301, not
    // 208.
    if (free > 0)
        FApprovalWidth += free;
    else if (FApprovalWidth > 301)
        FApprovalWidth = free > -290 ? FApprovalWidth + free : 301;
    ApprovalHistory->setMaximumWidth(std::max(0, FApprovalWidth));
}

void TOrderBookContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar is laid out for the new width first.
    if (layout())
        layout()->activate();
    // The layouts are activated from the outside in, as each sets the width the next one divides.
    // FrameResize reads the widths of Panel1 and Panel2, which would otherwise still be the old
    // ones.
    if (TopBar->layout())
        TopBar->layout()->activate();
    if (Panel1->layout())
        Panel1->layout()->activate();
    FrameResize();
}

void TOrderBookContainer::SetActive(bool on) {
    FActive = on;
    for (TOrderBookFlyTreeView* view : builtViews())
        view->FViewActive = on;
}

void TOrderBookContainer::OrderHistorySelected(const QString& orderNo) {
    if (FCurrentView)
        FCurrentView->GotoRow(orderNo, 1);
}

void TOrderBookContainer::ApplyFilterToAll(const QString& filterText) {
    for (TOrderBookFlyTreeView* view : builtViews())
        view->SetFilterText(filterText);
    // A saved view not yet built takes the filter when it is.
    for (TOrderBookInfo* info : FSavedViews)
        info->Filter = filterText;
}

// Looks for the view's own child named Panel1, not the member of that name in this class. Direct
// children only, so a widget of the same name deeper in the view is not hit. A null view or one
// without such a child is passed over.
void TOrderBookContainer::SetFilterPanelVisible(TOrderBookFlyTreeView* view, bool on) {
    if (!view)
        return;
    if (auto* bar = view->findChild<QWidget*>(QStringLiteral("Panel1"), Qt::FindDirectChildrenOnly))
        bar->setVisible(on);
}

// The flag is kept because views added, restored or switched in later read it.
void TOrderBookContainer::SetActionPanelVisible(bool on) {
    FActionPanelVisible = on;
    for (TOrderBookFlyTreeView* view : builtViews())
        SetFilterPanelVisible(view, on);
}

void TOrderBookContainer::ForwardGridClick(QObject* sender) {
    if (OnGridClick)
        OnGridClick(sender);
}

// The text given to the saved descriptions is the one the last built view with a filter writes
// after clearing. If there is none, they get an empty string.
void TOrderBookContainer::ClearAllFilters() {
    QString cleared;
    for (TOrderBookFlyTreeView* view : builtViews()) {
        view->ClearFilter();
        if (view->Filter())
            cleared = view->Filter()->GetFilterText();
    }
    // A saved view not built yet takes the text a cleared view writes: built or not, the
    // view is saved alike and a reloaded desktop writes what the first one wrote.
    for (TOrderBookInfo* info : FSavedViews)
        info->Filter = cleared;
}

// The Color preference names the section the colours are read from. The table pairs each member
// with its key, so a further colour needs just one more line. This only fills the members;
// painting is done by ApplyColors.
void TOrderBookContainer::LoadColors() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    const std::pair<rt::TColor*, const char*> keys[] = {
        {&FBackColor, "BackColor"},
        {&FTitleFontColor, "TitleFontColor"},
        {&FTitleBackColor, "TitleBackColor"},
        {&FDataColor, "DataColor"},
        {&FIDataColor, "IDataColor"},
        {&FButtonBackColor, "ButtonBackColor"},
        {&FButtonFontColor, "ButtonFontColor"},
        {&FLabelFontColor, "LabelFontColor"},
        {&FNormalInputBackColor, "NormalInputBackColor"},
        {&FBorderColor, "coBorderColor"},
        {&FArrowColor, "coArrowColor"},
    };
    for (const auto& [target, key] : keys)
        *target = store.GetColorValue(scheme, QString::fromLatin1(key));
}

// Works like LoadColors: the FontStyle preference names the section, and the fonts are stored here
// for ApplyFonts to use.
void TOrderBookContainer::LoadFonts() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue("Preference", "FontStyle");
    FTitleFont = store.GetFontValue(section, QStringLiteral("TitleFont"));
    FDataFont = store.GetFontValue(section, QStringLiteral("DataFont"));
    FLabelFont = store.GetFontValue(section, QStringLiteral("LabelFont"));
    FButtonFont = store.GetFontValue(section, QStringLiteral("ButtonFont"));
}

// Loads the colours itself, so callers need not do it first. Without a view given, the current one
// is painted; during construction there is none, and only the bar and the history lists are done.
// The number passed first is not used.
void TOrderBookContainer::ApplyColors(int, TOrderBookFlyTreeView* view) {
    LoadColors();
    // Without a scheme every part keeps the look it was built with.
    if (!TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color").isEmpty()) {
        // The pages take only the back colour behind their views; each view paints itself.
        TFrameKx2Base::applyWindowColor(this, FBackColor);
        // The bar's panels, and the buttons on them, in the back colour and the data font's
        // colour.
        for (QWidget* w : {TopBar, Panel1, Panel2, Panel3}) {
            TFrameKx2Base::applyBackColor(w, FBackColor);
            TFrameKx2Base::applyFontColor(w, FDataColor);
        }
        ApplyHistoryComboColors(ViewList);
    }
    OrderHistory->LoadColors();
    TradeHistory->LoadColors();
    ApprovalHistory->LoadColors();
    // Only the shown view takes the scheme now; a hidden one takes it when switched in.
    if (TOrderBookFlyTreeView* shown = view ? view : FCurrentView)
        shown->ApplyColorScheme();
}

// A narrower form of ApplyColors: of the container's own colours only FDataColor is read again,
// and the panels keep theirs.
void TOrderBookContainer::ApplyDataColor(int) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    FDataColor = store.GetColorValue(scheme, QStringLiteral("DataColor"));
    ApplyHistoryComboColors(ViewList);
    OrderHistory->LoadColors();
    TradeHistory->LoadColors();
    ApprovalHistory->LoadColors();
    // The rows and the view's controls; its selection colours stay as they are.
    if (FCurrentView)
        FCurrentView->LoadColorScheme(scheme);
}

// Loads the fonts first and then hands them out. As in ApplyColors, the current view stands in
// when none is given, and the number is not used.
void TOrderBookContainer::ApplyFonts(int, TOrderBookFlyTreeView* view) {
    LoadFonts();
    // Without a font style the bar keeps the program's font. The pages keep theirs: each
    // view sets its own fonts.
    if (!TUserConfigMgr::GetInstance().GetStrValue("Preference", "FontStyle").isEmpty())
        for (QWidget* w : {static_cast<QWidget*>(Panel1), Panel2, Panel3, static_cast<QWidget*>(ViewList)})
            w->setFont(FDataFont);
    OrderHistory->LoadFonts();
    TradeHistory->LoadFonts();
    ApprovalHistory->LoadFonts();
    if (TOrderBookFlyTreeView* shown = view ? view : FCurrentView)
        shown->ApplyControlFonts();
}

// --- container with action buttons ---

TOrderBookContainerPro::TOrderBookContainerPro(QWidget* owner) : TOrderBookContainer(owner) {
    // The bar below carries the actions: the views' own buttons stay hidden.
    FViewOnly = true;
    buttonPanel = new QWidget(TopBar);
    auto* row = new QHBoxLayout(buttonPanel);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    // One caption serves three purposes: it is the key of the translated text, the key in
    // m_buttons and the text compared below to restore capitals.
    struct Def {
        const char* caption;
        void (TOrderBookContainerPro::*handler)(QObject*);
    };
    // The order here is the order on the bar. TRANSFER runs actVoidExecute, which matches
    // entitledTo, where the same button asks for the ORDVoid right.
    const Def left[] = {
        {"CXL", &TOrderBookContainerPro::actCancelExecute},
        {"INAC", &TOrderBookContainerPro::actInactiveExecute},
        {"ACT", &TOrderBookContainerPro::actActivateExecute},
        {"CHANGE", &TOrderBookContainerPro::actChangeExecute},
        {"CONFIRM", &TOrderBookContainerPro::actConfirmExecute},
        {"REJECT", &TOrderBookContainerPro::actRejectExecute},
        {"APPROVE", &TOrderBookContainerPro::actApproveExecute},
        {"RESET", &TOrderBookContainerPro::actResetExecute},
        {"WORK", &TOrderBookContainerPro::actWorkExecute},
        {"TRANSFER", &TOrderBookContainerPro::actVoidExecute},
    };
    // Each button begins hidden and is shown later by right, by mode or by selection. The key is
    // passed apart from the caption because the caption may be translated, while the rest of the
    // class finds buttons by their fixed English keys. The handler receives the button itself as
    // sender.
    auto make = [this](const QString& caption, void (TOrderBookContainerPro::*handler)(QObject*),
                       QWidget* parent, const QString& key) {
        auto* b = new QPushButton(caption, parent);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(65);
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
        m_buttons.insert(key, b);
        return b;
    };
    for (const Def& d : left) {
        // The texts know "Reject" too, which a lookup without case finds for "REJECT": the
        // book's commands read in capitals, as every other button of the row does.
        QString text = res(d.caption);
        if (text.compare(QLatin1String(d.caption), Qt::CaseInsensitive) == 0)
            text = QString::fromLatin1(d.caption);
        row->addWidget(make(text, d.handler, buttonPanel, QString::fromLatin1(d.caption)));
    }
    row->addStretch();
    row->addWidget(make(res("RELOAD"), &TOrderBookContainerPro::actreloadExecute, buttonPanel,
                        QStringLiteral("RELOAD")));
    m_buttons.value(QStringLiteral("RELOAD"))->setObjectName(QStringLiteral("bReload"));
    // The three cancel buttons sit with their label in one group. The group is hidden too, so they
    // appear only when both the group and the button have been shown, as ShowEntitledButtons does.
    gbCancelAll = new QWidget(buttonPanel);
    auto* gl = new QHBoxLayout(gbCancelAll);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    lblCancel = new QLabel(res("Cancel:"), gbCancelAll);
    gl->addWidget(lblCancel);
    gl->addWidget(make(res("CXL ALL"), &TOrderBookContainerPro::actCancelAllExecute,
                       gbCancelAll, QStringLiteral("CXL ALL")));
    gl->addWidget(make(res("CXL BUY"), &TOrderBookContainerPro::actCancelBuyExecute,
                       gbCancelAll, QStringLiteral("CXL BUY")));
    gl->addWidget(make(res("CXL SELL"), &TOrderBookContainerPro::actCancelSellExecute,
                       gbCancelAll, QStringLiteral("CXL SELL")));
    gbCancelAll->hide();
    row->addWidget(gbCancelAll);
    row->addWidget(make(res("INAC ALL"), &TOrderBookContainerPro::actInactivateAllExecute,
                        buttonPanel, QStringLiteral("INAC ALL")));
    row->addWidget(make(res("ACT ALL"), &TOrderBookContainerPro::actActivateAllExecute,
                        buttonPanel, QStringLiteral("ACT ALL")));
    // Shown by the selection: BOOK for a filled order not yet booked, UNBOOK for a booked one.
    row->insertWidget(row->indexOf(m_buttons.value(QStringLiteral("TRANSFER"))) + 1,
                      make(QString(), &TOrderBookContainerPro::actBookUnBookExecute, buttonPanel,
                           QStringLiteral("BOOK")));
    m_buttons.value(QStringLiteral("BOOK"))->setObjectName(QStringLiteral("BookUnBookBtn"));
    // The position is looked up after BOOK has been inserted, so the row reads TRANSFER, BOOK,
    // ALLOCATE.
    row->insertWidget(row->indexOf(m_buttons.value(QStringLiteral("BOOK"))) + 1,
                      make(res("ALLOCATE"), &TOrderBookContainerPro::actAllocateExecute,
                           buttonPanel, QStringLiteral("ALLOCATE")));
    // The container's own handler is used here, so another one set from outside would replace it
    // and the button would no longer follow. Captions from views that are not current are ignored.
    OnBookCaption = [this](TOrderBookFlyTreeView* view, const QString& caption) {
        if (view == CurrentView())
            SetBookCaption(caption);
    };
    static_cast<QVBoxLayout*>(TopBar->layout())->insertWidget(0, buttonPanel);
    // The base took its colours and fonts before the buttons were there.
    ApplyFonts();
    ApplyColors();
}

// Expects the fixed English key, not the text on the button, and gives null for a key it does not
// know.
QPushButton* TOrderBookContainerPro::Button(const QString& caption) const {
    return m_buttons.value(caption);
}

// Shows the buttons the user has a right to and notes in m_keptButtons those that keep their
// places at every selection. It only ever shows: with false it empties the set and leaves the
// buttons as they are. The set is what ShowOrderActions uses to decide between disabling a button
// and hiding it.
void TOrderBookContainerPro::ShowEntitledButtons(bool on) {
    m_entitled = on;
    m_keptButtons.clear();
    if (!on)
        return;
    auto raise = [this](const char* caption, bool show) {
        if (show)
            m_buttons.value(QString::fromLatin1(caption))->show();
    };
    // The buttons that keep their places are known once here, not again at every selection.
    for (const char* caption : {"ACT", "INAC", "WORK", "REJECT", "CHANGE", "TRANSFER", "CXL",
                                "CONFIRM", "APPROVE", "RESET", "ALLOCATE"})
        if (entitledTo(caption))
            m_keptButtons.insert(QString::fromLatin1(caption));
    for (const QString& caption : std::as_const(m_keptButtons))
        m_buttons.value(caption)->show();
    raise("ACT ALL", entitled("ORDActive"));
    raise("INAC ALL", entitled("ORDInacAll"));
    // One right covers the three cancel buttons, so it is asked once; the group around them has to
    // be shown as well.
    const bool cancelAll = entitled("ORDCancelAll");
    raise("CXL ALL", cancelAll);
    raise("CXL BUY", cancelAll);
    raise("CXL SELL", cancelAll);
    if (cancelAll)
        gbCancelAll->show();
}

// This and the handlers after it pass the click to the current view and do nothing without one.
// Which orders are meant is decided there, from its selection.
void TOrderBookContainerPro::actCancelExecute(QObject*) {
    if (CurrentView())
        CurrentView()->CancelOrder();
}

void TOrderBookContainerPro::actInactiveExecute(QObject*) {
    if (CurrentView())
        CurrentView()->InactivateOrder();
}

void TOrderBookContainerPro::actActivateExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ActivateOrder();
}

void TOrderBookContainerPro::actChangeExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ChangePrice();
}

void TOrderBookContainerPro::actConfirmExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ConfirmOrder();
}

void TOrderBookContainerPro::actRejectExecute(QObject*) {
    if (CurrentView())
        CurrentView()->RejectOrder();
}

void TOrderBookContainerPro::actApproveExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ApproveOrder();
}

void TOrderBookContainerPro::actResetExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ResetOrder();
}

void TOrderBookContainerPro::actWorkExecute(QObject*) {
    if (CurrentView())
        CurrentView()->OrderWorkClick();
}

void TOrderBookContainerPro::actVoidExecute(QObject*) {
    if (CurrentView())
        CurrentView()->VoidOrder();
}

void TOrderBookContainerPro::actBookUnBookExecute(QObject*) {
    if (CurrentView())
        CurrentView()->BookUnBook();
}

void TOrderBookContainerPro::actAllocateExecute(QObject*) {
    // The button the order's code 4 shows asks for that allocation.
    if (CurrentView())
        CurrentView()->AllocateBtnClick();
}

// Matters only in book mode; outside it the button is left alone. An empty caption means that the
// selection has nothing to book or unbook.
void TOrderBookContainerPro::SetBookCaption(const QString& caption) {
    if (!FBookUnBookMode)
        return;
    QPushButton* book = m_buttons.value(QStringLiteral("BOOK"));
    // A button left without a caption shows as a blank face: without an order to book it
    // keeps saying what it does, disabled.
    book->setText(caption.isEmpty() ? res("BOOK") : caption);
    book->setEnabled(!caption.isEmpty());
    // Shown either way: the buttons after it keep their places.
    book->show();
}

// BOOK takes over from CONFIRM: CONFIRM is hidden here, entitledTo refuses it and ShowOrderActions
// passes over it while the flag is on. A BOOK button without a text gets its default one,
// disabled, until a view sends a caption. Switching off clears the flag and does not touch the
// buttons.
void TOrderBookContainerPro::SetBookUnBookMode(bool on) {
    FBookUnBookMode = on;
    if (on) {
        QPushButton* book = m_buttons.value(QStringLiteral("BOOK"));
        if (book->text().isEmpty()) {
            book->setText(res("BOOK"));
            book->setEnabled(false);
        }
        book->show();
        m_buttons.value(QStringLiteral("CONFIRM"))->hide();
        m_buttons.value(QStringLiteral("CONFIRM"))->setEnabled(false);
    }
}

// Puts RELOAD in the place of CHANGE when the conditions hold. Call it after ShowEntitledButtons,
// which shows CHANGE by right alone and would bring it back.
void TOrderBookContainerPro::SetManualBookMode(bool on) {
    FManualBookMode = on;
    if (reloadInPlaceOfChange()) {
        m_buttons.value(QStringLiteral("CHANGE"))->hide();
        m_buttons.value(QStringLiteral("RELOAD"))->show();
    }
}

// Called without a sender, it names the container instead, so the handler does not get null.
void TOrderBookContainerPro::actreloadExecute(QObject* sender) {
    if (OnReloadOrders)
        OnReloadOrders(sender ? sender : this);
}

void TOrderBookContainerPro::actChangeQtyExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ChangeQty();
}

void TOrderBookContainerPro::actPlus1SExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ChangePricePlus1S();
}

void TOrderBookContainerPro::actMinus1SExecute(QObject*) {
    if (CurrentView())
        CurrentView()->ChangePriceMinus1S();
}

// Runs the base version first, as the members painted with here are filled there. Without a scheme
// the buttons keep the look they were made with.
void TOrderBookContainerPro::LoadColors() {
    TOrderBookContainer::LoadColors();
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    if (scheme.isEmpty())
        return;
    for (QWidget* w : {buttonPanel, gbCancelAll})
        TFrameKx2Base::applyBackColor(w, FBackColor);
    TFrameKx2Base::applyFontColor(lblCancel, FLabelFontColor);
    // Changes the palette in the active and inactive groups only. The key must exist in m_buttons,
    // as the result of the lookup is used without a check.
    auto paint = [this](const QString& key, rt::TColor font) {
        QPushButton* b = m_buttons.value(key);
        QPalette p = b->palette();
        // A disabled button keeps the style's grey, so it reads as disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::ButtonText, rt::toQColor(font));
            p.setColor(group, QPalette::Button, rt::toQColor(FButtonBackColor));
        }
        b->setPalette(p);
    };
    // The two styles the desk ships paint every button in its button font colour; other
    // schemes tell the actions apart by colour.
    const bool plain = scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
                       scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0;
    if (plain) {
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
            paint(it.key(), FButtonFontColor);
        return;
    }
    const QString all = store.GetStrValue(scheme, QStringLiteral("coCxlAllFgColor"));
    // A scheme without an entry for this button gets 0x0000FF, the same value CXL has in the table
    // below.
    paint(QStringLiteral("CXL ALL"), all.isEmpty() ? rt::TColor(0x0000FF) : store.GetColorValue(scheme, QStringLiteral("coCxlAllFgColor")));
    paint(QStringLiteral("CXL BUY"), rt::TColor(store.GetIntValue(scheme, QStringLiteral("coBuyColorFground"))));
    paint(QStringLiteral("CXL SELL"), rt::TColor(store.GetIntValue(scheme, QStringLiteral("coSellColorFground"))));
    const rt::TColor windowText = rt::fromQColor(palette().color(QPalette::WindowText));
    // Together with the three cancel buttons above, this table covers every button the constructor
    // makes. A new button needs a line here, or it keeps its default colours under schemes other
    // than the two plain ones.
    const std::pair<const char*, rt::TColor> fixed[] = {
        {"ACT", 0x800000},     {"ACT ALL", 0x800000}, {"WORK", 0x800000},     {"APPROVE", 0x800080},
        {"CXL", 0x0000FF},     {"CHANGE", windowText}, {"TRANSFER", windowText}, {"RELOAD", windowText},
        {"ALLOCATE", windowText}, {"CONFIRM", 0x008080}, {"BOOK", 0x008080},   {"INAC", 0x008000},
        {"INAC ALL", 0x008000}, {"REJECT", 0x000080},  {"RESET", 0x808080},
    };
    for (const auto& [key, colour] : fixed)
        paint(QString::fromLatin1(key), colour);
}

// The button font is applied only where the ChangeUIA entry begins with Y; otherwise the buttons
// keep the font they have.
void TOrderBookContainerPro::LoadFonts() {
    TOrderBookContainer::LoadFonts();
    if (!TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "ChangeUIA").startsWith(QLatin1Char('Y'), Qt::CaseInsensitive))
        return;
    for (QPushButton* b : std::as_const(m_buttons))
        b->setFont(FButtonFont);
}

// Sets the row for the selected order from the set of action codes it offers. An offered button is
// shown and enabled. One not offered is disabled if it is in m_keptButtons and hidden if not. With
// FActionBtnByStatus off, the row does not react to the selection.
void TOrderBookContainerPro::ShowOrderActions(const TOrderActionSet& actions, const QString& orderNo) {
    Q_UNUSED(orderNo);
    if (!FActionBtnByStatus)
        return;
    TzubOrder* order = SelectedOrder();
    // Deposits and withdrawals have codes of their own for three buttons: REJECT looks for 82
    // instead of 2, CXL for 83 instead of 7 and APPROVE for 81 instead of 10. Without a selected
    // order the ordinary codes are used.
    const bool si = order && IsDepositWithdrawOrder(order);
    // A button the user may use keeps its place for every selection, disabled where the
    // order does not offer its action: a row that re-flowed under the mouse turned a click
    // aimed at CHANGE into one on REJECT. Only an action outside the user's rights (a
    // deposit's own codes) brings its button in with the order.
    auto offer = [this](const char* caption, bool offered) {
        const QString key = QString::fromLatin1(caption);
        QPushButton* b = m_buttons.value(key);
        b->setEnabled(offered);
        if (offered || m_keptButtons.contains(key))
            b->show();
        else
            b->hide();
    };
    auto show = [&actions, &offer](const char* caption, int code) {
        offer(caption, actions.contains(code));
    };
    show("INAC", 1);
    show("REJECT", si ? 82 : 2);
    show("RESET", 5);
    // While RELOAD stands in for CHANGE, that button must stay hidden, and offering it here would
    // show it again. CONFIRM is left out in book mode for the same reason.
    if (!reloadInPlaceOfChange())
        show("CHANGE", 6);
    show("CXL", si ? 83 : 7);
    show("ACT", 8);
    if (!FBookUnBookMode)
        show("CONFIRM", 9);
    show("APPROVE", si ? 81 : 10);
    // Code 59 offers WORK. In customer group mode the order must also have no dealer or have the
    // user as its dealer: an order of dealer "D1" can be worked by the user "D1" but not by "D2".
    // Without a user profile, only orders with no dealer qualify.
    bool work = actions.contains(59);
    if (work && FCustomerGroupMode && order) {
        const QString dealer = order->GetDealer();
        const TUserProfile* profile = TUserProfile::GetInstance();
        work = dealer.isEmpty() || (profile && dealer == profile->UserID);
    }
    offer("WORK", work);
    show("TRANSFER", 69);
    show("ALLOCATE", 4);
}

// All three must hold: manual book mode, the DBReload right and application mode 0.
// SetManualBookMode and ShowOrderActions both ask here, so they agree on which of the two buttons
// has the place.
bool TOrderBookContainerPro::reloadInPlaceOfChange() const {
    return FManualBookMode && entitled("DBReload") &&
           TKx2ApplicationProfile::GetInstance().Mode == 0;
}

// Says whether the user may use a button. APPROVE needs just one of seven approval rights. CONFIRM
// needs its right and is refused in book mode, where BOOK takes its place. The others have one
// right each, and a caption not listed gives false.
bool TOrderBookContainerPro::entitledTo(const char* caption) const {
    const QLatin1String c(caption);
    if (c == QLatin1String("APPROVE")) {
        for (const char* code : {"ORDAppr", "ORDApprBal", "ORDApprPos", "ORDApprInsCash",
                                 "ORDApprInsMargin", "ORDApprPrc", "ORDApprExch"})
            if (entitled(QString::fromLatin1(code)))
                return true;
        return false;
    }
    if (c == QLatin1String("CONFIRM"))
        return entitled(QStringLiteral("ORDConfirm")) && !FBookUnBookMode;
    const std::pair<const char*, const char*> rights[] = {
        {"ACT", "ORDActive"},    {"INAC", "ORDInac"},     {"WORK", "ORDWorking"},
        {"REJECT", "ORDReject"}, {"CHANGE", "ORDChange"}, {"TRANSFER", "ORDVoid"},
        {"CXL", "ORDCancel"},    {"RESET", "ORDReset"},   {"ALLOCATE", "ORDAdjAcc"},
    };
    for (const auto& [button, right] : rights)
        if (c == QLatin1String(button))
            return entitled(QString::fromLatin1(right));
    return false;
}

void TOrderBookContainerPro::SelectionChanged(TOrderBookFlyTreeView*) {}

// The common path of the bulk buttons: check the right, then send the numbers of the orders the
// current view lets through together with the code. A refusal is logged and gives false, as does a
// missing view. An empty entitlement skips the check. True means that the request was not refused,
// even if no handler is attached.
bool TOrderBookContainerPro::bulk(QObject* sender, const QString& entitlement, int code,
                                  const QString& refusal) {
    if (!CurrentView())
        return false;
    if (!entitlement.isEmpty() && !entitled(entitlement)) {
        zubLogMsg(refusal, zubLogError);
        return false;
    }
    if (OnBulkOrderAction)
        OnBulkOrderAction(sender, CollectOrders(), code);
    return true;
}

void TOrderBookContainerPro::actActivateAllExecute(QObject* sender) {
    // Like its button, which only the ORDActive holder sees.
    bulk(sender, QStringLiteral("ORDActive"), 17,
         QStringLiteral("OrderBook Do not have the entitlement of OrderActive"));
}

void TOrderBookContainerPro::actInactivateAllExecute(QObject* sender) {
    bulk(sender, QStringLiteral("ORDInacAll"), 18,
         QStringLiteral("OrderBook Do not have the entitlement of OrderInacAll"));
}

void TOrderBookContainerPro::actCancelAllExecute(QObject* sender) {
    bulk(sender, QStringLiteral("ORDCancelAll"), 19,
         QStringLiteral("OrderBook Do not have the entitlement of OrderCancelAll"));
}

// Buy and sell use the right and the order list of CXL ALL. The list is not split by side here:
// codes 88 and 89, in place of 19, are all that tells the receiver which side is meant.
void TOrderBookContainerPro::actCancelBuyExecute(QObject* sender) {
    bulk(sender, QStringLiteral("ORDCancelAll"), 88,
         QStringLiteral("OrderBook Do not have the entitlement of OrderCancelAll,Can not cancel all buy"));
}

void TOrderBookContainerPro::actCancelSellExecute(QObject* sender) {
    bulk(sender, QStringLiteral("ORDCancelAll"), 89,
         QStringLiteral("OrderBook Do not have the entitlement of OrderCancelAll,Can not cancel all sell"));
}
