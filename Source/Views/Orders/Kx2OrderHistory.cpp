/*
 * Shows a filter panel above an order history book and loads the orders of a chosen period,
 * optionally for one account. The condition box and the account controls load nothing themselves:
 * they keep FFromDate, FToDate and FAccount up to date, and Find passes these to the history list
 * and has the book rebuild its rows. That list is shared between views, taken at the first Find
 * and released in the destructor. The book's rows point into it, so they must go before the list
 * is emptied or released. Saved layouts carry the panel state and the book's description.
 */
#include "Kx2OrderHistory.h"

#include "AcctEdit.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderHistoryListView.h"
#include "OrderBookInfo.h"
#include "OrderHistoryModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "Kx2Utils.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "rtClock.h"
#include "rtDialogs.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The flag stays fixed for the rest of the run once it has been asked for, so the three menu
// position getters agree with one another.
bool historyNewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

QString historyText(const char* english) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(english),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QString historyClientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", QString::fromLatin1(key));
}

// The history list of the connection mode, shared with the repo trade view while any view
// holds it.
std::unique_ptr<TZUBHistoryList> makeModeList() {
    // Read when the factory runs, so a list must not be acquired before the mode is settled. Any
    // mode other than 1 or 2 gets the base class.
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    if (mode == 2)
        return std::make_unique<TAEZUBHistoryList>();
    if (mode == 1)
        return std::make_unique<TiZUBHistoryList>();
    return std::make_unique<TZUBHistoryList>();
}

struct RegisterOrderHistory {
    RegisterOrderHistory() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderHistoryView); });
    }
} registerOrderHistory;

}  // namespace

TKx2OrderHistoryView::TKx2OrderHistoryView(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderHistoryView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnl_FindOrdHistory"));
    panel->setFixedHeight(41);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    auto* lbl_Condition = new QLabel(QStringLiteral("Condition: "), panel);
    lbl_Condition->setObjectName(QStringLiteral("lbl_Condition"));
    cbx_Condition = new QComboBox(panel);
    cbx_Condition->setObjectName(QStringLiteral("cbx_Condition"));
    cbx_Condition->setMinimumWidth(120);
    lbl_Account = new QLabel(QStringLiteral("Account:"), panel);
    lbl_Account->setObjectName(QStringLiteral("lbl_Account"));
    eAccount = new TAccountEdit(panel);
    eAccount->setObjectName(QStringLiteral("eAccount"));
    eAccount->setFixedWidth(88);
    cbx_ByAccount = new QCheckBox(panel);
    cbx_ByAccount->setObjectName(QStringLiteral("cbx_ByAccount"));
    btn_FindOrdHistory = new QPushButton(QStringLiteral("Find"), panel);
    btn_FindOrdHistory->setObjectName(QStringLiteral("btn_FindOrdHistory"));
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_Condition, cbx_Condition, lbl_Account,
                                                      eAccount, cbx_ByAccount, btn_FindOrdHistory})
        row->addWidget(w);
    row->addStretch(1);
    layout->addWidget(panel);
    FBook = new TKx2OrderHistoryBook(this);
    layout->addWidget(FBook, 1);
    connect(cbx_Condition, &QComboBox::currentIndexChanged, this,
            [this] { cbx_ConditionChange(); });
    connect(cbx_ByAccount, &QCheckBox::clicked, this, [this] { cbx_ByAccountClick(); });
    connect(btn_FindOrdHistory, &QPushButton::clicked, this, [this] { btn_FindOrdHistoryClick(); });
    eAccount->OnExit = [this](QObject*) { eAccountExit(); };
    connect(eAccount, &QLineEdit::editingFinished, this, [this] { eAccountExit(); });
    InitView();
    FBook->OnOpenPositionView = [this](QObject* sender, const QString& account) {
        OpenPositionView(sender, account);
    };
    FBook->ReloadOrders();
}

void TKx2OrderHistoryView::OpenPositionView(QObject* sender, const QString& account) {
    Q_UNUSED(sender);
    // The setting has to start with Y or y, so an empty value counts as off.
    if (!historyClientApp("ShowPositionView").startsWith(u'Y', Qt::CaseInsensitive))
        return;
    QString frame;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The external portfolio takes precedence over the "PositionView" setting, but only in mode 1
    // with an entitled session. Otherwise the setting decides: "Qux" in any letter case opens
    // "Position View", and everything else, an empty value included, opens "Position ViewEx".
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && session &&
        session->CheckEntitlement(QStringLiteral("ExternalPortfolio")))
        frame = QStringLiteral("ExternalPortfolioFrm");
    else if (historyClientApp("PositionView").compare(QLatin1String("Qux"), Qt::CaseInsensitive) != 0)
        frame = QStringLiteral("Position ViewEx");
    else
        frame = QStringLiteral("Position View");
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, frame, rt::joinCommaText({QStringLiteral("AccountID=") + account}));
}

TKx2OrderHistoryView::~TKx2OrderHistoryView() {
    // FList is set only by Find. Without it this view holds no share of the list, so there is
    // nothing to release and FBook is left to its parent widget.
    if (!FList)
        return;
    // The callback captures this view and must not stay behind on a list that may outlive it.
    if (TZUBHistoryList::GetInstance() == FList)
        FList->OnHistoryLoaded = nullptr;
    delete FBook;  // the rows point into the list
    FBook = nullptr;
    // Balances the single AcquireShared in btn_FindOrdHistoryClick, which is guarded by FList
    // being null and so runs once per view.
    TZUBHistoryList::ReleaseShared();
}

int TKx2OrderHistoryView::GetFrameCategory() const {
    return historyNewCategoryStyle() ? 10 : 5;
}
int TKx2OrderHistoryView::GetFrameGroupIndex() const {
    return historyNewCategoryStyle() ? 0 : 2;
}
int TKx2OrderHistoryView::GetFrameMenuItemIndex() const {
    return historyNewCategoryStyle() ? 17 : 19;
}
QString TKx2OrderHistoryView::GetMenuCaption() const {
    return historyText("Order History");
}

bool TKx2OrderHistoryView::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QStringLiteral("OrdHistory"));
}

TFrameKx2Base* TKx2OrderHistoryView::Clone() {
    return new TKx2OrderHistoryView;
}

void TKx2OrderHistoryView::InitView() {
    FBook->SetDateFilter(true);
    // Shown unless the setting starts with N or n; an empty value therefore shows the box.
    FBook->SetApprovalBoxVisible(
        !historyClientApp("ApprFilter").startsWith(u'N', Qt::CaseInsensitive));
    // Filling the box changes its index, which would run cbx_ConditionChange while the day counts
    // are still half built. The signals stay blocked until the method ends, and the handler is
    // called once by hand below.
    const QSignalBlocker block(cbx_Condition);
    cbx_Condition->clear();
    FDayCounts.clear();
    const QString days = historyClientApp("OrderHistDays");
    if (days.trimmed().isEmpty()) {
        FDayCounts = {1, 7, 30};
        for (const char* caption : {"Latest 1 Day", "Latest 7 Days", "Latest 30 Days"})
            cbx_Condition->addItem(historyText(caption));
    } else {
        // Each valid item adds one day count and one caption, so a box index is also the index
        // into FDayCounts. With "1,x,7" the x is skipped in both, leaving 1 at index 0 and 7 at
        // index 1.
        for (const QString& item : days.split(u',')) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            if (!ok)
                continue;
            FDayCounts << n;
            cbx_Condition->addItem(
                historyText("Latest %s Day(s)").replace(QLatin1String("%s"), item.trimmed()));
        }
    }
    bool ok = false;
    FAccountRequiredDays = historyClientApp("InputAcctHistDays").toInt(&ok);
    if (!ok)
        FAccountRequiredDays = 30;
    // If no item was a number the box is empty and the index is -1, which cbx_ConditionChange
    // treats as 0 days, so both dates are today.
    cbx_Condition->setCurrentIndex(FDayCounts.isEmpty() ? -1 : 0);
    cbx_ConditionChange();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    LockToOwnAccount(profile.Mode == 1 && !profile.GetIsMasterLogin());
}

void TKx2OrderHistoryView::LockToOwnAccount(bool value) {
    // Set before the handler runs, because cbx_ByAccountClick and takeAccount read it: under the
    // lock the edit stays disabled and its text is taken without ValidateAccountId. Passing false
    // clears the flag but does not enable any control.
    FLockedToAccount = value;
    if (!value)
        return;
    TUserProfile* profile = TUserProfile::GetInstance();
    // Must precede cbx_ByAccountClick, which copies this text into FAccount. Without a profile the
    // account is empty and ValidateAccountInput then refuses every Find.
    eAccount->setText(profile ? profile->UserID : QString());
    // setChecked does not emit clicked, the signal connected in the constructor, so the handler
    // has to be called explicitly.
    cbx_ByAccount->setChecked(true);
    cbx_ByAccountClick();
    cbx_ByAccount->setEnabled(false);
    eAccount->setEnabled(false);
}

void TKx2OrderHistoryView::cbx_ConditionChange() {
    // Each change starts again from the free state, so that an account demanded by a long period
    // is no longer demanded once a shorter one is chosen.
    if (!FLockedToAccount) {
        cbx_ByAccount->setEnabled(true);
        cbx_ByAccount->setChecked(false);
        cbx_ByAccountClick();
    }
    const int index = cbx_Condition->currentIndex();
    const int n = index >= 0 && index < FDayCounts.size() ? FDayCounts.at(index) : 0;
    // Dates are written in one explicit form; the program's date format plays no part.
    const QDate today = rt::Clock::now().date();
    // With 7 days chosen on the 15th the range runs from the 8th to the 15th. Both ends derive
    // from one reading of the clock, so they cannot disagree around midnight.
    FFromDate = today.addDays(-n).toString(QStringLiteral("yyyy-MM-dd"));
    FToDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    // With the default periods and the default threshold of 30, choosing 1 or 7 days leaves the
    // account optional, while 30 ticks the box and disables it so that the user cannot untick it.
    if (n >= FAccountRequiredDays && !FLockedToAccount) {
        cbx_ByAccount->setChecked(true);
        cbx_ByAccountClick();
        cbx_ByAccount->setEnabled(false);
    }
}

void TKx2OrderHistoryView::cbx_ByAccountClick() {
    const bool on = cbx_ByAccount->isChecked();
    lbl_Account->setEnabled(on);
    eAccount->setEnabled(on && !FLockedToAccount);
    // Unticking drops the account although the edit keeps its text, so Find then passes an empty
    // account. Ticking again takes the text back through takeAccount.
    FAccount.clear();
    if (on)
        takeAccount();
}

void TKx2OrderHistoryView::takeAccount() {
    // The locked account is the session's own; any other passes the edit's check first, as
    // on leaving the edit, so no account the user cannot see is asked for.
    FAccount.clear();
    if (FLockedToAccount || eAccount->ValidateAccountId())
        FAccount = eAccount->text().trimmed();
}

void TKx2OrderHistoryView::eAccountExit() {
    takeAccount();
}

bool TKx2OrderHistoryView::ValidateAccountInput() {
    // The edit may have changed since it was left (Find pressed by its shortcut).
    if (cbx_ByAccount->isChecked())
        takeAccount();
    // Covers both an edit left blank and an account refused by ValidateAccountId, since
    // takeAccount leaves FAccount empty in either case.
    if (cbx_ByAccount->isChecked() && FAccount.isEmpty()) {
        rt::ShowMessage(historyText("Find By Account,Please Input Account!"));
        return false;
    }
    return true;
}

void TKx2OrderHistoryView::btn_FindOrdHistoryClick() {
    if (!ValidateAccountInput())
        return;
    // Made at the first Find, when the session and its mode are known (the menu's prototype
    // view is made before the login).
    if (!FList)
        FList = TZUBHistoryList::AcquireShared(makeModeList);
    TZUBHistoryList* list = FList;
    // Attached before LoadHistory so that a completion reported during the call is not missed. For
    // the other list types the direct ReloadOrders below is the only refresh.
    if (dynamic_cast<TAEZUBHistoryList*>(list))
        list->OnHistoryLoaded = [this](TZUBHistoryList*) { HistoryLoaded(); };
    // The rows point into the list, which the load empties first.
    FBook->ClearRows();
    list->LoadHistory(FAccount, FFromDate, FToDate);
    FBook->ReloadOrders();
}

void TKx2OrderHistoryView::HistoryLoaded() {
    FBook->ReloadOrders();
}

QList<TZubButton*> TKx2OrderHistoryView::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // The button is requested once and reused by later calls. If the factory returns none, the
    // view works without it and the filter panel stays visible.
    if (!FShowHideBtn && (FShowHideBtn = TZubBtnFactory::GetInstanse().GetButton(1))) {
        FShowHideBtn->Status = 1;
        FShowHideBtn->OnClick = [this](TZubButton* b) {
            if (b->ButtonID != 3)
                return;
            b->Status = b->Status == 1 ? 0 : 1;
            ApplyFilterPanelState();
        };
    }
    if (FShowHideBtn)
        buttons << FShowHideBtn.data();
    ApplyFilterPanelState();
    CaptionButtons = buttons;
    return buttons;
}

void TKx2OrderHistoryView::ApplyFilterPanelState() {
    const bool shown = !FShowHideBtn || FShowHideBtn->Status == 1;
    // The panel is a local variable of the constructor, so it is found by the object name given
    // there; the two names must stay the same or the toggle stops working without any error.
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("pnl_FindOrdHistory")))
        panel->setVisible(shown);
}

QByteArray TKx2OrderHistoryView::GetLayoutData() {
    QStringList pairs;
    // A view whose button has not been made saves 1, the shown state.
    pairs << QStringLiteral("ShowHideBtn=%1").arg(FShowHideBtn ? FShowHideBtn->Status : 1);
    pairs << QStringLiteral("Color=") +
                 TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    QObject owner;
    auto* info = new TOrderBookInfo(&owner, FBook);
    pairs << QStringLiteral("FormData=") + WriteViewInfos({info});
    // SetLayoutData looks up "ShowHideBtn" and "FormData" by name, so a renamed key would make
    // existing layouts lose that part.
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2OrderHistoryView::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    // A layout without the key leaves the panel as it is. The button must already exist, so
    // GetZubButton has to run before a saved hidden state can take effect.
    if (values.IndexOfName(QStringLiteral("ShowHideBtn")) >= 0 && FShowHideBtn) {
        FShowHideBtn->Status = values.Values(QStringLiteral("ShowHideBtn")).toInt();
        ApplyFilterPanelState();
    }
    const QString formData = values.Values(QStringLiteral("FormData"));
    if (formData.isEmpty())
        return;
    QObject owner;
    QList<TOrderBookInfo*> infos;
    try {
        infos = ReadViewInfos(formData, &owner);
    } catch (const std::exception&) {
        return;  // a layout that is no description keeps the book as it is
    }
    if (infos.isEmpty())
        return;
    // GetLayoutData writes one description, that of the book, so only the first is used.
    TOrderBookInfo& info = *infos.first();
    // Columns the history book does not offer go, with their widths and sort entries.
    KeepAvailableColumns(info);
    info.ApplyToView(FBook);
    FBook->ApplySort();
    // The null test matters before the first Find: FList is null then, and if no shared list
    // exists either, the comparison alone would succeed.
    if (TZUBHistoryList::GetInstance() == FList && FList)
        FBook->ReloadOrders();
}

void TKx2OrderHistoryView::KeepAvailableColumns(TOrderBookInfo& info) {
    FilterSavedColumns(info, FBook->GetColumnCatalog());
}
