/*
 * Shows one account as summary rows above a grid of its positions, and lets the user close
 * positions or copy one into an order. Clone makes the working view: the constructor builds the
 * controls, then InitializeAcctInfo reads the settings, registers the listeners and sets the first
 * account. Events from the models end in UpdateView for the summary and UpdatePortfolio for the
 * positions, which drop what concerns other accounts. FCurrentRows and FPositionColumns map grid
 * rows and columns to ids, so a change to them needs the grid rebuilt before its values are
 * filled.
 */
#include "Kx2AccountInfoView.h"

#include "AccountModel.h"
#include "AcctEdit.h"
#include "BrowserFrame/BrowserFrame.h"
#include "AEAccountModel.h"
#include "ClientPortfolioClass.h"
#include "colList.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "eButton.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BankAccount.h"
#include "Kx2BaseSessionModel.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "KX2WarningBox.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtDownload.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>
#include <numeric>
#include <cmath>

namespace acctinfo {

// Registers the view while static objects are initialised. The factory's view has its controls but
// neither settings nor listeners; those come with Clone.
struct RegisterAccountInfo {
    RegisterAccountInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2AccountInfoFrm); });
    }
} registerAccountInfo;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Tests the first letter alone: "Y", "yes" and "Yes" count as set, while an empty or absent
// setting counts as off.
bool yes(const QString& text) {
    return text.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

bool clientAppYes(const QString& key) {
    return yes(config().GetStrValue(QStringLiteral("CLIENT APP"), key));
}

QString clientApp(const QString& key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

QString preference(const QString& key) {
    return config().GetStrValue(QStringLiteral("Preference"), key);
}

// Read again on each call, so a text fetched after a change of language comes in the new one.
int language() {
    return config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
}

QString text(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(QString::fromLatin1(id), language());
}

// Without a session the answer is false. A caller that negates it, as GetIsVisible does, therefore
// takes the opposite branch before login.
bool entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

// Quantities are sums of doubles and may miss zero by a rounding error: 0.1 + 0.2 - 0.3 gives
// about 5.6e-17, which counts as zero here, while 0.001 does not.
bool negligible(double value, double limit = 1e-6) {
    return std::fabs(value) < limit;
}

// The colour the user's scheme sets under key; false when it sets none there.
bool schemeSetsColor(const QString& key, rt::TColor& colour) {
    // The "Color" preference names the configuration section of the scheme; while it is empty, the
    // section called "Color" itself is read.
    const QString scheme = preference(QStringLiteral("Color"));
    return config().ReadColorValue(scheme.isEmpty() ? QStringLiteral("Color") : scheme, key, colour);
}

// The result of the lookup is dropped on purpose of the fallback: colour starts out holding it, so
// it stands when the lookup writes nothing.
rt::TColor schemeColor(const QString& key, rt::TColor fallback = 0) {
    rt::TColor colour = fallback;
    schemeSetsColor(key, colour);
    return colour;
}

// The position columns of both styles: id, label, alignment, classic and long/short token.
struct PositionVocabulary {
    // The id ties a column to its cell values, its label and its saved layout. A null token means
    // that style doesn't offer the column: "Prev" is known to the classic style but not to the
    // long/short one.
    int id;
    const char* label;
    int align;
    const char* classic;
    const char* longShort;
};
// UpdatePortfolio fills its cells by these ids and saved layouts hold them too, so a changed id
// would lose saved columns and leave cells blank.
constexpr PositionVocabulary kPositionColumns[] = {
    {0, "Symbol", 1, "SYMBOL", "SYMBOL"}, {1, "Prev", 0, "Prev", nullptr},
    {2, "Vouc", 0, "Vouc", nullptr},      {3, "B", 0, "Buy", nullptr},
    {4, "S", 0, "Sell", nullptr},         {5, "Net", 0, "Net", "Net"},
    {6, "Covered", 0, "Covered", "Covered"}, {11, "L/S", 1, nullptr, "L/S"},
    {16, "P.Net", 0, nullptr, "P.Net"},   {19, "T.Net", 0, nullptr, "T.Net"},
};

// Keeps the order of the setting and drops unknown tokens without a word. In the classic style
// "Buy, net,foo" gives ids 3 and 5: blanks are trimmed and case is ignored. A token given twice
// gives two columns.
QList<TPositionColumn> parsePositionColumns(const QString& commaText, int style) {
    QList<TPositionColumn> columns;
    for (const QString& raw : commaText.split(u',', Qt::SkipEmptyParts)) {
        const QString token = raw.trimmed();
        for (const PositionVocabulary& v : kPositionColumns) {
            const char* name = style == 1 ? v.longShort : v.classic;
            if (name && token.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                columns.append({v.id, QString::fromLatin1(v.label), v.align});
                break;
            }
        }
    }
    return columns;
}

// The columns of a saved list that the available list has, in the saved order.
template <class Column>
QList<Column> filterSaved(const QString& saved, const QList<Column>& available) {
    // Matches by id alone; label and alignment come from the available list, so an old layout
    // still gets today's captions. Saved ids 5, 99, 0 against available 0, 1, 5 give 5, 0. If none
    // match, the result is empty.
    TcolList list;
    list.ReadObjectsFromString(saved);
    QList<Column> kept;
    for (int i = 0; i < list.getCount(); ++i) {
        const PColinfo info = list.getColInfo(i);
        for (const Column& c : available)
            if (info && c.id == info->attr) {
                kept.append(c);
                break;
            }
    }
    return kept;
}

template <class Column>
QString writeColumns(const QList<Column>& columns, bool idAsLabel) {
    // The id goes in as the column's attribute, which filterSaved reads back. idAsLabel changes
    // just the label that is written beside it.
    TcolList list;
    for (const Column& c : columns)
        list.AddColumn(c.id, idAsLabel ? QString::number(c.id) : c.label, c.align, 0, -1, csNormal);
    return list.WriteObjectsToString();
}

}  // namespace acctinfo

using namespace acctinfo;

// Joins the id to the prefix as plain text, so the prefix must already end where the id belongs: a
// prefix ending in "acct=" and the id "A 1" end in "acct=A%201". The encoding also stops an id
// with "&" or "#" from changing the rest of the address.
QString AccountDetailUrl(const QString& prefix, const QString& accountId) {
    const QString base = prefix.trimmed();
    const QUrl url(base);
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool local = url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
                       (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
    // Anything but https is refused, except http to this machine, so the account id doesn't cross
    // a network in clear text. The caller gets an empty string and must not open it.
    if (base.isEmpty() || !url.isValid() || !(secure || local))
        return {};
    return base + QString::fromLatin1(QUrl::toPercentEncoding(accountId.trimmed()));
}

TKx2AccountInfoFrm::TKx2AccountInfoFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2AccountInfoFrm"));
    buildControls();
}

TKx2AccountInfoFrm::~TKx2AccountInfoFrm() {
    // Set before anything is torn down: the listeners test it, and a callback that arrives during
    // the steps below then returns at once.
    m_destroying = true;
    m_handles.clear();
    // Takes back the two requests that FAggregatedSubAcctMenuClick made when aggregation was
    // switched on, so they don't outlive the view that asked for them.
    if (FAggregated) {
        if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
            portfolios->RequestSubAccountCalc(false);
        if (TAccountModel* model = accounts())
            model->SetNeedAggregated(false);
    }
    m_inUse.ReleaseAll();
    // The detail window has no parent, so Qt doesn't delete it with the view. The guarded pointer
    // is null if the window was never made or is already gone, and deleting null does nothing.
    delete m_detailWindow.data();
}

void TKx2AccountInfoFrm::buildControls() {
    resize(338, 492);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelLogo = new QFrame(this);
    panelLogo->setObjectName(QStringLiteral("panelLogo"));
    panelLogo->setFixedHeight(77);
    panelLogo->hide();
    layout->addWidget(panelLogo);

    panelAccount = new QFrame(this);
    panelAccount->setObjectName(QStringLiteral("panelAccount"));
    panelAccount->setFixedHeight(29);
    panelAccount->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panelAccount);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    Label1 = new QLabel(QStringLiteral("Account"), panelAccount);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedWidth(50);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    FMyAccountEdit = new TAccountEdit(panelAccount);
    FMyAccountEdit->setObjectName(QStringLiteral("FMyAccountEdit"));
    FMyAccountEdit->OnExit = [this](QObject*) { FMyAccountEditChange(); };
    // Enter takes the typed account as leaving the box does: the view has no other field
    // the user would move on to.
    FMyAccountEdit->ExitOnEnter = true;
    fitAccountEdit();
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new Fennick::TeButton(panelAccount);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        return b;
    };
    btnMoreInfo = button("btnMoreInfo", QStringLiteral("More Info"));
    btnMoreInfo->hide();
    btnRefresh = button("btnRefresh", QStringLiteral("&Refresh"));
    btnRefresh->hide();
    btnClosePosition = button("btnClosePosition", QStringLiteral("&Close"));
    cbCurrency = new Fennick::TColorCombobox(panelAccount);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    cbCurrency->setFixedWidth(60);
    // Being hidden is also the flag for "no currency choice" throughout this class. isHidden()
    // tells an explicit hide, whereas isVisible() would also be false while the whole view sits
    // behind another tab.
    cbCurrency->hide();
    btnBankAccount = button("btnBankAccount", QStringLiteral("Bank Account"));
    btnBankAccount->setFixedWidth(105);
    btnBankAccount->hide();
    row->addWidget(Label1);
    row->addWidget(FMyAccountEdit, 1);
    row->addWidget(btnMoreInfo);
    row->addWidget(btnRefresh);
    row->addWidget(btnClosePosition);
    row->addWidget(cbCurrency);
    row->addWidget(btnBankAccount);
    layout->addWidget(panelAccount);
    connect(btnMoreInfo, &QPushButton::clicked, this, [this] { btnMoreInfoClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnClosePosition, &QPushButton::clicked, this, [this] { btnClosePositionClick(); });
    connect(btnBankAccount, &QPushButton::clicked, this, [this] { btnBankAccountClick(); });
    // Qt emits activated when the user picks an entry, not when code sets the index.
    // fillCurrencies can thus restore a choice without a refill, and code that wants one calls
    // cbCurrencyChange itself, as SetLayoutData does.
    connect(cbCurrency, qOverload<int>(&QComboBox::activated), this, [this] { cbCurrencyChange(); });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    layout->addWidget(Splitter1, 1);

    // A panel of the splitter that holds one grid.
    auto gridPanel = [this](const char* panelName, const char* gridName, int cols, int fixedRows, int colWidth,
                            QFrame*& panel) {
        panel = new QFrame(Splitter1);
        panel->setObjectName(QString::fromLatin1(panelName));
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* grid = new rt::TStringGrid(panel);
        grid->setObjectName(QString::fromLatin1(gridName));
        // A figure that grows past its column (a new total, a larger font) widens it.
        grid->OnTextOverflow = [g = grid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
        // The panel may be narrower than its columns (the 3 in 1 workspace's third): the grid
        // scrolls to them.
        grid->setScrollBars(true);
        grid->setColCount(cols);
        grid->setRowCount(fixedRows + 1);
        grid->setFixedRows(fixedRows);
        grid->setFixedCols(0);
        grid->setDefaultColWidth(colWidth);
        grid->setDefaultRowHeight(22);
        inner->addWidget(grid);
        return grid;
    };
    FMyGridView = gridPanel("panelAccountInfo", "FMyGridView", 2, 0, 145, panelAccountInfo);
    // The summary has no caption row, so it starts without rows and setAcctInfoView sets their
    // number. Row r of the grid is entry r of FCurrentRows from then on.
    FMyGridView->setRowCount(0);
    PositionGrid = gridPanel("panelPosition", "PositionGrid", 7, 1, 50, panelPosition);
    PositionGrid->setColSizing(true);
    // The summary keeps the height it was given or dragged to; the positions take the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    applySummaryHeight();
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        // m_acctHeight is the height the user asked for. It changes on a drag or when a layout is
        // read, not when applySummaryHeight has to squeeze the panel, so a view made small and
        // large again gets its old height back.
        m_acctHeight = Splitter1->sizes().value(0, m_acctHeight);
        FrameResize();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Font1 = item(PopupMenu1, "Font1", QStringLiteral("Font"));
    AcctInfoCustomizeColumn = item(PopupMenu1, "AcctInfoCustomizeColumn", QStringLiteral("Customize Column"));
    DecodeAsSimplifiedChinese1 =
        item(PopupMenu1, "DecodeAsSimplifiedChinese1", QStringLiteral("Decode As Simplified Chinese"));
    DecodeAsTraditionalChinese1 =
        item(PopupMenu1, "DecodeAsTraditionalChinese1", QStringLiteral("Decode As Traditional Chinese"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Font2 = item(PopupMenu2, "Font2", QStringLiteral("Font"));
    SelfOrderPos = item(PopupMenu2, "SelfOrderPos", QStringLiteral("Show position added by login user ONLY"));
    SelfOrderPos->setCheckable(true);
    SelfOrderPos->setVisible(false);
    CustomizeColumn1 = item(PopupMenu2, "CustomizeColumn1", QStringLiteral("Customize Column"));
    FAggregatedSubAcctMenu = item(PopupMenu2, "FAggregatedSubAcctMenu", QStringLiteral("Aggregated Sub-account"));
    FAggregatedSubAcctMenu->setCheckable(true);
    NotAdjustColWidthMenu =
        item(PopupMenu2, "NotAdjustColWidthMenu", QStringLiteral("Not Auto Adjust Column Width"));
    NotAdjustColWidthMenu->setCheckable(true);
    DetailPos = item(PopupMenu2, "DetailPos", QStringLiteral("Detail Position"));
    DetailPos->setVisible(false);
    CloseAllPosition = item(PopupMenu2, "CloseAllPosition", QStringLiteral("Close All Position"));
    CloseAllPosition->setVisible(false);
    FOptionsPayOff = item(PopupMenu2, "FOptionsPayOff", QStringLiteral("Options Pay-Off"));
    FOptionsPayOff->setVisible(false);
    connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });
    connect(AcctInfoCustomizeColumn, &QAction::triggered, this, [this] { ShowAcctInfCustomColumnForm(); });
    connect(CustomizeColumn1, &QAction::triggered, this, [this] { ShowCustomColumnForm(); });
    connect(Font2, &QAction::triggered, this, [this] { Font1Click(); });
    connect(FAggregatedSubAcctMenu, &QAction::triggered, this, [this] { FAggregatedSubAcctMenuClick(this); });
    connect(NotAdjustColWidthMenu, &QAction::triggered, this, [this] { NotAdjustColWidthMenuClick(); });
    connect(DetailPos, &QAction::triggered, this, [this] { DetailPositionClick(); });
    connect(CloseAllPosition, &QAction::triggered, this, [this] { CloseAllPositionClick(); });
    connect(FOptionsPayOff, &QAction::triggered, this, [this] { FOptionsPayOffClick(); });
    connect(SelfOrderPos, &QAction::triggered, this, [this] { UpdatePortfolio(nullptr, nullptr); });
    // Hands the model the account id and the code page. The summary isn't touched here: the name
    // cell is rewritten by the ACCTENCODINGUPDATE listener.
    auto decode = [this](int codePage) {
        if (FAccountId.isEmpty())
            return;
        if (TAccountModel* model = accounts())
            model->EncodingUpdate(FAccountId, afDisplayAcctName, codePage);
    };
    connect(DecodeAsSimplifiedChinese1, &QAction::triggered, this, [decode] { decode(936); });
    connect(DecodeAsTraditionalChinese1, &QAction::triggered, this, [decode] { decode(950); });

    FMyGridView->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos, bool) {
        const QPoint cell = FMyGridView->MouseToCell(pos);
        // The decode entries make sense on the account name alone, so they show when the press
        // lands on the value cell of row id 21. The row is checked against FCurrentRows because a
        // press below the last row has no entry there. This is settled on each press, before the
        // menu opens.
        const bool onName = cell.x() == 1 && cell.y() >= 0 && cell.y() < FCurrentRows.size() &&
                            FCurrentRows[cell.y()].id == 21 && clientAppYes(QStringLiteral("SupportMultiLang"));
        DecodeAsSimplifiedChinese1->setVisible(onName);
        DecodeAsTraditionalChinese1->setVisible(onName);
        if (button == Qt::RightButton)
            PopupMenu1->popup(FMyGridView->mapToGlobal(pos));
    };
    PositionGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos, bool) {
        if (button == Qt::RightButton)
            PopupMenu2->popup(PositionGrid->mapToGlobal(pos));
    };
    PositionGrid->OnDblClick = [this](QPoint) { PositionGridDblClick(); };
}

TAccountModel* TKx2AccountInfoFrm::accounts() const {
    // A host's alternate model goes before the global one. The result may be null, and the callers
    // test for that.
    return FAlternateAccountModel ? FAlternateAccountModel : TAccountModel::GetInstance();
}

// The account's own record, whatever currency is chosen; displayedAccount gives the record of the
// CNY twin instead while CNY is selected.
TAccount* TKx2AccountInfoFrm::currentAccount() const {
    TAccountModel* model = accounts();
    return model && !FAccountId.isEmpty() ? model->GetAccountInfo(FAccountId) : nullptr;
}

QString TKx2AccountInfoFrm::GetMenuCaption() const {
    return text("Account Info");
}

QString TKx2AccountInfoFrm::GetTitleCaption() const {
    // The title in the session's language: the window takes it as it stands whenever the
    // account (and with it the caption) changes, long after the window translated its first.
    const auto shown = [](const char* id) { return rt::moduleText(text(id)); };
    const QString caption = shown("Account Info");
    TAccount* account = FAggregated ? currentAccount() : nullptr;
    // The suffix needs aggregation switched on, a master account and a client class other than
    // "F". An aggregated master of class "S" with RoleType 10 reads "Account Info - Aggregated
    // Cross Out"; with another RoleType it reads "Aggregated Non-Cross Out".
    if (!account || !account->GetIsMasterAcct() || account->ClientClass == QLatin1String("F"))
        return caption;
    if (account->RoleType == 10)
        return caption + QStringLiteral(" - ") + shown("Aggregated Cross Out");
    return caption + QStringLiteral(" - ") + shown("Aggregated Non-Cross Out");
}

bool TKx2AccountInfoFrm::GetIsVisible() const {
    if (clientApp(QStringLiteral("ShowAccountInfo")).startsWith(QLatin1Char('N'), Qt::CaseInsensitive))
        return false;
    // The opposite of the test in the view without positions, so the entitlement decides which of
    // the two a session sees. Without a session this one is shown.
    return !entitled(QStringLiteral("NonNetOffPosition"));
}

void TKx2AccountInfoFrm::ProcessShowEvent(QObject* sender) {
    TFrameKx2Base::ProcessShowEvent(sender);
    // FrameResize does nothing while the position panel is hidden, so fonts, row heights and
    // column widths are worked out again when the view is shown.
    updateFont();
}

// Makes a fresh view with the current settings and copies neither account nor layout from this
// one. The caller owns the result.
TFrameKx2Base* TKx2AccountInfoFrm::Clone() {
    auto* frame = new TKx2AccountInfoFrm;
    frame->InitializeAcctInfo(frame);
    return frame;
}

void TKx2AccountInfoFrm::initializeFrame() {
    const bool iMode = TKx2ApplicationProfile::GetInstance().Mode == 1;
    // Summary column sets: the default kind first, then stock and futures fall back to it.
    QString defaultText = clientApp(QStringLiteral("Default_AccountInfoColumn"));
    if (defaultText.trimmed().isEmpty())
        defaultText = DefaultSummaryColumnText(iMode);
    const QString kinds[3] = {defaultText, clientApp(QStringLiteral("Stock_AccountInfoColumn")),
                              clientApp(QStringLiteral("Futures_AccountInfoColumn"))};
    for (int k = 0; k < 3; ++k) {
        const QString t = kinds[k].trimmed().isEmpty() ? defaultText : kinds[k];
        // Both lists start equal: m_available stays as configured, while m_shown follows the
        // user's choice and saved layouts. A blank stock or futures setting takes the default
        // text, so the kinds differ just where the configuration says so.
        m_available[k] = m_shown[k] = ParseSummaryColumns(t);
    }
    InitialSpecialColorColumnList();
    m_cnySuffix = preference(QStringLiteral("CNYAcctSuffix")).trimmed();
    // The suffix turns an account id into that of its CNY twin: with the default, "A1" has the
    // twin "A1_CNY". An empty suffix would make the two ids the same, hence the default.
    if (m_cnySuffix.isEmpty())
        m_cnySuffix = QStringLiteral("_CNY");
    // CNY mode and the multi-currency list exclude each other. In CNY mode a second currency means
    // a second account record; in multi-currency mode it means another view of the same record.
    m_cnyMode = !config().IsMultiCurrency() && !preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty();
    FTradeMarkets.clear();
    // The profile exists once a user is logged in; before that there are no trade markets.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TUserProfile* profile = session && !session->GetLoginID().isEmpty() ? TUserProfile::GetInstance() : nullptr;
    // A market's place in this list makes the id of its Period row, 200 plus the index, and tests
    // for such rows end at 299. The list must therefore keep its order while rows built from it
    // are shown.
    if (profile)
        for (const QString& market : profile->GetExchageTradeList())
            if (!market.trimmed().isEmpty())
                FTradeMarkets.append(market.trimmed());
    m_closeTodayMarkets = clientApp(QStringLiteral("CloseTodayMarket")).split(u',', Qt::SkipEmptyParts);
    for (QString& m : m_closeTodayMarkets)
        m = m.trimmed();
    // SHFE is in the list whatever the configuration says. The entries are trimmed first, so that
    // " SHFE" from the setting is recognised and not added twice. ClosePositionByPortfolio looks
    // up a position's exchange here.
    if (!m_closeTodayMarkets.contains(QStringLiteral("SHFE")))
        m_closeTodayMarkets.append(QStringLiteral("SHFE"));
    m_moreInfoUrl = clientApp(QStringLiteral("ACCTINFO_URL"));
    m_showMoreInfo = clientAppYes(QStringLiteral("ShowMoreOnAcctInfo")) && !m_moreInfoUrl.trimmed().isEmpty();
    FAccountInfoStyle = config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("AcctInfoStyle"));
    readPositionColumns();
    m_qtyPrecision = config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("QtyPrecision"));
    m_trimZeros = !yes(preference(QStringLiteral("ShowZeroDecimal")));
    readMarginPreferences();
    m_displayZeroQty = yes(preference(QStringLiteral("DisplayZeroQty")));
    SelfOrderPos->setVisible(clientAppYes(QStringLiteral("SelfOrderPosition")));
    m_allowAggregated = clientAppYes(QStringLiteral("PVAllowAggregatedSubAcct")) &&
                        !TKx2ApplicationProfile::GetInstance().GetIsPureIMode();
    // Either road is enough: the position view is switched on and isn't the "Qux" one, or the
    // session has the entitlement. ResetRightClickMenu then also asks for an account.
    m_allowDetailPosition =
        (clientAppYes(QStringLiteral("ShowPositionView")) &&
         clientApp(QStringLiteral("PositionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) != 0) ||
        entitled(QStringLiteral("NonNetOffPosition"));
    FOptionsPayOff->setVisible(entitled(QStringLiteral("PayOff")));
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    btnBankAccount->setVisible(clientAppYes(QStringLiteral("ShowBankAcct")) && (mode == 0 || mode == 2));
    btnMoreInfo->setVisible(m_showMoreInfo);
    FClosePositionEnabled = entitled(QStringLiteral("ORDClosePosition"));
    // In Mode 1 the account box can be used by a master login alone; another login keeps the
    // account it was given.
    if (mode == 1)
        FMyAccountEdit->setEnabled(TKx2ApplicationProfile::GetInstance().GetIsMasterLogin());
}

void TKx2AccountInfoFrm::readPositionColumns() {
    QString classic = clientApp(QStringLiteral("AcctInfo_PosCol"));
    if (classic.trimmed().isEmpty())
        classic = QStringLiteral("SYMBOL,Prev,Vouc,Buy,Sell,Net,Covered");
    QString longShort = clientApp(QStringLiteral("AcctInfo_CNPosCol"));
    if (longShort.trimmed().isEmpty())
        longShort = QStringLiteral("SYMBOL,L/S,P.Net,T.Net,Net,Covered");
    m_posAvailable[0] = m_posShown[0] = parsePositionColumns(classic, 0);
    m_posAvailable[1] = m_posShown[1] = parsePositionColumns(longShort, 1);
    // The parser takes the fixed labels of the table, but ids 3 and 4 have captions that depend on
    // the configuration. The second pass sets those, so the grid shows the same captions that the
    // customise form offers and matches against.
    for (auto& list : m_posAvailable)
        for (TPositionColumn& c : list)
            c.label = positionLabel(c.id);
    for (auto& list : m_posShown)
        for (TPositionColumn& c : list)
            c.label = positionLabel(c.id);
}

// With non-netted markets the B and S columns serve two kinds of row. The part after the slash is
// for rows whose symbol UpdatePortfolio marks with a star: their cells hold the net of the long or
// of the short leg instead of the bought or sold quantity.
QString TKx2AccountInfoFrm::positionLabel(int id) const {
    const bool nonNet = !config().NonNetOffMarkets().isEmpty() || clientAppYes(QStringLiteral("ChangeUIA"));
    if (id == 3)
        return nonNet ? QStringLiteral("B/*LNet") : QStringLiteral("B");
    if (id == 4)
        return nonNet ? QStringLiteral("S/*SNet") : QStringLiteral("S");
    for (const PositionVocabulary& v : kPositionColumns)
        if (v.id == id)
            return QString::fromLatin1(v.label);
    return {};
}

void TKx2AccountInfoFrm::InitialUI() {
    // An optional logo above the account line.
    const QString logo = QStringLiteral("./picture/Logo_AccountInfo.bmp");
    // The path is relative to the working directory of the process. A picture that exists but
    // can't be loaded leaves the panel hidden and is logged.
    if (QFile::exists(logo)) {
        QPixmap picture;
        if (picture.load(logo)) {
            auto* image = new QLabel(panelLogo);
            image->setObjectName(QStringLiteral("ImageLogo"));
            image->setPixmap(picture.scaled(250, 75));
            image->setGeometry(41, 1, 250, 75);
            panelLogo->show();
        } else {
            zubLogMsg(QStringLiteral("Load logo file failed.use default logo"), zubLogInfo);
        }
    } else {
        panelLogo->setFixedHeight(0);
    }
    // The box must be filled and shown first: setDefEqualToCur returns at once on a hidden box,
    // and it compares the wanted code with the first entry.
    fillCurrencies();
    setDefEqualToCur(preference(QStringLiteral("AccountDispCur")).trimmed());
    ResetRightClickMenu(QString());
}

// An entry "=USD" asks for the whole account converted to USD, unlike "USD", which shows the part
// held in that currency; UpdateView tells them apart by the equals sign. With "HKD, USD" in the
// box, the code USD appends and selects "=USD", while HKD, the first entry, just selects that
// entry.
void TKx2AccountInfoFrm::setDefEqualToCur(const QString& code) {
    if (code.isEmpty() || cbCurrency->isHidden() || cbCurrency->currentText() == QStringLiteral("=") + code)
        return;
    // A converted entry is added at the end, so the last place is where an earlier one would be.
    // It is taken out first, so that a changed preference replaces it.
    const int last = cbCurrency->count() - 1;
    if (last >= 0 && cbCurrency->itemText(last).contains(u'='))
        cbCurrency->removeItem(last);
    if (cbCurrency->count() > 0 && code != cbCurrency->itemText(0)) {
        cbCurrency->addItem(QStringLiteral("=") + code);
        cbCurrency->setCurrentIndex(cbCurrency->count() - 1);
    } else {
        cbCurrency->setCurrentIndex(0);
    }
}

void TKx2AccountInfoFrm::fillCurrencies() {
    TUserConfigMgr& cfg = config();
    // Taken before clear() wipes it, so that the user's choice can be found again in the new list.
    const QString previous = cbCurrency->currentText();
    cbCurrency->clear();
    if (!cfg.IsMultiCurrency()) {
        // A single-currency desk shows the CNY twin of an account as the second currency.
        if (m_cnyMode) {
            cbCurrency->addItems({QStringLiteral("HKD"), QStringLiteral("CNY")});
            // findText gives -1 when the former text isn't in the list, and qMax turns that into
            // the first entry.
            cbCurrency->setCurrentIndex(qMax(0, cbCurrency->findText(previous)));
            cbCurrency->show();
        } else {
            cbCurrency->hide();
        }
        return;
    }
    QStringList codes;
    if (TAccountModel* model = accounts())
        codes = model->GetAloneCurrencyList(FAccountId);
    codes.removeAll(QString());
    for (QString& c : codes)
        c = c.trimmed();
    const QString sortText = clientApp(QStringLiteral("CurrencySort"));
    // The currencies named in the setting come first, in its order, and the rest follow by name.
    // Codes USD, HKD, CNY with the setting "CNY" and base HKD become CNY, HKD, USD here, and HKD,
    // CNY, USD after the base is moved to the front. A code in the setting that the account lacks
    // is not added.
    if (!sortText.trimmed().isEmpty()) {
        codes.sort();
        QStringList front;
        for (const QString& s : sortText.split(u',', Qt::SkipEmptyParts))
            if (codes.removeAll(s.trimmed()) > 0)
                front.append(s.trimmed());
        codes = front + codes;
    }
    // The base currency is put first even when the model didn't list it. UpdateView treats it as
    // the plain, unconverted account, so the box needs to offer it.
    const QString base = TCurrencyProcessor::BaseCurrency();
    codes.removeAll(base);
    codes.prepend(base);
    cbCurrency->addItems(codes);
    cbCurrency->setCurrentIndex(0);
    // A choice that is no longer in the list falls back to the base currency selected above.
    const int again = cbCurrency->findText(previous);
    if (!previous.isEmpty() && again >= 0)
        cbCurrency->setCurrentIndex(again);
    cbCurrency->show();
}

// Does its work once per view and ignores a call that names another frame. It must run before a
// layout is read, since saved columns are checked against the lists it loads.
void TKx2AccountInfoFrm::InitializeAcctInfo(TKx2AccountInfoFrm* frame) {
    if (frame != this || m_initialized)
        return;
    m_initialized = true;
    // The steps build on each other: InitialUI fills the currency box from the modes read here,
    // and the hints need the column sets.
    initializeFrame();
    InitialUI();
    resetColumnHintMap();
    GetFormulaMapList(clientApp(QStringLiteral("FormulaURL")));
    registerListeners();
    SetEnableClosePosition(FClosePositionEnabled);
    if (FClosePositionEnabled) {
        // The orders belong to ClosePositionByPortfolio, which frees them as soon as this call
        // returns. A null service means that nothing is placed.
        OnCloseOrders = [](const QList<TzubOrder*>& orders, QObject* sender) {
            TOrderActionControl* service = TOrderActionControl::GetInstance();
            return service && service->PlaceOrderList(orders, sender, true);
        };
    }
    OnCopyOrder = [this](TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(this, order);
    };
    // Fonts and colours come before the rows, because setAcctInfoView puts TitleFont and the
    // special colours into the cells it makes.
    updateFont();
    updateColor(nullptr, nullptr);
    setAcctInfoView();
    // The position grid shows its captions before any account does (the desk may open the
    // view with none chosen yet).
    SetPosView();
    // An empty selection equals the still empty FAccountId, so SetAccount then returns at once and
    // the grids keep their captions without values.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2AccountInfoFrm::registerListeners() {
    // Every listener is called only while the view lives: the handles go first in the
    // destructor, and a listener that runs while the view is being torn down returns.
    auto guarded = [this](void (TKx2AccountInfoFrm::*handler)(TObjectRef, TObjectRef)) {
        // Two guards, for two moments: the QPointer is null once the widget is gone, but it is
        // still set while this class's destructor runs, and m_destroying covers that time.
        QPointer<TKx2AccountInfoFrm> self(this);
        return [self, handler](TObjectRef event, TObjectRef key) {
            if (self && !self->m_destroying)
                (self.data()->*handler)(event, key);
        };
    };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, guarded(&TKx2AccountInfoFrm::updateColor), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE,
                                               guarded(&TKx2AccountInfoFrm::updateAcctPref), this));
        QPointer<TKx2AccountInfoFrm> self(this);
        m_handles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE, [self](TObjectRef, TObjectRef) {
                if (self && !self->m_destroying)
                    self->updateFont();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
                // An event without an account gives null and is ignored, as is one for another
                // account. Just the name cell is rewritten, so the figures need no refill.
                TAccount* account = event.as<TAccount>();
                if (!self || self->m_destroying || !account || account->AccountID != self->FAccountId)
                    return;
                for (int r = 0; r < self->FCurrentRows.size(); ++r)
                    if (self->FCurrentRows[r].id == 21)
                        self->FMyGridView->setCells(1, r, account->DisplayAcctName);
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::LANGUPDATE, [self](TObjectRef, TObjectRef) {
                if (!self || self->m_destroying)
                    return;
                // Hints go first because setAcctInfoView copies them into the cells. It also
                // blanks the values, which is why UpdateView has to follow.
                self->resetColumnHintMap();
                self->setAcctInfoView();
                if (TAccount* account = self->displayedAccount())
                    self->UpdateView(account, nullptr);
                if (self->OnCaptionChange)
                    self->OnCaptionChange(self, self->GetTitleCaption());
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTMODELREFRESH, [self](TObjectRef, TObjectRef) {
                if (self && !self->m_destroying)
                    self->HandleAcctModelRefresh();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTINFOSTYLE, [self](TObjectRef, TObjectRef) {
                if (!self || self->m_destroying)
                    return;
                self->FAccountInfoStyle =
                    config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("AcctInfoStyle"));
                // The two styles have different columns, so the grid gets its new captions before
                // DisplayPortfolio fills the rows by them.
                self->SetPosView();
                self->DisplayPortfolio();
                self->FrameResize();
            },
            this));
    }
    if (TAccountModel* model = accounts()) {
        m_handles.push_back(model->Listen(guarded(&TKx2AccountInfoFrm::UpdateView), this));
        // The same model event refills the positions; a second key keeps it a second listener.
        m_handles.push_back(model->Listen(guarded(&TKx2AccountInfoFrm::UpdatePortfolio), &m_inUse));
        QPointer<TKx2AccountInfoFrm> self(this);
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_MULTICURRENCYINFORECEIVED), [self](TObjectRef, TObjectRef) {
                if (!self || self->m_destroying)
                    return;
                self->fillCurrencies();
                self->HandleAcctModelRefresh();
            },
            this));
        // The client class arrives with the account's query answer: its column set may change.
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_ITSQUERYBACK), [self](TObjectRef, TObjectRef) {
                if (!self || self->m_destroying || self->FAccountId.isEmpty())
                    return;
                // A rebuild blanks the summary, so it is done just when the answer moves the
                // account to another column set.
                if (self->kindOf(self->currentAccount()) == self->FColumnKind)
                    return;
                self->setAcctInfoView();
                if (TAccount* account = self->displayedAccount())
                    self->UpdateView(account, nullptr);
            },
            this));
    }
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_handles.push_back(portfolios->RegisterPortfolioCallback(guarded(&TKx2AccountInfoFrm::UpdatePortfolio), this));
    FollowMarketEverySecond(this, [this] { FollowMarket(); });
    QPointer<TKx2AccountInfoFrm> self(this);
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self](TObjectRef event, TObjectRef) {
            if (self && !self->m_destroying)
                self->UpdateAccount(event);
        },
        this));
    // A new exchange rate changes the converted figures without a change in the account itself, so
    // the view refills from the record it is showing.
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(this, [self](TCurrencyData*) {
        if (!self || self->m_destroying || self->FAccountId.isEmpty())
            return;
        if (TAccount* account = self->displayedAccount())
            self->UpdateView(account, nullptr);
    }));
}

// Redisplays the account typed in the edit, when the model has it.
void TKx2AccountInfoFrm::HandleAcctModelRefresh() {
    QString typed;
    getAccount(typed);
    TAccountModel* model = accounts();
    // Works from the text in the box, which may differ from FAccountId while the user is typing;
    // UpdateView then drops an account that isn't the one shown.
    if (TAccount* account = model ? model->GetAccountInfo(typed.trimmed()) : nullptr)
        UpdateView(account, nullptr);
}

void TKx2AccountInfoFrm::UpdateAccount(TObjectRef event) {
    // The channel also reports the in-use marks of accounts (the views' own among them);
    // only a new selection carries the value table.
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    const QString account = values->getValue(10);
    QString typed;
    getAccount(typed);
    // With AcctIndependent set, a selection made elsewhere doesn't move this view. A selection
    // equal to the typed account still passes, and SetAccount ignores it if it is already shown.
    if (account.compare(typed, Qt::CaseInsensitive) != 0 && yes(preference(QStringLiteral("AcctIndependent"))))
        return;
    SetAccount(account);
}

// The aggregation switch alone isn't enough: the account must also be known to the model as a
// master. An ordinary account therefore behaves normally while the switch is on.
bool TKx2AccountInfoFrm::IsNeedAggregatedSubAcct(const QString& accountId) const {
    if (!FAggregated || accountId.isEmpty())
        return false;
    TAccountModel* model = accounts();
    TAccount* account = model ? model->GetAccountInfo(accountId) : nullptr;
    return account && account->GetIsMasterAcct();
}

QString TKx2AccountInfoFrm::GetAccountText() const {
    return FMyAccountEdit ? FMyAccountEdit->text() : QString();
}

void TKx2AccountInfoFrm::getAccount(QString& out) const {
    out = FMyAccountEdit->text();
}

void TKx2AccountInfoFrm::SetAccount(const QString& accountId) {
    if (accountId == FAccountId)
        return;
    if (FAlternateAccountModel) {
        // Zero stands for "no colour read yet", so the grid keeps what it has. A view with an
        // alternate model takes its own colours again on each change of account.
        if (coAcctInfoGrid) {
            FMyGridView->setColor(coAcctInfoGrid);
            PositionGrid->setColor(coAcctInfoGrid);
        }
        if (coFixedColor) {
            FMyGridView->setFixedColor(coFixedColor);
            PositionGrid->setFixedColor(coFixedColor);
        }
        if (coAcctInfoPanel)
            applyBackColor(panelAccount, coAcctInfoPanel);
    }
    FMyAccountEdit->setText(accountId);
    // The marks are released under the old id, so this has to come before FAccountId is
    // overwritten; the matching holds below use the new one. Swapped round, the old account would
    // stay marked as in use.
    if (IsNeedAggregatedSubAcct(FAccountId))
        m_inUse.Release(4004, FAccountId);
    m_inUse.Release(10, FAccountId);
    FAccountId = accountId;
    // With this setting the list of currencies depends on the account, so it is read again once
    // FAccountId names the new one.
    if (clientAppYes(QStringLiteral("UnconvertCurrencyByAccount")))
        fillCurrencies();
    TAccount* account = displayedAccount();
    if (IsNeedAggregatedSubAcct(FAccountId))
        m_inUse.Hold(4004, FAccountId);
    m_inUse.Hold(10, FAccountId);
    // UpdateView skips the insufficient-margin test while this flag is set, and the flag is
    // renewed just when a margin-call row is shown. Without the reset the previous account's
    // warning colour could stay on the new account.
    FMarginCallFlag = false;
    // The client class of the new account may call for other rows, so they are rebuilt first.
    // UpdateView then fills the rows made here.
    setAcctInfoView();
    setTextFont(FMyGridView->font());
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
    UpdateView(account, nullptr);
    ResetRightClickMenu(FAccountId);
    DisplayPortfolio();
    FrameResize();
}

void TKx2AccountInfoFrm::FMyAccountEditChange() {
    const QString typed = FMyAccountEdit->text().trimmed();
    // Leaving the box without a change ends here, so merely tabbing through it publishes nothing.
    if (typed.isEmpty() || typed == FAccountId)
        return;
    // Only an account the session knows is shown and published to the other views.
    if (!FMyAccountEdit->ValidateAccountId())
        return;
    SetAccount(typed);
    if (OnAccountEntered)
        OnAccountEntered(this);
    // Published last. The selection comes back to this view through UpdateAccount, and because
    // SetAccount has already taken the id, that round trip stops at its first test instead of
    // running a second refill.
    TGlobalSelection::GetInstance().setValue(10, typed);
}

// The result indexes m_shown and m_available: 0 for the default set, 1 for class "S", 2 for class
// "F". A class whose shown list is empty, for instance after a layout that matched no column,
// falls back to 0.
int TKx2AccountInfoFrm::kindOf(TAccount* account) const {
    if (!account)
        return 0;
    if (account->ClientClass == QLatin1String("S"))
        return m_shown[1].isEmpty() ? 0 : 1;
    if (account->ClientClass == QLatin1String("F"))
        return m_shown[2].isEmpty() ? 0 : 2;
    return 0;
}

// Turns the column set of the account's kind into grid rows and leaves their value cells blank.
// Callers follow it with UpdateView; the Period rows are the exception and are filled at the end
// here.
void TKx2AccountInfoFrm::setAcctInfoView() {
    TAccount* account = currentAccount();
    FColumnKind = kindOf(account);
    FCurrentRows.clear();
    for (const TSummaryColumn& c : m_shown[FColumnKind]) {
        // The name row is left out while there is no name to show, so the rows below it move up
        // and a row number can't be taken for a fixed place.
        if (c.id == 21 && (!account || account->DisplayAcctName.isEmpty()))
            continue;
        // The Period row stands for one row per trade market of the user; without trade
        // markets it has none.
        if (c.id == 20) {
            // Two trade markets give the ids 200 and 201, labelled with the market in brackets.
            // UpdatePeriod finds the row again from the market's index.
            for (int m = 0; m < FTradeMarkets.size(); ++m)
                FCurrentRows.append({200 + m, c.token, c.label + QStringLiteral("(") + FTradeMarkets[m] + u')', 1});
            continue;
        }
        FCurrentRows.append(c);
    }
    FMyGridView->resetAllCells();
    FMyGridView->setRowCount(FCurrentRows.size());
    const QString base = TCurrencyProcessor::BaseCurrency();
    for (int r = 0; r < FCurrentRows.size(); ++r) {
        const TSummaryColumn& c = FCurrentRows[r];
        // A Period label already carries its market, and its made-up id isn't in the label tables,
        // so it is taken from the row itself.
        const bool period = c.id >= 200 && c.id <= 299;
        QString label = period ? c.label : GetResViaAttr(c.id);
        QString hint = FHints.value(c.id);
        // This figure is labelled with the currency it is kept in, and an empty hint is left empty
        // instead of showing the brackets alone.
        if (c.id == 2) {
            label += QStringLiteral("(") + base + QStringLiteral(")");
            if (!hint.isEmpty())
                hint += QStringLiteral("(") + base + QStringLiteral(")");
        }
        FMyGridView->setCells(0, r, rt::moduleText(label));
        FMyGridView->setCells(1, r, QString());
        FMyGridView->setCellHint(0, r, hint);
        FMyGridView->setCellAlignment(1, r, rt::TMyAlign(c.align));
        FMyGridView->setCellFont(0, r, TitleFont);
    }
    // Runs after the loop, which has just given the caption cells the plain title font; the other
    // way round, the special rows would lose their font again.
    ResetSpecialColorInAcctGrid();
    if (!FCurrentRows.isEmpty() && FCurrentRows.first().id == 21)
        FMyGridView->setCellAlignment(1, 0, rt::alLeft);
    // The Period rows read the positions, which a rebuild of the rows does not touch.
    if (FAccountId.isEmpty())
        return;
    UpdatePeriod(nullptr);
    TPortfolioList* list = TPortfolioList::GetInstance();
    if (TPortfolioClass* portfolio = list ? list->GetPortfolio(FAccountId) : nullptr)
        for (int i = 0; i < portfolio->Positions.Count(); ++i)
            if (!portfolio->Positions.At(i)->IsCurrency)
                UpdatePeriod(portfolio->Positions.At(i));
}

// Called once a second. It costs a refill just when a row that moves with the market, id 1 or 31,
// is shown. One such row is enough to decide, since UpdateView fills the other rows too.
void TKx2AccountInfoFrm::FollowMarket() {
    if (FAccountId.isEmpty() || m_destroying)
        return;
    for (const TSummaryColumn& row : std::as_const(FCurrentRows))
        if (row.id == 1 || row.id == 31) {
            if (TAccount* account = displayedAccount())
                UpdateView(account, nullptr);
            return;
        }
}

void TKx2AccountInfoFrm::UpdateView(TObjectRef obj, TObjectRef source) {
    Q_UNUSED(source);
    TAccount* changed = obj.as<TAccount>();
    // A null record in CNY mode means that the twin isn't in the model yet. The rows that name the
    // account can still be filled from the account itself.
    if (obj.isNull() && m_cnyMode) {
        printUserIdAndName();
        return;
    }
    if (!changed || FAccountId.isEmpty())
        return;
    TAccountModel* model = accounts();
    // The twin's events count as the account's own: "A1_CNY" loses its suffix here and matches a
    // view on "A1". Which of the two records is shown is decided further down.
    QString ownId = changed->AccountID;
    if (m_cnyMode && ownId.endsWith(m_cnySuffix))
        ownId.chop(m_cnySuffix.size());
    bool counts = ownId == FAccountId;
    // While a master is shown aggregated, a change in one of its sub-accounts changes the total as
    // well, so it is let through by its MasterAccount.
    if (!counts && IsNeedAggregatedSubAcct(FAccountId) && model)
        counts = changed->MasterAccount == FAccountId;
    // With CNY chosen only the twin's record is shown, with HKD only the account's own.
    if (counts && m_cnyMode && !cbCurrency->isHidden())
        counts = changed->AccountID == DisplayedAccountId() ||
                 (!cnySelected() && changed->MasterAccount == FAccountId && IsNeedAggregatedSubAcct(FAccountId));
    if (!counts)
        return;
    TSummaryContext c;
    c.aggregated = FAggregated;
    c.netEquityMargin = clientAppYes(QStringLiteral("NetEquityMargin"));
    const QString sel = !cbCurrency->isHidden() ? cbCurrency->currentText() : QString();
    const QString base = TCurrencyProcessor::BaseCurrency();
    // The text in the box picks one of three ways. "=USD" converts the account's totals at the USD
    // rate, "USD" takes the entry the account holds in that currency, and the base currency shows
    // the totals, unless the model marks the account as unconverted, when its entry for the base
    // currency is shown.
    if (!cbCurrency->isHidden() && config().IsMultiCurrency() && !sel.isEmpty()) {
        const int eq = sel.indexOf(u'=');
        if (eq >= 0) {
            c.rateKnown = TCurrencyProcessor::HasRate(sel.mid(eq + 1));
            c.rate = TCurrencyProcessor::RateOf(sel.mid(eq + 1));
        } else if (sel != base) {
            c.perCurrency = true;
        } else if (clientAppYes(QStringLiteral("UnconvertCurrencyByAccount")) && model &&
                   model->IsUnconvertCurrency(FAccountId, sel)) {
            c.perCurrency = true;
        }
    } else if (cnySelected()) {
        c.rateKnown = TCurrencyProcessor::HasRate(sel);
        c.rate = TCurrencyProcessor::RateOf(sel);
    }
    // With CNY chosen the event carries the twin, whose figures are wanted. Otherwise the event
    // may come from a sub-account, so the figures are read from the account shown and not from the
    // one that changed.
    TAccount* value = cnySelected() ? changed : currentAccount();
    if (!value)
        value = changed;
    // The name rows name the account itself, also while its CNY twin's figures are shown.
    TAccount* named = cnySelected() && currentAccount() ? currentAccount() : value;
    // For an aggregated account of class "F" the figures come from the master's aggregated record.
    // The names were settled before this, so the name rows still show the account itself.
    if (IsNeedAggregatedSubAcct(FAccountId) && value->ClientClass == QLatin1String("F") && model)
        if (TAccount* master = model->GetMasterAcctInfo(FAccountId, true))
            value = master;
    c.account = value;
    // The entry may be null when the account holds nothing in that currency; the margin figures
    // below then count as zero.
    if (c.perCurrency)
        c.row = value->CurrencyList.Get(sel);
    for (int r = 0; r < FCurrentRows.size(); ++r) {
        const int id = FCurrentRows[r].id;
        // Period rows depend on the positions and belong to UpdatePeriod; writing here would wipe
        // what it put there.
        if (id >= 200 && id <= 299)
            continue;
        QString cellText;
        if (id == 21)
            cellText = named->DisplayAcctName;
        else if (id == 13)
            cellText = named->UserID;
        else
            cellText = SummaryValueText(id, c);
        FMyGridView->setCells(1, r, cellText);
        // The margin call is judged while one of its two rows is being filled. A column set with
        // neither of them doesn't raise the margin-call colour.
        if (id == 996 || id == 6018)
            UpdateMC(value->MarginCall);
    }
    // A margin call outranks insufficient margin, so the second test runs just when the first
    // didn't hit. The three figures are kept because updateColor repeats the test without an
    // account at hand.
    if (!FMarginCallFlag) {
        if (c.perCurrency) {
            FCashBalance = c.row ? c.row->CashBalance : 0;
            FInitialMargin = c.row ? c.row->RequiredMargin : 0;
            FMaintenanceMargin = c.row ? c.row->MaintenanceMargin : 0;
        } else {
            // A rate is the price of one unit of the chosen currency in the account's own, hence
            // the division: a cash balance of 7800 at a rate of 7.8 gives 1000.
            FCashBalance = value->CashBalance / c.rate;
            FInitialMargin = value->RequiredMargin / c.rate;
            FMaintenanceMargin = value->MaintenanceMargin / c.rate;
        }
        UpdateInsuffMC(FCashBalance, FInitialMargin, FMaintenanceMargin);
    }
}

// A margin call is a negative amount: -500 sets the flag, 0 clears it, and with the warning
// switched off the flag stays down. cbCurrencyChange passes 0 to take the colour away.
void TKx2AccountInfoFrm::UpdateMC(double marginCall) {
    FMarginCallFlag = m_marginCallWarn && marginCall < 0;
    applyMarginColours();
}

void TKx2AccountInfoFrm::UpdateInsuffMC(double cashBalance, double initialMargin, double maintenanceMargin) {
    FInsufficientMarginFlag =
        m_insuffCheck && IsInsufficientMargin(cashBalance, initialMargin, maintenanceMargin, m_insuffMode, m_insuffValue);
    applyMarginColours();
}

// Picks one background for panels and summary: the margin-call colour first, then the
// insufficient-margin one, else the scheme's own. It sets the colours from scratch, so it also
// removes a warning that no longer holds.
void TKx2AccountInfoFrm::applyMarginColours() {
    rt::TColor panel = coAcctInfoPanel, grid = coAcctInfoGrid;
    if (m_marginCallWarn && FMarginCallFlag)
        panel = grid = coAcctInfoMCBgColor;
    else if (m_insuffCheck && FInsufficientMarginFlag)
        panel = grid = kInsufficientMarginColor;
    applyBackColor(panelLogo, panel);
    applyBackColor(panelAccount, panel);
    FMyGridView->setColor(grid);
}

void TKx2AccountInfoFrm::cbCurrencyChange() {
    // In multi-currency mode the account record stays the same and UpdateView just reads it
    // another way, so the old values can be overwritten in place.
    if (config().IsMultiCurrency() || !m_cnyMode) {
        if (TAccount* account = currentAccount())
            UpdateView(account, nullptr);
        return;
    }
    if (FMyAccountEdit->text().trimmed().isEmpty())
        return;
    // In CNY mode the box switches to another record, which may not be there yet. Blank cells and
    // a cleared margin call keep the figures of one currency from standing under the other; with
    // no record, UpdateView then fills the name rows alone.
    for (int r = 0; r < FMyGridView->RowCount(); ++r)
        FMyGridView->setCells(1, r, QString());
    UpdateMC(0);
    UpdateView(displayedAccount(), nullptr);
}

// The first entry is the account itself and a later one its CNY twin. An empty box has index -1,
// which counts as not selected.
bool TKx2AccountInfoFrm::cnySelected() const {
    return m_cnyMode && !cbCurrency->isHidden() && cbCurrency->currentIndex() > 0;
}

QString TKx2AccountInfoFrm::DisplayedAccountId() const {
    return cnySelected() && !FAccountId.isEmpty() ? FAccountId + m_cnySuffix : FAccountId;
}

// Null while the chosen record isn't in the model, such as a twin that hasn't arrived; callers
// then leave the view as it is or show the names alone.
TAccount* TKx2AccountInfoFrm::displayedAccount() const {
    TAccountModel* model = accounts();
    const QString id = DisplayedAccountId();
    return model && !id.isEmpty() ? model->GetAccountInfo(id) : nullptr;
}

// The rows that name the account, filled while its CNY twin has no record yet.
void TKx2AccountInfoFrm::printUserIdAndName() {
    TAccount* account = currentAccount();
    if (!account)
        return;
    for (int r = 0; r < FCurrentRows.size(); ++r) {
        if (FCurrentRows[r].id == 21)
            FMyGridView->setCells(1, r, account->DisplayAcctName);
        else if (FCurrentRows[r].id == 13)
            FMyGridView->setCells(1, r, account->UserID);
    }
}

// The label is more than a caption: the customise form returns the chosen labels and
// HandleAcctInfoCustomColumnEvent finds the ids by comparing them with this. Two columns with the
// same label couldn't be told apart there.
QString TKx2AccountInfoFrm::GetResViaAttr(int id) const {
    if (id == 3 || id == 4 || id == 11 || id == 16 || id == 19 || id == 5 || id == 6)
        return positionLabel(id);
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && yes(preference(QStringLiteral("ShowWebTLForIMode")))) {
        if (id == 467)
            return QStringLiteral("Initial Trading Limit");
        if (id == 468)
            return QStringLiteral("Trading Limit");
    }
    return SummaryColumnOfId(id).label;
}

// Builds the hints from the built-in texts and the formulas read so far. They reach the cells
// through setAcctInfoView, so that has to run afterwards.
void TKx2AccountInfoFrm::resetColumnHintMap() {
    FHints.clear();
    for (int id : {21, 13, 6016, 6017, 607, 185, 186, 604, 606, 996, 6018, 196, 195, 194, 1, 432, 431, 156, 483, 2,
                   467, 468, 445, 1503, 31, 1502, 6014, 6015, 1120, 700, 6019, 6020, 6021, 6022, 155}) {
        const QString longLabel = id == 467 || id == 468 ? GetResViaAttr(id) : SummaryHintOf(id);
        FHints.insert(id, SummaryHintWithFormula(id, longLabel, FFormulas));
    }
    // This built-in formula gives way to one from the formula file. Its text names NAV just when
    // the NAV row, id 1, is among the shown columns of the current kind, so the hint agrees with
    // the rows on screen.
    if (clientAppYes(QStringLiteral("IsAcctInfoShowTLFormula")) && !FFormulas.contains(QStringLiteral("ZUB_TRADE_LIMIT"))) {
        bool navShown = false;
        for (const TSummaryColumn& c : m_shown[FColumnKind])
            navShown |= c.id == 1;
        FHints.insert(155, navShown ? QStringLiteral("Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher+NAV")
                                    : QStringLiteral("Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher"));
    }
}

// Returns at once and lets the answer come later. Until then, and after a failed download, the
// hints do without the file's formulas.
void TKx2AccountInfoFrm::GetFormulaMapList(const QString& url) {
    if (url.trimmed().isEmpty())
        return;
    QPointer<TKx2AccountInfoFrm> self(this);
    const QString address = url.trimmed();
    rt::httpGetAsync(address, 5000, this, [self, address](const rt::DownloadResult& result) {
        if (!self || self->m_destroying)
            return;
        if (!result.ok) {
            zubLogMsg(QStringLiteral("Account Info: the formula file %1 was not read: %2").arg(address, result.error),
                      zubLogWarning);
            return;
        }
        self->FFormulas = ParseSummaryFormulas(rt::decodeCodePage(result.body, 54936), language());
        // The hints are rebuilt from the new formulas, then the rows to take them up, then the
        // values that the new rows lack.
        self->resetColumnHintMap();
        self->setAcctInfoView();
        if (TAccount* account = self->displayedAccount())
            self->UpdateView(account, nullptr);
    });
}

void TKx2AccountInfoFrm::ShowAcctInfCustomColumnForm() {
    QStringList available, chosen;
    bool periodListed = false;
    for (const TSummaryColumn& c : m_shown[FColumnKind]) {
        // Period rows are offered as one choice under their common label, however many markets
        // stand behind it. The user takes or drops them together.
        if (c.id == 20 || (c.id >= 200 && c.id <= 299)) {
            if (!periodListed)
                chosen << SummaryColumnOfId(20).label;
            periodListed = true;
            continue;
        }
        chosen << GetResViaAttr(c.id);
    }
    // What was configured but isn't shown now goes into the left-hand choice, so a column that the
    // user removed earlier can be brought back.
    for (const TSummaryColumn& c : m_available[FColumnKind]) {
        bool shown = false;
        for (const TSummaryColumn& s : m_shown[FColumnKind])
            shown |= s.id == c.id;
        if (!shown)
            available << GetResViaAttr(c.id);
    }
    TCustomColForm form(QStringLiteral("Account Info"));
    // The form is a local object and its callback uses this view, so neither outlives this call:
    // the choice has to be applied while Execute runs.
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) { HandleAcctInfoCustomColumnEvent(info); };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

void TKx2AccountInfoFrm::HandleAcctInfoCustomColumnEvent(TCustomColumnFormInfo& info) {
    const QStringList labels = rt::splitCommaText(info.ChosenColumns);
    // A reference to the set of the current kind, so the choice applies to accounts of that kind
    // and leaves the other two sets alone.
    QList<TSummaryColumn>& shown = m_shown[FColumnKind];
    if (labels.isEmpty()) {
        // An empty choice means "back to the configured columns", not a summary without rows.
        shown = m_available[FColumnKind];
    } else {
        shown.clear();
        // The user's order is kept by going through the labels first. A label that matches no
        // available column is dropped.
        for (const QString& label : labels)
            for (const TSummaryColumn& c : m_available[FColumnKind])
                if (GetResViaAttr(c.id) == label.trimmed()) {
                    shown.append(c);
                    break;
                }
    }
    setAcctInfoView();
    if (TAccount* account = displayedAccount())
        UpdateView(account, this);
    FrameResize();
}

void TKx2AccountInfoFrm::ShowCustomColumnForm() {
    const int style = FAccountInfoStyle == 1 ? 1 : 0;
    QStringList available, chosen;
    for (const TPositionColumn& c : m_posShown[style])
        chosen << positionLabel(c.id);
    for (const TPositionColumn& c : m_posAvailable[style]) {
        bool shown = false;
        for (const TPositionColumn& s : m_posShown[style])
            shown |= s.id == c.id;
        if (!shown)
            available << positionLabel(c.id);
    }
    TCustomColForm form(QStringLiteral("Account Info"));
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) { HandleCustomColumnEvent(info); };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

void TKx2AccountInfoFrm::HandleCustomColumnEvent(TCustomColumnFormInfo& info) {
    const int style = FAccountInfoStyle == 1 ? 1 : 0;
    QStringList labels = rt::splitCommaText(info.ChosenColumns);
    QList<TPositionColumn>& shown = m_posShown[style];
    if (labels.isEmpty()) {
        shown = m_posAvailable[style];
    } else {
        // The symbol column can't be removed: closing, double-clicking and keeping the selection
        // read the symbol from its cell. A choice without it gets it put in front, and the user is
        // told, instead of being refused.
        const QString symbol = positionLabel(0);
        if (!labels.contains(symbol)) {
            labels.prepend(symbol);
            KX2MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %s column!"))
                              .replace(QLatin1String("%s"), symbol),
                          rt::mtWarning, rt::mbOK, 0);
        }
        shown.clear();
        for (const QString& label : labels)
            for (const TPositionColumn& c : m_posAvailable[style])
                if (positionLabel(c.id) == label.trimmed()) {
                    shown.append({c.id, positionLabel(c.id), c.align});
                    break;
                }
    }
    // The captions and the column count change first, then the positions are filled in by the new
    // columns.
    SetPosView();
    DisplayPortfolio();
    FrameResize();
}

// A null position resets the Period rows to "Day Trade"; a position with a net quantity then turns
// the row of its market to "Overnight Trade". As a position can't turn a row back, a caller starts
// with null and goes through the positions after it. With two markets, a net quantity of 5 on the
// second changes row id 201.
void TKx2AccountInfoFrm::UpdatePeriod(TPositionDataClass* position) {
    if (!position) {
        for (int r = 0; r < FCurrentRows.size(); ++r)
            if (FCurrentRows[r].id >= 200 && FCurrentRows[r].id <= 299)
                FMyGridView->setCells(1, r, rt::moduleText(QStringLiteral("Day Trade")));
        return;
    }
    // A position that nets out to zero is not held overnight and leaves its market's row alone,
    // and so does one on a market the user doesn't trade.
    if (negligible(position->GetNetQty()))
        return;
    const int market = FTradeMarkets.indexOf(position->GetExchange());
    if (market < 0)
        return;
    for (int r = 0; r < FCurrentRows.size(); ++r)
        if (FCurrentRows[r].id == 200 + market)
            FMyGridView->setCells(1, r, rt::moduleText(QStringLiteral("Overnight Trade")));
}

void TKx2AccountInfoFrm::updateColor(TObjectRef, TObjectRef) {
    // Comes first because it belongs to the base class, whose colours serve as the fallbacks for
    // the scheme entries below.
    InitializeColor();
    FSelectedColor = coSelectedBground;
    const rt::TColor multi = schemeColor(QStringLiteral("coMultiSelBground"));
    if (multi)
        FSelectedColor = multi;
    PositionGrid->setSelectedColor(FSelectedColor);
    // An odd ZebraColorMode switches the striping off; the two stripe colours aren't needed then,
    // as UpdatePositionGridColor uses the plain background.
    if (!(m_zebraColorMode & 1)) {
        FAlternateColor = schemeColor(QStringLiteral("coAlerterBground"), GridBackColor);
        FSecondaryColor = schemeColor(QStringLiteral("SBColor"), GridBackColor);
    }
    coAcctInfoGrid = schemeColor(QStringLiteral("coAcctInfoGrid"), GridBackColor);
    coAcctInfoPanel = schemeColor(QStringLiteral("coAcctInfoPanel"), BackColor);
    coFixedColor = schemeColor(QStringLiteral("coFixedColor"), TitleBackColor);
    coAcctInfoMCBgColor = schemeColor(QStringLiteral("coAcctInfoMCBgColor"), rt::TColor(0x0000FF));
    // The special rows read as the other rows unless the scheme gives them a colour.
    FSpecialValueColor = DataColor;
    FSpecialLabelColor = TitleFontColor;
    rt::TColor special = 0;
    if (schemeSetsColor(QStringLiteral("coAcctInfoDataGridSpecialColor"), special))
        FSpecialValueColor = FSpecialLabelColor = special;
    applyBackColor(this, BackColor);
    PositionGrid->setColor(GridBackColor);
    FMyGridView->setFontColor(DataColor);
    PositionGrid->setFontColor(DataColor);
    FMyGridView->setFixedColor(TitleBackColor);
    PositionGrid->setFixedColor(TitleBackColor);
    applyFontColor(Label1, LabelFontColor);
    for (rt::TStringGrid* grid : {FMyGridView, PositionGrid})
        applyGridLines(grid, preference(QStringLiteral("Color")));
    UpdatePositionGridColor(false);
    ResetSpecialColorInAcctGrid();
    // Judges the last figures again and, through applyMarginColours, paints the panels and the
    // summary with the colours just read. Without it they would keep the old scheme until the next
    // account event.
    UpdateInsuffMC(FCashBalance, FInitialMargin, FMaintenanceMargin);
}

// The preferences of the row colours and the margin colouring, re-read on every change of
// the account preferences.
void TKx2AccountInfoFrm::readMarginPreferences() {
    m_negativePosWarn = yes(preference(QStringLiteral("NegativePosWarn")));
    m_zebraColorMode = config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("ZebraColorMode"));
    // Text that isn't a number gives 0 instead of whatever the failed conversion left.
    bool ok = false;
    m_insuffValue = preference(QStringLiteral("InsuffMarginCallWValue")).trimmed().toDouble(&ok);
    if (!ok)
        m_insuffValue = 0;
    m_insuffMode = config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("InsuffMarginCallWMode"));
    m_marginCallWarn = yes(preference(QStringLiteral("MarginCallWarn")));
    m_insuffCheck = yes(preference(QStringLiteral("InsufficientMarginCheck")));
}

void TKx2AccountInfoFrm::updateAcctPref(TObjectRef, TObjectRef) {
    // The preferences come first, since updateColor uses both the zebra mode and the margin
    // settings. The refill at the end brings in the changed handling of zero quantities.
    readMarginPreferences();
    if (config().IsMultiCurrency())
        setDefEqualToCur(preference(QStringLiteral("AccountDispCur")).trimmed());
    m_displayZeroQty = yes(preference(QStringLiteral("DisplayZeroQty")));
    updateColor(nullptr, nullptr);
    btnRefreshClick();
}

void TKx2AccountInfoFrm::updateFont() {
    InitializeFont();
    Label1->setFont(LabelFont);
    for (QWidget* b : {static_cast<QWidget*>(btnMoreInfo), static_cast<QWidget*>(btnRefresh),
                       static_cast<QWidget*>(btnClosePosition), static_cast<QWidget*>(btnBankAccount)})
        b->setFont(ButtonFont);
    // The box takes its font before it is measured, because fitAccountEdit works out the width
    // from the font in use.
    FMyAccountEdit->setFont(DataFont);
    fitAccountEdit();
    setTextFont(DataFont);
}

// However narrow the panel (the 3 in 1 workspace gives it a third of its width), the box
// keeps room for an account id of ten digits beside its browse button: the buttons of
// the row give way first.
void TKx2AccountInfoFrm::fitAccountEdit() {
    // Ten digits at 7 pixels and a browse button of 20 make 70 + 20 + 8 = 98 pixels. Without a
    // browse button its share is 0.
    const int browse = FMyAccountEdit->BrowseButton() ? FMyAccountEdit->BrowseButton()->sizeHint().width() : 0;
    FMyAccountEdit->setMinimumWidth(FMyAccountEdit->fontMetrics().horizontalAdvance(QString(10, u'0')) +
                                    browse + 8);
}

void TKx2AccountInfoFrm::setTextFont(const QFont& font) {
    // The data font covers the whole grid, so the title font is put on the captions after it.
    FMyGridView->setFont(font);
    PositionGrid->setFont(font);
    FMyGridView->setColFont(0, TitleFont);
    if (PositionGrid->RowCount() > 0)
        PositionGrid->setRowFont(0, TitleFont);
    if (!clientAppYes(QStringLiteral("CustomFont"))) {
        // Qt reports a point size of -1 for a font that was set in pixels, and then the pixel size
        // is used. The row is 1.8 times the size, rounded up: 9 gives 16.2 and so 17. With
        // CustomFont set, the row heights stay as they are.
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
        const int height = int(std::ceil(std::fabs(size) * 1.8));
        if (height > 0) {
            FMyGridView->setDefaultRowHeight(height);
            PositionGrid->setDefaultRowHeight(height);
        }
    }
    // The special rows hold fonts of their own, cell by cell, so they need the new font put in
    // again. The widths follow, because texts have changed in size.
    ResetSpecialColorInAcctGrid();
    FrameResize();
}

void TKx2AccountInfoFrm::InitialSpecialColorColumnList() {
    FSpecialColorColumns.clear();
    for (const TSummaryColumn& c :
         ParseSummaryColumns(clientApp(QStringLiteral("AcctInfoSpecialColorColumn"))))
        FSpecialColorColumns.append(c.id);
}

void TKx2AccountInfoFrm::ResetSpecialColorInAcctGrid() {
    // Bounded by both the list and the grid, so it can be called while one of them has been
    // rebuilt and the other has not.
    for (int r = 0; r < FCurrentRows.size() && r < FMyGridView->RowCount(); ++r) {
        if (!FSpecialColorColumns.contains(FCurrentRows[r].id))
            continue;
        FMyGridView->setCellFont(0, r, TitleFont);
        FMyGridView->setCellFontColor(0, r, FSpecialLabelColor);
        FMyGridView->setCellFont(1, r, FMyGridView->font());
        FMyGridView->setCellFontColor(1, r, FSpecialValueColor);
    }
}

// An empty id stands for the account shown. Aggregation is offered for master accounts alone,
// while the detail and close entries need an account and the permission read at start.
void TKx2AccountInfoFrm::ResetRightClickMenu(const QString& accountId) {
    const QString id = accountId.isEmpty() ? FAccountId : accountId;
    TAccountModel* model = accounts();
    TAccount* account = model && !id.isEmpty() ? model->GetAccountInfo(id) : nullptr;
    FAggregatedSubAcctMenu->setVisible(m_allowAggregated && account && account->GetIsMasterAcct());
    DetailPos->setVisible(!FAccountId.isEmpty() && m_allowDetailPosition);
    CloseAllPosition->setVisible(!FAccountId.isEmpty() && FClosePositionEnabled);
}

void TKx2AccountInfoFrm::btnRefreshClick() {
    if (TAccount* account = currentAccount())
        UpdateView(account, nullptr);
    DisplayPortfolio();
}

void TKx2AccountInfoFrm::btnMoreInfoClick() {
    if (FAccountId.isEmpty())
        return;
    // The result is empty when the configured address isn't accepted, and then no window is
    // opened.
    const QString url = AccountDetailUrl(m_moreInfoUrl, FAccountId);
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("Account Info: the detail address is not https: %1").arg(m_moreInfoUrl), zubLogInfo);
        return;
    }
    // One window is made and used again for later accounts. m_browser is its child, so it is valid
    // as long as the window is; if the window has been deleted, the guarded pointer is null and
    // both are made anew.
    if (!m_detailWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowTitle(QStringLiteral("Account Detail Info"));
        window->resize(500, 270);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new TBrowserFrame(window);
        layout->addWidget(m_browser);
        m_detailWindow = window;
    }
    m_browser->LoadURL(url);
    // Topmost without taking the focus from the desk.
    m_detailWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt hides a window when its flags change, so show() has to come after this line.
    m_detailWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_detailWindow->show();
    m_browser->update();
}

void TKx2AccountInfoFrm::btnBankAccountClick() {
    if (FAccountId.isEmpty()) {
        KX2ShowMessage(QStringLiteral("Please select an account first"));
        return;
    }
    if (!FMyAccountEdit->ValidateAccountId())
        return;
    TBankAccountForm form(this);
    form.setWindowTitle(QStringLiteral("Bank Account - ") + FAccountId);
    form.SetAccount(FAccountId);
    KX2ShowModal(form);
}

void TKx2AccountInfoFrm::FAggregatedSubAcctMenuClick(QObject* sender) {
    FAggregated = !FAggregated;
    // The flag in this class is the master copy. Qt has already turned the tick when the user
    // clicked, but not when SetAggregated came in from code, and this line makes the two agree in
    // both cases.
    FAggregatedSubAcctMenu->setChecked(FAggregated);
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        portfolios->RequestSubAccountCalc(FAggregated);
    if (TAccountModel* model = accounts())
        model->SetNeedAggregated(FAggregated);
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
    // Filled after the list and the model were told of the new state, so the positions are read
    // under it. The hold on 4004 goes with aggregation: taken when it starts and given back when
    // it ends.
    DisplayPortfolio();
    if (FAggregated)
        m_inUse.Hold(4004, FAccountId);
    else
        m_inUse.Release(4004, FAccountId);
    if (TAccount* account = currentAccount())
        UpdateView(account, nullptr);
    // A caller that passes null as sender gets no OnAggregatedChange, and so can switch the view
    // without hearing its own change reported back.
    if (sender && OnAggregatedChange)
        OnAggregatedChange(this);
}

// Flips the state instead of setting a given one: a second call switches aggregation off again. It
// does nothing for an account that isn't a master or where aggregation isn't allowed.
void TKx2AccountInfoFrm::SetAggregated(QObject* sender) {
    TAccount* account = currentAccount();
    if (m_allowAggregated && account && account->GetIsMasterAcct())
        FAggregatedSubAcctMenuClick(sender);
}

void TKx2AccountInfoFrm::DetailPositionClick() {
    if (FAccountId.isEmpty())
        return;
    // The external portfolio needs both Mode 1 and its entitlement; otherwise the position view
    // opens. The account goes along as text, such as "AccountID=A1,NeedAggregate=0".
    const bool external = TKx2ApplicationProfile::GetInstance().Mode == 1 && entitled(QStringLiteral("ExternalPortfolio"));
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, external ? QStringLiteral("ExternalPortfolioFrm") : QStringLiteral("Position ViewEx"),
        QStringLiteral("AccountID=%1,NeedAggregate=%2")
            .arg(FAccountId, IsNeedAggregatedSubAcct(FAccountId) ? QStringLiteral("1") : QStringLiteral("0")));
}

void TKx2AccountInfoFrm::FOptionsPayOffClick() {
    const int col = positionColumnIndex(0);
    // Row 0 holds the captions, so a current row below 1 names no position.
    if (col < 0 || PositionGrid->Row() < 1)
        return;
    const QString symbol = PositionGrid->Cells(col, PositionGrid->Row()).trimmed();
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, QStringLiteral("Options PayOff"), QStringLiteral("Account=%1,Symbol=%2").arg(FAccountId, symbol));
}

void TKx2AccountInfoFrm::Font1Click() {
    QFont font = FMyGridView->font();
    if (KX2FontDialog(font, this))
        setTextFont(font);
}

void TKx2AccountInfoFrm::NotAdjustColWidthMenuClick() {
    // Widths from a saved layout stop counting once the user changes this setting. Ticked,
    // FrameResize leaves the position columns alone; unticked, it fits them to the panel again.
    m_givenWidths.clear();
    FrameResize();
}

// --- positions ---

QString TKx2AccountInfoFrm::formatQty(double value) const {
    return FormatAccountQty(value, m_qtyPrecision, m_trimZeros);
}

// Gives -1 for a column the user has taken out, which the callers must allow for; the place of a
// column on screen says nothing about its id.
int TKx2AccountInfoFrm::positionColumnIndex(int id) const {
    for (int i = 0; i < FPositionColumns.size(); ++i)
        if (FPositionColumns[i].id == id)
            return i;
    return -1;
}

QString TKx2AccountInfoFrm::symbolCellOf(int row) const {
    const int col = positionColumnIndex(0);
    // Returns the text as shown, star included for a gross symbol in the classic style. Without a
    // symbol column the answer is empty.
    return col < 0 ? QString() : PositionGrid->Cells(col, row).trimmed();
}

// Sets captions and alignment for the current style and leaves the rows blank, so DisplayPortfolio
// has to follow when an account is shown. Saved widths are dropped because they were meant for the
// former columns. The grid keeps at least one column, even with an empty list.
void TKx2AccountInfoFrm::SetPosView() {
    m_givenWidths.clear();
    FPositionColumns = m_posShown[FAccountInfoStyle == 1 ? 1 : 0];
    ClearGrid(PositionGrid);
    PositionGrid->setColCount(qMax(1, int(FPositionColumns.size())));
    for (int i = 0; i < FPositionColumns.size(); ++i) {
        PositionGrid->setCells(i, 0, FPositionColumns[i].label);
        PositionGrid->setColAlignment(i, rt::TMyAlign(FPositionColumns[i].align));
    }
    PositionGrid->setRowFont(0, TitleFont);
    FrameResize();
}

void TKx2AccountInfoFrm::ClearGrid(rt::TStringGrid* grid) {
    // Starts at row 1 to spare the captions. The hints are cleared as well, or the note on one
    // symbol would stay on whichever symbol takes its row next.
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            grid->setCells(c, r, QString());
            grid->setCellHint(c, r, QString());
        }
}

// Closing works on several rows, so multiple selection goes with it. With closing off, a change of
// the selected cell repaints the row colours.
void TKx2AccountInfoFrm::SetEnableClosePosition(bool on) {
    FClosePositionMode = on;
    btnClosePosition->setVisible(on);
    PositionGrid->setMultiSelect(on);
    if (on) {
        UpdatePositionGridColor(false);
        PositionGrid->OnSelectCell = nullptr;
    } else {
        PositionGrid->OnSelectCell = [this](int, int, bool&) { UpdatePositionGridColor(false); };
    }
}

void TKx2AccountInfoFrm::DisplayPortfolio() {
    if (FAccountId.isEmpty())
        return;
    if (FPositionColumns.isEmpty())
        SetPosView();
    ClearGrid(PositionGrid);
    PositionGrid->clearSelection();
    // One caption row and one blank row: this is how the grid looks without positions, and
    // closeRows recognises it by that.
    PositionGrid->setRowCount(2);
    UpdatePortfolio(nullptr, nullptr);
}

// Fills two parallel lists. In the long/short style a gross position X gives the keys X_L and X_S,
// both pointing to the same object; a netted Y gives Y_N. UpdatePortfolio reads the suffix to
// choose the figures, and the long leg goes before the short one.
void TKx2AccountInfoFrm::FillInDisplayList(TPositionListClass* positions, QStringList& keys,
                                           QList<TPositionDataClass*>& objects) {
    if (!positions)
        return;
    const bool longShort = FAccountInfoStyle == 1;
    for (int i = 0; i < positions->Count(); ++i) {
        TPositionDataClass* p = positions->At(i);
        if (longShort && IsPositionGross(FAccountId, p->GetExchange(), p->GetUnderlying(), p->GetProductType())) {
            keys << p->Symbol + QStringLiteral("_L") << p->Symbol + QStringLiteral("_S");
            objects << p << p;
        } else {
            keys << p->Symbol + QStringLiteral("_N");
            objects << p;
        }
    }
}

// Takes a portfolio or an account, which must be the one shown, or null for an unconditional
// refill. Something of another type is ignored. The grid is rebuilt from the portfolio in full,
// not patched.
void TKx2AccountInfoFrm::UpdatePortfolio(TObjectRef obj, TObjectRef source) {
    Q_UNUSED(source);
    if (TPortfolioClass* changed = obj.as<TPortfolioClass>()) {
        if (changed->AccountID != FAccountId)
            return;
    } else if (TAccount* account = obj.as<TAccount>()) {
        if (account->AccountID != FAccountId)
            return;
    } else if (!obj.isNull()) {
        return;
    }
    FNegativeRows.clear();
    if (FAccountId.isEmpty())
        return;
    // Period rows go back to "Day Trade" first, since the loop below can only raise them.
    UpdatePeriod(nullptr);
    if (FPositionColumns.isEmpty())
        SetPosView();
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(FAccountId) : nullptr;
    if (!portfolio)
        return;
    TPositionListClass* combined = &portfolio->Positions;
    TPositionListClass* bod = &portfolio->BODPositions;
    QStringList keys;
    QList<TPositionDataClass*> objects;
    FillInDisplayList(combined, keys, objects);
    // The selection survives a refill by symbol.
    QList<QPair<int, QString>> remembered;
    // Taken before the grid is cleared, as it reads the symbols from the cells. Both the row
    // number and the symbol are kept for the search at the end.
    if (FClosePositionMode)
        for (int r : PositionGrid->Selection())
            if (!symbolCellOf(r).isEmpty())
                remembered.append({r, symbolCellOf(r)});
    ClearGrid(PositionGrid);
    m_rowPositions.clear();
    if (keys.isEmpty()) {
        PositionGrid->clearSelection();
        PositionGrid->setRowCount(2);
        return;
    }
    // Makes room for the largest case, one row per key. Currencies and zero positions are left out
    // below, so the count is cut down after the loop.
    PositionGrid->setRowCount(keys.size() + 1);
    if (clientAppYes(QStringLiteral("PositionSymbolCompare"))) {
        // The order is sorted as a list of indexes so that keys and objects can be moved alike.
        // "X_L" sorts before "X_S", so a long leg stays above its short leg.
        QList<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        QStringList sortedKeys;
        QList<TPositionDataClass*> sortedObjects;
        for (int i : order) {
            sortedKeys << keys[i];
            sortedObjects << objects[i];
        }
        keys = sortedKeys;
        objects = sortedObjects;
    }
    const QString na = config().NAValueDisplayChar();
    const bool longShort = FAccountInfoStyle == 1;
    int row = 0;
    for (int k = 0; k < keys.size(); ++k) {
        TPositionDataClass* p = objects[k];
        if (!p || p->IsCurrency)
            continue;
        const QString suffix = keys[k].right(2);
        TPositionDataClass* b = bod->Get(p->Key);
        // The start's holding is its long leg less its short leg, as the day's net counts it.
        const double prev = b ? b->GetNetQty() : 0;
        // A position opened today has no start-of-day record, and its earlier and covered
        // quantities then count as 0.
        const double covered = b ? b->CoveredQty : 0;
        const bool gross = IsPositionGross(FAccountId, p->GetExchange(), p->GetUnderlying(), p->GetProductType());
        QHash<int, QString> cells;
        double net = 0;
        bool allZero = true;
        // Writes a figure and notes whether it matters: one figure that isn't negligible keeps the
        // row. Texts such as "Long" are put in directly and have no say in that.
        auto number = [&](int id, double v) {
            cells[id] = formatQty(v);
            if (!negligible(v))
                allZero = false;
        };
        cells[0] = p->Symbol;
        if (!longShort) {
            if (gross) {
                // The star marks a gross symbol, and its two figures are what is left of today's
                // openings: bought to open 10, sold to close 3 and 2 give 5 in the B column. The
                // other quantity columns stay blank and net stays 0, so such a row isn't coloured
                // as negative.
                cells[0] = QStringLiteral("*") + p->Symbol;
                number(3, p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty);
                number(4, p->SellOpenQty - p->BuyCloseQty - p->BuyCloseTodayQty);
            } else {
                const double vouc = p->DepositQty - p->WithdrawQty;
                net = p->GetNetQty();
                number(1, prev);
                number(2, vouc);
                number(3, p->GetBuyQty());
                number(4, p->GetSellQty());
                number(5, net);
                number(6, covered);
            }
        } else if (suffix == QLatin1String("_L")) {
            // Openings less closings of the long leg. With 4 held at the start, 10 opened and 3 +
            // 2 closed, P.Net is 4, T.Net is 5 and Net is 9. Covered quantity has no meaning for
            // this leg and shows the "not available" text.
            const double t = p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty;
            const double bodLong = b ? b->Qty : 0;
            cells[11] = QStringLiteral("Long");
            number(16, bodLong);
            number(19, t);
            net = bodLong + t;
            number(5, net);
            cells[6] = na;
        } else if (suffix == QLatin1String("_S")) {
            // A short leg is counted as a positive quantity: 6 short at the start, 2 sold to open
            // and 3 bought to close give T.Net -1 and Net 5.
            const double bodShort = b ? b->ShortQty : 0;
            const double t = p->SellOpenQty - p->BuyCloseQty - p->BuyCloseTodayQty;
            cells[11] = QStringLiteral("Short");
            number(16, bodShort);
            number(19, t);
            net = bodShort + t;
            number(5, net);
            number(6, covered);
        } else {
            // For a netted position, today's movement is simply bought less sold, and the net
            // comes from the position itself.
            const double t = p->GetBuyQty() - p->GetSellQty();
            cells[11] = na;
            number(16, prev);
            number(19, t);
            net = p->GetNetQty();
            number(5, net);
            number(6, covered);
        }
        // Runs before the zero filter, so whether a row is shown has no bearing on the Period
        // rows.
        UpdatePeriod(p);
        if (!m_displayZeroQty && allZero)
            continue;
        // Counts the rows really written. Row 0 is the caption, so the position of row r is entry
        // r - 1 of m_rowPositions.
        ++row;
        if (FHighlightKeys.contains(keys[k]))
            FHighlightRows.append(QString::number(row));
        m_rowPositions.append(p);
        // Values are looked up by id, so the columns may stand in whatever order the user chose.
        // An id without a value gives an empty cell.
        for (int c = 0; c < FPositionColumns.size(); ++c)
            PositionGrid->setCells(c, row, cells.value(FPositionColumns[c].id));
        const int symbolCol = positionColumnIndex(0);
        if (symbolCol >= 0) {
            if (gross && !longShort)
                PositionGrid->setCellHint(symbolCol, row, QStringLiteral("Symbol is gross product"));
            else if (p->Symbol.startsWith(u'#'))
                PositionGrid->setCellHint(symbolCol, row, QStringLiteral("It is a special symbol unkown by ZUB system"));
        }
        const int type = p->GetProductType();
        // Positions of product type 2 or 3 aren't marked, however negative their net is. Row
        // numbers are kept as text, which is the form UpdatePositionGridColor looks for.
        if (m_negativePosWarn && net < 0 && type != 2 && type != 3)
            FNegativeRows.append(QString::number(row));
    }
    // Cuts off the rows kept ready for positions that were left out. At least one blank row stays
    // below the captions.
    PositionGrid->setRowCount(row > 0 ? row + 1 : 2);
    UpdatePositionGridColor(false);
    PositionGrid->clearSelection();
    // The old row is tried first because two rows can bear the same symbol: a search alone would
    // move the selection from a short leg to the long leg above it. If the row now holds something
    // else, the first row with the symbol is taken; a symbol that is gone is dropped.
    for (const auto& [oldRow, symbol] : remembered) {
        if (oldRow < PositionGrid->RowCount() && symbolCellOf(oldRow) == symbol) {
            PositionGrid->setRowSelected(oldRow, true);
            continue;
        }
        for (int r = 1; r < PositionGrid->RowCount(); ++r)
            if (symbolCellOf(r) == symbol) {
                PositionGrid->setRowSelected(r, true);
                break;
            }
    }
}

// Gives the data rows their background. Highlighted rows are left as they are; then a negative
// position comes before the stripes, and the stripes before the plain colour. Row 1 takes
// FSecondaryColor and row 2 FAlternateColor.
void TKx2AccountInfoFrm::UpdatePositionGridColor(bool keepSelected) {
    for (int r = 1; r < PositionGrid->RowCount(); ++r) {
        if (keepSelected && FClosePositionMode && PositionGrid->IsRowSelected(r))
            continue;
        if (FHighlightRows.contains(QString::number(r)))
            continue;
        if (m_negativePosWarn && FNegativeRows.contains(QString::number(r)))
            PositionGrid->setRowColor(r, rt::TColor(0x0000FF));
        else if (!(m_zebraColorMode & 1))
            PositionGrid->setRowColor(r, r % 2 == 0 ? FAlternateColor : FSecondaryColor);
        else
            PositionGrid->setRowColor(r, GridBackColor);
    }
}

void TKx2AccountInfoFrm::PositionGridDblClick() {
    const int symbolCol = positionColumnIndex(0);
    const int row = PositionGrid->Row();
    if (symbolCol < 0 || row < 1)
        return;
    QString symbol = PositionGrid->Cells(symbolCol, row).trimmed();
    if (symbol.isEmpty())
        return;
    // The star that marks a gross symbol in the classic style isn't part of the symbol and would
    // spoil the lookup below.
    symbol.remove(u'*');
    // The quantity is read back from the shown cell, so without a net column it is 0. Reading the
    // cell gives the figure of the clicked leg, not of the whole position.
    const int netCol = positionColumnIndex(5);
    auto order = std::make_unique<TzubOrder>();
    order->account = FAccountId;
    order->symbol = symbol;
    order->qty = netCol < 0 ? 0 : TFormatter::ParseQuantity(PositionGrid->Cells(netCol, row));
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(FAccountId) : nullptr;
    if (TPositionDataClass* p = portfolio ? portfolio->GetPosition(symbol) : nullptr)
        order->price = p->GetLastPrice();
    // The order is freed when this method returns, so a handler that needs it later has to copy
    // it.
    if (OnCopyOrder)
        OnCopyOrder(order.get());
}

void TKx2AccountInfoFrm::closeRows(bool allRows) {
    // Refused before anything else: in the aggregated state no order is built from the rows on
    // screen.
    if (IsNeedAggregatedSubAcct(FAccountId)) {
        KX2MessageDlg(QStringLiteral("It is aggregate status and can not allow close position!"), rt::mtWarning,
                      rt::mbOK, 0);
        return;
    }
    // Two rows with no symbol in the second is the empty grid that DisplayPortfolio leaves, so
    // there is nothing to close.
    if (PositionGrid->RowCount() == 2 && symbolCellOf(1).isEmpty())
        return;
    const QList<int> selected = PositionGrid->Selection();
    if (!allRows && selected.isEmpty())
        return;
    // Asked only when the selection is the whole grid: that is when the user may not have
    // meant every position.
    const int dataRows = PositionGrid->RowCount() - 1;
    // With the close button, three selected rows of three bring up the question and two of three
    // don't. A single row, even if it is the whole grid, was clearly picked and goes through
    // unasked.
    if ((allRows || selected.size() > 1) && selected.size() >= dataRows) {
        TKX2WarningBox box(this);
        box.SetTitle(rt::moduleText(QStringLiteral("Close All Warning !")));
        box.SetMessage(rt::moduleText(QStringLiteral("Do you want to Close all?")));
        if (KX2ShowModal(box) != rt::mrYes)
            return;
    }
    TPortfolioList* list = TPortfolioList::GetInstance();
    ClosePositionByPortfolio(list ? list->GetPortfolio(FAccountId) : nullptr, !allRows);
}

void TKx2AccountInfoFrm::btnClosePositionClick() {
    closeRows(false);
}

void TKx2AccountInfoFrm::CloseAllPositionClick() {
    closeRows(true);
}

// Makes at most one order per row and hands them over together at the end. Quantities come from
// the portfolio and not from the cells, which may be rounded for display; a row that can't be
// closed is skipped and doesn't stop the others.
void TKx2AccountInfoFrm::ClosePositionByPortfolio(TPortfolioClass* portfolio, bool selectedOnly) {
    if (!portfolio)
        return;
    QList<int> rows;
    if (selectedOnly) {
        rows = PositionGrid->Selection();
    } else {
        for (int r = 0; r < PositionGrid->RowCount(); ++r)
            rows.append(r);
    }
    const bool longShort = FAccountInfoStyle == 1;
    const int lsCol = positionColumnIndex(11);
    QString user;
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        user = session->GetLoginID();
    std::vector<std::unique_ptr<TzubOrder>> kept;
    QStringList log, refused;
    for (int r : rows) {
        const QString symbol = symbolCellOf(r);
        // Skips the caption row, whose cell holds the word for the column and no symbol, and the
        // blank row of an empty grid.
        if (symbol.isEmpty() || r == 0)
            continue;
        TPositionDataClass* p = portfolio->GetPosition(symbol);
        if (!p)
            continue;
        auto order = std::make_unique<TzubOrder>();
        order->symbol = symbol;
        order->exchange = p->GetExchange();
        order->price = p->GetNominalPrice();
        order->account = FAccountId;
        order->user = user;
        double qty = 0;
        const bool gross = longShort && IsPositionGross(FAccountId, p->GetExchange(), p->GetUnderlying(), p->GetProductType());
        if (gross) {
            // The two legs of a gross position share a symbol, so the side has to be known. If the
            // L/S column has been taken out, the neighbours tell it: the same symbol in the row
            // below means this is the long leg, in the row above the short one. This rests on
            // FillInDisplayList putting the long leg first.
            QString side = lsCol >= 0 ? PositionGrid->Cells(lsCol, r) : QString();
            if (lsCol < 0) {
                if (symbolCellOf(r + 1) == symbol)
                    side = QStringLiteral("Long");
                else if (symbolCellOf(r - 1) == symbol)
                    side = QStringLiteral("Short");
            }
            const bool today = m_closeTodayMarkets.contains(p->GetExchange());
            const bool isShort = side == QLatin1String("Short");
            // 2 is the normal value. On an exchange from m_closeTodayMarkets it becomes 4 while
            // the leg still has quantity opened today: 5 opened and 3 closed today leave 2, so 4
            // is used; with 5 closed it stays 2.
            order->openClose = 2;
            if (today && !isShort && p->BuyOpenQty - p->SellCloseTodayQty > 0)
                order->openClose = 4;
            if (today && isShort && p->SellOpenQty - p->BuyCloseTodayQty > 0)
                order->openClose = 4;
            TPositionDataClass* b = portfolio->BODPositions.Get(p->Key);
            // A short leg is closed with side 0 and a long one with side 1. Closing orders still
            // pending are taken off, so that the same quantity isn't ordered twice: 10 short at
            // the start and 5 opened, less 3 and 2 closed and 1 pending, leave 9.
            if (isShort) {
                order->side = 0;
                qty = std::trunc(p->SellOpenQty + (b ? b->ShortQty : 0) - p->BuyCloseQty - p->BuyCloseTodayQty -
                                 p->PendingBuyCloseQty - p->PendingBuyCloseTodayQty);
            } else {
                order->side = 1;
                qty = std::trunc((b ? b->Qty : 0) + p->BuyOpenQty - p->SellCloseQty - p->SellCloseTodayQty -
                                 p->PendingSellCloseQty - p->PendingSellCloseTodayQty);
            }
        } else {
            const double q = p->GetNetQty();
            // Whole units alone can be ordered, so the fraction is cut off, and the cap keeps the
            // figure within the range of an int.
            double v = std::min(std::fabs(std::trunc(q)), double(INT_MAX));
            const int type = p->GetProductType();
            // For types 2 and 3 a negative net is closed as well, by an order on the opposite
            // side.
            if (type == 2 || type == 3) {
                if (q > 0) {
                    order->side = 1;
                    qty = v;
                } else if (q < 0) {
                    order->side = 0;
                    qty = v;
                }
            } else if (q > 0) {
                order->side = 1;
                // Other types are closed just when the net is positive, less what is already being
                // sold: 100.7 held with 30 pending gives 100 - 30 = 70. The lower bound of 0 stops
                // a larger pending quantity from giving a negative order.
                qty = std::max(0.0, v - std::trunc(p->GetPendingSellQty()));
            }
        }
        if (qty > 0) {
            order->qty = qty;
            log << QStringLiteral("%1:%2").arg(r).arg(symbol);
            // An order at price 0 would be sent at the market's mercy: the user is told.
            if (IsUnsetPrice(order->price)) {
                // The order isn't moved into kept, so it is freed at the end of this pass; its
                // symbol goes into one common message below.
                refused << symbol;
                continue;
            }
            kept.push_back(std::move(order));
        } else {
            // Also reached when pending orders already cover the whole quantity, so the entry in
            // the log doesn't always mean a negative position.
            log << QStringLiteral("%1:NegQty").arg(r);
        }
    }
    if (!refused.isEmpty())
        KX2MessageDlg(
            rt::moduleText(
                QStringLiteral("No price to close %1: the position has no nominal price."))
                .arg(refused.join(u',')),
            rt::mtWarning, rt::mbOK, 0);
    // The log line follows this test, so it is written just when orders are really handed on.
    if (kept.empty() || !OnCloseOrders)
        return;
    zubLogMsg(QStringLiteral("Acct Info: close position [%1].").arg(log.join(u',')), zubLogDump);
    // These pointers are borrowed: kept owns the orders and frees them when the method returns, so
    // a receiver must not hold on to them.
    QList<TzubOrder*> orders;
    for (auto& o : kept)
        orders.append(o.get());
    OnCloseOrders(orders, this);
}

// --- size and layout ---

void TKx2AccountInfoFrm::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    // The splitter has a new height, so the summary's wish is applied again before the columns are
    // fitted to the panels.
    applySummaryHeight();
    FrameResize();
}

void TKx2AccountInfoFrm::applySummaryHeight() {
    // Before the first layout the splitter has no height, and an assumed one is used instead. The
    // positions keep 50 pixels as long as there are that many: of 300 in total, a wanted 280
    // becomes 250. With a total of 40, the summary gets 0.
    const int total = Splitter1->height() > 0 ? Splitter1->height() : m_acctHeight + 188;
    const int summary = qBound(0, m_acctHeight, qMax(0, total - 50));
    Splitter1->setSizes({summary, qMax(0, total - summary)});
}

void TKx2AccountInfoFrm::FrameResize() {
    // A view behind another tab keeps the widths it had in front.
    if (!panelPosition->isVisible())
        return;
    if (!NotAdjustColWidthMenu->isChecked() && PositionGrid->ColCount() > 0) {
        // A few pixels are left for the frame, and 20 more when rows are out of sight, for the
        // scroll bar that then appears.
        int w = panelPosition->width() - 4;
        if (PositionGrid->VisibleRowCount() < PositionGrid->RowCount() - PositionGrid->FixedRows())
            w -= 20;
        const int count = PositionGrid->ColCount();
        // A panel of 354 pixels leaves 350, which makes 50 for each of 7 columns. Below 25 pixels
        // no further shrinking takes place, and the grid scrolls.
        const int each = qMax(25, int(std::nearbyint(double(w) / count)));
        // The columns share the width equally, but none is cut narrower than its caption or
        // its texts: a view too narrow for them all scrolls sideways instead.
        for (int c = 0; c < count; ++c)
            PositionGrid->setColWidths(c, qMax(each, PositionGrid->ContentWidth(c)));
        // The first column takes up what the equal shares leave, less a margin of 15: 350 - 6 × 50
        // - 15 = 35, or more if its texts need it. With 25 or less left, it keeps the width set in
        // the loop.
        w -= each * (count - 1) + 15;
        if (w > 25)
            PositionGrid->setColWidths(0, qMax(w, PositionGrid->ContentWidth(0)));
    }
    // A summary taller than its panel scrolls: its bar takes the right edge, where the figures
    // are drawn flush right.
    int summaryWidth = qMax(50, panelAccountInfo->width() - 4);
    if (FMyGridView->GridHeight() > FMyGridView->height())
        summaryWidth = qMax(50, summaryWidth - FMyGridView->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Captions get half the width or what their longest text needs, and values the rest: of 330
    // pixels, captions that need 180 leave 150. Values keep at least 25, at the cost of scrolling.
    FMyGridView->setColWidths(0, qMax(FMyGridView->ContentWidth(0), summaryWidth / 2));
    FMyGridView->setColWidths(1, qMax(25, summaryWidth - FMyGridView->ColWidths(0)));
}

// Writes the state as name=value pairs in one comma text. SetLayoutData finds them by name, so
// their order is free and a missing pair leaves that part of the view as it is or at its default.
QByteArray TKx2AccountInfoFrm::GetLayoutData() {
    QStringList pairs;
    pairs << QStringLiteral("Font=") + GetFontString(FMyGridView->font(), DataColor);
    pairs << QStringLiteral("DColList=") + writeColumns(m_shown[0], false);
    pairs << QStringLiteral("SColList=") + writeColumns(m_shown[1], false);
    pairs << QStringLiteral("FColList=") + writeColumns(m_shown[2], false);
    // The classic list is saved with ids in place of labels, the others with their labels. Reading
    // goes by the id in either case.
    pairs << QStringLiteral("ColList=") + writeColumns(m_posShown[0], true);
    pairs << QStringLiteral("CNColList=") + writeColumns(m_posShown[1], false);
    QString widths;
    colWidthToString(*PositionGrid, widths);
    // Fitted widths of a view behind another tab come from whatever size it passed through
    // while the desktop was laid out; it keeps the ones it was given, refitted once in front.
    if (!NotAdjustColWidthMenu->isChecked() && panelPosition->visibleRegion().isEmpty() && !m_givenWidths.isEmpty())
        widths = m_givenWidths;
    pairs << QStringLiteral("ColWidths=") + widths;
    const QStringList colours = {
        QStringLiteral("DataColor=%1").arg(int(DataColor)),       QStringLiteral("PBColor=%1").arg(int(FAlternateColor)),
        QStringLiteral("SBColor=%1").arg(int(FSecondaryColor)),   QStringLiteral("HLColor=%1").arg(int(FSelectedColor)),
        QStringLiteral("AcctInfoGrid=%1").arg(int(coAcctInfoGrid)), QStringLiteral("AcctInfoPanel=%1").arg(int(coAcctInfoPanel)),
        QStringLiteral("FixedColor=%1").arg(int(coFixedColor)),   QStringLiteral("AcctInfoMCBgColor=%1").arg(int(coAcctInfoMCBgColor))};
    pairs << QStringLiteral("Colors=") + rt::joinCommaText(colours);
    pairs << QStringLiteral("NotAdjustChecked=") + (NotAdjustColWidthMenu->isChecked() ? u'1' : u'0');
    // Pairs for controls that aren't offered are left out, so a layout saved without them says
    // nothing about their state.
    if (SelfOrderPos->isVisible())
        pairs << QStringLiteral("SelfOrderPosition=") + (SelfOrderPos->isChecked() ? u'1' : u'0');
    if (!cbCurrency->isHidden())
        pairs << QStringLiteral("Currency=") + cbCurrency->currentText();
    pairs << QStringLiteral("ACCTHeight=%1").arg(m_acctHeight);
    // Saved just when a layout named the account in the first place. A view that follows the
    // global selection therefore goes on following it after a reload, instead of being tied to the
    // account it last showed.
    if (m_accountFromLayout)
        pairs << QStringLiteral("acctId=") + FAccountId;
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

// Needs the settings read by InitializeAcctInfo: saved columns are checked against the available
// lists, and with those still empty none would be kept.
void TKx2AccountInfoFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    auto value = [&pairs](const QString& name) { return pairs.Values(name); };
    const QString font = value(QStringLiteral("Font"));
    if (!font.isEmpty())
        setTextFont(GetFontFromString(font));
    const char* kinds[3] = {"DColList", "SColList", "FColList"};
    bool summaryChanged = false;
    for (int k = 0; k < 3; ++k) {
        const QString saved = value(QString::fromLatin1(kinds[k]));
        if (saved.isEmpty())
            continue;
        // Columns that the configuration no longer offers are dropped here, while the order of the
        // saved ones is kept.
        m_shown[k] = filterSaved(saved, m_available[k]);
        summaryChanged = true;
    }
    if (summaryChanged) {
        setAcctInfoView();
        if (TAccount* account = currentAccount())
            UpdateView(account, nullptr);
    }
    // Set before the grids are rebuilt, because the FrameResize calls that follow obey this tick
    // and would otherwise refit the columns.
    NotAdjustColWidthMenu->setChecked(value(QStringLiteral("NotAdjustChecked")) == QLatin1String("1"));
    bool positionsRead = false;
    const QString classic = value(QStringLiteral("ColList"));
    if (!classic.isEmpty()) {
        m_posShown[0] = filterSaved(classic, m_posAvailable[0]);
        positionsRead = true;
    }
    const QString longShort = value(QStringLiteral("CNColList"));
    if (!longShort.isEmpty()) {
        m_posShown[1] = filterSaved(longShort, m_posAvailable[1]);
        positionsRead = true;
    }
    if (positionsRead) {
        SetPosView();
        DisplayPortfolio();
    }
    const QString widths = value(QStringLiteral("ColWidths"));
    // Widths come after the columns: SetPosView changes the column count and clears m_givenWidths.
    // Widths without a column list are ignored, as there is no telling which columns they were
    // meant for.
    if (!widths.isEmpty() && positionsRead) {
        QString error;
        if (!colWidthFromString(*PositionGrid, widths, error) || !error.isEmpty())
            zubLogMsg(QStringLiteral("Account Info:") + error, zubLogInfo);
        else
            m_givenWidths = widths;
    }
    if (SelfOrderPos->isVisible()) {
        SelfOrderPos->setChecked(value(QStringLiteral("SelfOrderPosition")) == QLatin1String("1"));
        UpdatePortfolio(nullptr, nullptr);
    }
    if (!cbCurrency->isHidden()) {
        const int index = cbCurrency->findText(value(QStringLiteral("Currency")));
        if (index >= 0) {
            // Setting the index from code doesn't emit activated, so the refill has to be asked
            // for.
            cbCurrency->setCurrentIndex(index);
            cbCurrencyChange();
        }
    }
    bool ok = false;
    // Text that isn't a number, or a negative one, leaves the height alone. Zero is accepted and
    // folds the summary away.
    const int height = value(QStringLiteral("ACCTHeight")).toInt(&ok);
    if (ok && height >= 0) {
        m_acctHeight = height;
        applySummaryHeight();
    }
    // A desktop may open the view on an account of its own (the demo's opens A1); the
    // internet client sees only the account it trades, whatever a desktop names.
    const QString account = value(QStringLiteral("acctId")).trimmed();
    m_accountFromLayout = !account.isEmpty() && TKx2ApplicationProfile::GetInstance().Mode != 1;
    if (m_accountFromLayout)
        SetAccount(account);
    // The last step, when columns, fonts and heights are settled. Without the "Not Auto Adjust"
    // tick the widths are fitted to the panel here, if it is visible; with it the saved ones stay.
    FrameResize();
}
