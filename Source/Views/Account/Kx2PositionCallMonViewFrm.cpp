/*
 * Finds client accounts by symbol, balance amount, position ratio or the fixed "Ratio>10" test,
 * then lets the user tick rows and sell, copy an order or export the list. Clone builds one view,
 * which hooks itself to the query model. ViewBtnClick sends a query, the model hands its records
 * to onData, which keeps them and fills rows, and onQueryEnd enables the buttons when no awaited
 * user is left. Grid row r belongs to m_rowRecords[r - 1], while ticks and edited quantities and
 * prices live only in the grid's cells. m_mode, from 0 to 3, decides which input, columns and
 * actions are in force.
 */
#include "Kx2PositionCallMonViewFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "KX2Dialogs.h"
#include "OrderActionControl.h"
#include "PositionCallMonListControl.h"
#include "PriceEntryEdit.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include "rtClock.h"
#include "rtDateUtils.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pcmview {

// The one working view, set by Clone and cleared by the destructor of that same view. The pointer
// does not own it.
TKx2PositionCallMonViewFrm* g_pcmView = nullptr;
// The menu style as read from the configuration: -1 means not read yet, 0 the old style, 1 the new
// one.
int g_pcmCategoryStyle = -1;
// The sort of the grid, shared by the whole program.
int g_pcmSortId = 0;
// Flipped by a header click before the rows are sorted, so the first click after initialize sorts
// descending.
bool g_pcmSortDescending = false;

TUserConfigMgr& pcmConfig() {
    return TUserConfigMgr::GetInstance();
}

QString pcmClientApp(const QString& key) {
    return pcmConfig().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

// Reads the setting once and keeps the answer, so a later change of the configuration has no
// effect until ResetForTests puts the cache back to -1. A value counts as yes when it starts with
// "Y" or "y".
bool pcmNewCategoryStyle() {
    if (g_pcmCategoryStyle < 0)
        g_pcmCategoryStyle = pcmClientApp(QStringLiteral("NewCategoryStyle")).startsWith(u'Y', Qt::CaseInsensitive) ? 1 : 0;
    return g_pcmCategoryStyle == 1;
}

// Registers the frame under id 7 while the program's static objects are built. The factory returns
// a frame without controls: initialize runs only through Clone, so methods that touch the grid or
// the edits need a view that came from there.
struct RegisterPositionCallMon {
    RegisterPositionCallMon() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2PositionCallMonViewFrm); });
    }
} registerPositionCallMon;

// Maps a name in the PCMColumn setting to a column id. Ids 0 and 3 to 6 have no name here because
// PositionCallMonColumns adds them itself.
struct PcmColumnName {
    const char* name;
    int id;
};
constexpr PcmColumnName kPcmColumnNames[] = {
    {"ZUB_AccountName", 1},  {"ZUB_DefaultAccount", 2}, {"ZUB_PortfMktValue", 7},
    {"ZUB_TDCashValue", 8},  {"ZUB_TDBalance+MV", 9},   {"ZUB_CoveringSales", 10},
    {"ZUB_PositionRatio", 11}, {"ZUB_AECode", 12},      {"ZUB_TotalMarginValue", 13},
    {"ZUB_Deficit", 15},
};

// The catalogue of columns, built on first use and shared by reference afterwards. An id is not a
// position: there is no id 14, so id 15 sits at index 14. The code must look columns up by id.
const QList<TPcmColumn>& pcmAllColumns() {
    static const QList<TPcmColumn> columns = {
        {0, QStringLiteral("Account No"), 100, true},
        {1, QStringLiteral("Account Name"), 100, true},
        {2, QStringLiteral("Default Account"), 120, true},
        {3, QStringLiteral("No.Of Shares"), 100, false},
        {4, QStringLiteral("Sell Qty"), 100, false},
        {5, QStringLiteral("Price"), 100, false},
        {6, QStringLiteral("Sell"), 80, true},
        {7, QStringLiteral("PortfMkt Value"), 120, false},
        {8, QStringLiteral("TDCash Value"), 120, false},
        {9, QStringLiteral("TD Balance + MV"), 125, false},
        {10, QStringLiteral("Covering Sales"), 120, true},
        {11, QStringLiteral("Position Ratio %"), 115, false},
        {12, QStringLiteral("AE Code"), 65, true},
        {13, QStringLiteral("Total Margin Value"), 145, false},
        {15, QStringLiteral("Deficit"), 90, false},
    };
    return columns;
}

// Returns a copy, so a view's own list is independent of the catalogue. An unknown id gives a
// default-constructed column.
TPcmColumn pcmColumnOfId(int id) {
    for (const TPcmColumn& c : pcmAllColumns())
        if (c.id == id)
            return c;
    return {};
}

// Gives an empty text for an empty id, a missing profile list or an unknown user, so callers can
// show or compare the result without a check.
QString pcmFullNameOf(const QString& userId) {
    if (userId.isEmpty())
        return {};
    TUserProfileList* list = TUserProfileList::GetInstance();
    TUserProfile* profile = list ? list->GetUserProfile(userId) : nullptr;
    return profile ? profile->FullName : QString();
}

// Empty while there is no session; ViewBtnClick, loadUsers and the export all work with that
// value.
QString pcmLoginId() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// A warning of the view in the desk's language; a text built with a value (a file, the refused
// accounts) translates its fixed part before the value is added.
void pcmWarn(const QString& text) {
    KX2MessageDlg(rt::moduleText(text), rt::mtWarning, rt::mbOK, 0);
}

// A cell of a text export: no "," (it would shift the columns) and no line break.
QString pcmCsvCell(QString text) {
    // Commas go rather than being quoted, so a formatted "1,200" is exported as "1200" and still
    // fills one cell.
    text.remove(u',');
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

}  // namespace pcmview

using namespace pcmview;

// Builds the column list from the comma-separated PCMColumn setting. A blank setting gives ids 0
// to 11. Otherwise the account number comes first, then the named columns in the order given;
// names are trimmed and must match in case, and unknown ones are skipped.
QList<TPcmColumn> PositionCallMonColumns(const QString& pcmColumn) {
    QList<TPcmColumn> columns;
    if (pcmColumn.trimmed().isEmpty()) {
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
            columns.append(pcmColumnOfId(id));
        return columns;
    }
    columns.append(pcmColumnOfId(0));
    for (const QString& raw : pcmColumn.split(u',')) {
        const QString name = raw.trimmed();
        for (const PcmColumnName& n : kPcmColumnNames) {
            if (name != QLatin1String(n.name))
                continue;
            // The four symbol columns go in just before the third recognised name.
            // "ZUB_AccountName,ZUB_DefaultAccount,ZUB_AECode" gives 0, 1, 2, then 3, 4, 5, 6, then
            // 12. With two names or fewer the list has no symbol columns, and ColumnOf returns -1
            // for them. The size passes 3 once, so they are added once.
            if (columns.size() == 3)
                for (int id : {3, 4, 5, 6})
                    columns.append(pcmColumnOfId(id));
            columns.append(pcmColumnOfId(n.id));
            break;
        }
    }
    return columns;
}

// Accepts digits, points and commas, then requires that the text reads as a number. "1,200"
// becomes 1200 and passes; "1.2.3" passes the character test but fails the conversion; "-5" and
// blank text fail at once. Zero passes, so a caller that needs a positive quantity must test for
// it, as sellClick does.
bool IsValidSellCellText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() && c != u'.' && c != u',')
            return false;
    bool ok = false;
    const double value = QString(t).remove(u',').toDouble(&ok);
    return ok && value >= 0;
}

TKx2PositionCallMonViewFrm::TKx2PositionCallMonViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PositionCallMonViewFrm"));
}

TKx2PositionCallMonViewFrm::~TKx2PositionCallMonViewFrm() {
    if (UpdateTimer)
        UpdateTimer->stop();
    // The registrations capture this view, so they are dropped before its members go away.
    m_handles.clear();
    // The three query hooks also capture this view and are plain fields of the shared model. They
    // are cleared only by the registered view, so that destroying some other instance does not
    // unhook the working one.
    if (m_model && g_pcmView == this) {
        m_model->OnQueryEnd = nullptr;
        m_model->OnQueryStart = nullptr;
        m_model->OnStatus = nullptr;
    }
    if (g_pcmView == this)
        g_pcmView = nullptr;
}

// The group, the menu position and the caption all follow pcmNewCategoryStyle and must change
// together, or the entry would appear under the wrong heading.
int TKx2PositionCallMonViewFrm::GetFrameGroupIndex() const {
    return pcmNewCategoryStyle() ? 0 : 1;
}

int TKx2PositionCallMonViewFrm::GetFrameMenuItemIndex() const {
    return pcmNewCategoryStyle() ? 4 : 9;
}

QString TKx2PositionCallMonViewFrm::GetMenuCaption() const {
    return pcmNewCategoryStyle() ? QStringLiteral("Account Search by Product") : QStringLiteral("Find Client by Position");
}

// The menu entry needs the matching PositionView setting, a session that holds the entitlement,
// and an application mode other than 1 and 2. Without a session it stays hidden.
bool TKx2PositionCallMonViewFrm::GetIsVisible() const {
    if (pcmClientApp(QStringLiteral("PositionView")).compare(QLatin1String("Qux"), Qt::CaseInsensitive) != 0)
        return false;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    return session && session->CheckEntitlement(GetRequireEntitlement()) && mode != 1 && mode != 2;
}

TKx2PositionCallMonViewFrm* TKx2PositionCallMonViewFrm::Instance() {
    return g_pcmView;
}

// Forgets the view without deleting it, so the test that created the view still has to destroy it.
void TKx2PositionCallMonViewFrm::ResetForTests() {
    g_pcmView = nullptr;
    g_pcmCategoryStyle = -1;
    g_pcmSortId = 0;
    g_pcmSortDescending = false;
}

// Despite its name this returns the existing view when there is one. A second view would overwrite
// the model's query hooks, which have room for a single listener.
TFrameKx2Base* TKx2PositionCallMonViewFrm::Clone() {
    if (g_pcmView)
        return g_pcmView;
    auto* view = new TKx2PositionCallMonViewFrm;
    g_pcmView = view;
    view->initialize();
    return view;
}

// Creates the widgets and connects them, but sets no mode and no columns; initialize does that
// afterwards, when the settings have been read.
void TKx2PositionCallMonViewFrm::buildControls() {
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(4, 4, 4, 4);
    // The four radio buttons share one parent, so Qt keeps them exclusive. The handler hangs on
    // clicked, which setChecked does not emit; the preselection below therefore cannot run
    // SymbolRadioClick before the grid exists.
    auto radio = [&](const char* name) {
        auto* r = new QRadioButton(top);
        r->setObjectName(QLatin1String(name));
        connect(r, &QRadioButton::clicked, this, [this] { SymbolRadioClick(); });
        return r;
    };
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, top);
        return l;
    };
    // The amount, ratio and cash inputs accept negative values within plus or minus two billion.
    // They start disabled, and SymbolRadioClick enables the ones that belong to the chosen mode.
    auto priceEdit = [&](const char* name, double increment) {
        auto* e = new TPriceEntryEdit(top);
        e->setObjectName(QLatin1String(name));
        e->Rules().Increment = increment;
        e->Rules().Negative = true;
        e->Rules().NeedToCheckProdType = false;
        e->Rules().MinValue = -2000000000.0;
        e->Rules().MaxValue = 2000000000.0;
        e->setEnabled(false);
        e->setMinimumWidth(100);
        return e;
    };
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new Fennick::TeButton(top);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        return b;
    };
    SymbolRadio = radio("SymbolRadio");
    SymbolRadio->setChecked(true);
    AmountRadio = radio("AmountRadio");
    RatioRadio = radio("RatioRadio");
    RatioRadio10 = radio("RatioRadio10");
    SymbolEdit = new QLineEdit(top);
    SymbolEdit->setObjectName(QStringLiteral("SymbolEdit"));
    // Turns the symbol into capitals while it is typed. The cursor is put back because setText
    // moves it to the end, which would disturb typing in the middle. setText does not emit
    // textEdited, so the handler does not call itself.
    connect(SymbolEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = SymbolEdit->cursorPosition();
        SymbolEdit->setText(text.toUpper());
        SymbolEdit->setCursorPosition(at);
    });
    AmountEdit = priceEdit("AmountEdit", 1000);
    RatioEdit = priceEdit("RatioEdit", 0.01);
    TDCashEdit = priceEdit("TDCashEdit", 0.01);
    RatioLabel = label(QStringLiteral("Position Ratio && TDCash"));
    RatioLabel->setTextFormat(Qt::PlainText);
    RatioLabel->setText(QStringLiteral("Position Ratio & TDCash"));
    AndLabel = label(QStringLiteral("&"));
    AndLabel->setTextFormat(Qt::PlainText);
    UserCombo = new QComboBox(top);
    UserCombo->setObjectName(QStringLiteral("UserCombo"));
    UserCombo->setMinimumWidth(140);
    ViewBtn = button("ViewBtn", QStringLiteral("Preview"));
    Selectall = button("Selectall", QStringLiteral("Select All"));
    unselectall = button("unselectall", QStringLiteral("Unselect All"));
    sell = button("sell", QStringLiteral("Sell"));
    btnPrint = button("btnPrint", QStringLiteral("Export"));
    connect(ViewBtn, &QAbstractButton::clicked, this, [this] { ViewBtnClick(); });
    connect(Selectall, &QAbstractButton::clicked, this, [this] { SelectallClick(); });
    connect(unselectall, &QAbstractButton::clicked, this, [this] { unselectallClick(); });
    connect(sell, &QAbstractButton::clicked, this, [this] { sellClick(); });
    connect(btnPrint, &QAbstractButton::clicked, this, [this] { btnPrintClick(); });

    grid->addWidget(SymbolRadio, 0, 0);
    grid->addWidget(label(QStringLiteral("Symbol (e.g. 00001)")), 0, 1);
    grid->addWidget(SymbolEdit, 0, 2);
    grid->addWidget(AmountRadio, 1, 0);
    grid->addWidget(label(QStringLiteral("TD Bal. + Marg. Val.")), 1, 1);
    grid->addWidget(AmountEdit, 1, 2);
    grid->addWidget(RatioRadio, 2, 0);
    grid->addWidget(RatioLabel, 2, 1);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->addWidget(RatioEdit);
    ratioRow->addWidget(AndLabel);
    ratioRow->addWidget(TDCashEdit);
    grid->addLayout(ratioRow, 2, 2);
    grid->addWidget(RatioRadio10, 3, 0);
    grid->addWidget(label(QStringLiteral("Position Ratio >10")), 3, 1);
    grid->addWidget(label(QStringLiteral("Agent:")), 0, 3);
    grid->addWidget(UserCombo, 0, 4);
    auto* buttons = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(ViewBtn), static_cast<QWidget*>(Selectall),
                       static_cast<QWidget*>(unselectall), static_cast<QWidget*>(sell),
                       static_cast<QWidget*>(btnPrint)})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 3, 1, 3);
    grid->setColumnStretch(5, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* v = new QVBoxLayout(bottom);
    v->setContentsMargins(0, 0, 0, 0);
    MarginGrid = new rt::TStringGrid(bottom);
    MarginGrid->setObjectName(QStringLiteral("MarginGrid"));
    MarginGrid->setScrollBars(true);
    // Row 0 holds the captions, so data rows start at 1 throughout the code.
    MarginGrid->setFixedRows(1);
    MarginGrid->setFixedCols(0);
    // A client's name or a figure longer than its column widens it, as the user would.
    MarginGrid->OnTextOverflow = [g = MarginGrid] { g->WidenColsToTexts(0, g->RowCount() - 1); };
    v->addWidget(MarginGrid, 1);
    StatusMarginCall = new QStatusBar(bottom);
    StatusMarginCall->setObjectName(QStringLiteral("StatusMarginCall"));
    StatusMarginCall->setSizeGripEnabled(false);
    v->addWidget(StatusMarginCall);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(bottom, 1);

    auto* menu = new QMenu(this);
    QAction* font = menu->addAction(QStringLiteral("Font"));
    connect(font, &QAction::triggered, this, [this] { Font1Click(); });
    MarginGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MarginGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(MarginGrid->mapToGlobal(p)); });
}

// Order matters here: the controls come first, then the settings and columns, then the model and
// event hooks, whose handlers use both. Font, colours and mode are applied last, on the finished
// grid.
void TKx2PositionCallMonViewFrm::initialize() {
    buildControls();
    g_pcmSortId = 0;
    g_pcmSortDescending = false;
    // The order source that SellOrderOf puts on orders, "D" when the setting is blank.
    m_orderSource = pcmClientApp(QStringLiteral("DCOverrideOP")).trimmed();
    if (m_orderSource.isEmpty())
        m_orderSource = QStringLiteral("D");
    m_cashFilter = pcmClientApp(QStringLiteral("FCBPCashFilter")).startsWith(u'Y', Qt::CaseInsensitive);
    readPrecisions();
    // With the cash filter on, ratio and cash may each be left empty, and empty must stay distinct
    // from 0, so filling in a zero is switched off. With it off, the cash input is hidden and the
    // ratio input takes its room.
    if (m_cashFilter) {
        RatioEdit->clear();
        TDCashEdit->clear();
        RatioEdit->AutoFillNullToZero = false;
        TDCashEdit->AutoFillNullToZero = false;
    } else {
        AndLabel->hide();
        TDCashEdit->hide();
        RatioLabel->setText(QStringLiteral("Position Ratio(e.g. 0.02)"));
        RatioEdit->setFixedWidth(154);
        RatioEdit->AutoFillNullToZero = true;
    }
    loadUsers();
    m_columns = PositionCallMonColumns(pcmClientApp(QStringLiteral("PCMColumn")));
    MarginGrid->setColCount(m_columns.size());
    // The grid keeps at least two rows, the captions and one blank line. That blank line has no
    // record, which is why handlers ask recordOfRow before they act on a row.
    MarginGrid->setRowCount(2);
    for (int c = 0; c < m_columns.size(); ++c) {
        MarginGrid->setCells(c, 0, m_columns[c].caption);
        MarginGrid->setColWidths(c, m_columns[c].width);
        MarginGrid->setColAlignment(c, m_columns[c].left ? rt::alLeft : rt::alRight);
        // Only the sell quantity and the price can be typed over; onGridMouseDown opens the editor
        // for the same two ids.
        MarginGrid->setColEditable(c, m_columns[c].id == 4 || m_columns[c].id == 5);
    }
    MarginGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos, bool) {
        onGridMouseDown(b, pos);
    };
    MarginGrid->OnDblClick = [this](QPoint pos) { onGridDblClick(pos); };
    MarginGrid->OnAfterEdit = [this](int col, int row) { onAfterEdit(col, row); };
    MarginGrid->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& r) { drawCheckCell(p, col, row, r); };

    // Without a model the view still opens, but ViewBtnClick then reports the server as
    // disconnected.
    m_model = TPositionCallMonListControl::GetInstance();
    if (m_model) {
        m_model->OnQueryStart = [this](TPositionCallMonListControl*) { setButtons(false, QStringLiteral("loading...")); };
        m_model->OnQueryEnd = [this](TPositionCallMonListControl*, const QString& line) { onQueryEnd(line); };
        m_model->OnStatus = [this](TPositionCallMonListControl*) { onStatus(); };
        m_handles.push_back(m_model->RegisterDataCallback(this, [this](TPositionCallMonData* r) { onData(r); }));
    }
    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(1000);
    // Works as a pair with onData, which freezes the grid's painting when the first record of a
    // burst arrives. This tick thaws it, so a long answer is painted about once a second instead
    // of once per record. If the timer stopped, the grid would stay frozen.
    connect(UpdateTimer, &QTimer::timeout, this, [this] {
        if (!m_updatePending)
            return;
        m_updatePending = false;
        MarginGrid->setUpdatesEnabled(true);
        MarginGrid->update();
    });
    UpdateTimer->start();
    // Sending and copying go through replaceable functions. The order is lent for the call: the
    // caller keeps ownership and destroys it afterwards. Without the service the result is false,
    // and sellClick does not count the order as sent.
    OnSendOrder = [](TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->SendNewOrder(nullptr, order);
    };
    OnCopyOrder = [this](TzubOrder* order) {
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            hub->DispatchCopyOrder(this, order);
    };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { applyColours(); }, this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) {
                InitializeFont();
                applyGridFont(DataFont);
            },
            this));
        // The cells hold finished text, so a new precision shows only after the rows are written
        // again from the records.
        m_handles.push_back(hub->ListenChannel(
            kx2cid::DATAPRECISION, [this](TObjectRef, TObjectRef) {
                readPrecisions();
                redrawAll();
            },
            this));
        m_handles.push_back(hub->ListenChannel(kx2cid::SERVERSTATE, [this](TObjectRef, TObjectRef) { onServerState(); }, this));
    }
    InitializeFont();
    applyGridFont(DataFont);
    applyColours();
    // Brings m_mode, the enabled inputs and the column widths in line with the preselected radio
    // button; it needs m_columns and the grid's columns to be set.
    SymbolRadioClick();
    StatusMarginCall->showMessage(QString());
}

// Can be called again at any time; the new values apply to cells written afterwards.
void TKx2PositionCallMonViewFrm::readPrecisions() {
    // A missing or unreadable setting gives the fallback, while a negative number gives 3. For
    // AmountPrecision, "abc" gives 2, "-1" gives 3 and "4" gives 4.
    auto precision = [](const char* key, int fallback) {
        bool ok = false;
        const int value = pcmConfig().GetStrValue(QStringLiteral("Preference"), QLatin1String(key)).trimmed().toInt(&ok);
        if (!ok)
            return fallback;
        return value < 0 ? 3 : value;
    };
    m_pricePrecision = precision("defaultprecision", 3);
    m_qtyPrecision = precision("QtyPrecision", 0);
    m_amountPrecision = precision("AmountPrecision", 2);
}

// Fills the agent list, with "ALL" at index 0 and the users after it, sorted by name. Each entry
// carries its user id as data, and m_userIds holds the same ids for a query over everyone.
// Profiles that are not loaded or have no id are left out.
void TKx2PositionCallMonViewFrm::loadUsers() {
    struct Offered {
        QString id, name;
    };
    QList<Offered> offered;
    if (TUserProfileList* list = TUserProfileList::GetInstance())
        for (int i = 0; i < list->GetUserProfileCount(); ++i)
            if (TUserProfile* p = list->GetUserProfileByIndex(i); p && p->Loaded && !p->UserID.isEmpty())
                offered.append({p->UserID, p->FullName});
    std::stable_sort(offered.begin(), offered.end(),
                     [](const Offered& a, const Offered& b) { return QString::compare(a.name, b.name) < 0; });
    UserCombo->clear();
    m_userIds.clear();
    UserCombo->addItem(QStringLiteral("ALL"), QString());
    const QString own = pcmLoginId();
    int ownIndex = -1;
    for (const Offered& u : offered) {
        QString text = u.name.isEmpty() ? u.id : u.name;
        // Two users may share a name. The first keeps the plain text and the next gets its id
        // added, as in "Desk" and "Desk(U2)", so they can be told apart.
        if (UserCombo->findText(text) >= 0)
            text = u.name + u'(' + u.id + u')';
        UserCombo->addItem(text, u.id);
        m_userIds << u.id;
        if (u.id.compare(own, Qt::CaseInsensitive) == 0)
            ownIndex = UserCombo->count() - 1;
    }
    // Selects the logged-in user. An index of -1 leaves the list without a choice, a case
    // ViewBtnClick handles on its own.
    UserCombo->setCurrentIndex(ownIndex);
}

// Blocks Preview, Sell and the two selection buttons while an answer is coming in. Export is not
// in the list and keeps its state. Every path that ends a query must enable them again, or the
// user could not start another.
void TKx2PositionCallMonViewFrm::setButtons(bool enabled, const QString& status) {
    for (QWidget* b : {static_cast<QWidget*>(sell), static_cast<QWidget*>(ViewBtn),
                       static_cast<QWidget*>(Selectall), static_cast<QWidget*>(unselectall)})
        b->setEnabled(enabled);
    StatusMarginCall->showMessage(rt::moduleText(status));
}

// m_owned holds the records and the other three containers only point to them, so all four are
// emptied together. The grid goes back to its captions and one blank line.
void TKx2PositionCallMonViewFrm::clearRecords() {
    m_records.clear();
    m_rowOfAccount.clear();
    m_rowRecords.clear();
    m_owned.clear();
    MarginGrid->setRowCount(2);
    for (int c = 0; c < MarginGrid->ColCount(); ++c)
        MarginGrid->setCells(c, 1, QString());
}

// The chosen mode is also the number sent with the query. Changing it discards the rows, because
// the filter in showRecord, the symbol columns and the sell actions depend on the mode under which
// the records were fetched.
void TKx2PositionCallMonViewFrm::SymbolRadioClick() {
    m_mode = SymbolRadio->isChecked() ? 0 : AmountRadio->isChecked() ? 1 : RatioRadio->isChecked() ? 2 : 3;
    SymbolEdit->setEnabled(m_mode == 0);
    AmountEdit->setEnabled(m_mode == 1);
    RatioEdit->setEnabled(m_mode == 2);
    TDCashEdit->setEnabled(m_mode == 2);
    clearRecords();
    showSymbolColumns();
}

// The search text as the user sees it. ViewBtnClick stores it in m_criterion, which onData makes
// part of the record key.
QString TKx2PositionCallMonViewFrm::CriterionText() const {
    switch (m_mode) {
    case 0:
        return SymbolEdit->text();
    case 1:
        return AmountEdit->text().trimmed();
    case 2:
        return RatioEdit->text().trimmed();
    default:
        return QStringLiteral("Ratio>10");
    }
}

// Pads a code made of digits only to five places, so "700" becomes "00700". Longer codes and those
// with letters stay as typed, and an empty input stays empty.
QString TKx2PositionCallMonViewFrm::fullSymbol() const {
    const QString typed = SymbolEdit->text().trimmed();
    bool digits = !typed.isEmpty();
    for (QChar c : typed)
        digits = digits && c.isDigit();
    // Stock codes of the local exchange are five digits wide.
    return digits && typed.size() < 5 ? typed.rightJustified(5, u'0') : typed;
}

// Starts a new search: drops the old answer and its flags, builds the value for the mode, checks
// it, and sends it to the chosen users. Each early return enables the buttons again, because no
// end line will come to do it.
void TKx2PositionCallMonViewFrm::ViewBtnClick() {
    setButtons(false, QStringLiteral("loading..."));
    clearRecords();
    m_notReady = false;
    m_disconnectWarned = false;
    QString value;
    switch (m_mode) {
    case 0:
        value = SymbolEdit->text();
        // Cleared first, so that a symbol without static data does not keep the exchange of the
        // previous search. SellOrderOf later puts this value on the orders.
        m_staticExchange.clear();
        if (TsubMgr* manager = TsubMgr::last())
            if (TsubItem* item = manager->SymbolOfStatic(fullSymbol(), true))
                m_staticExchange = item->getValue(20);
        break;
    case 1:
        value = QString::number(AmountEdit->GetValueWithoutWarn(), 'f', 2);
        break;
    case 2:
        if (!m_cashFilter) {
            value = QString::number(RatioEdit->GetValueWithoutWarn(), 'g', 12);
        } else {
            // Both parts travel in one value around a comma, and an empty part stays empty. A
            // ratio of 0.02 without cash gives "0.02,", and cash of 500 without a ratio gives
            // ",500". At least one of them is required.
            const QString ratio = RatioEdit->text().trimmed(), cash = TDCashEdit->text().trimmed();
            if (ratio.isEmpty() && cash.isEmpty()) {
                pcmWarn(QStringLiteral("Position Ratio and TDCash cannot be both null"));
                setButtons(true, QStringLiteral("loaded"));
                return;
            }
            const QString r = ratio.isEmpty() ? QString() : QString::number(RatioEdit->GetValueWithoutWarn(), 'g', 12);
            const QString c = cash.isEmpty() ? QString() : QString::number(TDCashEdit->GetValueWithoutWarn(), 'g', 12);
            value = r + u',' + c;
        }
        break;
    default:
        value = QStringLiteral("Ratio>10");
        break;
    }
    // Fixed here for the whole answer, so typing in the input while records arrive does not change
    // their keys.
    m_criterion = CriterionText();
    // A typed "|" or line break would add fields to the server's query: refused here.
    if (value.contains(u'|') || value.contains(u'\r') || value.contains(u'\n')) {
        pcmWarn(QStringLiteral("Error,Input invalid !"));
        setButtons(true, QStringLiteral("loaded"));
        return;
    }
    // m_awaited is filled before the send, so an end line that arrives during the call already
    // finds its user. Index 0 asks for all listed users, a higher index for one.
    bool sent = false;
    if (UserCombo->currentIndex() > 0) {
        const QString user = UserCombo->currentData().toString();
        m_awaited = QStringList{user};
        sent = m_model && m_model->SendQuery(m_mode, user, value);
    } else if (UserCombo->currentIndex() == 0) {
        m_awaited = m_userIds;
        sent = m_model && m_model->SendQueryToUsers(m_mode, m_userIds, value);
    } else {
        // No user chosen (the logged-in user is not among the offered ones): the session's own.
        m_awaited = QStringList{pcmLoginId()};
        sent = m_model && m_model->SendQuery(m_mode, pcmLoginId(), value);
    }
    // No answer will come, so nothing is awaited any more. Setting m_disconnectWarned keeps
    // onServerState from reporting the same outage a second time.
    if (!sent) {
        m_disconnectWarned = true;
        m_awaited.clear();
        pcmWarn(QStringLiteral("Margin Call Server: disconnected!"));
        setButtons(true, QStringLiteral("loaded"));
    }
}

// Takes the user from the field after "|13|" and the status from the field after "|5|". In
// "x|13|U1|5|1|" the first tag is at 1 and the next bar at 7, which gives "U1"; the status search
// starts at 7 and finds "1". The buttons come back only when the last awaited user has ended.
void TKx2PositionCallMonViewFrm::onQueryEnd(const QString& line) {
    const int at = line.indexOf(QStringLiteral("|13|"));
    QString user;
    int next = -1;
    if (at >= 0) {
        next = line.indexOf(u'|', at + 4);
        user = line.mid(at + 4, next < 0 ? -1 : next - at - 4);
    }
    m_awaited.removeAll(user);
    // The search starts at the bar that closes the user field, so a "|5|" earlier in the line is
    // not taken for the status. Without a user field the whole line is searched.
    const int statusAt = line.indexOf(QStringLiteral("|5|"), next < 0 ? 0 : next);
    if (statusAt >= 0) {
        const int end = line.indexOf(u'|', statusAt + 3);
        if (line.mid(statusAt + 3, end < 0 ? -1 : end - statusAt - 3) == QLatin1String("1"))
            m_notReady = true;
    }
    if (m_notReady)
        pcmWarn(QStringLiteral("Search function is not ready, please try again later!"));
    if (m_awaited.isEmpty())
        setButtons(true, QStringLiteral("loaded"));
}

void TKx2PositionCallMonViewFrm::onStatus() {
    setButtons(true, QStringLiteral("loading..."));
}

// Warns once per search: the flag stays set until the next ViewBtnClick, however many state events
// arrive. The buttons are enabled because the running query may never end.
void TKx2PositionCallMonViewFrm::onServerState() {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TSocketInstance* socket = manager ? manager->MARGINCALL : nullptr;
    if (!socket || socket->connected || m_disconnectWarned)
        return;
    m_disconnectWarned = true;
    pcmWarn(QStringLiteral("Margin Call Server disconnected, please query data later again!"));
    setButtons(true, QStringLiteral("loaded"));
}

// Receives one record from the model and decides who owns it. The key joins the account and the
// criterion, so a second record for the same account in one search is refused and the first one
// stays.
void TKx2PositionCallMonViewFrm::onData(TPositionCallMonData* record) {
    const QString key = record->Account + m_criterion;
    if (m_records.contains(key))
        return;  // not kept: the model frees it
    // Tells the model that the view keeps this record, since m_owned holds it from the next line
    // on. Without the flag the model would free a record that the rows still point to.
    m_model->RecordTaken = true;
    m_owned.emplace_back(record);
    m_records.insert(key, record);
    // Only the first record since the last tick freezes the grid; later ones find the flag set and
    // just add their rows.
    if (!m_updatePending) {
        MarginGrid->setUpdatesEnabled(false);
        m_updatePending = true;
    }
    showRecord(record);
}

// Gives a record its row, or leaves it out when the mode's filter rejects it. A rejected record
// stays in m_owned and is tested again by redrawAll.
void TKx2PositionCallMonViewFrm::showRecord(const TPositionCallMonData* record) {
    if (m_mode == 0 && record->Shares == 0)
        return;
    // An entered amount of 0 or less filters nothing. With 5000, a record of 4999 is left out and
    // one of 5000 is shown.
    if (m_mode == 1) {
        const double amount = AmountEdit->GetValueWithoutWarn();
        if (amount > 0 && amount > record->TDBalanceMV)
            return;
    }
    int row = m_rowOfAccount.value(record->Account, -1);
    if (row < 0) {
        // The first record uses the blank line that is already there. With no records the row is 1
        // and the grid keeps two rows; the next record gets row 2 and the grid grows to three.
        const bool firstEmpty = m_rowRecords.isEmpty();
        row = m_rowRecords.size() + 1;
        if (!firstEmpty)
            MarginGrid->setRowCount(row + 1);
        m_rowOfAccount.insert(record->Account, row);
        m_rowRecords.append(const_cast<TPositionCallMonData*>(record));
    } else {
        m_rowRecords[row - 1] = const_cast<TPositionCallMonData*>(record);
    }
    writeRow(row, record);
    // The columns follow the mode; only the first row of an answer can find them otherwise.
    if (row == 1)
        showSymbolColumns();
}

QString TKx2PositionCallMonViewFrm::number(int precision, double value) const {
    return TFormatter::FormatNumberPadded(precision, false, value, 0).trimmed();
}

// Turns a record into the text of one column, chosen by id and not by position. Missing accounts
// and names give empty text. The tick column starts at "0", meaning not ticked.
QString TKx2PositionCallMonViewFrm::cellText(int id, const TPositionCallMonData* r) const {
    switch (id) {
    case 0:
        return r->Account;
    case 1: {
        TAccountModel* model = TAccountModel::GetInstance();
        TAccount* account = model ? model->GetAccount(r->Account) : nullptr;
        return account ? account->DisplayAcctName : QString();
    }
    case 2:
        return rt::moduleText(r->ClientTypeText);
    case 3:
        return number(m_qtyPrecision, r->Shares);
    case 4:
        // The proposed quantity is the whole holding. A negative holding proposes 0, which
        // sellClick refuses unless the user types another quantity.
        return r->Shares >= 0 ? number(m_qtyPrecision, r->Shares) : QStringLiteral("0");
    case 5:
        return number(m_pricePrecision, r->Price);
    case 6:
        return QStringLiteral("0");
    case 7:
        return number(m_amountPrecision, r->PortfolioMarketValue);
    case 8:
        return number(m_amountPrecision, r->TDCash);
    case 9:
        return number(m_amountPrecision, r->TDBalanceMV);
    case 10:
        return pcmFullNameOf(r->AECode);
    case 11:
        // In the fixed "Ratio>10" mode the column repeats the criterion instead of a figure.
        return m_mode == 3 ? rt::moduleText(QStringLiteral("Ratio>10")) : number(m_pricePrecision, r->PositionRatio);
    case 12:
        return r->AECode;
    case 13:
        return number(m_amountPrecision, r->TotalMarginValue);
    case 15:
        // Only a positive deficit is shown; otherwise the cell stays empty.
        return r->GetDeficit() > 0 ? number(m_amountPrecision, r->GetDeficit()) : QString();
    default:
        return {};
    }
}

// Writes all cells of the row, including the tick and the two editable ones. A caller that must
// keep the user's entries has to save them first and put them back, as sortBy does.
void TKx2PositionCallMonViewFrm::writeRow(int row, const TPositionCallMonData* record) {
    for (int c = 0; c < m_columns.size(); ++c)
        MarginGrid->setCells(c, row, cellText(m_columns[c].id, record));
    MarginGrid->WidenColsToTexts(row, row);
}

// Outside mode 0 the symbol columns are hidden by a width of 0. They keep their place in
// m_columns, so indexes do not move, and ExportTo recognises hidden columns by that width. Lists
// of three columns or fewer hold no symbol columns.
void TKx2PositionCallMonViewFrm::showSymbolColumns() {
    if (m_columns.size() <= 3)
        return;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int id = m_columns[c].id;
        if (id >= 3 && id <= 6)
            MarginGrid->setColWidths(c, m_mode == 0 ? m_columns[c].width : 0);
    }
}

int TKx2PositionCallMonViewFrm::ColumnOf(int id) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].id == id)
            return c;
    return -1;
}

// Gives null for the caption row, for the blank line and for rows past the last record.
const TPositionCallMonData* TKx2PositionCallMonViewFrm::recordOfRow(int row) const {
    return row >= 1 && row <= m_rowRecords.size() ? m_rowRecords[row - 1] : nullptr;
}

// Rebuilds the rows from the kept records, without a new query. They come back in order of
// arrival, with the cells at their initial text.
void TKx2PositionCallMonViewFrm::redrawAll() {
    m_rowOfAccount.clear();
    m_rowRecords.clear();
    MarginGrid->setRowCount(2);
    for (int c = 0; c < MarginGrid->ColCount(); ++c)
        MarginGrid->setCells(c, 1, QString());
    QList<TPositionCallMonData*> kept;
    for (const auto& r : m_owned)
        kept.append(r.get());
    for (TPositionCallMonData* r : kept)
        showRecord(r);
    if (MarginGrid->RowCount() > 1)
        MarginGrid->setRowSelected(1, true);
}

void TKx2PositionCallMonViewFrm::onGridMouseDown(Qt::MouseButton button, QPoint pos) {
    // Remembered for every button, because onGridDblClick finds its cell from this press and not
    // from the position it is given.
    m_lastPress = pos;
    const QPoint cell = MarginGrid->MouseToCell(pos);
    if (button != Qt::LeftButton || cell.y() < 0)
        return;
    // A press on the captions sorts in every mode; ticking and editing below need mode 0 and a row
    // with a record.
    if (cell.y() == 0) {
        sortBy(cell.x());
        return;
    }
    if (m_mode != 0 || !recordOfRow(cell.y()))
        return;
    const int id = cell.x() >= 0 && cell.x() < m_columns.size() ? m_columns[cell.x()].id : -1;
    if (id == 6) {
        const QString now = MarginGrid->Cells(cell.x(), cell.y());
        MarginGrid->setCells(cell.x(), cell.y(), now == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // Called for every data cell, so that pressing on another column also switches the editor off.
    MarginGrid->setEditing(id == 4 || id == 5);
}

// Warns but leaves the text in the cell. The same check runs again in sellClick, which is what
// keeps such a row from being sold.
void TKx2PositionCallMonViewFrm::onAfterEdit(int col, int row) {
    const QString text = MarginGrid->Cells(col, row);
    if (!IsValidSellCellText(text))
        pcmWarn(QStringLiteral("Error,Input invalid !"));
}

// Runs over the records and not the grid's rows, so the blank line of an empty result gets no
// tick.
void TKx2PositionCallMonViewFrm::SelectallClick() {
    if (m_mode != 0)
        return;
    const int col = ColumnOf(6);
    if (col >= 0)
        for (int r = 1; r <= m_rowRecords.size(); ++r)
            MarginGrid->setCells(col, r, QStringLiteral("1"));
}

void TKx2PositionCallMonViewFrm::unselectallClick() {
    if (m_mode != 0)
        return;
    const int col = ColumnOf(6);
    if (col >= 0)
        for (int r = 1; r <= m_rowRecords.size(); ++r)
            MarginGrid->setCells(col, r, QStringLiteral("0"));
}

// Builds an order from the texts now in the row, so the user's edits count. The caller owns the
// result. It does not judge the values: an order may come back with quantity or price 0, and
// sellClick must check before sending.
std::unique_ptr<TzubOrder> TKx2PositionCallMonViewFrm::SellOrderOf(int row) const {
    auto order = std::make_unique<TzubOrder>();
    const TPositionCallMonData* record = recordOfRow(row);
    order->symbol = fullSymbol();
    order->side = 1;
    order->orderSource = m_orderSource;
    // Column 0 is the account number in every column list, so it can stand in when the row has no
    // record.
    order->account = record ? record->Account : MarginGrid->Cells(0, row);
    order->user = record ? record->AECode : QString();
    const int qtyCol = ColumnOf(4), priceCol = ColumnOf(5);
    order->qty = qtyCol >= 0 ? TFormatter::ParseQuantity(MarginGrid->Cells(qtyCol, row)) : 0;
    // The number reader may throw on unreadable text. The price then becomes 0, so a double click
    // can still copy the order, while sellClick refuses the row by checking the text itself.
    try {
        order->price = priceCol >= 0 ? TFormatter::ExtractNumber(MarginGrid->Cells(priceCol, row)) : 0;
    } catch (const std::exception&) {
        order->price = 0;
    }
    order->exchange = m_staticExchange;
    return order;
}

// Sends one order for each ticked row and goes on past refused ones. The accounts of refused rows
// are gathered into a single warning, and the success message appears when at least one order was
// accepted.
void TKx2PositionCallMonViewFrm::sellClick() {
    if (m_mode != 0)
        return;
    const int checkCol = ColumnOf(6), qtyCol = ColumnOf(4), priceCol = ColumnOf(5);
    if (checkCol < 0)
        return;
    int sent = 0;
    QStringList refused;
    for (int r = 1; r <= m_rowRecords.size(); ++r) {
        if (MarginGrid->Cells(checkCol, r) != QLatin1String("1"))
            continue;
        // The tick goes before the outcome is known, so pressing Sell again does not send the row
        // twice. Refused rows must be ticked again after correction.
        MarginGrid->setCells(checkCol, r, QStringLiteral("0"));
        // Only a row with a readable quantity above 0 and a readable price sells: a text
        // the check refused would otherwise go out as a market order of a wrong size.
        const QString qtyText = qtyCol >= 0 ? MarginGrid->Cells(qtyCol, r) : QString();
        const QString priceText = priceCol >= 0 ? MarginGrid->Cells(priceCol, r) : QString();
        std::unique_ptr<TzubOrder> order = SellOrderOf(r);
        if (!IsValidSellCellText(qtyText) || !IsValidSellCellText(priceText) || order->qty <= 0) {
            refused << order->account;
            continue;
        }
        if (OnSendOrder && OnSendOrder(order.get()))
            ++sent;
    }
    if (!refused.isEmpty())
        pcmWarn(rt::moduleText(QStringLiteral("Error,Input invalid !")) + QStringLiteral(" (") + refused.join(QStringLiteral(", ")) + u')');
    if (sent > 0)
        KX2MessageDlg(rt::moduleText(QStringLiteral("All sell orders are sent.")), rt::mtInformation, rt::mbOK, 0);
}

// Announces the row's account to the rest of the program, and in mode 0 also offers the row's sell
// order for copying. Nothing is sent from here.
void TKx2PositionCallMonViewFrm::onGridDblClick(QPoint) {
    const QPoint cell = MarginGrid->MouseToCell(m_lastPress);
    if (cell.y() < 1)
        return;
    const TPositionCallMonData* record = recordOfRow(cell.y());
    const QString account = record ? record->Account : MarginGrid->Cells(0, cell.y());
    if (!account.isEmpty())
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
            QStringList pair{QStringLiteral("AccountID=") + account};
            hub->FireChannelizedEvent(kx2cid::OBCOPYACCTTOPV, &pair);
        }
    if (m_mode == 0 && OnCopyOrder) {
        std::unique_ptr<TzubOrder> order = SellOrderOf(cell.y());
        OnCopyOrder(order.get());
    }
}

// Sorts the records and then rewrites the rows from them, so m_rowRecords, m_rowOfAccount and the
// grid stay in step.
void TKx2PositionCallMonViewFrm::sortBy(int headerCol) {
    int col = headerCol;
    // Turns a position among the visible columns into an index of m_columns. With the default
    // columns, 3 to 6 have width 0, so position 3 becomes index 7. The first three columns are
    // never hidden by the mode and need no change.
    if (m_mode != 0 && m_columns.size() > 3 && col > 2) {
        // The hidden symbol columns still count.
        int visible = -1;
        for (int c = 0; c < m_columns.size(); ++c)
            if (MarginGrid->ColWidths(c) > 0 && ++visible == col) {
                col = c;
                break;
            }
    }
    if (col < 0 || col >= m_columns.size())
        return;
    g_pcmSortId = m_columns[col].id;
    g_pcmSortDescending = !g_pcmSortDescending;
    // Numbers are compared by the record's values and not by the formatted cells, where "1,000"
    // would come before "900". The quantity column therefore sorts by the holding, even after an
    // edit. The tick column gives 0 for every row, and the stable sort leaves the order as it was.
    auto value = [](const TPositionCallMonData* r, int id) -> double {
        switch (id) {
        case 3:
        case 4:
            return r->Shares;
        case 5:
            return r->Price;
        case 7:
            return r->PortfolioMarketValue;
        case 8:
            return r->TDCash;
        case 9:
            return r->TDBalanceMV;
        case 11:
            return r->PositionRatio;
        case 13:
            return r->TotalMarginValue;
        case 15:
            return r->GetDeficit();
        default:
            return 0;
        }
    };
    const int id = g_pcmSortId;
    // Text columns compare as strings and the rest as numbers. Equal rows give false in both
    // directions, which the sort requires, so descending order must test for "greater" and not
    // just negate the ascending result.
    auto compare = [&](const TPositionCallMonData* a, const TPositionCallMonData* b) {
        int result = 0;
        if (id == 0 || id == 1 || id == 2 || id == 12 || id == 10) {
            const QString x = id == 10 ? pcmFullNameOf(a->AECode) : cellText(id, a);
            const QString y = id == 10 ? pcmFullNameOf(b->AECode) : cellText(id, b);
            result = QString::compare(x, y);
        } else {
            const double x = value(a, id), y = value(b, id);
            result = x < y ? -1 : x > y ? 1 : 0;
        }
        return g_pcmSortDescending ? result > 0 : result < 0;
    };
    // The ticks and edits move with their accounts.
    QHash<QString, QStringList> kept;
    for (int r = 1; r <= m_rowRecords.size(); ++r) {
        QStringList cells;
        // The saved cells are matched by position, so this list and the one in the restoring loop
        // must name the same columns in the same order. A missing column still takes an empty
        // place.
        for (int c : {ColumnOf(4), ColumnOf(5), ColumnOf(6)})
            cells << (c >= 0 ? MarginGrid->Cells(c, r) : QString());
        kept.insert(m_rowRecords[r - 1]->Account, cells);
    }
    std::stable_sort(m_rowRecords.begin(), m_rowRecords.end(), compare);
    m_rowOfAccount.clear();
    for (int r = 1; r <= m_rowRecords.size(); ++r) {
        const TPositionCallMonData* record = m_rowRecords[r - 1];
        m_rowOfAccount.insert(record->Account, r);
        // Resets the tick, quantity and price to their initial text, so the saved cells have to be
        // written after this call.
        writeRow(r, record);
        const QStringList cells = kept.value(record->Account);
        int i = 0;
        for (int c : {ColumnOf(4), ColumnOf(5), ColumnOf(6)}) {
            if (c >= 0 && i < cells.size())
                MarginGrid->setCells(c, r, cells[i]);
            ++i;
        }
    }
}

// Draws the "1" or "0" of the tick column as a box. Rows without a record get none, so the blank
// line of an empty result does not look selectable.
void TKx2PositionCallMonViewFrm::drawCheckCell(QPainter& painter, int col, int row, const QRect& rect) {
    if (row < 1 || col < 0 || col >= m_columns.size() || m_columns[col].id != 6 || !recordOfRow(row))
        return;
    painter.save();
    painter.fillRect(rect.adjusted(1, 1, -1, -1), rt::toQColor(GridBackColor ? GridBackColor : rt::clWindow));
    // The box is at most 13 pixels wide and leaves 4 pixels of the row's height free: a row of 20
    // gives 13, a row of 14 gives 10.
    const int side = qMin(13, rect.height() - 4);
    const QRect box(rect.left() + 4, rect.center().y() - side / 2, side, side);
    painter.setPen(rt::toQColor(DataColor));
    painter.drawRect(box);
    if (MarginGrid->Cells(col, row) == QLatin1String("1")) {
        QPen pen(rt::toQColor(DataColor), 2);
        painter.setPen(pen);
        painter.drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 2);
        painter.drawLine(box.center().x() - 1, box.bottom() - 2, box.right() - 2, box.top() + 2);
    }
    painter.restore();
}

// Proposes a file name with the time to the second and the login id. An empty answer from the
// dialog means the user cancelled.
void TKx2PositionCallMonViewFrm::btnPrintClick() {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName = QStringLiteral("findClientByPosition-") +
                       rt::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss-")) + pcmLoginId();
    request.defaultExt = QStringLiteral("htm");
    request.filter = QStringLiteral("Web Page(*.htm)|*.htm|CSV(Comma delimited)(*.csv)|*.csv");
    request.overwritePrompt = true;
    const QString file = rt::PromptSaveFile(request);
    if (file.isEmpty())
        return;
    if (!ExportTo(file))
        pcmWarn(rt::moduleText(QStringLiteral("Cannot write")) + u' ' + file);
}

// Writes the rows as shown on the screen, with the current order and edits. A name that contains
// ".htm" in any case gives a web page, any other name gives comma-separated text. Returns false
// when the file cannot be opened or completed.
bool TKx2PositionCallMonViewFrm::ExportTo(const QString& fileName) {
    const QDateTime now = rt::Clock::now();
    const double stamp = rt::fromQDateTime(now);
    QStringList lines;
    QList<int> visible;
    // Columns of width 0 are left out, which drops the symbol columns outside mode 0.
    for (int c = 0; c < m_columns.size(); ++c)
        if (MarginGrid->ColWidths(c) > 0)
            visible << c;
    const int rows = m_rowRecords.size();
    if (fileName.toUpper().contains(QLatin1String(".HTM"))) {
        // Both values go to arg in one call, so a "%1" inside a client's name is not replaced in
        // turn. Escaping keeps names with "<" or "&" from being read as markup.
        auto cell = [](const QString& attrs, const QString& text, bool bold) {
            return bold ? QStringLiteral("<td %1 no wrap><b>%2</b></td>").arg(attrs, HtmlEscape(text))
                        : QStringLiteral("<td %1 no wrap>%2</td>").arg(attrs, HtmlEscape(text));
        };
        const QString center = QStringLiteral("align=center");
        QString header = QStringLiteral("<table width=100% border=0 cellspacing=0><tr>");
        if (m_mode == 0)
            header += cell(center, QStringLiteral("Symbol: ") + SymbolEdit->text(), true);
        header += cell(center, QStringLiteral("User: ") + pcmLoginId(), true);
        header += cell(center, QStringLiteral("Date: ") + now.toString(QStringLiteral("yyyy-MM-dd")), true);
        header += cell(center, QStringLiteral("Time: ") + now.toString(QStringLiteral("HH:mm:ss")), true);
        header += QStringLiteral("</tr></table>");
        lines << QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") << header
              << QStringLiteral("<table width=100% border=1 cellspacing=0>");
        const QString right = QStringLiteral("align=right");
        QString head = QStringLiteral("<tr>");
        for (int c : visible)
            head += cell(right, m_columns[c].caption, true);
        lines << head + QStringLiteral("</tr>");
        for (int r = 1; r <= rows; ++r) {
            QString line = QStringLiteral("<tr>");
            for (int c : visible)
                line += cell(right, MarginGrid->Cells(c, r), false);
            lines << line + QStringLiteral("</tr>");
        }
        lines << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    } else {
        const QString date = TFormatter::FormatDateSlash(stamp), time = TFormatter::FormatTimeOfDay(stamp);
        lines << (m_mode == 0 ? QStringLiteral("Symbol:%1,User:%2,Date:%3,Time:%4")
                                    .arg(pcmCsvCell(SymbolEdit->text()), pcmLoginId(), date, time)
                              : QStringLiteral("User:%1,Date:%2,Time:%3").arg(pcmLoginId(), date, time));
        const int last = m_columns.size() - 1;
        // The last column is written apart from the loop, so the line does not end in a comma.
        // Captions and data use the same function, which keeps their columns aligned.
        auto csvLine = [&](const std::function<QString(int)>& text) {
            QString line;
            for (int c = 0; c < last; ++c)
                if (visible.contains(c))
                    line += pcmCsvCell(text(c)) + u',';
            if (last >= 0)
                line += pcmCsvCell(text(last));
            return line;
        };
        lines << csvLine([&](int c) { return m_columns[c].caption; });
        for (int r = 1; r <= rows; ++r)
            lines << csvLine([&](int c) { return MarginGrid->Cells(c, r); });
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was. Write errors also surface there, which is why the
    // single writes are not tested.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of names
    // outside ASCII.
    out.write("\xEF\xBB\xBF");
    out.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    out.write("\r\n");
    return out.commit();
}

// Sets the data font and derives the row height and the caption font from it: size 10 gives rows
// of 18 and captions of 9. A font given in pixels has no point size, so its pixel size is used.
// With CustomFont set to yes, height and captions stay unchanged.
void TKx2PositionCallMonViewFrm::applyGridFont(const QFont& font) {
    MarginGrid->setFont(font);
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    if (!pcmClientApp(QStringLiteral("CustomFont")).startsWith(u'Y', Qt::CaseInsensitive) && size > 0) {
        MarginGrid->setDefaultRowHeight(int(std::ceil(size * 1.8)));
        QFont title(QStringLiteral("Courier"));
        title.setPointSize(int(std::ceil(size * 0.8333)));
        title.setBold(font.bold());
        MarginGrid->setFixedFont(title);
    }
}

void TKx2PositionCallMonViewFrm::Font1Click() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, MarginGrid->font(), this);
    if (ok)
        applyGridFont(chosen);
}

// Saves only the font, as Font="..." with Qt's own font text inside; SetLayoutData reads the same
// form back.
QByteArray TKx2PositionCallMonViewFrm::GetLayoutData() {
    LayoutData = (QStringLiteral("Font=\"") + MarginGrid->font().toString() + u'"').toUtf8();
    return LayoutData;
}

// Data that does not start with "Font=", or whose font text Qt cannot read, leaves the grid's font
// as it is.
void TKx2PositionCallMonViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    QString text = QString::fromUtf8(data).trimmed();
    if (!text.startsWith(QLatin1String("Font="), Qt::CaseInsensitive))
        return;
    text = text.mid(5);
    // The quotes are removed only as a pair. The length test keeps a lone quote, which both starts
    // and ends the text, from counting as two.
    if (text.startsWith(u'"') && text.endsWith(u'"') && text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    QFont font;
    if (font.fromString(text))
        applyGridFont(font);
}

// InitializeColor comes first because the lines below hand its colours to the widgets. The view
// and its two panels are coloured one by one, and labels and radio buttons are found by type, so
// new ones are included without a change here.
void TKx2PositionCallMonViewFrm::applyColours() {
    InitializeColor();
    applyBackColor(this, BackColor);
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel2")))
        applyBackColor(panel, BackColor);
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel1")))
        applyBackColor(panel, BackColor);
    for (QLabel* l : findChildren<QLabel*>())
        applyFontColor(l, LabelFontColor);
    for (QRadioButton* r : findChildren<QRadioButton*>())
        applyFontColor(r, LabelFontColor);
    MarginGrid->setColor(GridBackColor);
    MarginGrid->setFontColor(DataColor);
    MarginGrid->setFixedColor(TitleBackColor);
    applyGridLines(MarginGrid, pcmConfig().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
}
