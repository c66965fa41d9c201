/*
 * Builds a workspace that sets an account panel beside a row of tabs (orders, positions and, by
 * configuration or entitlement, clear trades, cash, forward positions and an order book) and keeps
 * them on one account. CreateView makes an opened instance in a fixed order: BuildForm creates the
 * splitter and pages, BuildSubViews fills them, then colours, fonts and caption follow. An account
 * change from the global selection, the account panel or a restored layout ends in
 * AccountSelected, which passes it to the tabs. A change of sub-account aggregation in one
 * sub-view reaches the others through SyncAggregatedSubAccounts. GetLayoutData and SetLayoutData
 * save and restore the sub-views as key=value pairs, with the account applied last.
 */
#include "Kx2PackAccountInfo.h"

#include "Account.h"
#include "AccountModel.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2PackCashView.h"
#include "Kx2AccountInfoView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionMon.h"
#include "AcctEdit.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "rtColor.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtTabBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The setting is read once and kept in the static, so the menu index that depends on it cannot
// change during a run; a later edit of the configuration shows after a restart.
bool packNewCategoryStyle() {
    static const bool on = TUserConfigMgr::GetInstance()
                               .GetStrValue(QStringLiteral("CLIENT APP"),
                                            QStringLiteral("NewCategoryStyle"))
                               .startsWith(u'Y', Qt::CaseInsensitive);
    return on;
}

QString packClientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QString::fromLatin1(key));
}

// The language preference is read on each call, so a caption computed again after a language
// change comes out in the new one.
QString packText(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key),
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                  QStringLiteral("Language")));
}

// Without a session the answer is false, so a view built at that point leaves out the entitled
// parts.
bool packEntitled(const char* code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QString::fromLatin1(code));
}

// Puts the child alone in the page without margins. The tab pages already have a layout from
// BuildForm; pAcctInfo has none and gets its layout here on first use.
QWidget* fillWith(QWidget* page, QWidget* child) {
    if (!page->layout()) {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    child->setParent(page);
    page->layout()->addWidget(child);
    return child;
}

// The constructor of the file-scope object below runs during static initialization, so the view
// registers itself. It hands over a function rather than a widget, because a QWidget cannot be
// created before the QApplication exists.
struct RegisterPackAccountInfo {
    RegisterPackAccountInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PackAccountInfoView); });
    }
} registerPackAccountInfo;

}  // namespace

TPackPageControl::TPackPageControl(QWidget* parent)
    : QTabWidget(parent), m_bar(new rt::TOwnerDrawTabBar(this)) {
    m_bar->setButtonStyle(true);
    // A row too long for the window scrolls by its buttons; each tab keeps its whole caption.
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideNone);
    // QTabWidget requires a replacement bar to be set before the first tab is added, which is why
    // this happens in the constructor. The tab widget then owns the bar.
    setTabBar(m_bar);
}

// The registered prototype stays bare: CreateView builds every opened workspace.
TKx2PackAccountInfoView::TKx2PackAccountInfoView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PackAccountInfoView"));
}

TKx2PackAccountInfoView::~TKx2PackAccountInfoView() = default;

int TKx2PackAccountInfoView::GetFrameMenuItemIndex() const {
    return packNewCategoryStyle() ? 1 : 21;
}

QString TKx2PackAccountInfoView::GetMenuCaption() const {
    return packText("3 in 1 Account Info");
}

// The registered prototype never computes a caption, so it falls back to the menu's text; an
// opened workspace shows the one kept by UpdateCaption.
QString TKx2PackAccountInfoView::GetTitleCaption() const {
    return m_caption.isEmpty() ? GetMenuCaption() : m_caption;
}

// Returns a new, parentless workspace on each call and copies nothing from the object it is called
// on. BuildForm must come first, because BuildSubViews, OnColorUpdate and OnFontUpdate use the
// splitter and pages without checking them for null.
TKx2PackAccountInfoView* TKx2PackAccountInfoView::CreateView() {
    auto* view = new TKx2PackAccountInfoView;
    view->BuildForm();
    view->BuildSubViews();
    view->OnColorUpdate();
    view->OnFontUpdate();
    // The handles are kept in the view itself, so each opened workspace has its own subscriptions
    // and the bare prototype has none.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        view->m_colors = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [view](TObjectRef, TObjectRef) { view->OnColorUpdate(); },
            view);
        view->m_fonts = hub->ListenChannel(
            QStringLiteral("CID_FONTUPDATE"), [view](TObjectRef, TObjectRef) { view->OnFontUpdate(); },
            view);
    }
    // Computed after BuildSubViews because the text depends on the position monitor's aggregation
    // menu. It is stored directly rather than through UpdateCaption, so OnCaptionChange does not
    // fire before the caller has the view.
    view->m_caption = view->ComputeCaption();
    return view;
}

namespace {

// A scroll area as large as the page it holds, while the window has the room.
class TPackPageArea : public QScrollArea {
public:
    explicit TPackPageArea(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
    }
    // QScrollArea limits its own hint to a modest size, so the page's is returned instead. The
    // larger of hint and minimum is taken per direction: a hint of 600x300 and a minimum of
    // 900x200 give 900x300.
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint())
                        : QScrollArea::sizeHint();
    }
};

}  // namespace

void TKx2PackAccountInfoView::BuildForm() {
    resize(744, 460);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    pAcctInfo = new QWidget(Splitter1);
    pAcctInfo->setObjectName(QStringLiteral("pAcctInfo"));
    pAcctInfo->setAutoFillBackground(true);
    // The tabs' views (the order book's row of buttons above all) need more than a screen
    // beside the account panel: each page scrolls rather than push the window past the
    // screen's edge, and asks for its content's whole size so that it opens whole where the
    // screen has the room. The tab row stays outside the scrolling, within the window, so
    // that every tab can be reached.
    pOthers = new QWidget(Splitter1);
    pOthers->setObjectName(QStringLiteral("pOthers"));
    pOthers->setAutoFillBackground(true);
    Splitter1->addWidget(pAcctInfo);
    Splitter1->addWidget(pOthers);
    // Extra width goes to the tabs when the window grows, while the account panel keeps its own.
    // The index refers to a widget already in the splitter, so this has to follow the addWidget
    // calls.
    Splitter1->setStretchFactor(1, 1);
    // The two widths add up to the form's initial 744.
    Splitter1->setSizes({257, 487});
    layout->addWidget(Splitter1);
    auto* others = new QVBoxLayout(pOthers);
    others->setContentsMargins(0, 0, 0, 0);
    pcOthers = new TPackPageControl(pOthers);
    pcOthers->setObjectName(QStringLiteral("pcOthers"));
    others->addWidget(pcOthers);
    pcOthers->DrawBar()->OnDrawTab = [this](QPainter& p, int index, const QRect& r, bool active) {
        pcOthersDrawTab(p, index, r, active);
    };
    // Makes one page and the scroll area around it, and stores the page in the member passed by
    // reference. The tab control later holds the area and not the page, so lookups in pcOthers
    // must go through PageArea. Nothing is added as a tab here; AddPage does that.
    const auto page = [this](QWidget*& field, const char* name) {
        auto* area = new TPackPageArea(pcOthers);
        area->setObjectName(QStringLiteral("sb") + QString::fromLatin1(name));
        field = new QWidget(area);
        field->setObjectName(QString::fromLatin1(name));
        field->setAutoFillBackground(true);
        auto* l = new QVBoxLayout(field);
        l->setContentsMargins(0, 0, 0, 0);
        area->setWidget(field);
        m_pageAreas.insert(field, area);
    };
    page(tabOrder, "tabOrder");
    page(tabPos, "tabPos");
    page(tabClearTrade, "tabClearTrade");
    page(tabCash, "tabCash");
    page(TabForwardPos, "TabForwardPos");
    page(tabOrderBook, "tabOrderBook");
}

void TKx2PackAccountInfoView::AddPage(QWidget* page, const QString& caption) {
    // The tab is drawn with the caption kept here and sized by the bar's own text: both are
    // the user's language, or a Chinese tab's width would cut the English drawn in it.
    const QString shown = rt::moduleText(caption);
    const int index = pcOthers->addTab(PageArea(page), shown);
    // Six captions are kept, one for each possible page. The index comes from addTab, so the
    // captions stay in step with the tabs even when optional pages are left out.
    if (index >= 0 && index < 6)
        FTabCaptions[index] = shown;
}

// Finds a registered view by name, clones its prototype and places the clone in the parent.
// Returns null when the name is unknown, the function has no frame, or the view is a
// single-instance one; callers must check.
TFrameKx2Base* TKx2PackAccountInfoView::FrameOfFunction(const QString& frameId, QWidget* parent) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(frameId);
    TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
    TFrameKx2Base* frame = prototype ? prototype->Clone() : nullptr;
    // A single-instance view such as TKX2PLMonitorView returns itself from Clone, and embedding it
    // would take it away from its own window. The test also covers a missing prototype, since both
    // pointers are then null.
    if (frame == prototype)
        return nullptr;  // a single view of its own cannot sit inside a workspace
    if (frame)
        fillWith(parent, frame);
    return frame;
}

// Pages stay out of the page control unless shown, so a tab's index is its place among the
// visible tabs, and FTabCaptions follows it.
void TKx2PackAccountInfoView::BuildSubViews() {
    FChangeUIA = packClientApp("ChangeUIA").startsWith(u'Y', Qt::CaseInsensitive);
    FAutoAdjustCol = packClientApp("3N1AcctInfo_AutoAdjustCol").startsWith(u'Y', Qt::CaseInsensitive);
    const QString account = TGlobalSelection::GetInstance().getValue(10);

    FQuickOrderBook = TKx2AccountSubViews::Create(QStringLiteral("QuickOrderBook"), tabOrder,
                                                  FAutoAdjustCol);
    if (FQuickOrderBook)
        fillWith(tabOrder, FQuickOrderBook.Frame);

    // The cast leaves FAccountInfo null if the registered frame is of another type; that frame
    // still stays in the panel, but without the callbacks, so the workspace does not follow its
    // account.
    if (TFrameKx2Base* frame = FrameOfFunction(QStringLiteral("Account Info"), pAcctInfo)) {
        FAccountInfo = qobject_cast<TKx2AccountInfoFrm*>(frame);
        if (FAccountInfo) {
            FAccountInfo->OnAggregatedChange = [this](QObject*) {
                SyncAggregatedSubAccounts(FAccountInfo);
            };
            FAccountInfo->OnAccountEntered = [this](QObject*) { AccountInfoAccountChanged(); };
        }
    }

    FPositionMon = new TKx2PositionMonFrm(tabPos);
    fillWith(tabPos, FPositionMon);
    FPositionMon->AutoFitColumns = FAutoAdjustCol;
    FPositionMon->InitMonitor(FPositionMon);
    FPositionMon->pnlSummary->hide();
    FPositionMon->CloseOnlyMode = false;
    // With the entitlement, the monitor's top strip is cut down to its close button: the other
    // controls are hidden and the button moves to the left edge of a 32 pixel row. Without it the
    // whole strip goes.
    if (packEntitled("ORDClosePosition")) {
        FPositionMon->FAcctInfoPnl->show();
        FPositionMon->SetCloseEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(FPositionMon->FAcctLb),
                           static_cast<QWidget*>(FPositionMon->FAcctInfoMo),
                           static_cast<QWidget*>(FPositionMon->FExportPosBtn),
                           static_cast<QWidget*>(FPositionMon->FCloseAllBtn),
                           static_cast<QWidget*>(FPositionMon->cbAcct),
                           static_cast<QWidget*>(FPositionMon->FAccountEdit)})
            if (w)
                w->hide();
        FPositionMon->FAcctInfoPnl->setFixedHeight(32);
        FPositionMon->FCloseBtn->move(6, 2);
        FPositionMon->CloseOnlyMode = true;
    } else {
        FPositionMon->FAcctInfoPnl->hide();
    }
    // Only the summary strip goes: the splitter above it holds the position grid itself.
    FPositionMon->SplitByAccountType = false;
    FPositionMon->OnAggregationUserChange = [this](TKx2PositionMonFrm*) {
        SyncAggregatedSubAccounts(FPositionMon);
    };
    FPositionMon->OnAggregationChange = [this](TKx2PositionMonFrm*) { RefreshCaption(); };
    if (!account.isEmpty())
        FPositionMon->SetAccount(account);

    // The channel's name is the same number that getValue takes for the selected account. An event
    // that carries no attribute object names no account, so then only the caption is refreshed and
    // the tabs stay where they are.
    m_account = TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [this](TObjectRef event, TObjectRef) {
            if (const TAttrObject* values = event.as<TAttrObject>())
                AccountSelected(values->getValue(10));
            else
                RefreshCaption();
        },
        this);

    // Clear trades and cash are opt-out: an empty setting shows them and a value starting with N
    // hides them. The order book is opt-in and needs a value starting with Y.
    FShowClearTradeTab = !packClientApp("isShowClearTradeTab").startsWith(u'N', Qt::CaseInsensitive);
    FShowCashTab = !packClientApp("isShowCashTab").startsWith(u'N', Qt::CaseInsensitive);
    FShowOrderBookTab = packClientApp("isShowOrderBookTab").startsWith(u'Y', Qt::CaseInsensitive);

    // The order of the AddPage calls fixes the tab order. With clear trades off, cash on and
    // LMEForwardPosition granted, the indexes are Order 0, Position 1, Cash 2 and Forward Position
    // 3.
    AddPage(tabOrder, FChangeUIA ? packText("order") : QStringLiteral("Order"));
    AddPage(tabPos, FChangeUIA ? packText("position") : QStringLiteral("Position"));

    if (FShowClearTradeTab) {
        FClearTrade = TKx2AccountSubViews::Create(QStringLiteral("ClearTrade"), tabClearTrade,
                                                  FAutoAdjustCol);
        if (FClearTrade)
            fillWith(tabClearTrade, FClearTrade.Frame);
        AddPage(tabClearTrade, QStringLiteral("Clear Trade"));
    }
    if (FShowCashTab) {
        // The packed cash tab: a cash view with the tab's own short column set.
        auto* pack = new TKx2PackCashFrm(tabCash);
        fillWith(tabCash, pack);
        // Both pointers are kept because they serve different calls: the packed tab carries the
        // layout data and AccountId, while the cash view inside it takes the account change and
        // the aggregation switch.
        FPackCashTab = pack;
        FPackCash = pack->CashView;
        {
            if (FPackCash) {
                pack->OnAggregatedChange = [this](TKx2PackCashFrm*) { SyncAggregatedSubAccounts(FPackCash); };
                FPackCash->AutoFitAfterRepaint = FAutoAdjustCol;
                if (FAutoAdjustCol && !TKx2ApplicationProfile::GetInstance().LoadingDesktopLayout)
                    FPackCash->Reload();
            }
        }
        AddPage(tabCash, FChangeUIA ? packText("Cash") : QStringLiteral("Cash"));
    }
    if (packEntitled("LMEForwardPosition")) {
        FForwardPosition = FrameOfFunction(QStringLiteral("ForwardPosition"), TabForwardPos);
        AddPage(TabForwardPos, QStringLiteral("Forward Position"));
    }
    if (FShowOrderBookTab) {
        FOrderBook = TKx2AccountSubViews::Create(QStringLiteral("OrderBook"), tabOrderBook,
                                                 FAutoAdjustCol);
        if (FOrderBook) {
            fillWith(tabOrderBook, FOrderBook.Frame);
            if (FOrderBook.SelectAccount)
                FOrderBook.SelectAccount(account);
        }
        AddPage(tabOrderBook, QStringLiteral("Order Book"));
    }
    // Sheets left out of the page control are no one's children but the workspace's.
    for (QWidget* page : {tabClearTrade, tabCash, TabForwardPos, tabOrderBook})
        if (pcOthers->indexOf(PageArea(page)) < 0) {
            // BuildForm created the areas as children of pcOthers, so one that never became a tab
            // would appear on top of the tab control when the window is shown. It is moved to the
            // workspace, which still deletes it, and hidden.
            PageArea(page)->setParent(this);
            PageArea(page)->hide();
        }
    // The first tab is selected before the signal is connected, so building the pages does not run
    // PageChanged.
    pcOthers->setCurrentIndex(0);
    connect(pcOthers, &QTabWidget::currentChanged, this, [this](int) { PageChanged(); });
}

// Moves the tabs to an account. The account panel itself is not moved here: it is either the
// source of the change or set by the caller beforehand. The caption is refreshed first, so it
// follows the selection even when the tabs do not.
void TKx2PackAccountInfoView::AccountSelected(const QString& account) {
    m_caption = ComputeCaption();
    UpdateCaption(m_caption);
    const bool same = FAccountInfo && FAccountInfo->AccountId() == account;
    const bool independent =
        TUserConfigMgr::GetInstance()
            .GetStrValue(QStringLiteral("Preference"), QStringLiteral("AcctIndependent"))
            .startsWith(u'Y', Qt::CaseInsensitive);
    // With AcctIndependent on, the tabs accept just the account that the panel already shows. If
    // the panel is on A1 and the global selection changes to A2, the tabs stay on A1; when the
    // user enters A2 in the panel, both ids match and the tabs follow.
    if (!same && independent)
        return;
    if (FQuickOrderBook.SelectAccount)
        FQuickOrderBook.SelectAccount(account);
    if (FPositionMon)
        FPositionMon->SetAccount(account);
    // The packed cash tab follows the workspace's account, not the selection.
    if (FPackCashTab && FPackCash && FPackCash->ShownAccountId() != account) {
        // The tab's own AccountId is set before the view is told to change, so the two agree while
        // the view handles the change.
        FPackCashTab->AccountId = account;
        FPackCash->GlobalAccountChanged(account);
    }
    if (FClearTrade.SelectAccount)
        FClearTrade.SelectAccount(account);
    // This frame comes from the registry as a plain TFrameKx2Base, so the account is passed as a
    // text parameter rather than through a typed call.
    if (FForwardPosition)
        FForwardPosition->SetupParam({QStringLiteral("Account=") + account});
    if (FOrderBook.SelectAccount)
        FOrderBook.SelectAccount(account);
}

void TKx2PackAccountInfoView::AccountInfoAccountChanged() {
    if (FAccountInfo)
        AccountSelected(FAccountInfo->AccountId());
}

// Carries an aggregation change from one sub-view to the other two and leaves the sender out. An
// unknown sender changes nothing but the caption. The caption comes last because ComputeCaption
// reads the position monitor's menu, which the calls above may have refreshed.
void TKx2PackAccountInfoView::SyncAggregatedSubAccounts(QObject* sender) {
    if (sender == FAccountInfo) {
        if (FPositionMon)
            FPositionMon->RefreshAggregatedSubAccounts(nullptr);
        if (FPackCash)
            FPackCash->mAggregatedSubAcctClick(false);
    } else if (sender == FPositionMon) {
        if (FAccountInfo)
            FAccountInfo->SetAggregated(nullptr);
        if (FPackCash)
            FPackCash->mAggregatedSubAcctClick(false);
    } else if (sender == FPackCash) {
        if (FPositionMon)
            FPositionMon->RefreshAggregatedSubAccounts(nullptr);
        if (FAccountInfo)
            FAccountInfo->SetAggregated(nullptr);
    }
    RefreshCaption();
}

// Adds the aggregation state to the title when the position monitor's aggregation menu is checked
// and the globally selected account is a master account of ClientClass F. RoleType 10 gives the
// title, " - " and the "Aggregated Cross Out" text; other role types give the "Aggregated
// Non-Cross Out" text. In other cases the plain title is returned.
QString TKx2PackAccountInfoView::ComputeCaption() const {
    // The title in the session's language, also when it changes after the window was made.
    QString caption = rt::moduleText(packText("3 in 1 Account Info"));
    if (!FPositionMon || !FPositionMon->FAggregatedSubAcctMenu ||
        !FPositionMon->FAggregatedSubAcctMenu->isChecked())
        return caption;
    const QString account = TGlobalSelection::GetInstance().getValue(10);
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* record = account.isEmpty() || !model ? nullptr : model->GetAccountInfo(account);
    if (!record || !record->GetIsMasterAcct() || record->ClientClass != QLatin1String("F"))
        return caption;
    return caption + QStringLiteral(" - ") +
           packText(record->RoleType == 10 ? "Aggregated Cross Out" : "Aggregated Non-Cross Out");
}

void TKx2PackAccountInfoView::RefreshCaption() {
    m_caption = ComputeCaption();
    UpdateCaption(m_caption);
}

// The member is set before the callback runs, so a handler that calls GetTitleCaption already gets
// the new text.
void TKx2PackAccountInfoView::UpdateCaption(const QString& text) {
    m_caption = text;
    setWindowTitle(text);
    if (OnCaptionChange)
        OnCaptionChange(this, text);
}

QList<TZubButton*> TKx2PackAccountInfoView::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // The button is made on the first call and reused afterwards, so asking again keeps the
    // panel's hidden or shown state. If the factory returns none, the list holds just the base
    // class's buttons.
    if (!FHorizontalBtn) {
        FHorizontalBtn = TZubBtnFactory::GetInstanse().GetButton(6);
        if (FHorizontalBtn) {
            FHorizontalBtn->Status = 0;
            FHorizontalBtn->OnClick = [this](TZubButton* b) { HorizontalButtonClick(b); };
            UpdateAccountInfoPanel();
        }
    }
    if (FHorizontalBtn)
        buttons << FHorizontalBtn.data();
    CaptionButtons = buttons;
    return buttons;
}

void TKx2PackAccountInfoView::HorizontalButtonClick(TZubButton* button) {
    if (!button || button != FHorizontalBtn)
        return;
    // Status 1 means the account panel is hidden; any other value is turned into 1 by a click.
    button->Status = button->Status == 1 ? 0 : 1;
    UpdateAccountInfoPanel();
}

// The button's Status is the one source for the panel's visibility, so code that changes it must
// call this afterwards. Without a button the panel is shown.
void TKx2PackAccountInfoView::UpdateAccountInfoPanel() {
    const bool hidden = FHorizontalBtn && FHorizontalBtn->Status == 1;
    if (pAcctInfo)
        pAcctInfo->setVisible(!hidden);
}

// Tells the order book on each tab change whether it is the visible one. The current widget is a
// scroll area, so it is compared with the page's area and not with the page.
void TKx2PackAccountInfoView::PageChanged() {
    if (FOrderBook.SetActive)
        FOrderBook.SetActive(pcOthers->currentWidget() == PageArea(tabOrderBook));
}

void TKx2PackAccountInfoView::pcOthersDrawTab(QPainter& painter, int index, const QRect& rect,
                                              bool active) {
    const QColor back = rt::toQColor(active ? coActiveTabColor : coTabColor);
    painter.fillRect(rect, back);
    painter.setFont(TitleFont);
    painter.setPen(rt::toQColor(TitleFontColor));
    // The text starts 4 pixels in and stops 2 before the right edge: a tab 100 wide leaves 94 for
    // the caption.
    painter.drawText(rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     TabCaption(index));
}

void TKx2PackAccountInfoView::OnColorUpdate() {
    InitializeColor();
    for (QWidget* w : {static_cast<QWidget*>(this), pAcctInfo, pOthers})
        applyWindowColor(w, BackColor);
    if (FPositionMon && FPositionMon->FAcctInfoPnl)
        applyWindowColor(FPositionMon->FAcctInfoPnl, BackColor);
    pcOthers->update();
}

void TKx2PackAccountInfoView::OnFontUpdate() {
    InitializeFont();
    for (QWidget* w : {pAcctInfo, pOthers, static_cast<QWidget*>(pcOthers), tabOrder, tabPos,
                       tabClearTrade, tabCash})
        w->setFont(DataFont);
    // The tabs are as high as the title font they are drawn in.
    pcOthers->DrawBar()->setFont(TitleFont);
    pcOthers->update();
}

QByteArray TKx2PackAccountInfoView::GetLayoutData() {
    rt::TStringList pairs;
    const auto put = [&pairs](const char* key, const QString& value) {
        // An empty value is kept as a key, so a restore knows the sub-view had none.
        pairs.Add(QString::fromLatin1(key) + QLatin1Char('=') + value);
    };
    // The stored value is 1 when the panel is hidden, the same meaning as the button's Status,
    // whatever the key's name suggests.
    if (FHorizontalBtn)
        put("IsShownInput", QString::number(FHorizontalBtn->Status == 1 ? 1 : 0));
    if (Splitter1->isVisible() || Splitter1->sizes().value(0) > 0)
        put("SpliterLeft", QString::number(pAcctInfo->width()));
    if (FQuickOrderBook.GetLayoutText)
        put("QuickOrderBookData", FQuickOrderBook.GetLayoutText());
    if (FClearTrade.GetLayoutText)
        put("ClearTradeData", FClearTrade.GetLayoutText());
    if (FAccountInfo)
        put("AccountInfoData", QString::fromUtf8(FAccountInfo->GetLayoutData()));
    put("PositionData", FPositionMon ? QString::fromUtf8(FPositionMon->GetLayoutData()) : QString());
    if (FPackCash)
        put("CashViewData", QString::fromUtf8(FPackCashTab->GetLayoutData()));
    if (FForwardPosition)
        put("ForwardPosData", QString::fromUtf8(FForwardPosition->GetLayoutData()));
    if (FOrderBook.GetLayoutText)
        put("OrderBookByMultiLvlData", FOrderBook.GetLayoutText());
    // Written just when a restored layout gave the workspace its own account. A workspace that
    // follows the global selection saves no account and so follows it again after a restore.
    if (m_accountFromLayout)
        put("acctId", FAccountInfo ? FAccountInfo->AccountId() : QString());
    // Each sub-view's layout text is the value of one pair, so the nested texts must survive the
    // joining here and the splitting by SetCommaText in SetLayoutData.
    LayoutData = pairs.CommaText().toUtf8();
    return LayoutData;
}

// Restores what GetLayoutData saved. The sub-views get their own data first and the account last,
// because their restored state may change the account they show.
void TKx2PackAccountInfoView::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    rt::TStringList pairs;
    pairs.SetCommaText(QString::fromUtf8(data));
    const QString shown = pairs.Values(QStringLiteral("IsShownInput"));
    // The button must already exist, so GetZubButton has to run before the restore for the panel's
    // state to take effect.
    if (!shown.isEmpty() && FHorizontalBtn) {
        FHorizontalBtn->Status = shown.toInt();
        UpdateAccountInfoPanel();
    }
    bool ok = false;
    const int left = pairs.Values(QStringLiteral("SpliterLeft")).toInt(&ok);
    if (ok && left >= 0) {
        // The right side gets at least 1 pixel: a splitter 744 wide and a stored 257 give 257 and
        // 487, while one only 200 wide gives 257 and 1, which QSplitter then scales to the real
        // width. A missing or non-numeric value leaves the sizes alone.
        const int total = std::max(Splitter1->width(), left + 1);
        Splitter1->setSizes({left, total - left});
    }
    if (FQuickOrderBook.SetLayoutText)
        FQuickOrderBook.SetLayoutText(pairs.Values(QStringLiteral("QuickOrderBookData")));
    if (FClearTrade.SetLayoutText)
        FClearTrade.SetLayoutText(pairs.Values(QStringLiteral("ClearTradeData")));
    if (FAccountInfo)
        FAccountInfo->SetLayoutData(pairs.Values(QStringLiteral("AccountInfoData")).toUtf8());
    if (FPositionMon)
        FPositionMon->SetLayoutData(pairs.Values(QStringLiteral("PositionData")).toUtf8());
    if (FPackCash)
        FPackCashTab->SetLayoutData(pairs.Values(QStringLiteral("CashViewData")).toUtf8());
    const QString forward = pairs.Values(QStringLiteral("ForwardPosData"));
    if (FForwardPosition && !forward.isEmpty())
        FForwardPosition->SetLayoutData(forward.toUtf8());
    if (FOrderBook.SetLayoutText)
        FOrderBook.SetLayoutText(pairs.Values(QStringLiteral("OrderBookByMultiLvlData")));
    // A desktop may open the workspace on an account of its own (the demo's opens A1).
    // The internet client sees only the account it trades, whatever a desktop names.
    const QString account = pairs.Values(QStringLiteral("acctId")).trimmed();
    m_accountFromLayout = !account.isEmpty() && TKx2ApplicationProfile::GetInstance().Mode != 1;
    if (m_accountFromLayout && FAccountInfo) {
        // The panel is set first so that AccountSelected finds it on the same account; otherwise,
        // with AcctIndependent on, it would return before reaching the tabs.
        FAccountInfo->SetAccount(account);
        AccountSelected(account);
        return;
    }
    // Without an account of its own the workspace stays on the one it opened with: each
    // tab is put back on it, as a sub-view's restored bytes may name another or none.
    QString current = FAccountInfo ? FAccountInfo->AccountId() : QString();
    // The global selection is the fallback when the panel is missing or shows no account. If that
    // is empty too, the tabs keep what their restored data gave them.
    if (current.isEmpty())
        current = TGlobalSelection::GetInstance().getValue(10);
    if (!current.isEmpty())
        AccountSelected(current);
}
