/*
 * Lists held positions in one grid by symbol, by account or by account group, and turns grid rows
 * into sell or close orders. A search empties the grid and asks the position model, which answers
 * through ShowPositionCalls with a whole list, drawn from scratch, or with one changed row, passed
 * to updateRow. m_rows, m_figures and m_totals mirror what the grid shows and have to change
 * together. The constructor builds what a hidden prototype may hold; Clone makes the one working
 * view and has to create the buttons and the symbol field before it loads the settings.
 */
#include "Kx2PositionCallViewFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Kx2AcctGroupList.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "GlobeProfile.h"
#include "iAccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderMessageDlg.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PosCallPortfolio.h"
#include "PositionDataClass.h"
#include "PositionViewTools.h"
#include "ProductMaster.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "ViewStyleListeners.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "SymbolHistoryEdit.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include "KX2Dialogs.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Names this view's listener on a symbol item. Adding and removing have to pass the same key and
// the same view pointer, so both go through this constant.
const QByteArray kPendingProcedure = QByteArrayLiteral("TKx2PositionCallViewFrm.PendingData");

TUserConfigMgr& pcConfig() {
    return TUserConfigMgr::GetInstance();
}

// The language is read again at each call, so a later change of language does not reach text
// fetched before it: captions already put on labels and buttons stay until they are set again.
QString pcText(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(id), pcConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
}

// The caption style is read once, when the view is first asked for its menu entry, and
// kept for the program's life: the menu is built with it.
std::optional<bool>& pcCategoryStyle() {
    // An empty optional means the setting has not been read yet, which a plain bool could not tell
    // apart from off. ForgetCategoryStyle empties it, and the next question then reads the
    // configuration again.
    static std::optional<bool> on;
    return on;
}

// The answer picks the menu place, the mode captions and 25 extra pixels of the filter panel.
// Reading it through the cache keeps these three in step, even if the setting is changed while the
// program runs.
bool pcNewCategoryStyle() {
    std::optional<bool>& on = pcCategoryStyle();
    if (!on)
        on = pcConfig().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return *on;
}

// On when the text starts with Y in either case: "Y" and "yes" count, while an empty value, "1" or
// "true" count as off.
bool clientAppYes(const char* key) {
    return pcConfig().GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key)).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

bool preferenceOn(const char* key) {
    return pcConfig().GetStrValue(QStringLiteral("Preference"), QString::fromLatin1(key)).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// Gives the currency for the two value captions and for the total row. A blank setting falls back
// to HKD, so neither is left without one.
QString baseCurrency() {
    const QString currency = pcConfig().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("BaseCurrency")).trimmed();
    return currency.isEmpty() ? QStringLiteral("HKD") : currency;
}

// The id is the column's identity. It goes into the column list, where ColumnOf finds it again
// wherever the user has dragged the column, so it has to agree with the constants FillRow uses.
struct PosCallColumn {
    int id;
    const char* caption;
    bool right;
    int width;
};
// The order here is the default order on screen. A new column needs an id of its own, since
// columnCaption takes the first match, and a matching entry in FillRow, or its cells stay blank.
constexpr PosCallColumn kColumns[] = {
    {0, "Account", false, 30},     {1, "Account Name", false, 30}, {2, "Symbol", false, 15},
    {3, "Name (Chi)", false, 15},  {4, "Name (Eng)", false, 15},   {5, "Opening Qty", true, 20},
    {6, "Qty", true, 20},          {7, "Board Lot", true, 20},     {8, "Currency", false, 15},
    {9, "Last Price", true, 10},   {10, "Mkt Val", true, 20},      {11, "M%", true, 10},
    {12, "Accept Val", true, 20},  {13, "Opening S.Qty", true, 20}, {14, "S. Qty", true, 20},
};

// The market value and accept value captions carry the base currency, such as "(HKD)", directly
// behind the text. An id outside the table gives its number as text, so a restored column with an
// unknown id still gets a heading.
QString columnCaption(int id) {
    for (const PosCallColumn& c : kColumns)
        if (c.id == id) {
            QString caption = pcText(c.caption);
            if (id == 10 || id == 12)
                caption += u'(' + baseCurrency() + u')';
            return caption;
        }
    return QString::number(id);
}

// Set by Clone and cleared by the destructor of the view it points at. It does not own the view,
// and a view made through the registry's factory below does not set it.
TKx2PositionCallViewFrm* g_instance = nullptr;

// The static object's constructor runs before main, so nobody has to call the registration. It
// hands over a function rather than a finished view because a Qt widget cannot be built before the
// application object exists.
struct RegisterPositionCall {
    RegisterPositionCall() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PositionCallViewFrm); });
    }
} registerPositionCall;

// Cuts a trailing _N, _L or _S so that the forms of one symbol compare as one: "700_N" gives
// "700", while "700_X" stays whole. The size test keeps at least one character in front of the
// mark, so "_N" alone is left as it is.
QString stripSide(const QString& symbol) {
    if (symbol.size() > 2 && symbol[symbol.size() - 2] == u'_') {
        const QChar side = symbol.back();
        if (side == u'N' || side == u'L' || side == u'S')
            return symbol.left(symbol.size() - 2);
    }
    return symbol;
}

}  // namespace

// Numeric symbols come before the others and go by value, so "5" stands before "700", which as
// text would come second only by luck of its digits. Equal numbers fall through to the text
// comparison: "0005" and "5" are both 5, and "0005" comes first. Two symbols that differ just in a
// side mark, such as "700_L" and "700_S", compare as equal, and a stable sort then leaves them in
// the order they came.
int CompareSymbol(const QString& a, const QString& b) {
    const QString x = stripSide(a.trimmed()), y = stripSide(b.trimmed());
    bool xNumeric = false, yNumeric = false;
    const qlonglong xn = x.toLongLong(&xNumeric), yn = y.toLongLong(&yNumeric);
    if (xNumeric != yNumeric)
        return xNumeric ? -1 : 1;
    if (xNumeric && xn != yn)
        return xn < yn ? -1 : 1;
    return x.compare(y);
}

TKx2PositionCallViewFrm* TKx2PositionCallViewFrm::Instance() {
    return g_instance;
}

// Builds what the prototype and the working view have in common. The buttons, the symbol field,
// the refresh timer and the formatter are not made here, so code that may run on a bare view has
// to allow for their absence, as OnColorUpdate and FillRow do. The labels and the fields of the
// modes start hidden; SetSearchMode shows those that belong to the chosen mode.
TKx2PositionCallViewFrm::TKx2PositionCallViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionCallViewFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* FActionPanel = new QFrame(this);
    FActionPanel->setObjectName(QStringLiteral("FActionPanel"));
    FActionPanel->setFixedHeight(25);
    auto* actionRow = new QHBoxLayout(FActionPanel);
    actionRow->setContentsMargins(0, 0, 0, 0);
    FFilterPanel = new QFrame(FActionPanel);
    FFilterPanel->setObjectName(QStringLiteral("FFilterPanel"));
    FFilterPanel->setFixedWidth(405);
    auto* filterRow = new QHBoxLayout(FFilterPanel);
    filterRow->setContentsMargins(8, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);
    FPosCBBox = new Fennick::TColorCombobox(FFilterPanel);
    FPosCBBox->setObjectName(QStringLiteral("FPosCBBox"));
    FPosCBBox->setFixedWidth(204);
    FPosCBBox->setFont(bold);
    auto label = [this, &bold](const char* name, const char* caption) {
        auto* l = new QLabel(pcText(caption), FFilterPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        l->hide();
        return l;
    };
    FSymbolLabel = label("FSymbolLabel", "Symbol");
    FAcctLabel = label("FAcctLabel", "Account");
    FAcctGroupLabel = label("FAcctGroupLabel", "Group ID");
    FAcctEdit = new TAccountEdit(FFilterPanel);
    FAcctEdit->setObjectName(QStringLiteral("FAcctEdit"));
    FAcctEdit->setFixedWidth(110);
    FAcctEdit->setFont(bold);
    FAcctEdit->ExitOnEnter = true;
    FAcctEdit->hide();
    // Leaving the field is what starts an account search and publishes the account to the other
    // views.
    FAcctEdit->OnExit = [this](QObject*) { FAcctEditExit(); };
    FAcctGroupBox = new Fennick::TColorCombobox(FFilterPanel);
    FAcctGroupBox->setObjectName(QStringLiteral("FAcctGroupBox"));
    FAcctGroupBox->setFixedWidth(100);
    FAcctGroupBox->setFont(bold);
    FAcctGroupBox->hide();
    FUserLabel = label("FUserLabel", "User");
    FUserFilterCBBox = new Fennick::TColorCombobox(FFilterPanel);
    FUserFilterCBBox->setObjectName(QStringLiteral("FUserFilterCBBox"));
    FUserFilterCBBox->setFixedWidth(80);
    FUserFilterCBBox->hide();
    // The symbol field joins after the account field when the view is made to be shown.
    for (QWidget* w : std::initializer_list<QWidget*>{FPosCBBox, FSymbolLabel, FAcctLabel, FAcctGroupLabel, FAcctEdit,
                                                      FAcctGroupBox, FUserLabel, FUserFilterCBBox})
        filterRow->addWidget(w);
    filterRow->addStretch(1);
    actionRow->addWidget(FFilterPanel);
    auto* FButtonsPanel = new QFrame(FActionPanel);
    FButtonsPanel->setObjectName(QStringLiteral("FButtonsPanel"));
    auto* buttonRow = new QHBoxLayout(FButtonsPanel);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(FButtonsPanel, 1);
    layout->addWidget(FActionPanel);
    FPosCallGrid = new rt::TStringGrid(this);
    FPosCallGrid->setObjectName(QStringLiteral("FPosCallGrid"));
    FPosCallGrid->setFixedCols(0);
    FPosCallGrid->setRowCount(2);
    FPosCallGrid->setFixedRows(1);
    FPosCallGrid->setColMoving(true);
    FPosCallGrid->setColSizing(true);
    layout->addWidget(FPosCallGrid, 1);
    // The grid's menu is made when asked for: a prototype of the view holds no window.
    FPosCallGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPosCallGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu PopupMenu1(this);
        QAction* Font1 = PopupMenu1.addAction(pcText("Font"));
        Font1->setObjectName(QStringLiteral("Font1"));
        connect(Font1, &QAction::triggered, this, [this] {
            QFont chosen = FPosCallGrid->font();
            if (KX2FontDialog(chosen, this))
                ApplyGridFont(&chosen);
        });
        PopupMenu1.exec(FPosCallGrid->mapToGlobal(at));
    });

    // The activated signal comes from the user's choice and not from setCurrentIndex, so code may
    // set these two boxes without starting a search. The user filter listens to currentTextChanged
    // instead, because its text can be typed; code that refills it has to block its signals.
    connect(FPosCBBox, qOverload<int>(&QComboBox::activated), this, [this] { FPosCBBoxChange(); });
    connect(FAcctGroupBox, qOverload<int>(&QComboBox::activated), this, [this] { cbbAcctGroupChange(); });
    connect(FUserFilterCBBox, &QComboBox::currentTextChanged, this, [this] { FUserFilterCBBoxChange(); });
    FPosCallGrid->OnDblClick = [this](QPoint) { GridDblClick(); };
    FPosCallGrid->OnColumnMoved = [this](int from, int to) { PosCallGridMove(from, to); };
    // A left press on the heading row sorts by that column. The extra repaint, where it is
    // configured, waits for the release: SortByColumn sets FSorted, and the mouse-up handler
    // repaints once and clears it, so other releases cause no repaint.
    FPosCallGrid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos, bool) {
        if (button != Qt::LeftButton)
            return;
        const QPoint cell = FPosCallGrid->MouseToCell(pos);
        if (cell.y() == 0 && cell.x() >= 0)
            SortByColumn(cell.x());
    };
    FPosCallGrid->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        if (FSorted && RefreshAfterSort) {
            FPosCallGrid->update();
            FSorted = false;
        }
    };
    buildDefaultColumns();
}

// The buttons follow the colour manager while they live, so only a view made to be shown
// has them: the registry's prototype lives until after the colour manager has gone.
void TKx2PositionCallViewFrm::createButtons() {
    // The panel is found by its object name, so the name given in the constructor must not change
    // on one side alone. Clone calls this before LoadSettings, which already uses the symbol field
    // and the Close Position and Edit Group buttons.
    QWidget* FButtonsPanel = findChild<QWidget*>(QStringLiteral("FButtonsPanel"));
    auto* buttonRow = static_cast<QHBoxLayout*>(FButtonsPanel->layout());
    QFont bold = font();
    bold.setBold(true);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new Fennick::TeButton(FButtonsPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(pcText(caption));
        b->setFont(bold);
        // As wide as the designed 84 pixels, or as its caption needs in the bold font.
        b->setFixedSize(std::max(84, QFontMetrics(bold).horizontalAdvance(b->text()) + 16), 25);
        buttonRow->addWidget(b);
        return b;
    };
    // The symbol field shares the symbol history of every symbol field while it lives: only
    // a view made to be shown has one.
    FSymbolEdit = new TSymbolHistoryEdit(FFilterPanel);
    FSymbolEdit->setObjectName(QStringLiteral("FSymbolEdit"));
    FSymbolEdit->setFixedWidth(100);
    FSymbolEdit->lineEdit()->setMaxLength(50);
    FSymbolEdit->setFont(bold);
    FSymbolEdit->hide();
    // The box takes the keys typed into it and hands them to its line edit, but keeps Enter
    // to itself: the key is met on the box.
    FSymbolEdit->installEventFilter(this);
    auto* filterRow = static_cast<QHBoxLayout*>(FFilterPanel->layout());
    filterRow->insertWidget(filterRow->indexOf(FAcctEdit) + 1, FSymbolEdit);
    FFindBtn = button("FFindBtn", "Find");
    FSellBtn = button("FSellBtn", "Sell All");
    FPrintBtn = button("FPrintBtn", "Export HTML");
    FClosePos = button("FClosePos", "Close Position");
    FClosePos->hide();
    FEditAcctGroup = button("FEditAcctGroup", "Edit Group");
    buttonRow->addStretch(1);
    connect(FFindBtn, &QPushButton::clicked, this, [this] { FFindBtnClick(); });
    connect(FSellBtn, &QPushButton::clicked, this, [this] { FSellBtnClick(); });
    connect(FPrintBtn, &QPushButton::clicked, this, [this] { FPrintBtnClick(); });
    connect(FClosePos, &QPushButton::clicked, this, [this] { FClosePosClick(); });
    connect(FEditAcctGroup, &QPushButton::clicked, this, [this] { btnEditAcctGroupClick(); });
}

TKx2PositionCallViewFrm::~TKx2PositionCallViewFrm() {
    // A prototype can be destroyed while the working view lives, so the pointer is cleared only by
    // the view it names.
    if (g_instance == this)
        g_instance = nullptr;
    // Closing the view with the account box focused hands the focus on while the view is
    // taken down: leaving the box must not search on a view that is going.
    if (FAcctEdit)
        FAcctEdit->OnExit = nullptr;
    // The listeners go first, so that no event starts a search while the rest is taken down.
    // Symbol items may live longer than the view, so those still waited for have their listener
    // removed with the key and pointer it was added with.
    m_handles.clear();
    unbindModel();
    for (auto it = FPendingSymbols.begin(); it != FPendingSymbols.end(); ++it)
        it.value()->DeleteOnData(kPendingProcedure, this);
    FPendingSymbols.clear();
}

void TKx2PositionCallViewFrm::unbindModel() {
    // The model set may have gone first (at the program's end): nothing is left to unbind.
    if (!FModel || TPosCallPortfolio::GetInstance() != FModel) {
        FModel = nullptr;
        return;
    }
    // The callbacks come off before Reset, so nothing the model may report while it resets reaches
    // a view that is being destroyed.
    FModel->OnSymbolUpdate = nullptr;
    FModel->OnAccountUpdate = nullptr;
    FModel->OnGroupUpdate = nullptr;
    FModel->Reset();
    FModel = nullptr;
}

void TKx2PositionCallViewFrm::ForgetCategoryStyle() {
    pcCategoryStyle().reset();
}

int TKx2PositionCallViewFrm::GetFrameMenuItemIndex() const {
    return pcNewCategoryStyle() ? 4 : 9;
}

QString TKx2PositionCallViewFrm::GetMenuCaption() const {
    return modeCaption(0);
}

// The mode is an index into both tables and is not range-checked here: 0 is by symbol, 1 by
// account, 2 by account group. The tables have to keep this order, since the mode box is filled
// from it and FPosCBBoxChange reads the mode from the chosen place.
QString TKx2PositionCallViewFrm::modeCaption(int mode) const {
    static const char* const kNew[] = {"Account Search by Product", "Product Search by Account",
                                       "Find Position by Account Group"};
    static const char* const kOld[] = {"Find Client by Position", "Find Position by Client",
                                       "Find Position by Account Group"};
    return pcText((pcNewCategoryStyle() ? kNew : kOld)[mode]);
}

bool TKx2PositionCallViewFrm::GetIsVisible() const {
    if (pcConfig().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("PositionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0)
        return false;
    // The session is tested before its entitlement is asked for. With no session model the view is
    // simply not offered in the menu.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement()) && TKx2ApplicationProfile::GetInstance().Mode != 1;
}

void TKx2PositionCallViewFrm::bindModel() {
    // One handler serves the three callbacks, because ShowPositionCalls tells a whole list from a
    // single row by comparing the address with the model's own lists. Without a model FModel stays
    // null, and a search then ends with an empty grid.
    FModel = TPosCallPortfolio::GetInstance();
    if (!FModel)
        return;
    // The model outlives views: a late answer finds the binding gone with the view.
    QPointer<TKx2PositionCallViewFrm> self(this);
    auto show = [self](void* object) {
        if (self)
            self->ShowPositionCalls(object);
    };
    FModel->OnSymbolUpdate = show;
    FModel->OnAccountUpdate = show;
    FModel->OnGroupUpdate = show;
}

// Searches get the model from here and not from FModel, so that a stale pointer is replaced before
// it is used. The result can be null, which the searches test for.
TPosCallPortfolio* TKx2PositionCallViewFrm::currentModel() {
    // The one view outlives a session of the program; the model it was bound to goes with
    // that session's model set. A later session's search asks that session's model.
    if (FModel != TPosCallPortfolio::GetInstance())
        bindModel();
    return FModel;
}

// The first call builds the working view; later calls return the same one after binding it to the
// current model. No second view is made while the first lives, so a caller must not take the
// result for a copy of its own.
TFrameKx2Base* TKx2PositionCallViewFrm::Clone() {
    if (g_instance) {
        g_instance->currentModel();
        return g_instance;
    }
    auto* frame = new TKx2PositionCallViewFrm;
    g_instance = frame;
    frame->FRefreshTimer = new QTimer(frame);
    frame->FRefreshTimer->setInterval(1000);
    connect(frame->FRefreshTimer, &QTimer::timeout, frame, [frame] { frame->OnRefreshTimer(); });
    frame->FRefreshTimer->start();
    frame->FFormatter = std::make_unique<TFormatter>();
    // The steps below depend on each other. LoadSettings shows or hides fields and buttons made by
    // createButtons, and it measures the mode box that InitSearchCombo then fills. Listeners are
    // registered after the model is bound, so that an early event finds a view that can search.
    frame->createButtons();
    frame->LoadSettings();
    frame->InitSearchCombo();
    frame->bindModel();
    frame->registerListeners();
    // Default targets for orders: a batch goes to the order control, a double-clicked row to the
    // event hub. Both are plain members and can be replaced. Each answers false when its target
    // does not exist.
    frame->OnAddOrder = [](const QList<TzubOrder*>& orders, void* sender, bool close) {
        TOrderActionControl* actions = TOrderActionControl::GetInstance();
        return actions && actions->PlaceOrderList(orders, sender, close);
    };
    frame->OnOrderSelect = [frame](QObject*, TzubOrder* order) {
        TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
        return hub && hub->DispatchCopyOrder(frame, order);
    };
    frame->SetColList(frame->FDefaultColumns);
    frame->OnFontUpdate();
    frame->OnColorUpdate();
    return frame;
}

void TKx2PositionCallViewFrm::LoadSettings() {
    // The mode box is as wide as designed, or as its longest mode needs beside the arrow, so
    // that no mode's name is cut; the filter panel grows by as much.
    int widest = 0;
    for (int mode = 0; mode < 3; ++mode)
        widest = std::max(widest, FPosCBBox->fontMetrics().horizontalAdvance(modeCaption(mode)));
    QStyleOptionComboBox option;
    option.initFrom(FPosCBBox);
    FPosCBBox->setFixedWidth(std::max(
        204, FPosCBBox->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, 0), FPosCBBox).width()));
    RefreshAfterSort = clientAppYes("RepaintMouseUp");
    EnablePosSymbolCompare = clientAppYes("PositionSymbolCompare");
    FUserFilterOn = clientAppYes("FCBP_UserFilter");
    // Editable only in a view made to be shown: the edit's completer would outlive the
    // application in the registry's prototype.
    FUserFilterCBBox->setEditable(true);
    if (FUserFilterOn) {
        // The filter offers the profile's members and the user's own id. With "U2,U1" as members
        // and "U3" as the user it holds U1, U2 and U3. Blank entries are dropped because a blank
        // filter text means "no filter" in ShowPositionCalls.
        FUserList.clear();
        if (const TUserProfile* profile = TUserProfile::GetInstance()) {
            FUserList = rt::splitCommaText(profile->MemberText);
            FUserList << profile->UserID;
        }
        FUserList.removeAll(QString());
        FUserList.sort();
    }
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    SetClosePosVisible(session && session->CheckEntitlement(QStringLiteral("ORDClosePosition")));
    // Without Close Position, Edit Group moves into its place.
    auto* row = static_cast<QHBoxLayout*>(FEditAcctGroup->parentWidget()->layout());
    // The row starts as Find, Sell All, Export HTML, Close Position, Edit Group, at places 0 to 4.
    // Edit Group is taken out and put back at 4 when Close Position shows, or at 3, in front of
    // the hidden button, when it does not.
    row->removeWidget(FEditAcctGroup);
    row->insertWidget(m_closePosVisible ? 4 : 3, FEditAcctGroup);
    readPrecisions();
    FBondPriceDenominator = pcConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("BondPriceDenominator"));
    // The remembered criteria are cleared before the group box is filled, so FillGroupCombo finds
    // no earlier choice and takes the first group by name.
    FSymbol.clear();
    FLastAccount.clear();
    FCurrentGroup.clear();
    FLastList = nullptr;
    FAscending = true;
    // The window loads the user's group file into the account model when it is made.
    TKx2AcctGroupList::GetInstance();
    // The null event names no changed group, so the box is filled without a search. SetSearchMode
    // comes last because it uses the user list, the filter flag and the mode box's width, which
    // are set above.
    RefreshGroupList(nullptr);
    SetSearchMode(true, false, false);
}

void TKx2PositionCallViewFrm::InitSearchCombo() {
    // The font goes through ApplyGridFont, so the columns are sized to the captions in it.
    const QFont data = pcConfig().GetFontValue(QStringLiteral("Preference"), QStringLiteral("DataFont"));
    ApplyGridFont(data.family().isEmpty() ? nullptr : &data);
    FPosCBBox->clear();
    for (int mode = 0; mode < 3; ++mode)
        FPosCBBox->addItem(modeCaption(mode));
    // Setting the index from code does not emit activated, so filling the box starts no search.
    // The matching mode was already set at the end of LoadSettings.
    FPosCBBox->setCurrentIndex(0);
}

void TKx2PositionCallViewFrm::SetClosePosVisible(bool on) {
    // Marking several rows is allowed just where Close Position is offered. rememberSelection and
    // restoreSelection look at the same flag and do nothing without it.
    m_closePosVisible = on;
    FClosePos->setVisible(on);
    FPosCallGrid->setMultiSelect(on);
}

void TKx2PositionCallViewFrm::registerListeners() {
    // The handles are kept in m_handles until the destructor clears them, and the handlers test
    // the QPointer besides, so an event that still comes after the view's end does nothing. A
    // model that does not exist when this runs is skipped and not asked for again, so the working
    // view has to be made once the session's models are there.
    QPointer<TKx2PositionCallViewFrm> self(this);
    ListenColorAndFont(this, m_handles);
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        // In symbol or account mode a group change just refills the hidden box and leaves the
        // shown list alone. In group mode RefreshGroupList may also empty the grid or search
        // again.
        auto groups = [self](TObjectRef event, TObjectRef) {
            if (!self)
                return;
            if (!self->FSearchByGroup)
                self->FillGroupCombo();
            else
                self->RefreshGroupList(event);
        };
        m_handles.push_back(accounts->ListenChannel(QStringLiteral(CID_ACCOUNTGROUPCHANGED), groups, this));
        m_handles.push_back(accounts->ListenChannel(QStringLiteral(CID_ACCOUNTGROUPACCOUNTCHANGED), groups, this));
    }
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(QStringLiteral("10"), [self](TObjectRef event, TObjectRef) {
        if (self)
            self->OnAccountSelection(event);
    }, this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        // New precisions apply from the next drawing.
        m_handles.push_back(hub->ListenChannel(kx2cid::DATAPRECISION, [self](TObjectRef, TObjectRef) {
            if (self)
                self->readPrecisions();
        }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
            if (self)
                self->RenameAccountRows(event.as<TAccount>(), false);
        }, this));
    }
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        m_handles.push_back(accounts->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND), [self](TObjectRef event, TObjectRef) {
            if (self)
                self->RenameAccountRows(event.as<TAccount>(), true);
        }, this));
    // The auto-convert attribute decides whether linked symbols stand together and carry pair
    // totals, so a change for the account in the field redraws the last list. No new search is
    // made: the same list is laid out again under the new setting.
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(risk->RegisterAttributeCallback(this, [self](const TRiskManRecord* record) {
            if (!self || !record || record->Status != rmRecStatusTrue)
                return;
            if (record->ReceiverID == self->FAcctEdit->text().trimmed() && record->TargetSystem == QLatin1String("ORD") &&
                record->ReceiverType == QLatin1String("10") && record->Attribute == QLatin1String("AutoConvertSym"))
                self->ShowLastList();
        }));
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 || TKx2ApplicationProfile::GetInstance().Mode == 2)
        m_handles.push_back(TProductMaster::GetInstance().RegisterProductCallback(this, [self](TProductRecord*) {
            if (self)
                self->ShowLastList();
        }));
    // A trade on the account shown means its positions have moved, so the model is asked again.
    // Events that are no trades, or that come in another mode, stop before the account is looked
    // at.
    if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance())
        m_handles.push_back(orders->Listen([self](TObjectRef event, TObjectRef) {
            const TzubTrade* trade = self ? event.as<TzubTrade>() : nullptr;
            if (!trade || !self->FSearchByAccount)
                return;
            const QString account = self->FAcctEdit->text().trimmed();
            if (!account.isEmpty() && account == trade->account && self->FAcctEdit->ValidateAccountId())
                self->LoadByAccount();
        }, this));
}

void TKx2PositionCallViewFrm::readPrecisions() {
    QtyPrecision = pcConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("QtyPrecision"));
    FAmountPrecision = pcConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("AmountPrecision"));
    // The preference says whether zeros are shown and the flag says whether they are cut, hence
    // the negation. Cells already drawn keep their text until their row is filled again.
    FTrimZeros = !pcConfig().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("ShowZeroDecimal"));
}

void TKx2PositionCallViewFrm::RenameAccountRows(const TAccount* account, bool trimmed) {
    const int nameCol = ColumnOf(colAccountName);
    if (!account || nameCol < 0)
        return;
    const QString name = trimmed ? account->DisplayAcctName.trimmed() : account->DisplayAcctName;
    // Data stands on rows 1 to RowCount - 2, between the heading and the total row; on the empty
    // two-row grid the loop does not run. It goes on after a match because one account can hold
    // many rows.
    for (int r = 1; r < FPosCallGrid->RowCount() - 1; ++r)
        if (Cell(colAccount, r) == account->AccountID)
            FPosCallGrid->setCells(nameCol, r, name);
}

void TKx2PositionCallViewFrm::ShowLastList() {
    // The pointer is passed by value, which matters because ShowPositionCalls clears FLastList
    // through emptyGrid before setting it again. Null means that no list has been shown since the
    // grid was last emptied, so there is nothing to redraw.
    if (FLastList)
        ShowPositionCalls(FLastList);
}

void TKx2PositionCallViewFrm::OnAccountSelection(TObjectRef event) {
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    const QString account = values->getValue(10);
    // With AcctIndependent on, another view's choice of a different account is ignored. The same
    // account, compared without regard to case, still passes and reloads the list. In the other
    // two modes the field takes the account but no search is made.
    const bool same = FAcctEdit->text().trimmed().compare(account, Qt::CaseInsensitive) == 0;
    if (!same && preferenceOn("AcctIndependent"))
        return;
    FAcctEdit->setText(account);
    if (FSearchByAccount)
        LoadByAccount();
}

// ---------------------------------------------------------------------------------------
// search

void TKx2PositionCallViewFrm::SetSearchMode(bool bySym, bool byAcct, bool byGrp) {
    // Expects one of the three flags to be true. Labels and fields follow the flags directly. With
    // none set everything is hidden and the panel keeps its width.
    FSearchBySymbol = bySym;
    FSearchByAccount = byAcct;
    FSearchByGroup = byGrp;
    FSymbolLabel->setVisible(bySym);
    FSymbolEdit->setVisible(bySym);
    FAcctLabel->setVisible(byAcct);
    FAcctEdit->setVisible(byAcct);
    FUserLabel->setVisible(bySym && FUserFilterOn);
    FUserFilterCBBox->setVisible(bySym && FUserFilterOn);
    FAcctGroupBox->setVisible(byGrp);
    FAcctGroupLabel->setVisible(byGrp);
    // The panel widths 405 and 505 were laid out for a mode box of 204 pixels, so what the box has
    // grown is added. A box of 230 pixels under the new style gives 25 + 26 = 51, and the panel
    // becomes 456 wide, or 556 with the user filter.
    const int wide = (pcNewCategoryStyle() ? 25 : 0) + FPosCBBox->width() - 204;

    if (bySym) {
        // The focus moves only to a field that is really on screen. While a view is being built or
        // loaded its fields are not visible yet, and it takes no focus from another window.
        if (FSymbolEdit->isVisible())
            FSymbolEdit->setFocus();
        if (FUserFilterOn) {
            FFilterPanel->setFixedWidth(505 + wide);
            // Refilling an editable box changes its text, which would run FUserFilterCBBoxChange
            // and redraw the last list in the middle of the mode change. Index -1 leaves the box
            // without a choice, so a new symbol search starts unfiltered.
            const QSignalBlocker quiet(FUserFilterCBBox);
            FUserFilterCBBox->clear();
            FUserFilterCBBox->addItems(FUserList);
            FUserFilterCBBox->setCurrentIndex(-1);
            return;
        }
    } else if (byAcct) {
        if (FAcctEdit->isVisible())
            FAcctEdit->setFocus();
    } else if (byGrp) {
        if (FAcctGroupBox->isVisible())
            FAcctGroupBox->setFocus();
    } else {
        return;
    }
    FFilterPanel->setFixedWidth(405 + wide);
}

TKx2PositionCallViewFrm::TSearchMode TKx2PositionCallViewFrm::SearchMode() const {
    return FSearchByGroup ? byGroup : FSearchByAccount ? byAccount : bySymbol;
}

void TKx2PositionCallViewFrm::FPosCBBoxChange() {
    if (FPosCBBox->currentIndex() < 0)
        return;
    // The modes stand in their order (InitSearchCombo): the place tells the mode whatever
    // language the captions were given in.
    const int mode = FPosCBBox->currentIndex();
    if (mode == 0)
        SetSearchMode(true, false, false);
    else if (mode == 1)
        SetSearchMode(false, true, false);
    else if (mode == 2)
        SetSearchMode(false, false, true);
    // A change of mode searches at once with what the new mode's field holds. When the field is
    // blank, the search just empties the grid, so rows of the earlier mode do not stay under the
    // new one.
    FFindBtnClick();
}

void TKx2PositionCallViewFrm::FFindBtnClick() {
    if (FSearchBySymbol)
        LoadBySymbol();
    else if (FSearchByAccount)
        LoadByAccount();
    else
        LoadByAccountGroup(FCurrentGroup);
    // The cursor goes to the first row under the heading and keeps its column.
    if (FPosCallGrid->RowCount() > 1)
        FPosCallGrid->SelectCell(FPosCallGrid->Col(), 1);
    FPosCallGrid->setMultiSelect(m_closePosVisible);
}

// Brings the grid back to its smallest shape: a heading, one blank row and no total row. m_rows
// and m_figures hold pointers into the model's lists, so they are cleared before a new search lets
// the model refill those lists. Clearing FLastList keeps ShowLastList from bringing back the old
// list while an answer is awaited.
void TKx2PositionCallViewFrm::emptyGrid() {
    for (int r = 1; r < FPosCallGrid->RowCount(); ++r)
        FPosCallGrid->clearRow(r);
    FPosCallGrid->setRowCount(2);
    FPosCallGrid->resetAllCells();
    m_rows.clear();
    m_figures.clear();
    m_totals = {};
    FLastList = nullptr;
}

// The grid is emptied before the field is tested, so Find on a blank field clears the old rows.
// The answer is drawn by ShowPositionCalls and not here.
void TKx2PositionCallViewFrm::LoadBySymbol() {
    emptyGrid();
    if (FSymbolEdit->currentText().isEmpty())
        return;
    FSymbol = FSymbolEdit->currentText().trimmed();
    watchPending(FSymbol);
    if (TPosCallPortfolio* model = currentModel())
        model->LoadBySymbol(FSymbol);
}

void TKx2PositionCallViewFrm::LoadByAccount() {
    emptyGrid();
    const QString text = FAcctEdit->text().trimmed();
    if (text.isEmpty())
        return;
    // An unknown account stops the search with the grid already empty. The focus goes back to the
    // field so that the user can correct it.
    if (!FAcctEdit->ValidateAccountId()) {
        // Not while a layout loads: a stale saved account must not stop the desktop.
        if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
            FAcctEdit->complain();
        if (FAcctEdit->isVisible() && FAcctEdit->isEnabled())
            FAcctEdit->setFocus();
        return;
    }
    if (TPosCallPortfolio* model = currentModel())
        model->LoadByAccount(text);
    // FAcctEditExit updates FLastAccount after this method returns, so the comparison still sees
    // the account of the previous visit. A newly typed account puts the cursor on the first row;
    // reloading the same one, as trades and the refresh timer do, does not move it from here.
    if (text != FLastAccount) {
        if (FPosCallGrid->RowCount() > 1)
            FPosCallGrid->SelectCell(FPosCallGrid->Col(), 1);
        FPosCallGrid->setMultiSelect(m_closePosVisible);
    }
}

// The model takes the group as one comma-separated text of account ids, "A1,A2" for a group of
// two. An unknown group or one without accounts sends no request and leaves the grid empty.
void TKx2PositionCallViewFrm::LoadByAccountGroup(const QString& group) {
    emptyGrid();
    TAccountModel* accounts = TAccountModel::GetInstance();
    const TCustomAccountGroup* found = accounts ? accounts->GetAccountGroupByID(group) : nullptr;
    if (!found)
        return;
    QStringList ids;
    for (int i = 0; i < found->Accounts.Count(); ++i)
        if (const TAccount* account = found->Accounts.At(i))
            ids << account->AccountID;
    if (TPosCallPortfolio* model = currentModel(); !ids.isEmpty() && model)
        model->LoadByAccountGroup(ids.join(u','));
}

// The search runs first because LoadByAccount compares the text with the old FLastAccount. The
// account is then published as value 10, the one OnAccountSelection reads; a blank field publishes
// nothing, so the other views keep theirs.
void TKx2PositionCallViewFrm::FAcctEditExit() {
    LoadByAccount();
    FLastAccount = FAcctEdit->text();
    const QString trimmed = FLastAccount.trimmed();
    if (!trimmed.isEmpty())
        TGlobalSelection::GetInstance().setValue(10, trimmed);
}

bool TKx2PositionCallViewFrm::eventFilter(QObject* watched, QEvent* event) {
    // The key is looked at but not consumed: the base class still gets the event, so typing works
    // as usual.
    if (watched == FSymbolEdit && event->type() == QEvent::KeyPress)
        FSymbolEditKeyDown(static_cast<QKeyEvent*>(event)->key());
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2PositionCallViewFrm::FSymbolEditKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // Enter on an empty field does nothing and the grid keeps its rows, whereas pressing Find on
    // an empty field empties it. A disabled Find button blocks Enter as well.
    if (FSymbolEdit->currentText().isEmpty() || !FFindBtn->isEnabled())
        return;
    FFindBtn->setFocus();
    LoadBySymbol();
}

// Groups without accounts are left out, as a search on them could find nothing. Afterwards
// FCurrentGroup and the box agree: both name a listed group, or the box has no choice and the text
// is empty.
void TKx2PositionCallViewFrm::FillGroupCombo() {
    const QSignalBlocker quiet(FAcctGroupBox);
    FAcctGroupBox->clear();
    QStringList names;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        for (int i = 0; i < accounts->GetAccountGroupCount(); ++i)
            if (const TCustomAccountGroup* group = accounts->GetAccountGroupByIndex(i); group && group->Accounts.Count() > 0)
                names << group->GroupName;
    if (names.isEmpty()) {
        FAcctGroupBox->setCurrentIndex(-1);
        FCurrentGroup.clear();
        return;
    }
    names.sort();
    FAcctGroupBox->addItems(names);
    // The earlier choice is kept if the group is still listed, else the first name is taken. With
    // G1 and G3 left and G2 chosen before, the box falls back to G1.
    const int at = FCurrentGroup.isEmpty() ? -1 : names.indexOf(FCurrentGroup);
    FAcctGroupBox->setCurrentIndex(at >= 0 ? at : 0);
    FCurrentGroup = FAcctGroupBox->currentText();
}

void TKx2PositionCallViewFrm::RefreshGroupList(TObjectRef event) {
    // FillGroupCombo may replace FCurrentGroup, so the old name is saved first. If that group has
    // gone in group mode, its rows are removed.
    const QString before = FCurrentGroup;
    FillGroupCombo();
    if (!before.isEmpty() && FAcctGroupBox->findText(before) < 0 && FSearchByGroup)
        emptyGrid();
    // The event carries the group that changed. A search follows just when it is the one now
    // chosen, so edits to other groups leave the list as it is.
    if (const TCustomAccountGroup* group = event.as<TCustomAccountGroup>(); group && group->GroupName == FCurrentGroup)
        FFindBtnClick();
}

void TKx2PositionCallViewFrm::cbbAcctGroupChange() {
    // Choosing the group already shown starts no new search. Because FCurrentGroup serves as the
    // comparison, other code that changes the box has to set it too, as SetLayoutData does.
    if (!FSearchByGroup || FAcctGroupBox->currentText() == FCurrentGroup)
        return;
    FCurrentGroup = FAcctGroupBox->currentText();
    LoadByAccountGroup(FCurrentGroup);
}

void TKx2PositionCallViewFrm::FUserFilterCBBoxChange() {
    // The filter is applied while the list is drawn, so a change redraws the list already received
    // and does not ask the model again.
    if (FLastList)
        ShowPositionCalls(FLastList);
}

void TKx2PositionCallViewFrm::btnEditAcctGroupClick() {
    KX2ShowModal(*TKx2AcctGroupList::GetInstance());
}

// Waits for a symbol whose item has not reached state 1 or 3, so that the list can be loaded again
// once its data is there. Symbols already waited for are skipped through FPendingSymbols, which
// allows a call for every row of a list on every redraw without registering a second listener.
void TKx2PositionCallViewFrm::watchPending(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty() || FPendingSymbols.contains(symbol))
        return;
    TsubItem* item = manager->symbolOf(symbol, true);
    if (!item || item->state == 1 || item->state == 3)
        return;
    FPendingSymbols.insert(symbol, item);
    QPointer<TKx2PositionCallViewFrm> self(this);
    item->AddOnData(kPendingProcedure, this, [self, symbol](void* sender) {
        if (!self)
            return;
        auto* data = static_cast<TsubItem*>(sender);
        if (!data || (data->state != 1 && data->state != 3))
            return;
        // Removed on the next turn: the item is running its listeners now.
        QMetaObject::invokeMethod(self, [self, symbol] {
            if (!self)
                return;
            // Taking the entry removes it as it is returned, so when two data events were queued
            // for one symbol, the second finds null and does nothing. Until this runs the entry
            // stays in the map, and the destructor can still find and remove the listener.
            if (TsubItem* pending = self->FPendingSymbols.take(symbol))
                pending->DeleteOnData(kPendingProcedure, self.data());
            // The reload itself is left to the one-second timer, so many symbols that complete
            // close together cause one reload and not one each.
            self->FRefreshPending = true;
        }, Qt::QueuedConnection);
    }, QStringLiteral("TKx2PositionCallViewFrm"));
}

void TKx2PositionCallViewFrm::OnRefreshTimer() {
    // Only account mode loads again. The flag is cleared in the other modes too, so an old request
    // does not start a search when the user changes to account mode later.
    if (FRefreshPending && FSearchByAccount)
        LoadByAccount();
    FRefreshPending = false;
}

// ---------------------------------------------------------------------------------------
// grid content

void TKx2PositionCallViewFrm::buildDefaultColumns() {
    FDefaultColumns.clear();
    for (const PosCallColumn& c : kColumns)
        FDefaultColumns.AddColumn(c.id, columnCaption(c.id), c.right ? rt::alRight : rt::alLeft, c.width, -1, csNormal);
}

void TKx2PositionCallViewFrm::SetColList(const TcolList& list) {
    // The view keeps a pointer to the list and not a copy, so a list other than the default has to
    // outlive its use here. A list with a different number of columns is refused and the default
    // set is shown instead.
    m_colList = &list == &FDefaultColumns || list.getCount() != FDefaultColumns.getCount() ? &FDefaultColumns : &list;
    FPosCallGrid->setColCount(m_colList->getCount());
    for (int c = 0; c < m_colList->getCount(); ++c) {
        const PColinfo info = m_colList->getColInfo(c);
        FPosCallGrid->setColAlignment(c, rt::TMyAlign(info->alignment));
        FPosCallGrid->setCells(c, 0, info->showLabel);
    }
    // The columns hold their captions (saved widths, when a layout has them, come after).
    AutoSizeColumns();
}

// Applies the user's drag to the column list, then sets the grid up from that list again. The
// column's key and entry are read before it is removed and go in at the target place; from then on
// ColumnOf gives the new place for each id. Moves are recorded only while the default list is in
// use.
void TKx2PositionCallViewFrm::PosCallGridMove(int from, int to) {
    if (m_colList != &FDefaultColumns || from < 0 || to < 0 || from >= FDefaultColumns.getCount() ||
        to >= FDefaultColumns.getCount())
        return;
    const QString key = FDefaultColumns.keyAt(from);
    const PColinfo moved = FDefaultColumns.getColInfo(from);
    FDefaultColumns.deleteColInfo(from);
    FDefaultColumns.insertColInfo(to, key, moved);
    SetColList(FDefaultColumns);
}

// Gives the column's present place, or -1 when it is not shown. The place changes as columns are
// dragged, so it has to be asked for at the time of use and not kept.
int TKx2PositionCallViewFrm::ColumnOf(int id) const {
    for (int c = 0; c < m_colList->getCount(); ++c)
        if (m_colList->getColInfo(c)->attr == id)
            return c;
    return -1;
}

QString TKx2PositionCallViewFrm::Cell(int id, int row) const {
    const int col = ColumnOf(id);
    return col < 0 ? QString() : FPosCallGrid->Cells(col, row);
}

QString TKx2PositionCallViewFrm::qtyText(double value) const {
    return TFormatter::FormatNumber(QtyPrecision, QtyPrecision > 0 && FTrimZeros, value).trimmed();
}

QString TKx2PositionCallViewFrm::amountText(double value) const {
    return TFormatter::FormatNumber(FAmountPrecision, FTrimZeros, value).trimmed();
}

// Keeps digits, points and minus signs, so "1,234.50" is read as 1234.5. Text with none of these,
// or text that still does not form a number, gives 0.
double TKx2PositionCallViewFrm::CellToNumber(const QString& text) {
    QString kept;
    for (QChar c : text)
        if (c.isDigit() || c == u'.' || c == u'-')
            kept += c;
    return kept.isEmpty() ? 0 : rt::StrToFloatDef(kept, 0);
}

// The ratio is a fraction: 0.5 makes half of the market value acceptable and appears as 50 in the
// M% column. It is 0 unless the account's margin type is 1 and the product's margin is given as a
// percentage, so an unknown account or product adds nothing to the accept value.
double TKx2PositionCallViewFrm::GetMarginRatio(const TPositionCallData* data) const {
    const TAccount* account = TPosCallPortfolio::GetAccountOf(data->Account);
    if (!account || account->MarginType != 1)
        return 0;
    const TProductRecord* record = TProductMaster::GetInstance().GetGroupProductRecord(data->Symbol, data->Account);
    return record && record->IsPercent ? record->Margin : 0;
}

// Works out what one row adds to the totals. The full draw and the update of a single row both use
// it, so a row is later taken out of the totals by the same rules it went in by. A position
// without a known market value counts as 0 and raises unknownValues by 1, which blanks the value
// totals instead of showing a sum that is too small.
TKx2PositionCallViewFrm::TRowFigures TKx2PositionCallViewFrm::figuresOf(const TPositionCallData* data) const {
    TRowFigures f;
    f.qty = data->CurrentLong;
    f.bodQty = data->BODLong;
    f.sQty = data->CurrentShort;
    f.bodSQty = data->BODShort;
    // A short holding has no market value to speak of.
    if (data->CurrentLong >= 0) {
        const std::optional<double> value = data->GetMarketValue();
        f.unknownValues = value ? 0 : 1;
        f.mktVal = value.value_or(0);
        f.acceptVal = f.mktVal * GetMarginRatio(data);
    }
    return f;
}

// A sign of 1 adds a row's share and -1 takes it out. unknownValues is summed the same way, so the
// value totals come back once the last unknown price has arrived.
void TKx2PositionCallViewFrm::addFigures(const TRowFigures& f, double sign) {
    m_totals.qty += sign * f.qty;
    m_totals.bodQty += sign * f.bodQty;
    m_totals.sQty += sign * f.sQty;
    m_totals.bodSQty += sign * f.bodSQty;
    m_totals.mktVal += sign * f.mktVal;
    m_totals.acceptVal += sign * f.acceptVal;
    m_totals.unknownValues += sign * f.unknownValues;
}

// Writes one row's cells; a column that is not in the list is skipped. It does not touch the
// totals, the row colour or the pair hints, so callers see to those themselves.
void TKx2PositionCallViewFrm::FillRow(int row, TPositionCallData* data) {
    auto set = [this, row](int id, const QString& text) {
        const int col = ColumnOf(id);
        if (col >= 0)
            FPosCallGrid->setCells(col, row, text);
    };
    set(colAccount, data->Account);
    const TAccount* account = TPosCallPortfolio::GetAccountOf(data->Account);
    set(colAccountName, account ? account->DisplayAcctName.trimmed() : QString());
    set(colSymbol, data->Symbol);
    if (data->Symbol.startsWith(u'#') && ColumnOf(colSymbol) >= 0)
        FPosCallGrid->setCellHint(ColumnOf(colSymbol), row, QStringLiteral("It is a special symbol unkown by ZUB system"));
    const bool simplified = pcConfig().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")) == 3;
    set(colChiName, simplified ? data->SimplifiedName : data->ChineseName);
    set(colEngName, data->Name);
    set(colOpeningQty, qtyText(data->BODLong));
    set(colQty, qtyText(data->CurrentLong));
    QString lot;
    // The static data is asked for only when the board lot column is shown. Without an item for
    // the symbol the cell is blank.
    if (TsubMgr* manager = TsubMgr::last(); manager && ColumnOf(colBoardLot) >= 0)
        if (TsubItem* image = manager->SymbolOfStatic(data->Symbol, true))
            lot = TFormatter::FormatQuantityText(image->getValue(24).trimmed()).trimmed();
    set(colBoardLot, lot);
    set(colCurrency, data->Currency);
    set(colLastPrice, FFormatter ? FFormatter->FormatSymbolPriceAligned(data->Symbol, data->Price, FBondPriceDenominator, true) : QString());
    const double ratio = GetMarginRatio(data);
    // An unknown market value gives blank cells and not 0, which would read as a worthless
    // position.
    const std::optional<double> market = data->GetMarketValue();
    set(colMktVal, market ? amountText(*market) : QString());
    set(colMarginPct, TFormatter::FormatFloatAligned(ratio * 100).trimmed());
    set(colAcceptVal, market ? amountText(ratio * *market) : QString());
    set(colOpeningSQty, qtyText(data->BODShort));
    set(colSQty, qtyText(data->CurrentShort));
}

void TKx2PositionCallViewFrm::WriteTotalRow() {
    // The last row is a total row only when the grid has at least three rows; with two, row 1 is
    // the blank row of an empty grid.
    const int last = FPosCallGrid->RowCount() - 1;
    if (last < 2)
        return;
    // The row is blanked first, because some columns get no total and the figures may not be
    // written again below.
    for (int c = 0; c < FPosCallGrid->ColCount(); ++c)
        FPosCallGrid->setCells(c, last, QString());
    // The totals are kept by adding and subtracting doubles, which can leave a tiny remainder
    // where the exact sum is 0. Figures below 1e-9 therefore count as 0, and a list without long
    // quantity or value shows an empty total row.
    if (std::fabs(m_totals.qty) < 1e-9 && std::fabs(m_totals.mktVal) < 1e-9 && std::fabs(m_totals.acceptVal) < 1e-9)
        return;
    FPosCallGrid->setRowColor(last, FTotalRowColor);
    auto set = [this, last](int id, const QString& text) {
        const int col = ColumnOf(id);
        if (col >= 0)
            FPosCallGrid->setCells(col, last, text);
    };
    set(colSymbol, QStringLiteral("Total"));
    set(colCurrency, baseCurrency());
    set(colQty, qtyText(m_totals.qty));
    set(colOpeningQty, qtyText(m_totals.bodQty));
    set(colSQty, qtyText(m_totals.sQty));
    set(colOpeningSQty, qtyText(m_totals.bodSQty));
    // The count is a double, so it is tested against a half and not for equality with 0. One row
    // of unknown value is enough to leave both value totals blank, while the quantities are still
    // shown.
    const bool known = m_totals.unknownValues < 0.5;
    set(colMktVal, known ? amountText(m_totals.mktVal) : QString());
    set(colAcceptVal, known ? amountText(m_totals.acceptVal) : QString());
}

void TKx2PositionCallViewFrm::SetGridRowCount(int n) {
    // Never goes below a heading and one row. Going from 2 rows to 5 colours rows 1 to 3, the new
    // data rows; ColorRows gives row 4 the total colour.
    n = std::max(n, 2);
    const int before = FPosCallGrid->RowCount();
    FPosCallGrid->setRowCount(n);
    if (n > before)
        ColorRows(before - 1, n - 2);
}

// Odd rows take the secondary colour and even rows the alternate one. The last row is coloured
// after the loop, so the total colour wins even if the range reached it. On a two-row grid the
// last row is no total row and keeps its data colour.
void TKx2PositionCallViewFrm::ColorRows(int first, int last) {
    for (int r = std::max(first, 1); r <= last && r < FPosCallGrid->RowCount(); ++r)
        FPosCallGrid->setRowColor(r, r % 2 ? FSecondaryColor : FAlternateColor);
    if (FPosCallGrid->RowCount() > 2)
        FPosCallGrid->setRowColor(FPosCallGrid->RowCount() - 1, FTotalRowColor);
    FPosCallGrid->setRowColor(0, FHeaderColor);
}

void TKx2PositionCallViewFrm::rememberSelection() {
    FSelectedRows.clear();
    if (!m_closePosVisible)
        return;
    // Marked rows are noted as "row=symbol", for example "3=700", and not as pointers, because a
    // redraw may come with other row objects. This has to run before the grid is emptied, since it
    // reads the symbols from the cells.
    for (int row : FPosCallGrid->Selection()) {
        const QString symbol = Cell(colSymbol, row);
        if (row != 0 && !symbol.isEmpty())
            FSelectedRows << QStringLiteral("%1=%2").arg(row).arg(symbol);
    }
}

void TKx2PositionCallViewFrm::restoreSelection() {
    if (!m_closePosVisible || FSelectedRows.isEmpty())
        return;
    QList<int> rows;
    for (const QString& pair : FSelectedRows) {
        const int row = pair.section(u'=', 0, 0).toInt();
        // Everything behind the first "=" belongs to the symbol, so a symbol that contains the
        // sign itself is read back whole.
        const QString symbol = pair.section(u'=', 1);
        // The old row is tried first. In symbol mode the rows share one symbol, and just the row
        // number tells them apart. If the row now holds another symbol, the first row with the
        // remembered one is marked; a symbol no longer listed loses its mark.
        if (row < FPosCallGrid->RowCount() && Cell(colSymbol, row) == symbol) {
            rows << row;
            continue;
        }
        for (int r = 1; r < FPosCallGrid->RowCount(); ++r)
            if (Cell(colSymbol, r) == symbol) {
                rows << r;
                break;
            }
    }
    FPosCallGrid->clearSelection();
    for (int row : rows)
        FPosCallGrid->setRowSelected(row, true);
    FSelectedRows.clear();
}

void TKx2PositionCallViewFrm::PlaceLinkedSymbols(QList<TPositionCallData*>& rows) const {
    positionview::PlaceLinkedRows(rows);
}

// Shows on the quantity cells what a linked pair holds together: the row's own quantity plus that
// of its partner. With 300 here and 200 there, both rows read "Total Qty: 500" once this has been
// called for each of them.
void TKx2PositionCallViewFrm::setLinkedHints(int row, const TPositionCallData& a, double qty, double bodQty,
                                             double sQty, double bodSQty) {
    const QString prefix = QStringLiteral("Total Qty: ");
    const struct {
        int id;
        double value;
    } hints[] = {{colQty, a.CurrentLong + qty}, {colOpeningQty, a.BODLong + bodQty},
                 {colSQty, a.CurrentShort + sQty}, {colOpeningSQty, a.BODShort + bodSQty}};
    for (const auto& h : hints)
        if (const int col = ColumnOf(h.id); col >= 0)
            FPosCallGrid->setCellHint(col, row, prefix + qtyText(h.value));
}

// The model calls this with either one of its three lists or a single row, which the address tells
// apart. A list is drawn in full; a row is updated in place, and only if it is among the rows
// shown.
void TKx2PositionCallViewFrm::ShowPositionCalls(void* object) {
    if (!object)
        return;
    if (FModel && (object == &FModel->BySymbol || object == &FModel->ByAccount || object == &FModel->ByAccountGroup)) {
        auto* list = static_cast<TPositionCallList*>(object);
        // A list of another mode than the one shown is not this view's answer.
        const bool wanted = (FSearchBySymbol && list == &FModel->BySymbol) ||
                            (FSearchByAccount && list == &FModel->ByAccount) ||
                            (FSearchByGroup && list == &FModel->ByAccountGroup);
        if (!wanted)
            return;
        // The selection has to be read before emptyGrid clears the cells it is read from. It is
        // put back at the end, when the new rows are written.
        rememberSelection();
        emptyGrid();
        FLastList = list;
        if (list->Count() == 0 && FSearchBySymbol) {
            if (!TKx2ApplicationProfile::GetInstance().LayoutRestoring)
                KX2MessageDlg(rt::moduleText(QStringLiteral("No %1 position record found"))
                                  .arg(FSymbolEdit->currentText().trimmed()),
                              rt::mtWarning, rt::mbOK, 0);
            if (FSymbolEdit->isVisible())
                FSymbolEdit->setFocus();
        }
        // The filter counts just while its box is part of the mode. isHidden is used because it
        // asks for the box's own state; isVisible would also be false while the whole view is not
        // on screen, and the filter would be lost.
        const QString filter = !FUserFilterCBBox->isHidden() ? FUserFilterCBBox->currentText().trimmed() : QString();
        QList<TPositionCallData*> rows;
        for (int i = 0; i < list->Count(); ++i) {
            TPositionCallData* row = list->GetItem(i);
            // A row the filter leaves out gets no entry in m_figures, so later updates of it are
            // ignored and cannot slip into the totals.
            if (FSearchBySymbol && !filter.isEmpty() && row->UserNo != filter)
                continue;
            watchPending(row->Symbol);
            const TRowFigures f = figuresOf(row);
            m_figures.insert(row, f);
            addFigures(f, 1);
            rows << row;
        }
        // The sort comes before the linked symbols are placed, as sorting afterwards would pull
        // the pairs apart again. It is stable, so symbols that compare as equal keep the model's
        // order.
        if (FSearchByAccount && EnablePosSymbolCompare)
            std::stable_sort(rows.begin(), rows.end(), [](const TPositionCallData* a, const TPositionCallData* b) {
                return CompareSymbol(a->Symbol, b->Symbol) < 0;
            });
        const bool linked = FSearchByAccount && TAccountRiskManModel::IsAutoConvertSymbol(FAcctEdit->text().trimmed());
        if (linked)
            PlaceLinkedSymbols(rows);
        FLastList = list;
        // Besides the data there is a heading and a total row: 3 positions need 5 rows, with data
        // on rows 1 to 3 and the total on row 4.
        SetGridRowCount(rows.isEmpty() ? 2 : int(rows.size()) + 2);
        // m_rows[i] belongs to grid row i + 1. It is filled before the cells because
        // setOwnLinkedHints looks for a row's partner in it.
        m_rows.assign(rows.begin(), rows.end());
        for (int i = 0; i < rows.size(); ++i) {
            FillRow(i + 1, rows[i]);
            if (linked)
                setOwnLinkedHints(i + 1);
        }
        ColorRows(1, FPosCallGrid->RowCount() - 2);
        WriteTotalRow();
        positionview::WidenColumnsToContent(*FPosCallGrid);
        restoreSelection();
        return;
    }
    auto* data = static_cast<TPositionCallData*>(object);
    if (m_figures.contains(data)) {
        rememberSelection();
        updateRow(data);
        restoreSelection();
    }
}

// Brings one changed position up to date without drawing the list again: it moves the row to its
// partner if needed, corrects the totals and writes the cells. Sorting and filtering are not
// applied again, so the row otherwise keeps its place.
void TKx2PositionCallViewFrm::updateRow(TPositionCallData* data) {
    const auto at = std::find(m_rows.begin(), m_rows.end(), data);
    if (at == m_rows.end())
        return;
    int row = int(at - m_rows.begin()) + 1;
    const QString partner = positionview::LinkedSymbol(*data);
    const bool linked = FSearchByAccount && !partner.isEmpty() &&
                        TAccountRiskManModel::IsAutoConvertSymbol(FAcctEdit->text().trimmed());
    // Takes grid row numbers and answers false outside the data rows, so the neighbours of the
    // first and last row can be asked about without a test.
    auto holdsPartner = [&](int r) { return r >= 1 && r <= int(m_rows.size()) && m_rows[size_t(r - 1)]->Symbol == partner; };
    if (linked && !holdsPartner(row - 1) && !holdsPartner(row + 1)) {
        // A symbol that came apart from the symbol it links to moves up behind it.
        for (int j = 1; j <= int(m_rows.size()); ++j) {
            if (!holdsPartner(j))
                continue;
            // With the partner on row 2 and this symbol on row 5, the entry is taken from index 4
            // and put in at index 2, which is row 3. Rows 3 to 5 now show other data and are
            // filled again, and the row number becomes 3 for the steps below. A partner further
            // down causes no move.
            if (j < row) {
                m_rows.erase(m_rows.begin() + (row - 1));
                m_rows.insert(m_rows.begin() + j, data);
                for (int r = j + 1; r <= row; ++r)
                    refillRow(r);
                ColorRows(1, FPosCallGrid->RowCount() - 2);
                row = j + 1;
            }
            break;
        }
    }
    // The row's old share comes out and its new one goes in, by the full render's rules.
    addFigures(m_figures.value(data), -1);
    const TRowFigures f = figuresOf(data);
    m_figures.insert(data, f);
    addFigures(f, 1);
    FillRow(row, data);
    // The sum of the pair is shown on both rows, so a change on one side writes the hints of the
    // partner too.
    if (linked)
        for (int j = 1; j <= int(m_rows.size()); ++j)
            if (holdsPartner(j)) {
                const TPositionCallData& other = *m_rows[size_t(j - 1)];
                setLinkedHints(row, *data, other.CurrentLong, other.BODLong, other.CurrentShort, other.BODShort);
                setLinkedHints(j, other, data->CurrentLong, data->BODLong, data->CurrentShort, data->BODShort);
            }
    WriteTotalRow();
}

void TKx2PositionCallViewFrm::refillRow(int row) {
    // The pair hints belong to the row's data, not to the grid row it was drawn on before.
    for (int id : {colQty, colOpeningQty, colSQty, colOpeningSQty})
        if (const int col = ColumnOf(id); col >= 0)
            FPosCallGrid->setCellHint(col, row, QString());
    FillRow(row, m_rows[size_t(row - 1)]);
    setOwnLinkedHints(row);
}

// Sets the pair hints of one row from its partner in m_rows, and does nothing outside account
// mode, for a symbol without a link or for an account without auto-conversion. The row must be a
// data row, since it is used as an index unchecked.
void TKx2PositionCallViewFrm::setOwnLinkedHints(int row) {
    const TPositionCallData* data = m_rows[size_t(row - 1)];
    const QString partner = positionview::LinkedSymbol(*data);
    if (!FSearchByAccount || partner.isEmpty() ||
        !TAccountRiskManModel::IsAutoConvertSymbol(FAcctEdit->text().trimmed()))
        return;
    for (const TPositionCallData* other : m_rows)
        if (other->Symbol == partner)
            setLinkedHints(row, *data, other->CurrentLong, other->BODLong, other->CurrentShort, other->BODShort);
}

void TKx2PositionCallViewFrm::SortByColumn(int col) {
    if (FPosCallGrid->RowCount() <= 2 || col < 0 || col >= m_colList->getCount() || m_rows.empty())
        return;
    const int id = m_colList->getColInfo(col)->attr;
    // The direction turns with each sort, whichever column is clicked. LoadSettings starts it at
    // true, so the first click sorts descending.
    FAscending = !FAscending;
    std::vector<std::pair<QString, TPositionCallData*>> keyed;
    // The sort keys are the texts in the cells, taken along with their row before anything moves.
    // The total row is not in m_rows and so stays at the bottom.
    for (size_t i = 0; i < m_rows.size(); ++i)
        keyed.emplace_back(FPosCallGrid->Cells(col, int(i) + 1), m_rows[i]);
    auto compare = [id](const QString& a, const QString& b) -> int {
        if (id == colAccount || id == colChiName || id == colEngName || id == colCurrency)
            return a.compare(b);
        if (id == colSymbol)
            return CompareSymbol(a.trimmed(), b.trimmed());
        bool okA = false, okB = false;
        // Thousands separators are removed before reading, so "1,200" compares as 1200 and not as
        // text. Differences of up to 0.001 count as equal, and so does a pair in which one cell
        // holds no number, such as a blank market value.
        const double x = QString(a).remove(u',').trimmed().toDouble(&okA);
        const double y = QString(b).remove(u',').trimmed().toDouble(&okB);
        if (!okA || !okB || std::fabs(x - y) <= 0.001)
            return 0;
        return x < y ? -1 : 1;
    };
    const bool ascending = FAscending;
    // For descending order the test is c > 0 and not the opposite of c < 0: equal rows must be
    // "not before" each other both ways, which std::stable_sort requires and which keeps their
    // order.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int c = compare(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_rows[i] = keyed[i].second;
    // Rows are rewritten through refillRow and not FillRow alone, because the pair hints have to
    // move along with the data.
    for (size_t i = 0; i < keyed.size(); ++i)
        refillRow(int(i) + 1);
    ColorRows(1, FPosCallGrid->RowCount() - 2);
    FSorted = true;
}

// A column is as wide as its content or six blanks, whichever is more, plus 28 pixels. This
// replaces widths the user has set, so saved widths have to be applied after it.
void TKx2PositionCallViewFrm::AutoSizeColumns() {
    for (int c = 0; c < FPosCallGrid->ColCount(); ++c)
        FPosCallGrid->setColWidths(c, std::max(FPosCallGrid->TextWidth(QStringLiteral("      ")), FPosCallGrid->ContentWidth(c)) + 28);
}

// Null stands for the built-in font of 8 points. The font also decides the row height, and the
// heading takes its size, weight and slant but keeps its own family.
void TKx2PositionCallViewFrm::ApplyGridFont(const QFont* font) {
    QFont applied = font ? *font : QFont(QStringLiteral("Lucida Console"), 8);
    DataFont = applied;
    FPosCallGrid->setFont(applied);
    // A font set in pixels reports a point size of -1, so the pixel size is used for it. The row
    // is 1.8 times as high, rounded up: size 8 gives 14.4 and thus 15 pixels.
    const int size = applied.pointSize() > 0 ? applied.pointSize() : applied.pixelSize();
    FPosCallGrid->setDefaultRowHeight(int(std::ceil(std::abs(size) * 1.8)));
    TitleFont.setPointSize(applied.pointSize() > 0 ? applied.pointSize() : TitleFont.pointSize());
    TitleFont.setBold(applied.bold());
    TitleFont.setItalic(applied.italic());
    FPosCallGrid->setRowFont(0, TitleFont);
    AutoSizeColumns();
}

void TKx2PositionCallViewFrm::OnFontUpdate() {
    InitializeFont();
    FPosCallGrid->setFont(DataFont);
    FPosCallGrid->setRowFont(0, TitleFont);
    AutoSizeColumns();
}

void TKx2PositionCallViewFrm::OnColorUpdate() {
    InitializeColor();
    const TUserConfigMgr& store = pcConfig();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // A row colour the scheme leaves out is the grid's own, never black: a row would otherwise
    // hide its black text.
    FSelectedColor = store.GetColorValueDef(scheme, QStringLiteral("coSelectedBground"), coSelectedBground);
    FAlternateColor = positionview::SchemeRowColor(scheme, QStringLiteral("coAlerterBground"));
    FSecondaryColor = positionview::SchemeRowColor(scheme, QStringLiteral("SBColor"));
    FTotalRowColor = store.GetColorValue(scheme, QStringLiteral("coFCBPTotalValueRow"));
    // Zero is taken as "not given" for the total row and replaced by a fixed colour.
    if (!FTotalRowColor)
        FTotalRowColor = rt::TColor(0x00CBCB98);
    FHeaderColor = TitleBackColor;
    // A scheme naming no selection colour leaves the grid's highlight: black selected rows
    // would hide their black text.
    const rt::TColor multi = store.GetColorValue(scheme, QStringLiteral("coMultiSelBground"));
    const bool schemeSelects = !store.GetStrValue(scheme, QStringLiteral("coSelectedBground")).isEmpty();
    FPosCallGrid->setSelectedColor(multi ? multi : schemeSelects ? coSelectedBground : rt::clHighlight);
    applyBackColor(this, BackColor);
    for (const char* name : {"FActionPanel", "FFilterPanel", "FButtonsPanel"})
        applyBackColor(findChild<QWidget*>(QString::fromLatin1(name)), BackColor);
    for (QLabel* l : {FSymbolLabel, FAcctLabel, FAcctGroupLabel, FUserLabel})
        applyFontColor(l, LabelFontColor);
    // The buttons and the symbol field exist just in a view made by Clone, so both lists are
    // tested for null.
    for (Fennick::TeButton* b : {FFindBtn, FSellBtn, FPrintBtn, FClosePos, FEditAcctGroup}) {
        if (!b)
            continue;
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
        b->setAutoFillBackground(false);
    }
    applyBackColor(FAcctEdit, coEntryInactiveBground);
    applyFontColor(FAcctEdit, DataColor);
    FAcctEdit->SetBorderColor(coBorderColor);
    // The boxes paint their own face, so they take their colours through their setters.
    for (Fennick::TColorCombobox* combo : {FPosCBBox, FAcctGroupBox, FUserFilterCBBox,
                                           static_cast<Fennick::TColorCombobox*>(FSymbolEdit)}) {
        if (!combo)
            continue;
        combo->SetColor(combo == FSymbolEdit ? coEntryInactiveBground : NormalInputBackColor);
        combo->SetFontColor(DataColor);
        combo->SetBorderColor(coBorderColor);
        combo->SetArrowColor(coArrowColor);
    }
    FPosCallGrid->setColor(GridBackColor);
    applyGridLines(FPosCallGrid, scheme);
    FPosCallGrid->setFontColor(DataColor);
    FPosCallGrid->setFixedColor(TitleBackColor);
    FPosCallGrid->setRowFontColor(0, TitleFontColor);
    // The row colours are stored per row, so the rows already shown have to be coloured again for
    // the new scheme to appear on them.
    ColorRows(1, FPosCallGrid->RowCount() - 2);
}

// ---------------------------------------------------------------------------------------
// actions

TPositionCallData* TKx2PositionCallViewFrm::ModelRowOf(int row) const {
    // The heading, the total row and a model of an earlier session give null, so callers can pass
    // a selected row without checking it first.
    if (!FModel || FModel != TPosCallPortfolio::GetInstance() || row < 1 || row >= FPosCallGrid->RowCount() - 1)
        return nullptr;
    // The position is looked up by the text of the row's cells, with the key each list needs: the
    // symbol in account mode, the account in symbol mode, and both in group mode, where account
    // "A1" and symbol "700" make "A1_700".
    const QString account = Cell(colAccount, row), symbol = Cell(colSymbol, row);
    if (FSearchByAccount)
        return symbol.isEmpty() ? nullptr : FModel->FindInAccountList(symbol);
    if (FSearchBySymbol)
        return account.isEmpty() ? nullptr : FModel->FindInSymbolList(account);
    return account.isEmpty() || symbol.isEmpty() ? nullptr : FModel->FindInGroupList(account + u'_' + symbol);
}

int TKx2PositionCallViewFrm::rowQuantity(const TPositionCallData* data, int& productType) const {
    // Fractions are cut and not rounded, so an order cannot exceed the holding: 100.7 gives 100
    // and -100.7 gives -100. The size is capped at INT_MAX before the conversion, since converting
    // a larger double to int is undefined.
    const double whole = std::trunc(std::fabs(data->CurrentLong));
    const int magnitude = whole > double(INT_MAX) ? INT_MAX : int(whole);
    productType = 0;
    if (TsubMgr* manager = TsubMgr::last())
        if (TsubItem* image = manager->SymbolOfStatic(data->Symbol, true))
            productType = rt::StrToIntDef(image->getValue(22), 0);
    return data->CurrentLong > 0 ? magnitude : -magnitude;
}

// Quantity already waiting to be sold. An account without a portfolio or without this position
// gives 0, and the whole holding then counts as available.
double TKx2PositionCallViewFrm::pendingSell(const TPositionCallData* data) const {
    TPortfolioList* portfolios = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(data->Account) : nullptr;
    const TPositionDataClass* position = portfolio ? portfolio->GetPosition(data->Symbol) : nullptr;
    return position ? std::trunc(position->GetPendingSellQty()) : 0;
}

bool TKx2PositionCallViewFrm::placeOrders(QList<TzubOrder*>& orders) {
    // A closing order at no price would be refused or worse; the user is told instead.
    QStringList unpriced;
    // Walking backwards keeps the remaining indexes valid while entries are removed. Prepending
    // restores the order of the grid in the message.
    for (int i = orders.size() - 1; i >= 0; --i)
        if (orders[i]->price <= 0) {
            unpriced.prepend(orders[i]->symbol);
            delete orders[i];
            orders.removeAt(i);
        }
    if (!unpriced.isEmpty())
        KX2MessageDlg(rt::moduleText(QStringLiteral("No price for %1: no order is placed for it."))
                          .arg(unpriced.join(QStringLiteral(", "))),
                      rt::mtWarning, rt::mbOK, 0);
    bool placed = false;
    if (!orders.isEmpty() && OnAddOrder)
        placed = OnAddOrder(orders, nullptr, true);
    // This method owns the orders it is given and deletes them whether they were placed or not, so
    // the caller must not use them afterwards. The list is emptied too, which leaves it no
    // dangling pointers.
    qDeleteAll(orders);
    orders.clear();
    return placed;
}

namespace {
// Makes an order with all but quantity and side, which the caller has to set. The caller owns it
// until it is handed to placeOrders.
TzubOrder* orderOf(const TPositionCallData& data) {
    auto* order = new TzubOrder;
    order->account = data.Account;
    order->symbol = data.Symbol;
    order->exchange = data.Exchange;
    order->price = data.Price;
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        order->user = profile->UserID;
    return order;
}
}  // namespace

void TKx2PositionCallViewFrm::FSellBtnClick() {
    if (FPosCallGrid->RowCount() <= 2)
        return;
    if (OrderMessageDlg(QStringLiteral("Sell All Warning !"), QStringLiteral("Do you want to sell all?"), 0, nullptr,
                        nullptr, QString(), 0, 0, QString()) != rt::mrYes)
        return;
    QList<TzubOrder*> orders;
    // The loop stops before the total row. Rows whose position the model no longer has are passed
    // over.
    for (int row = 1; row < FPosCallGrid->RowCount() - 1; ++row) {
        const TPositionCallData* data = ModelRowOf(row);
        if (!data)
            continue;
        int type = 0;
        const int q = rowQuantity(data, type);
        int qty = 0;
        // For product types 2 and 3 the whole long quantity is sold. For the others, sells already
        // pending are taken off: 1,000 held and 400 pending leaves 600, while 1,200 pending leaves
        // 0 and makes no order. Short positions are not touched by this button.
        if (type == 2 || type == 3)
            qty = std::max(q, 0);
        else if (q > 0)
            qty = std::max(0, q - int(pendingSell(data)));
        if (qty <= 0)
            continue;
        TzubOrder* order = orderOf(*data);
        order->qty = qty;
        order->side = 1;
        orders << order;
    }
    placeOrders(orders);
}

void TKx2PositionCallViewFrm::FClosePosClick() {
    const QList<int> selected = FPosCallGrid->Selection();
    if (FPosCallGrid->RowCount() <= 2 || selected.isEmpty())
        return;
    const int dataRows = FPosCallGrid->RowCount() - 2;
    // The question is asked when several rows are marked, or when the list has a single data row
    // and that row is the one marked. With three positions listed and one marked, this question is
    // not shown.
    const bool ask = selected.size() > 1 ||
                     (dataRows == 1 && selected.first() != FPosCallGrid->RowCount() - 1);
    if (ask && OrderMessageDlg(rt::moduleText(QStringLiteral("Close All Warning !")), rt::moduleText(QStringLiteral("Do you want to Close all?")), 0,
                               nullptr, nullptr, QStringLiteral("ConfirmationClosePosition"), 0, 0, QString()) != rt::mrYes)
        return;
    QList<TzubOrder*> orders;
    for (int row : selected) {
        if (row == 0)
            continue;
        const TPositionCallData* data = ModelRowOf(row);
        if (!data)
            continue;
        int type = 0;
        const int q = rowQuantity(data, type);
        int qty = 0, side = 1;
        // Types 2 and 3 can be closed from both sides: -500 gives an order of 500 with side 0, and
        // 500 gives the same quantity with side 1. Other types are closed only when long, less
        // what is already waiting to be sold.
        if (type == 2 || type == 3) {
            qty = std::abs(q);
            side = q < 0 ? 0 : 1;
        } else if (q > 0) {
            qty = std::max(0, q - int(pendingSell(data)));
        }
        if (qty <= 0)
            continue;
        TzubOrder* order = orderOf(*data);
        order->qty = qty;
        order->side = side;
        orders << order;
    }
    placeOrders(orders);
}

void TKx2PositionCallViewFrm::GridDblClick() {
    const QList<int> selected = FPosCallGrid->Selection();
    // With several rows marked the topmost one counts. Without a mark the cursor's row is used.
    const int row = selected.isEmpty() ? FPosCallGrid->Row() : *std::min_element(selected.begin(), selected.end());
    const TPositionCallData* data = ModelRowOf(row);
    if (!data || !OnOrderSelect)
        return;
    const double qty = std::trunc(data->CurrentLong);
    if (qty <= 0)
        return;
    // The order lives on the stack and ends with this method, so the handler has to copy what it
    // wants to keep. The full quantity held is offered, without taking off pending sells.
    TzubOrder order;
    order.account = data->Account;
    order.symbol = data->Symbol;
    order.exchange = data->Exchange;
    order.qty = qty;
    order.side = 1;
    order.price = data->Price;
    OnOrderSelect(this, &order);
}

QStringList TKx2PositionCallViewFrm::ExportLines() const {
    QStringList lines;
    const TUserProfile* profile = TUserProfile::GetInstance();
    AddTableCaption(lines, QString(), profile ? profile->UserID : QString());
    ExportGridToHTMLTable(*FPosCallGrid, lines);
    return lines;
}

void TKx2PositionCallViewFrm::FPrintBtnClick() {
    HTMLStringToBrowser(ExportLines());
}

// ---------------------------------------------------------------------------------------
// layout data

QByteArray TKx2PositionCallViewFrm::GetLayoutData() {
    // Everything is stored as name and value pairs in one comma text. SetLayoutData reads it by
    // the same names, so renaming one here would lose that part of layouts saved earlier.
    rt::TStringList pairs;
    auto hex = [](rt::TColor color) { return QStringLiteral("$%1").arg(uint(color), 8, 16, QLatin1Char('0')); };
    pairs.SetValue(QStringLiteral("Font"), GetFontString(FPosCallGrid->font(), FPosCallGrid->FontColor()));
    pairs.SetValue(QStringLiteral("SecondaryColor"), hex(FSecondaryColor));
    pairs.SetValue(QStringLiteral("SelectedColor"), hex(FSelectedColor));
    pairs.SetValue(QStringLiteral("AlternateColor"), hex(FAlternateColor));
    pairs.SetValue(QStringLiteral("PosCBBoxIndex"), QString::number(FPosCBBox->currentIndex()));
    const QString mode = FPosCBBox->currentText();
    // The account text is the default and is replaced in the symbol and group modes, so one entry
    // serves all three. Its meaning comes from the stored mode, which has to be restored first.
    QString content = FAcctEdit->text();
    if (mode == modeCaption(0))
        content = FSymbolEdit->currentText();
    else if (mode == modeCaption(2))
        content = FAcctGroupBox->currentText();
    pairs.SetValue(QStringLiteral("EditContent"), content);
    QString widths;
    colWidthToString(*FPosCallGrid, widths);
    pairs.SetValue(QStringLiteral("ColWidths"), widths);
    pairs.SetValue(QStringLiteral("ColList"), m_colList->WriteObjectsToString());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKx2PositionCallViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // The order of the steps below matters: the mode decides which field gets the stored text, and
    // the columns have to be set before their widths. Empty data leaves the view as it is.
    const QString text = GetString(data);
    if (text.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString font = pairs.Values(QStringLiteral("Font"));
    if (!font.isEmpty()) {
        const QFont restored = GetFontFromString(font);
        ApplyGridFont(&restored);
    }
    bool ok = false;
    const int index = pairs.Values(QStringLiteral("PosCBBoxIndex")).toInt(&ok);
    if (ok && index >= 0 && index < FPosCBBox->count())
        FPosCBBox->setCurrentIndex(index);
    // Setting the index does not emit activated, so the mode is changed by this direct call. The
    // search it starts uses the old field contents; the one at the end uses the restored ones.
    FPosCBBoxChange();
    const QString content = pairs.Values(QStringLiteral("EditContent"));
    const QString mode = FPosCBBox->currentText();
    if (mode == modeCaption(0)) {
        FSymbolEdit->setEditText(content);
    } else if (mode == modeCaption(2)) {
        // A saved group that no longer exists leaves the box on the group it already shows.
        // FCurrentGroup is set along with the box, because that is what the search reads.
        const int at = FAcctGroupBox->findText(content);
        if (at >= 0) {
            FAcctGroupBox->setCurrentIndex(at);
            FCurrentGroup = content;
        }
    } else {
        FAcctEdit->setText(content);
    }
    const QString columns = pairs.Values(QStringLiteral("ColList"));
    if (!columns.isEmpty()) {
        TcolList restored;
        restored.ReadObjectsFromString(columns);
        // An empty restored list is ignored, which keeps the present columns in place of a grid
        // without any.
        if (restored.getCount() > 0) {
            FDefaultColumns.clear();
            for (int i = 0; i < restored.getCount(); ++i) {
                const PColinfo info = restored.getColInfo(i);
                // The heading is made again from the id and not taken from the layout, so a layout
                // saved in another language or with another base currency still shows the right
                // captions.
                info->showLabel = columnCaption(info->attr);
                FDefaultColumns.insertColInfo(FDefaultColumns.getCount(), restored.keyAt(i), info);
            }
        }
        SetColList(FDefaultColumns);
    }
    const QString widths = pairs.Values(QStringLiteral("ColWidths"));
    // The widths come last because SetColList sizes the columns to their content. A text that does
    // not fit is logged, and the layout goes on loading.
    if (!widths.isEmpty()) {
        QString error;
        if (!colWidthFromString(*FPosCallGrid, widths, error))
            zubLogMsg(QStringLiteral("FCBP:") + error, zubLogInfo);
    }
    FFindBtnClick();
}
