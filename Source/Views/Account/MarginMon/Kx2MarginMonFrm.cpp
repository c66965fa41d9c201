/*
 * Shows the margin figures of many accounts in a grid, flat or grouped by executive or custom
 * group, with sum rows, currency conversion, alert colours and sounds. CreateView reads the
 * settings, registers the listeners and starts the load; Reload and Refill then write the rows, in
 * one pass or in timer batches. Later account, portfolio and rate events reach OnAccountUpdate,
 * mostly through tellAtTurnEnd, which rewrites the account's rows and brings the sums after it.
 * The rows form a TMMNode tree owned by m_root and are found by key in FNodes, so makeNode and
 * deleteNode must keep both in step. Changes collect in an open grid update that repaintRule or
 * refreshTick closes at the refresh interval.
 */
#include "Kx2MarginMonFrm.h"

#include "AEAccountModel.h"
#include "Account.h"
#include "AccountModel.h"
#include "BroadcastMsgObj.h"
#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "CustomColumnForm.h"
#include "FormChild.h"
#include "Formatter.h"
#include "GlobalSelection.h"
#include "KX2CashInfoBaseView.h"
#include "KX2Dialogs.h"
#include "KX2MMonAlertSettingView.h"
#include "Kx2AcctGroupList.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarginFigures.h"
#include "MarginMonOrder.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZubButton.h"
#include "ZubBtnFactory.h"
#include "zubLog.h"

#include "rtFlowLayout.h"
#include "rtClock.h"
#include "rtLanguageModule.h"
#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtSound.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cmath>

namespace marginmon {

// The key passes through fromLatin1, so it must be plain Latin-1 text; the same holds for
// preference below.
QString clientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QString::fromLatin1(key));
}

QString preference(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                     QString::fromLatin1(key));
}

// The first letter decides and nothing is trimmed: "Yes", "y" and "YES" are on, while an empty
// text, "1", "true" or a text with a leading blank are off.
bool yes(const QString& v) {
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// A positive integer setting, else its default.
int positive(const char* key, int def) {
    bool ok = false;
    // toInt clears ok for a text that is no number or does not fit an int, so "", "abc", "0" and
    // "-5" all end in def, while " 250 " is trimmed and gives 250.
    const int v = clientApp(key).trimmed().toInt(&ok);
    return ok && v > 0 ? v : def;
}

// A timer interval: one that does not read, or is 0 or less, would leave a timer that never
// ticks and rows that never repaint, so it takes the default.
int interval(const char* key) {
    return positive(key, 1000);
}

// A figure's text, kept by the figure's bits: an account line or a rate change writes every
// row of an account (of every account for a rate) again, nearly all with the figures they
// had, and laying out each figure's digits was most of that work. The texts depend on
// nothing else, so a kept one is the text made afresh; the store starts again when full.
template <typename Make>
const QString& keptText(QHash<quint64, QString>& kept, double v, Make make) {
    // The bits serve as the key rather than the value: a NaN can then be found again, which a
    // comparison by value would not allow, and 0.0 and -0.0 keep texts of their own.
    const quint64 bits = std::bit_cast<quint64>(v);
    if (const auto it = kept.constFind(bits); it != kept.constEnd())
        return *it;
    if (kept.size() >= 4096)
        kept.clear();
    // The reference points into the store and holds until the next insert or clear. The callers
    // here return a QString by value, so they copy it before that can happen.
    return *kept.insert(bits, make(v));
}

QString amount(double v) {
    // One store serves all open monitors and has no lock, so these text functions must stay on the
    // GUI thread.
    static QHash<quint64, QString> kept;
    return keptText(kept, v, [](double x) { return TFormatter::FormatNumberPadded(2, true, x, 3); });
}

// A currency's rate to the shown currency: every record row of that currency shows the
// same figure at each tick, so its text is kept like the amounts'; the texts change with
// the precision, so a new precision starts the store again.
QString rateText(double v, int precision) {
    static QHash<quint64, QString> kept;
    // Starts at -1, a value currencyPrecisionSetting does not return, so the first call records
    // its precision before any text is kept.
    static int keptPrecision = -1;
    if (precision != keptPrecision) {
        kept.clear();
        keptPrecision = precision;
    }
    return keptText(kept, v, [precision](double x) {
        return precision < 1 ? TFormatter::FormatFloatAligned(x).trimmed()
                             : TFormatter::FormatNumberPadded(precision, true, x, 3).trimmed();
    });
}

QString percent(const std::optional<double>& v) {
    static QHash<quint64, QString> kept;
    // The padded text is trimmed so that the sign follows the digits. amount keeps a store of its
    // own, so calling it while this one is being filled disturbs nothing. No value at all reads
    // "N/A".
    return v ? keptText(kept, *v, [](double x) { return amount(x).trimmed() + u'%'; })
             : QStringLiteral("N/A");
}

// The grid reads "<Color=...>" tags at the start of a text: a text from outside that starts
// with one must not change how the cell is drawn.
QString escaped(const QString& text) {
    // One blank in front is enough, as the grid looks for a tag at the very start; texts that open
    // with any other character pass through as they are.
    return text.startsWith(u'<') ? u' ' + text : text;
}

// The Send_Message cells hold no text: each account row draws a "..." button there, in the
// scheme's button colours and border.
class TSendMessageCell : public rt::TTreeGridCellHandler {
public:
    // Both answers are asked for at each paint instead of being stored, so a row that gains its
    // account or a change of colour scheme is followed without rebuilding the column.
    TSendMessageCell(std::function<bool(const rt::TTreeGridNode*)> hasAccount,
                     std::function<QColor()> border)
        : m_hasAccount(std::move(hasAccount)), m_border(std::move(border)) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        // The node is tested first because hasAccount hands it on as a row; a row without an
        // account, such as a sum row, gets no button.
        if (!cell.node || !m_hasAccount(cell.node))
            return true;
        // Drawn one pixel inside the cell; the right and bottom edges move in by two because
        // drawRect draws its outline one pixel beyond the rectangle's width and height.
        const QRect face = cell.rect.adjusted(1, 1, -2, -2);
        painter.fillRect(face, cell.background);
        painter.setPen(m_border());
        painter.drawRect(face);
        painter.setPen(cell.foreground);
        painter.drawText(face, Qt::AlignCenter, QStringLiteral("..."));
        return true;
    }

private:
    std::function<bool(const rt::TTreeGridNode*)> m_hasAccount;
    std::function<QColor()> m_border;
};

// The position cell holds one line per position or underlying: drawn line under line, the
// row being as tall as its lines (each line cut at the cell's edge, as a one-line cell is).
class TPositionTextCell : public rt::TTreeGridCellHandler {
public:
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        const QStringList lines = cell.text.split(u'\n');
        // A text of no or one line is turned down here, which leaves it to the grid's ordinary
        // drawing.
        if (lines.size() < 2)
            return false;
        const QRect area = cell.rect.adjusted(2, 0, -2, 0);  // the grid's text margin
        const QFontMetrics metrics(painter.font());
        QStringList shown;
        // The split is at the line feed, so a text with CR LF breaks leaves a carriage return on
        // each piece; it is removed before the width is measured and the line cut.
        for (const QString& line : lines)
            shown << metrics.elidedText(QString(line).remove(u'\r'), Qt::ElideRight, area.width());
        painter.setPen(cell.foreground);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown.join(u'\n'));
        return true;
    }
};

// Asked for every cell a row writes: the length first, so that most rows are told apart
// without comparing any character.
template <size_t N>
bool isCurrencyRecord(const TMultiCurrencyData* r, const char (&code)[N]) {
    // N counts the literal's closing zero: "TOTAL" arrives as an array of 6 and is compared as 5
    // characters. A null record answers false, so callers need no test of their own.
    return r && r->Currency.size() == qsizetype(N - 1) &&
           r->Currency == QLatin1StringView(code, qsizetype(N - 1));
}

// The constructor of this static object registers the monitor while the program starts. What it
// registers is a factory for a prototype (second argument true), which has no form; working views
// come from CreateView.
struct RegisterMarginMon {
    RegisterMarginMon() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2MarginMonFrm(nullptr, true)); });
    }
} registerMarginMon;

}  // namespace marginmon

using namespace marginmon;

// ---- nodes ----------------------------------------------------------------------------------

QString TMMNode::NodeText(int col) const {
    // The column that draws the tree shows the row's caption (its currency, "Group(HKD)",
    // its group's name), as a tree node shows its text.
    if (col == StructureCol && !Caption.isEmpty())
        return Caption;
    // QList::value gives an empty text for an index outside the list, so a row that was made but
    // not yet written, or a column just added, is drawn blank instead of failing.
    return Cells.value(col);
}

// The sort is stable, so rows that compare equal keep their order and do not jump about when the
// list is sorted again. Only the owning pointers move: the nodes stay where they are and pointers
// to them remain valid. less must be a strict ordering.
void TMMNode::SortNodeChildren(
    const std::function<bool(rt::TTreeGridNode*, rt::TTreeGridNode*)>& less) {
    std::stable_sort(Children.begin(), Children.end(),
                     [&](const auto& a, const auto& b) { return less(a.get(), b.get()); });
}

// Counts the steps up to the root: the root itself is -1, its children are 0, their children 1. In
// the tree view a group or the total is thus 0 and an account 1; in the flat view an account is 0.
int TMMNode::Level() const {
    int level = -1;
    for (const TMMNode* n = this; n->Parent; n = n->Parent)
        ++level;
    return level;
}

// Takes ownership of the child and returns a plain pointer to it, which stays valid when the list
// of children grows, since the list holds pointers and not nodes.
TMMNode* TMMNode::Add(std::unique_ptr<TMMNode> child, bool first) {
    child->Parent = this;
    TMMNode* raw = child.get();
    if (first)
        Children.insert(Children.begin(), std::move(child));
    else
        Children.push_back(std::move(child));
    return raw;
}

// Hands a direct child back with its own children still attached, or null when it is not one.
// Dropping the result frees the whole branch, as deleteNode does; updateTotalRow adds it again at
// another place.
std::unique_ptr<TMMNode> TMMNode::Take(TMMNode* child) {
    for (auto it = Children.begin(); it != Children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<TMMNode> out = std::move(*it);
            Children.erase(it);
            out->Parent = nullptr;
            return out;
        }
    return nullptr;
}

// ---- registration ---------------------------------------------------------------------------

TKx2MarginMonFrm::TKx2MarginMonFrm(QWidget* owner, bool prototype)
    : TFrameKx2Base(owner), m_prototype(prototype) {
    setObjectName(QStringLiteral("Kx2MarginMonFrm"));
    // A prototype answers for its name, its menu place and its visibility; having no form, it must
    // be turned away wherever a method touches controls, which is what the m_prototype tests are
    // for.
    if (prototype)
        return;
    buildForm();
}

TKx2MarginMonFrm::~TKx2MarginMonFrm() {
    // Set before anything is released: the calls below can raise events, and the handlers return
    // at once when they see the flag.
    m_closing = true;
    // Dropping the handles ends the registrations made in addListeners and startLoad, so no
    // channel calls into a view that is being taken down.
    m_handles.clear();
    if (m_prototype)
        return;
    // Only this view's own requests go: another view that aggregates keeps its own.
    holdAggregation(false);
    FAggregatedMarks.ReleaseAll();
    if (FBatchTimer)
        FBatchTimer->stop();
    if (FRefreshTimer)
        FRefreshTimer->stop();
    // FPortfolioUpdates is on only between a begin and its end, so the request is given back once
    // if it was made and not at all otherwise. FSubscribed does the same for the account
    // subscription.
    if (TPortfolioList* list = TPortfolioList::GetInstance(); list && FPortfolioUpdates)
        list->EndCalcAllAccounts();
    if (TAccountModel* model = TAccountModel::GetInstance(); model && FSubscribed)
        model->UnMonitorAllAccount();
    // m_root is a member and is destroyed before the base class deletes the child widgets; the
    // grid outlives the rows for a moment and must not point at them then.
    if (MarginCallGrid)
        MarginCallGrid->SetRootNode(nullptr);
}

// The group and the item index come from the same setting and belong together: the new style gives
// group 2, item 9, the other group 0, item 15. Change them as a pair.
int TKx2MarginMonFrm::GetFrameGroupIndex() const {
    return yes(clientApp("NewCategoryStyle")) ? 2 : 0;
}

int TKx2MarginMonFrm::GetFrameMenuItemIndex() const {
    return yes(clientApp("NewCategoryStyle")) ? 9 : 15;
}

QString TKx2MarginMonFrm::GetMenuCaption() const {
    return yes(clientApp("NewCategoryStyle")) ? QStringLiteral("Margin Monitor")
                                              : QStringLiteral("Margin Call/Margin Mon");
}

QString TKx2MarginMonFrm::GetTitleCaption() const {
    // The pointer is tested because a prototype, which has no menu, is asked for its caption too.
    // The suffix needs the item both offered and ticked, so a leftover tick in the flat view does
    // not show.
    if (mAggregated && mAggregated->isVisible() && mAggregated->isChecked())
        return GetMenuCaption() + QStringLiteral(" - Aggregated");
    return GetMenuCaption();
}

bool TKx2MarginMonFrm::GetIsVisible() const {
    // An internet client follows its own account only: the monitor of many is not offered.
    return TKx2ApplicationProfile::GetInstance().Mode != 1;
}

TKx2MarginMonFrm* TKx2MarginMonFrm::CreateView() {
    auto* view = new TKx2MarginMonFrm(nullptr, false);
    // Handed over before the load starts, because the first fill already puts the rows in order.
    MarginMonOrder::GOrderColumns() = view->FOrderColumns;
    view->readSettings();
    // repaintRule measures the interval from here; without a starting time it would take the
    // interval as long past at the first update.
    view->FLastRefresh = rt::Clock::tickCount();
    view->FRefreshTimer->setInterval(view->FRefreshInterval);
    view->FRefreshTimer->start();
    view->addListeners();
    view->startLoad();
    // Turned on last: until then the control handlers that test it start no reload, so setting up
    // the controls does not fill the grid over and over.
    view->FSettingsLoaded = true;
    return view;
}

QList<TZubButton*> TKx2MarginMonFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    // A button is asked of the factory when none is held yet, and kept; later calls return the
    // same button with the state the user gave it.
    if (!FInputPanelButton && (FInputPanelButton = TZubBtnFactory::GetInstanse().GetButton(1))) {
        FInputPanelButton->Status = 1;
        FInputPanelButton->OnClick = [this](TZubButton* b) {
            b->Status = b->Status == 1 ? 0 : 1;
            if (pInput)
                pInput->setVisible(b->Status == 1);
        };
    }
    if (FInputPanelButton)
        buttons << FInputPanelButton.data();
    // "Horizontal": the alert list of margin calls above the grid, hidden at first.
    if (!FAlertPanelButton && (FAlertPanelButton = TZubBtnFactory::GetInstanse().GetButton(6))) {
        // isVisibleTo asks whether the panel would show if the view did, so a view not yet on the
        // screen still gives its button the right state.
        FAlertPanelButton->Status = pAlertInfo && pAlertInfo->isVisibleTo(this) ? 1 : 0;
        FAlertPanelButton->OnClick = [this](TZubButton* b) {
            b->Status = b->Status == 1 ? 0 : 1;
            if (pAlertInfo)
                pAlertInfo->setVisible(b->Status == 1);
        };
    }
    if (FAlertPanelButton)
        buttons << FAlertPanelButton.data();
    // "Save Runtime Template": this view's layout becomes the one new monitors open with.
    if (!FSaveTemplateButton && (FSaveTemplateButton = TZubBtnFactory::GetInstanse().GetButton(22))) {
        FSaveTemplateButton->Status = 1;
        FSaveTemplateButton->OnClick = [this](TZubButton*) { SaveRuntimeTemplate(GetFrameName()); };
    }
    if (FSaveTemplateButton)
        buttons << FSaveTemplateButton.data();
    // The list is kept as well as returned, and holds the base class's buttons first, followed by
    // those of this view.
    CaptionButtons = buttons;
    return buttons;
}

// ---- form -----------------------------------------------------------------------------------

void TKx2MarginMonFrm::buildForm() {
    // The controls get their parents as they are made, so Qt frees them with the view. They are
    // filled here before any signal is connected, so the first items and ticks reach no handler.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    pAlertInfo = new QWidget(splitter);
    pAlertInfo->setObjectName(QStringLiteral("pAlertInfo"));
    auto* alertLayout = new QVBoxLayout(pAlertInfo);
    alertLayout->setContentsMargins(0, 0, 0, 0);
    AlertListBox = new QListWidget(pAlertInfo);
    AlertListBox->setObjectName(QStringLiteral("AlertListBox"));
    alertLayout->addWidget(AlertListBox);
    pAlertInfo->hide();

    auto* main = new QWidget(splitter);
    main->setObjectName(QStringLiteral("pAccountDetailInfo"));
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(2);
    pInput = new QWidget(main);
    pInput->setObjectName(QStringLiteral("pInput"));
    auto* inputLayout = new QVBoxLayout(pInput);
    inputLayout->setContentsMargins(4, 2, 4, 2);
    auto* tools = new QWidget(pInput);
    tools->setObjectName(QStringLiteral("pnlMultiCurNTool"));
    pnlMultiCurNTool = tools;
    // The dotted line under the tool row and its separators are drawn by its paint events.
    tools->installEventFilter(this);
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const char* name, const char* text, QWidget* parent) {
        auto* l = new QLabel(QString::fromLatin1(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [&](const char* name, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto check = [&](const char* name, const char* text, QWidget* parent) {
        auto* c = new QCheckBox(QString::fromLatin1(text), parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto tool = [&](const char* name, const char* text, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        return b;
    };
    row->addWidget(label("lCurrency", "Currency", tools));
    row->addWidget(cbCurrency = combo("cbCurrency", tools));
    row->addWidget(label("lEqualto", "Equal To", tools));
    row->addWidget(cbEqualto = combo("cbEqualto", tools));
    row->addWidget(lblMarginClass = label("lblMarginClass", "Margin Class", tools));
    row->addWidget(cbbMarginClass = combo("cbbMarginClass", tools));
    row->addWidget(label("lblAcctGroup", "Account Group", tools));
    row->addWidget(cbbAcctGroup = combo("cbbAcctGroup", tools));
    row->addWidget(chkMarginCallAcct = check("chkMarginCallAcct", "Margin Call Accounts", tools));
    row->addWidget(chkDefinedAcctGrp =
                       check("chkDefinedAcctGrp", "Using Custom Account Group", tools));
    row->addWidget(chkShowZeroPNBAcct = check("chkShowZeroPNBAcct", "Dorman Accounts", tools));
    row->addWidget(chkShowPositionDetail =
                       check("chkShowPositionDetail", "Show Position Detail", tools));
    // The tool bar wraps its buttons onto a second line where the row would otherwise
    // outgrow the screen beside the filters.
    tlbToolBar = new QWidget(tools);
    tlbToolBar->setObjectName(QStringLiteral("tlbToolBar"));
    // A layout's spacing reads as -1 when the style gives no single value, and that would not do
    // as a gap; 6 pixels stand in for it.
    auto* bar = new rt::TFlowLayout(tlbToolBar, row->spacing() > 0 ? row->spacing() : 6);
    bar->addWidget(tbtnAlertSetting = tool("tbtnAlertSetting", "Alert Setting", tlbToolBar));
    bar->addWidget(tbtnExpandAll = tool("tbtnExpandAll", "Expand All", tlbToolBar));
    bar->addWidget(tbtnCollapseAll = tool("tbtnCollapseAll", "Collapse All", tlbToolBar));
    bar->addWidget(tbtnEditAcctGrp = tool("tbtnEditAcctGrp", "Edit Account Group", tlbToolBar));
    bar->addWidget(tbtnExportToHTML = tool("tbtnExportToHTML", "Export To CSV", tlbToolBar));
    bar->addWidget(tbtnSendMsg = tool("tbtnSendMsg", "Send Message", tlbToolBar));
    tbtnSendMsg->setToolTip(QStringLiteral("Send Message"));
    row->addWidget(tlbToolBar, 1);
    inputLayout->addWidget(tools);
    inputLayout->addWidget(buildOldAlertInputs(pInput));
    auto* filter = new QWidget(pInput);
    filter->setObjectName(QStringLiteral("pnlAcctFilterInAcctGrpMode"));
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->addWidget(label("lblAcctID", "Account", filter));
    FAccountEdit = new TAccountEdit(filter);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setFixedWidth(110);
    filterRow->addWidget(FAccountEdit);
    filterRow->addWidget(chkAllAcct = check("chkAllAcct", "All", filter));
    chkAllAcct->setChecked(true);
    // The box starts disabled because "All" is ticked; the two are kept opposite by the click
    // handler below and by SetLayoutData.
    FAccountEdit->setEnabled(false);
    filterRow->addWidget(cbbViewSwitch = combo("cbbViewSwitch", filter));
    // The order matters: index 0 stands for the tree and 1 for the flat list in readSettings,
    // viewSwitchChange and SetLayoutData.
    cbbViewSwitch->addItems({rt::moduleText(QStringLiteral("Tree View")),
                             rt::moduleText(QStringLiteral("Flat View"))});
    filterRow->addStretch(1);
    inputLayout->addWidget(filter);
    mainLayout->addWidget(pInput);

    MarginCallGrid = new rt::TTreeGrid(main);
    MarginCallGrid->setObjectName(QStringLiteral("MarginCallGrid"));
    MarginCallGrid->SetHTMLDrawing(true);
    MarginCallGrid->SetRowSelect(true);
    // The grid reads the rows straight from this member and does not own them, so a change in the
    // tree has to be followed by NodesChanged, and the destructor takes the root away again.
    MarginCallGrid->SetRootNode(&m_root);
    MarginCallGrid->OnGetNodeAttributes = [this](rt::TTreeGridNode* n, int, rt::TColor& back,
                                                 rt::TColor& text) {
        // The cast holds because makeNode, which makes the rows of this tree, makes nothing but
        // TMMNode.
        back = RowColor(static_cast<TMMNode*>(n));
        // A row the view colours (the total, an alert level, a triggered cut-loss) keeps the
        // data colour only where it reads on that colour: a dark scheme's light text on the
        // total's light teal or an alert's red would not.
        if (back != MarginCallGrid->Color())
            text = ReadableOn(text, back);
    };
    // The message time of an account whose risk notice was read, in its own colour; on a row
    // the view colours, only where it reads there (the read colour is red, as is a margin
    // call's row).
    MarginCallGrid->OnGetCellColor = [this](rt::TTreeGridNode* n, int col, rt::TColor&,
                                            rt::TColor& text) {
        auto* row = static_cast<TMMNode*>(n);
        // Column 5015 carries the message time. Rows below level 1 are left out: in the tree view
        // account rows stop there, and in the flat view they lie at 0.
        if (col < 0 || col >= FGridColumns.size() || FGridColumns[col].Id != 5015 || row->Level() > 1)
            return;
        if (TAccountModel* m = TAccountModel::GetInstance())
            if (TAccount* a = m->GetAccount(rowKeyText(row)); a && a->RiskNotifyReplied) {
                const rt::TColor ground = RowColor(row);
                text = ground == MarginCallGrid->Color() ? FMarkReadMsgColor
                                                         : ReadableOn(FMarkReadMsgColor, ground);
            }
    };
    MarginCallGrid->OnTitleClick = [this](int col) {
        if (col < 0 || col >= FGridColumns.size())
            return;
        // The column's place in the grid is not taken as its place in FShownColumns; the id links
        // the two, and SortByColumn is given the index in FShownColumns.
        for (int i = 0; i < FShownColumns.size(); ++i)
            if (FShownColumns.at(i).Id == FGridColumns.at(col).Id)
                SortByColumn(i, false);
    };
    MarginCallGrid->OnGetNodeHeight = [](rt::TTreeGridNode* n) {
        return static_cast<TMMNode*>(n)->Height;
    };
    // A click on the Send_Message cell of a row opens the messages sent to its account.
    MarginCallGrid->OnClick = [this] {
        const int col = MarginCallGrid->Col();
        if (col < 0 || col >= FGridColumns.size() || FGridColumns.at(col).Id != 5016)
            return;
        auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
        if (TAccount* a = accountOfRow(row))
            ShowMessageHistory(a);
        else
            rt::MessageDlg(QStringLiteral("Please select account record!"), rt::mtWarning, rt::mbOK);
    };
    MarginCallGrid->OnDblClick = [this](QPoint) {
        // Publishes the account to the other windows. A group or total row has no account, so a
        // double click there leaves the shared selection as it was.
        auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
        if (TAccount* a = accountOfRow(row))
            TGlobalSelection::GetInstance().setValue(10, a->AccountID);
    };
    // A press on a grid whose update is held open shows the rows at once: the user is
    // about to act on what the grid shows.
    MarginCallGrid->viewport()->installEventFilter(this);
    mainLayout->addWidget(MarginCallGrid, 1);
    statusMarginMon = new QLabel(main);
    statusMarginMon->setObjectName(QStringLiteral("statusMarginMon"));
    mainLayout->addWidget(statusMarginMon);
    // The margin figures come over the order and margin links and are valued at the prices.
    m_linkWatch = std::make_unique<TLinkWatch>(
        std::initializer_list<TLinkState::TFeed>{TLinkState::OrderFeed, TLinkState::PriceFeed,
                                                 TLinkState::MarginFeed},
        [this](bool live) { followLinks(live); });
    outer->addWidget(splitter);

    mRightClick = new QMenu(this);
    mRightClick->setObjectName(QStringLiteral("mRightClick"));
    const auto item = [this](const char* name, const char* caption, auto handler) {
        QAction* a = mRightClick->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction* columns = mRightClick->addAction(QStringLiteral("Customize Column"));
    columns->setObjectName(QStringLiteral("mCustomCol"));
    connect(columns, &QAction::triggered, this, [this] {
        // The form works with captions, not ids. ApplyCustomColumns finds the columns again by the
        // same captions, so two columns must not share one.
        QStringList chosen, available;
        for (const auto& c : FShownColumns)
            chosen << c.Caption;
        for (const auto& c : FAllColumns)
            if (!IsColumnShown(c.Id))
                available << c.Caption;
        TCustomColForm form(QStringLiteral("Position View"));
        form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) {
            ApplyCustomColumns(rt::splitCommaText(info.ChosenColumns));
        };
        form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
    });
    mAcctDetails = item("mAcctDetails", "Account Details", [this] { mAcctDetailsClick(); });
    mAggregated = item("mAggregated", "Aggregated", [this] { mAggregatedClick(); });
    mAggregated->setCheckable(true);
    // Hidden until readSettings has read whether aggregation is allowed and whether the tree view
    // is on.
    mAggregated->setVisible(false);
    mSellAllPosition =
        item("mSellAllPosition", "Sell All Position", [this] { mSellAllPositionClick(); });
    mSendMsg = item("mSendMsg", "Send Message", [this] { mSendMsgClick(); });
    mCreditTool = item("mCreditTool", "Credit Tool", [this] { mCreditToolClick(); });
    mSetCutLossAmount =
        item("mSetCutLossAmount", "Set Cut Loss Amount", [this] { mSetCutLossAmountClick(); });
    mSetCreditLimit =
        item("mSetCreditLimit", "Set Credit Limit", [this] { mSetCreditLimitClick(); });
    mMarginFreeze = item("mMarginFreeze", "Margin Freeze", [this] { mMarginFreezeClick(); });
    mMarginFreeze->setCheckable(true);
    mCloseOnly = item("mCloseOnly", "Close Only", [this] { mCloseOnlyClick(); });
    mSuspend = item("mSuspend", "Suspend", [this] { mSuspendClick(); });
    mResumeCutLoss = item("mResumeCutLoss", "Resume Cut Loss", [this] { mResumeCutLossClick(); });
    // The account's state can change while its row stays selected, so the items are brought up to
    // date once more as the menu opens, besides the update on selection below.
    connect(mRightClick, &QMenu::aboutToShow, this,
            [this] { UpdateAccountMenu(static_cast<TMMNode*>(MarginCallGrid->Selected())); });
    MarginCallGrid->OnSelectionChange = [this] {
        auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
        if (row && (row->Account || row->Record))
            UpdateAccountMenu(row);
    };
    MarginCallGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MarginCallGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mRightClick->popup(MarginCallGrid->mapToGlobal(p)); });

    // Neither timer runs yet: Refill sets the interval of the batch timer and starts it for a
    // fill, and CreateView does so for the refresh timer.
    FBatchTimer = new rt::ClockTimer(this);
    FBatchTimer->OnTimer = [this] { batchTick(); };
    FRefreshTimer = new rt::ClockTimer(this);
    FRefreshTimer->OnTimer = [this] { refreshTick(); };

    // Another currency filter changes which accounts pass, so they are picked again. The index is
    // stored first because the fill reads the filter through FCurrencyIndex.
    connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i != FCurrencyIndex && FSettingsLoaded) {
            FCurrencyIndex = i;
            Reload(true);
        }
    });
    connect(cbEqualto, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i != FEqualToIndex && FSettingsLoaded) {
            FEqualToIndex = i;
            // The currency shown changes the conversion but no account's right to be listed, so
            // the accepted accounts are kept and just written again.
            Reload(false);
        }
    });
    connect(cbbMarginClass, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The items are replaced with signals blocked, so a change that arrives here is a choice
        // of the user and needs no test of FSettingsLoaded.
        if (i != FMarginClassIndex) {
            FMarginClassIndex = i;
            RefilterRows();
        }
    });
    connect(cbbAcctGroup, &QComboBox::currentIndexChanged, this, [this](int) {
        if (FSettingsLoaded && !FGroupClicking)
            Reload(true);
    });
    connect(cbbViewSwitch, &QComboBox::currentIndexChanged, this,
            [this](int) { viewSwitchChange(); });
    // clicked, unlike toggled, is not raised by setChecked, so SetLayoutData can tick the box
    // without starting a filter run for a half-read layout.
    connect(chkAllAcct, &QCheckBox::clicked, this, [this] {
        if (chkAllAcct->isChecked())
            FAccountEdit->clear();
        // Clearing the tick leaves FAccountFilter empty until an account is entered, and an empty
        // filter matches no account id: the list is empty in between.
        FAccountEdit->setEnabled(!chkAllAcct->isChecked());
        if (chkAllAcct->isChecked())
            FAccountFilter.clear();
        RefilterRows();
    });
    const auto applyAccount = [this] {
        const QString text = FAccountEdit->text().trimmed().toUpper();
        // Leaving the box can raise both editingFinished and OnExit. The second call finds the
        // filter equal to the text and does nothing, so the rows are filtered once.
        if (text != FAccountFilter) {
            FAccountFilter = text;
            RefilterRows();
        }
    };
    connect(FAccountEdit, &QLineEdit::editingFinished, this, applyAccount);
    // The account box keeps Return to itself: a typed account is taken on Return as on Tab.
    FAccountEdit->ExitOnEnter = true;
    FAccountEdit->OnExit = [applyAccount](QObject*) { applyAccount(); };
    // toggled is raised by setChecked as well, and that is how the tick stored in a layout gets
    // into FMarginCallFilter: SetLayoutData sets the box and nothing else.
    connect(chkMarginCallAcct, &QCheckBox::toggled, this, [this](bool on) {
        if (on != FMarginCallFilter) {
            FMarginCallFilter = on;
            RefilterRows();
        }
    });
    connect(chkDefinedAcctGrp, &QCheckBox::toggled, this, [this] {
        // While the flag is on, FillAccountGroupCombo goes back to its first item, since the
        // remembered index belongs to the other list of groups, and the group combo's handler
        // starts no reload of its own.
        FGroupClicking = true;
        ApplyCustomGroups();
        FGroupClicking = false;
    });
    connect(chkShowZeroPNBAcct, &QCheckBox::toggled, this, [this] {
        if (FSettingsLoaded)
            RefilterRows();
    });
    connect(chkShowPositionDetail, &QCheckBox::toggled, this, [this](bool on) {
        // Stored whether or not the settings are loaded, so a layout's tick counts in the fill
        // that follows. The reload itself is worth doing only while the position column is shown.
        FPositionSummary = !on;
        if (FSettingsLoaded && IsColumnShown(5021))
            Reload(true);
    });
    connect(tbtnExpandAll, &QToolButton::clicked, this, [this] { ExpandAll(true); });
    connect(tbtnCollapseAll, &QToolButton::clicked, this, [this] { ExpandAll(false); });
    connect(tbtnAlertSetting, &QToolButton::clicked, this, [this] { tbtnAlertSettingClick(); });
    connect(tbtnExportToHTML, &QToolButton::clicked, this, [this] { tbtnExportToHTMLClick(); });
    connect(tbtnSendMsg, &QToolButton::clicked, this, [this] { tbtnSendMsgClick(tbtnSendMsg); });
    // The group window is modal: the groups are read again once it closes (its save fires
    // the account model's group channels, which the monitor follows).
    connect(tbtnEditAcctGrp, &QToolButton::clicked, this, [] {
        if (TKx2AcctGroupList* list = TKx2AcctGroupList::GetInstance())
            KX2ShowModal(*list);
    });
}

void TKx2MarginMonFrm::paintToolRow() {
    // Called from eventFilter while the widget's paint event is being delivered, the one time Qt
    // lets a painter draw on a widget.
    QPainter painter(pnlMultiCurNTool);
    QPen pen(QColor(160, 160, 164));  // $00A4A0A0
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int h = pnlMultiCurNTool->height();
    painter.drawLine(0, h - 1, pnlMultiCurNTool->width(), h - 1);
    // Between the currency, the filter, the check-box and the tool groups: one past the
    // middle of the gap between a group's last control and the next one.
    const std::pair<QWidget*, QWidget*> gaps[] = {{cbEqualto, lblMarginClass},
                                                  {cbbAcctGroup, chkMarginCallAcct},
                                                  {chkShowPositionDetail, tlbToolBar}};
    for (const auto& [left, right] : gaps) {
        // A separator is left out when the control on either side of it is hidden, as it would
        // mark a gap that is not there.
        if (!left || !right || left->isHidden() || right->isHidden())
            continue;
        // With a left control ending at x = 99 and the next beginning at 107, the line stands at 1
        // + 206 / 2 = 104.
        const int x = 1 + (left->geometry().right() + right->geometry().left()) / 2;
        painter.drawLine(x, 0, x, h - 1);
    }
}

bool TKx2MarginMonFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlMultiCurNTool && event->type() == QEvent::Paint) {
        paintToolRow();
        // Returning false lets the widget paint itself as usual after the lines.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease)
        if (QCheckBox* box = m_oldAlertLabels.value(watched)) {
            box->click();
            return true;
        }
    if (MarginCallGrid && watched == MarginCallGrid->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The grid may be held open by several nested updates, and it draws again once the last is
        // ended. The press then goes on to the grid and meets the rows the user now sees.
        if ((me->button() == Qt::LeftButton || me->button() == Qt::RightButton) &&
            MarginCallGrid->InUpdate())
            while (MarginCallGrid->InUpdate())
                MarginCallGrid->EndUpdate();
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2MarginMonFrm::readSettings() {
    // The order counts: the modes read first (multi-currency, changed-UIA) shape the column table
    // made by InitColumnCatalogue, and the alert columns and the grid's columns are taken from
    // that table.
    FBatchSize = positive("BatchSize", 1000);
    FBatchInterval = interval("BatchInterval");
    FRefreshInterval = interval("MarginMonRefreshTime");
    FChangeUIA = yes(clientApp("ChangeUIA"));
    FPosWidths = MarginMonPositionText::ReadWidths(clientApp("MarginMonPosLength"));
    // toInt gives 0 for a missing or unreadable text, so mode 0 is the default.
    FShowMarginCallMode = clientApp("ShowMarginCallMode").trimmed().toInt();
    FNewMarginCallMode = yes(clientApp("NewMarginCallMode"));
    FMarketValueByDDS = yes(clientApp("MarginMon_MktValueByDDS"));
    // Read here with the others, not per cell: every exchange-rate change writes the column
    // again for every account.
    FNetEquityMargin = yes(clientApp("NetEquityMargin"));
    // The trading-status rule of the market value holds unless the setting begins with N.
    FMarketValueBySymbolStatus =
        !clientApp("DisableMktValBySymStatus").trimmed().startsWith(u'N', Qt::CaseInsensitive);
    FPositionViewVariant =
        clientApp("PositionView").trimmed().compare(QLatin1String("Qux"), Qt::CaseInsensitive) == 0;
    FMultiCurrency = TAccountModel::IsMultiCurrencyMode();
    // Cash clients are hidden on an explicit refusal only: no preference shows them, "Y" shows
    // them, and a text such as "N" hides them.
    FHideCashClients =
        preference("MCW_ShowCashClient").isEmpty() ? false : !yes(preference("MCW_ShowCashClient"));
    FCurrencyPrecision = currencyPrecisionSetting();
    const QString display = clientApp("IsDisplayGrpByAEMode");
    FTreeView = yes(display);
    FAllowAggregated = yes(clientApp("PVAllowAggregatedSubAcct"));
    FAggregated = false;
    // setChecked on an action raises toggled but not triggered, so mAggregatedClick does not run
    // and no reload comes of it.
    mAggregated->setChecked(false);
    mAggregated->setVisible(FAllowAggregated && FTreeView);
    mAggregated->setEnabled(FAllowAggregated && FTreeView);
    // Blocked so that this first setting does not count as a switch by the user: viewSwitchChange
    // would build the columns before the table of columns exists.
    cbbViewSwitch->blockSignals(true);
    cbbViewSwitch->setCurrentIndex(FTreeView ? 0 : 1);
    cbbViewSwitch->blockSignals(false);
    QStringList names;
    for (const QString& n : clientApp("MarginMonColumn").split(u',', Qt::SkipEmptyParts))
        names << n.trimmed().toUpper();
    InitColumnCatalogue(names);
    // Only columns the catalogue holds can carry an alert. The ids are kept as text, the form in
    // which tbtnAlertSettingClick looks them up.
    for (int id : MarginMonColumns::AlertColumnIds())
        if (HasColumn(id))
            FAlertColumns << QString::number(id);
    fillCurrencyCombos();
    FillAccountGroupCombo();
    LoadAlertSounds();
    BuildGridColumns();
    ApplySchemeColours();
    OfferAccountItems();
    FTemplateRequested = FReplySubscribed = false;
    FRiskNotifyUrl = clientApp("RiskNotifyMsg_URL").trimmed();
    PurgeMessageFiles();
}

int TKx2MarginMonFrm::currencyPrecisionSetting() {
    // The decimals of the Ex.Rate column: 2 unless the preference reads as a number.
    bool ok = false;
    const int digits =
        TUserConfigMgr::GetInstance()
            .GetStrValue(QStringLiteral("Preference"), QStringLiteral("CurrencyPrecision"))
            .trimmed()
            .toInt(&ok);
    // Zero decimals are a valid choice here, unlike in positive(), so the test is digits >= 0;
    // "x", "-1" and an empty preference give 2.
    return ok && digits >= 0 ? digits : 2;
}

void TKx2MarginMonFrm::readSchemeColors() {
    // The scheme named by Preference Color: the cut-loss row (red without a key of its own)
    // and the font of a read risk notice's time.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme =
        store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")).trimmed();
    // Colours keep red in the low byte, so 255 and 0x000000FF are the same pure red.
    FCutLossColor = store.GetColorValueDef(scheme, QStringLiteral("coCutLossTriggerBcolor"), 255);
    FMarkReadMsgColor =
        store.GetColorValueDef(scheme, QStringLiteral("coMarkReadMsgFColor"), 0x000000FF);
}

void TKx2MarginMonFrm::fillCurrencyCombos() {
    // Signals stay blocked until both lists are complete. No handler then sees a half-filled list,
    // and FCurrencyIndex and FEqualToIndex must be set by hand to match.
    cbCurrency->blockSignals(true);
    cbEqualto->blockSignals(true);
    cbCurrency->clear();
    cbEqualto->clear();
    const QString base = TCurrencyProcessor::BaseCurrency().isEmpty()
                             ? QStringLiteral("HKD")
                             : TCurrencyProcessor::BaseCurrency();
    // The first item stands for every currency, shown in the user's language and stored as
    // "ALL" so a layout reads the same in every language.
    cbCurrency->addItem(rt::moduleText(QStringLiteral("ALL")));
    cbEqualto->addItem(base);
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i) {
        const QString code = currencies.CurrencyAt(i)->Code;
        if (code.isEmpty())
            continue;
        cbCurrency->addItem(code);
        // The base currency already stands first in this list, so it is not added a second time.
        if (code != base)
            cbEqualto->addItem(code);
    }
    cbCurrency->setCurrentIndex(0);
    cbEqualto->setCurrentIndex(0);
    FCurrencyIndex = FEqualToIndex = 0;
    FDisplayCurrency = base;
    const QString wanted = preference("AccountDispCur").trimmed();
    // Index 0 is the base and -1 means not in the list, so only a find above 0 is a real change of
    // the shown currency; any other preference leaves the base in place.
    if (FMultiCurrency && !wanted.isEmpty() && wanted != base && cbEqualto->findText(wanted) > 0) {
        FEqualToIndex = cbEqualto->findText(wanted);
        cbEqualto->setCurrentIndex(FEqualToIndex);
        FDisplayCurrency = wanted;
    }
    cbCurrency->setVisible(FMultiCurrency);
    cbEqualto->setVisible(true);
    cbCurrency->blockSignals(false);
    cbEqualto->blockSignals(false);
}

void TKx2MarginMonFrm::addListeners() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (model) {
        m_handles.push_back(model->Listen(
            [this](TObjectRef event, TObjectRef) {
                // Accounts are told through tellAtTurnEnd so that several events for one account
                // in the same turn lead to one rewriting of its rows.
                if (!m_closing)
                    if (TAccount* a = event.as<TAccount>())
                        tellAtTurnEnd(a);
            },
            this));
        m_handles.push_back(model->ListenChannel(
            QStringLiteral("CID_BATCHPROCESSEND"),
            [this](TObjectRef, TObjectRef) { OnBatchProcessEnd(); }, this));
        m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_RISKMANACCTSTATUSUPDATE),
            [this](TObjectRef event, TObjectRef) {
                // Column 5013 is the account status; a change of status needs no work while that
                // column is not shown.
                if (TAccount* a = event.as<TAccount>(); a && IsColumnShown(5013))
                    OnAccountUpdate(a);
            },
            this));
        if (TKx2ApplicationProfile::GetInstance().Mode == 2)
            m_handles.push_back(model->ListenChannel(
                QStringLiteral(CID_NEWACCOUNTLOADED),
                [this](TObjectRef event, TObjectRef) {
                    // With fill false the account just joins the set; its rows come with its next
                    // update or the next fill, so a stream of late accounts does not reload the
                    // grid for each one.
                    if (TAccount* a = event.as<TAccount>())
                        AddAccount(a, false);
                },
                this));
        for (const char* channel : {CID_ACCOUNTGROUPACCOUNTCHANGED, CID_ACCOUNTGROUPCHANGED})
            m_handles.push_back(model->ListenChannel(
                QString::fromLatin1(channel),
                [this](TObjectRef, TObjectRef) {
                    // Without custom groups a change in the group lists moves no row, as the tree
                    // then follows each account's UserID.
                    if (chkDefinedAcctGrp->isChecked())
                        ApplyCustomGroups();
                },
                this));
    }
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        m_handles.push_back(list->ListenChannel(
            QStringLiteral(CID_PORTFOLIOCHANGE),
            [this](TObjectRef event, TObjectRef) {
                // Portfolio changes matter only while a column that reads holdings is shown;
                // OnBatchProcessEnd sets the flag along with the request for them.
                if (!FPortfolioUpdates || m_closing)
                    return;
                TPortfolioClass* p = event.as<TPortfolioClass>();
                TAccountModel* m = TAccountModel::GetInstance();
                TAccount* a = p && m ? m->GetAccount(p->AccountID) : nullptr;
                if (a && FAccounts.Contains(a->AccountID))
                    tellAtTurnEnd(a);
            },
            this));
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [this](TCurrencyData* record) {
            TAccountModel* m = TAccountModel::GetInstance();
            if (!record || !m || m_closing)
                return;
            // The accounts are picked first: each total's update tells of its account, and a
            // walk by place would miss one and visit another twice.
            const bool everyAccount = rateReadByEveryRow(record->Code);
            QList<std::pair<TAccount*, bool>> moved;
            for (int i = 0; i < FAccounts.Count(); ++i) {
                TAccount* a = FAccounts.At(i);
                // An account with a record in this currency needs its totals worked out again; one
                // that merely holds a position valued in it, or is converted by it, only needs its
                // rows written.
                const bool ownRecord = a->CurrencyList.Get(record->Code) != nullptr;
                if (everyAccount || ownRecord || holdsIn(a, record->Code))
                    moved.append({a, ownRecord});
            }
            // Written with the turn's other tells: the account data's own answer to the rate
            // (its totals in the base currency) comes in the same turn, and each account is
            // written once, with both. Aggregated masters are written at once; their sums
            // wait for the end of the run.
            summingOnceAfter([&] {
                for (const auto& [a, ownRecord] : moved) {
                    // The totals come first, so that the rows written at the end of the turn show
                    // them.
                    if (ownRecord)
                        m->UpdateAccountTotalInfo(a->AccountID);
                    tellAtTurnEnd(a);
                }
            });
        }));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            kx2cid::DATAPRECISION,
            [this](TObjectRef, TObjectRef) {
                // The setting is read again and compared, because the channel tells of precision
                // changes in general and a reload is due only when the rate column's digits moved.
                if (const int digits = currencyPrecisionSetting();
                    !m_closing && digits != FCurrencyPrecision) {
                    FCurrencyPrecision = digits;
                    Reload(true);
                }
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE,
            [this](TObjectRef, TObjectRef) {
                if (m_closing)
                    return;
                ApplySchemeColours();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::SENDBROADCASTMSG,
            [this](TObjectRef event, TObjectRef) {
                if (auto* list = event.as<QList<TBroadcastMsgObj*>>(); list && !m_closing)
                    UpdateAcctSendMsgTime(*list);
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::REPLYBROADCASTMSG,
            [this](TObjectRef event, TObjectRef) {
                if (TAccount* a = event.as<TAccount>(); a && !m_closing)
                    UpdateAcctReplyMsgTime(a);
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::SOUNDUPDATE, [this](TObjectRef, TObjectRef) { LoadAlertSounds(); }, this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::APPLYACCTGROUP,
            [this](TObjectRef, TObjectRef) {
                // The group file is read again only while the grouping is in use; otherwise its
                // content shows nowhere.
                if (chkDefinedAcctGrp->isChecked())
                    ApplyCustomGroups();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::ACCTMODELREFRESH,
            [this](TObjectRef, TObjectRef) {
                // The class list goes before the reload, and the chosen class is kept by name, so
                // the accounts are filtered by the same class as before.
                FillMarginClassCombo(true);
                Reload(true);
            },
            this));
    }
}

void TKx2MarginMonFrm::startLoad() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    // The margin classes fill the class filter, which every mode shows; their load ends on its
    // own channel.
    m_handles.push_back(model->ListenChannel(
        QStringLiteral(CID_ACCOUNTMARGINCLASSLOADED),
        [this](TObjectRef, TObjectRef) {
            if (!m_closing)
                FillMarginClassCombo(true);
        },
        this));
    // Asked for after the listener stands, so an answer that comes straight away is not missed.
    // The combo is filled right after with the classes already known.
    model->RequestMarginClasses();
    FillMarginClassCombo(false);
    // The other risk attributes the columns show, each loaded when its column is offered
    // (the cut-loss trigger also colours its rows).
    TAccountModel::TRiskAttributeLoad risk;
    risk.MarginFreeze = HasColumn(5017);
    risk.DayTradeMargin = HasColumn(5019);
    risk.CutLossTrigger = HasColumn(5011);
    risk.CreditLimit = HasColumn(5020);
    risk.MaxMargin = HasColumn(5022);
    model->RequestRiskAttributes(risk);
    if (mode == 0) {
        // While this is set, reload returns at once, so events that arrive during the enumeration
        // do not fill the grid from half the accounts. It must be cleared before
        // OnBatchProcessEnd, which starts the first fill.
        FDataLoading = true;
        setStatus(QStringLiteral("Data loading in progress..."));
    }
    model->EnumAccountByUserNMember(false, false, true, true, nullptr);
    FDataLoading = false;
    OnBatchProcessEnd();
}

void TKx2MarginMonFrm::FillMarginClassCombo(bool keepSelection) {
    QStringList classes;
    if (TAccountModel* model = TAccountModel::GetInstance())
        for (const QString& c : model->MarginClasses())
            if (const QString t = c.trimmed();
                !t.isEmpty() && t != QLatin1String("N/A") && !classes.contains(t))
                classes << t;
    // Trimming, dropping blanks and "N/A" and removing doubles come before the sort, so each class
    // stands once and can be found by its text.
    classes.sort();
    // The choice is carried as text, read before the list is emptied, since its index may be
    // another one in the new order.
    setMarginClassItems(classes, keepSelection && cbbMarginClass->currentIndex() > 0
                                     ? cbbMarginClass->currentText()
                                     : QString());
}

void TKx2MarginMonFrm::setMarginClassItems(const QStringList& classes, const QString& selected) {
    // The items change under the filter, not the filter itself: no reload.
    cbbMarginClass->blockSignals(true);
    cbbMarginClass->clear();
    cbbMarginClass->addItem(rt::moduleText(QStringLiteral("<Show All>")));
    cbbMarginClass->addItems(classes);
    // A class that is no longer in the list gives -1 and falls back to the first item, which shows
    // all classes; FMarginClassIndex follows, so the change handler sees no difference later.
    const int at = selected.isEmpty() ? 0 : cbbMarginClass->findText(selected);
    cbbMarginClass->setCurrentIndex(at > 0 ? at : 0);
    FMarginClassIndex = cbbMarginClass->currentIndex();
    cbbMarginClass->blockSignals(false);
}

void TKx2MarginMonFrm::noteMarginClass(TAccount* account) {
    const QString c = account->AcctMarginClass.trimmed();
    // A find above 0 means the class is already offered. Index 0 is the show-all item, which an
    // account's class must not be mistaken for.
    if (c.isEmpty() || c == QLatin1String("N/A") || cbbMarginClass->findText(c) > 0)
        return;
    QStringList classes{c};
    // Starts at 1 to leave out the show-all item, which setMarginClassItems puts back in front of
    // the sorted list.
    for (int i = 1; i < cbbMarginClass->count(); ++i)
        classes << cbbMarginClass->itemText(i);
    classes.sort();
    setMarginClassItems(
        classes, cbbMarginClass->currentIndex() > 0 ? cbbMarginClass->currentText() : QString());
}

void TKx2MarginMonFrm::AddAccount(TAccount* account, bool fill) {
    // The test for an account already in the set keeps it from being listed and counted twice when
    // its arrival is told again.
    if (account && AcceptsAccount(account) && !FAccounts.Contains(account->AccountID))
        FAccounts.Add(account->AccountID, account);
    if (fill)
        OnBatchProcessEnd();
}

void TKx2MarginMonFrm::OnBatchProcessEnd() {
    const bool wanted = IsColumnShown(5021) || IsColumnShown(998) || IsColumnShown(200) ||
                        IsColumnShown(5030) || IsColumnShown(5028) || IsColumnShown(5032);
    // This runs after every batch of account loading, so the request for portfolio calculation is
    // made or withdrawn only when the need has changed; begins and ends thus stay paired.
    if (TPortfolioList* list = TPortfolioList::GetInstance(); list && wanted != FPortfolioUpdates) {
        FPortfolioUpdates = wanted;
        if (wanted)
            list->BeginCalcAllAccounts(true);
        else
            list->EndCalcAllAccounts();
    }
    FDataLoading = false;
    setStatus(QStringLiteral("Ready"));
    // With custom groups the file has to be read first, as it decides which accounts are accepted;
    // ApplyCustomGroups reloads by itself.
    if (FUseCustomGroups)
        ApplyCustomGroups();
    else
        Reload(true);
}

// ---- the fill and the refresh cycle ---------------------------------------------------------

void TKx2MarginMonFrm::Reload(bool refilter) {
    reload(refilter, false);
}

void TKx2MarginMonFrm::RefilterRows() {
    // The tree's groups follow each account's executive or groups, which a filter change may
    // find moved; and a fill still running has rows only for the accounts it reached.
    reload(true, !FTreeView && !FBatchTimer->isActive() && !m_root.Children.empty());
}

void TKx2MarginMonFrm::reload(bool refilter, bool keepRows) {
    // Nothing is filled while accounts are still being loaded; startLoad ends with a reload of its
    // own.
    if (FDataLoading || m_prototype)
        return;
    ++m_columnsEpoch;  // whatever the reload follows, the rows it writes are written whole
    BeginGridUpdate();
    // The key is remembered instead of the row, because the rows may be freed below and made anew
    // under the same keys.
    if (TMMNode* selected = static_cast<TMMNode*>(MarginCallGrid->Selected()))
        FSelectedKey = selected->Key;
    if (refilter) {
        // The new set is gathered beside the old one, since the rows to take out are those of
        // accounts in the old set and missing from the new.
        TRefList<TAccount> accepted;
        if (TAccountModel* model = TAccountModel::GetInstance())
            for (int i = 0; i < model->Accounts.Count(); ++i) {
                TAccount* a = model->Accounts.At(i);
                if (AcceptsAccount(a))
                    accepted.Add(a->AccountID, a);
            }
        if (keepRows)
            for (int i = 0; i < FAccounts.Count(); ++i)
                if (TAccount* a = FAccounts.At(i); !accepted.Contains(a->AccountID))
                    removeFlatRows(a);
        FAccounts.Clear();
        for (int i = 0; i < accepted.Count(); ++i)
            FAccounts.Add(accepted.At(i)->AccountID, accepted.At(i));
    }
    m_keptFill = keepRows;
    m_accountsWritten = 0;
    // Clearing the children frees the rows, so everything that points to them or describes them
    // goes in the same step: the key index, the rows awaiting a new height, the groups and the
    // kept sums. The alert index is marked stale and built again before its next use. A new
    // container of rows must be cleared here as well.
    if (!keepRows) {
        m_root.Children.clear();
        FNodes.clear();
        m_writtenAccounts.clear();
        FResizedRows.clear();
        FAlertRowsStale = true;
        FGroupKeys.clear();
        FGroupMembers.clear();
        m_sums.clear();
        m_sumsMoved.clear();
        MarginCallGrid->NodesChanged();
    }
    // Closes the update so that the grid takes in what was removed; Refill opens another for the
    // rows to come.
    EndGridUpdate();
    // In batch mode the selected row does not exist again yet; batchTick selects it after the last
    // batch.
    if (FBatchMode)
        FReselectPending = true;
    Refill(false);
    if (!FBatchMode)
        selectRemembered();
}

void TKx2MarginMonFrm::fillAccount(TAccount* account) {
    // In a fill that kept its rows, accounts already written are left alone; this is what makes a
    // filter change on a large flat list cost only the accounts that came in.
    if (m_keptFill && m_writtenAccounts.contains(account->AccountID))
        return;
    // The market values come first, as the cells written next read them.
    CalcMarketValue(account);
    updateAccountRows(account);
    ++m_accountsWritten;
}

void TKx2MarginMonFrm::Refill(bool force) {
    // True for a fill done in one pass; batchTick turns it off until its last batch, and
    // finishFill sorts and fits columns only when it is on.
    FFillComplete = true;
    if (!FBatchMode || force) {
        // finishFill closes this update, so the rows appear together, sorted and with their sums.
        BeginGridUpdate();
        for (int i = 0; i < FAccounts.Count(); ++i)
            fillAccount(FAccounts.At(i));
        finishFill();
        return;
    }
    if (!FBatchTimer->isActive()) {
        // A fresh fill starts at the first account, and the first batch is written when the timer
        // first ticks, not here.
        FBatchCount = 0;
        FBatchTimer->setInterval(FBatchInterval);
        FBatchTimer->start();
    }
}

void TKx2MarginMonFrm::batchTick() {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model || m_closing) {
        FBatchTimer->stop();
        return;
    }
    FFillComplete = false;
    // With a batch size of 1000 and 2500 accounts the ticks write 0 to 999, 1000 to 1999 and 2000
    // to 2499: at the third, end is 3000, gets cut to 2500, and the timer stops.
    const int n = FBatchCount++;
    const int count = model->Accounts.Count();
    int end = (n + 1) * FBatchSize;
    if (end >= count) {
        FBatchTimer->stop();
        end = count;
    }
    BeginGridUpdate();
    // While the account data itself is still loading, its own message stays on the status line.
    if (!FDataLoading)
        setStatus(rt::moduleText(QStringLiteral("Loading %1 of %2 accounts...")).arg(end).arg(count));
    for (int i = n * FBatchSize; i < end; ++i) {
        TAccount* a = model->Accounts.At(i);
        // Tested at the moment of writing, because an account may have changed, or joined the
        // model, since the set was made.
        if (!AcceptsAccount(a))
            continue;
        if (!FAccounts.Contains(a->AccountID))
            FAccounts.Add(a->AccountID, a);
        fillAccount(a);
    }
    if (end >= count) {
        FFillComplete = true;
        setStatus(QStringLiteral("Subscribing data..."));
        // The subscription is made once for the life of the view, after the first complete fill,
        // and given back in the destructor; later fills find the flag set.
        if (!FSubscribed) {
            FSubscribed = true;
            model->MonitorAllAccount();
        }
        setStatus(QStringLiteral("Ready"));
        finishFill();
    }
    // After the last batch finishFill has already closed the update, so this returns false and the
    // repaint is not counted twice; for the batches before it, this is what shows the rows.
    if (EndGridUpdate()) {
        ++FRepaintCount;
        FLastRefresh = rt::Clock::tickCount();
    }
    if (FReselectPending && !FBatchTimer->isActive()) {
        FReselectPending = false;
        selectRemembered();
    }
}

void TKx2MarginMonFrm::finishFill() {
    // A fill that kept the rows wrote and measures only the accounts that came; the others'
    // rows keep their place and their columns' widths.
    const bool kept = std::exchange(m_keptFill, false) && FColumnsWidened;
    if (FFillComplete) {
        // When no account was written, the rows that remain are still in their order and a sort
        // would change nothing.
        if (kept && m_accountsWritten == 0)
            SyncOrderLists();
        else
            SortRows();
        selectRemembered();
    }
    // The groups go before the total: in the tree view the total adds up the groups' sums and
    // would otherwise show the ones from before.
    if (FTreeView)
        updateAllGroupRows();
    updateTotalRow();
    if (FFillComplete && !m_root.Children.empty() && !kept)
        m_rowsToFit.clear();  // every row is measured below
    if (EndGridUpdate()) {
        ++FRepaintCount;
        FLastRefresh = rt::Clock::tickCount();
        fitRowHeights();
    }
    // The rows shown widen any column too narrow for its caption or texts, so no text is cut:
    // the first rows every column, later ones (an executive's code or a long name that came
    // in since) each column whose width the user left as the view set it; a column the user
    // sized keeps his width.
    if (FFillComplete && !m_root.Children.empty() && !kept) {
        fitColumns(nullptr);
        FColumnsWidened = true;
    }
    // Comes last because alert levels are judged on the finished cell texts, those of the group
    // rows included.
    ApplyAllAlertLevels();
}

void TKx2MarginMonFrm::fitColumns(const QList<const rt::TTreeGridNode*>* rows,
                                  const QList<QBitArray>& fields) {
    // Whatever was waiting to be measured is measured in this call; the caller passes copies, so
    // clearing here is harmless to them.
    m_rowsToFit.clear();
    // The position cell wraps its lines in its own width.
    const int position = GridIndexOf(5021);
    QSet<int> kept;
    QSet<int> usersOwn;
    for (int c = 0; c < MarginCallGrid->ColCount(); ++c) {
        const int width = MarginCallGrid->GetColWidths(c);
        // A width differing from the one the view last set is the user's: a column fitted to 80
        // that now stands at 120 is left alone. A column without an entry is compared with itself
        // and counts as untouched.
        if (FColumnsWidened && m_fittedWidths.value(c, width) != width)
            usersOwn.insert(c);
        // A width of 0 or less is a column closed by the user or the layout, and widening it would
        // bring it back into sight.
        if (c == position || width <= 0 || usersOwn.contains(c) || !MarginCallGrid->Column(c).Visible)
            kept.insert(c);
        else if (!rows)
            MarginCallGrid->SetColWidths(c, qMax(width, MarginCallGrid->ContentWidth(c)));
    }
    if (rows) {
        // Only the rows that changed are measured, each for the texts it wrote: a desk of
        // thousands of accounts is not measured again on every update. The kept columns are
        // left alone, so an update whose texts fit lays nothing out again and repaints only
        // its own rows.
        MarginCallGrid->WidenColsToTextsOf(*rows, kept, fields);
    }
    // A column the user sized stays his: its entry keeps the width the view gave it.
    QHash<int, int> fitted;
    for (int c = 0; c < MarginCallGrid->ColCount(); ++c)
        fitted.insert(c, usersOwn.contains(c) ? m_fittedWidths.value(c) : MarginCallGrid->GetColWidths(c));
    m_fittedWidths = fitted;
}

// Returns true only when this call opened the update, so a caller can close what it opened and
// leave an outer update alone. Asking for a whole repaint once holds until the update ends, even
// if later callers change cells only.
bool TKx2MarginMonFrm::BeginGridUpdate(bool onlyCells) {
    m_wholeGridDue = m_wholeGridDue || !onlyCells;
    if (MarginCallGrid->InUpdate())
        return false;
    MarginCallGrid->BeginUpdate();
    return true;
}

bool TKx2MarginMonFrm::EndGridUpdate() {
    if (!MarginCallGrid->InUpdate())
        return false;
    // Rows that came or changed after the fill (an account that arrives late, a name that
    // comes in another language) widen their columns before they are drawn, never after a
    // paint that cut them.
    if (FColumnsWidened && !m_rowsToFit.isEmpty()) {
        // A row noted earlier may have been deleted since; the key then finds nothing and is
        // passed over.
        QList<const rt::TTreeGridNode*> rows;
        QList<QBitArray> fields;
        for (auto due = m_rowsToFit.cbegin(); due != m_rowsToFit.cend(); ++due)
            if (const TMMNode* row = FNodes.value(due.key())) {
                rows << row;
                fields << due.value();
            }
        fitColumns(&rows, fields);
    }
    // Nested updates are unwound to one, so that the last end, the one that draws, can be chosen
    // below: the whole grid, or just the rows written.
    while (MarginCallGrid->UpdateCount() > 1)
        MarginCallGrid->EndUpdate();
    if (std::exchange(m_wholeGridDue, false)) {
        MarginCallGrid->EndUpdate();
    } else {
        // A resting desk's account and rate lines mostly leave every figure as it was.
        QList<const rt::TTreeGridNode*> rows;
        // Rows are noted by key and not by pointer, as a row may be freed between its change and
        // this repaint; an unknown key gives null.
        for (const QString& key : std::as_const(m_rowsToRepaint))
            if (const TMMNode* row = FNodes.value(key))
                rows << row;
        MarginCallGrid->EndUpdateRepainting(rows);
    }
    m_rowsToRepaint.clear();
    return true;
}

void TKx2MarginMonFrm::repaintRule() {
    // Set before the test: when the interval is not over yet, it tells refreshTick that changes
    // are waiting.
    FRefreshPending = true;
    // With an interval of 1000 and a last refresh at 5000, an update at 5600 stays held for
    // refreshTick, while one at 6001 is drawn at once. A busy stream of updates is thus drawn
    // about once per interval.
    if (rt::Clock::tickCount() - FLastRefresh > FRefreshInterval) {
        if (EndGridUpdate()) {
            ++FRepaintCount;
            FLastRefresh = rt::Clock::tickCount();
            fitRowHeights();
        }
        FRefreshPending = false;
    }
}

void TKx2MarginMonFrm::noteStaleSums(TAccount* account) {
    // Only a note is taken; refreshTick does the adding. The flat view has no group rows, so the
    // flag alone is enough there.
    m_sumsStale = true;
    if (FTreeView)
        for (const QString& g : groupsOf(account))
            if (!m_staleSumGroups.contains(g))
                m_staleSumGroups << g;
}

void TKx2MarginMonFrm::refreshTick() {
    if (m_closing)
        return;
    // The flag and the groups are taken out before the work, so a failure is logged once and not
    // repeated at every tick.
    if (std::exchange(m_sumsStale, false)) {
        try {
            updateSumRows(std::exchange(m_staleSumGroups, {}));
        } catch (const std::exception& e) {
            zubLogMsg(QStringLiteral("MarginMon update account failed:") + QString::fromUtf8(e.what()),
                      FTreeView ? zubLogError : zubLogInfo);
        }
    }
    if (!FRefreshPending)
        return;
    if (EndGridUpdate()) {
        // FLastRefresh is shared with repaintRule, so a repaint from the timer also puts off the
        // next one from an update.
        ++FRepaintCount;
        FLastRefresh = rt::Clock::tickCount();
        fitRowHeights();
    }
    FRefreshPending = false;
}

void TKx2MarginMonFrm::selectRemembered() {
    TMMNode* node = FNodes.value(FSelectedKey);
    // Without a remembered key, or when its row was filtered away, the selection is left as it is.
    if (!node)
        return;
    MarginCallGrid->MakeVisible(node);
    MarginCallGrid->SetSelection(node);
}

void TKx2MarginMonFrm::setStatus(const QString& text) {
    // The fill's own text is kept apart from what is shown, so that followLinks can put it back
    // when the links are live again.
    m_status = text;
    // While a link of its figures is down the line says so, whatever the fill has reached.
    const QString shown = !m_linkWatch || m_linkWatch->Live() ? text : TLinkWatch::NotLiveText();
    // The style is red only when the link text has taken the place of the wanted one; comparing
    // the two texts avoids a separate flag.
    if (statusMarginMon) {
        statusMarginMon->setText(rt::moduleText(shown));
        statusMarginMon->setStyleSheet(shown == text ? QString() : QStringLiteral("QLabel { color: #c00000; }"));
    }
    m_statusHistory << shown;
}

void TKx2MarginMonFrm::followLinks(bool live) {
    setStatus(m_status);
    // Back on line, the rows are filled again from what the new links bring.
    if (live && !m_prototype && !m_closing)
        Reload(true);
}

QString TKx2MarginMonFrm::StatusText() const {
    return statusMarginMon ? statusMarginMon->text() : QString();
}

QStringList TKx2MarginMonFrm::AlertLines() const {
    QStringList out;
    // The lines come newest first, as writeAlertLine inserts at the top.
    for (int i = 0; i < AlertListBox->count(); ++i)
        out << AlertListBox->item(i)->text();
    return out;
}

void TKx2MarginMonFrm::OnAccountUpdate(TAccount* account) {
    if (!account || m_closing || m_prototype)
        return;
    // A master's aggregate is no account of its own: it changes the master's rows, and only
    // while they show it.
    if (account->AccountID.startsWith(QLatin1String("Master_"))) {
        if (!FTreeView || !FAggregated)
            return;
        TAccountModel* model = TAccountModel::GetInstance();
        // "Master_" has seven characters, so "Master_A100" leads to the account "A100".
        TAccount* master = model ? model->GetAccountInfo(account->AccountID.mid(7)) : nullptr;
        // The test against the account itself keeps a lookup that returns the same record from
        // calling this method without end.
        if (master && master != account && FAccounts.Contains(master->AccountID))
            OnAccountUpdate(master);
        return;
    }
    // Done before the filters, so the class of an account that is not listed at present can still
    // be chosen.
    noteMarginClass(account);
    // A sub-account moves its aggregated master first.
    if (FTreeView && FAggregated && IsAggregatableSubAccount(account)) {
        TAccountModel* model = TAccountModel::GetInstance();
        // The master's rows show sums that include this sub-account, so the master is updated
        // first through the same method, provided it is listed.
        TAccount* master = model ? model->GetAccountInfo(account->MasterAccount) : nullptr;
        if (master && master != account && FAccounts.Contains(master->AccountID))
            OnAccountUpdate(master);
    }
    try {
        // Noted before the filters are tested: an account about to leave has moved the sums as
        // well, and must be counted again as nothing.
        noteSumsMoved(account);
        writeAlertLine(account);
        const bool passes = AcceptsAccount(account);
        if (passes) {
            // Opened for cells only, so that an account whose figures moved repaints its own rows
            // and not the grid.
            const bool opened = BeginGridUpdate(true);
            if (!FAccounts.Contains(account->AccountID))
                FAccounts.Add(account->AccountID, account);
            CalcMarketValue(account);
            // The counter rises whenever a row is made, deleted or written with another text;
            // comparing it before and after tells whether this update changed anything that shows.
            const quint64 writes = m_rowWrites;
            updateAccountRows(account);
            // While the batch fill runs, order, sums and alert levels are left to finishFill, and
            // batchTick closes the update opened here.
            if (FBatchTimer->isActive())
                return;
            if (writes == m_rowWrites) {
                // Nothing the account's rows show moved (a tell that repeats what came, or a
                // rate or price move below what the cells show): its place and alert colours
                // follow those cells and stay. The sums add the figures themselves, which may
                // have moved below a cent: they are added again once at the next refresh.
                noteStaleSums(account);
                if (opened)
                    EndGridUpdate();  // nothing to draw: the grid is open to no one
                return;
            }
            placeUpdatedAccount(account);
            // With custom groups one account can have a row in several groups, so the level is
            // applied to a list of rows.
            for (TMMNode* row : alertRowsOf(account->AccountID))
                if (row->Account == account ||
                    (row->Record && row->Record->AccountID == account->AccountID &&
                     row->Level() <= (FTreeView ? 1 : 0)))
                    ApplyAlertLevel(row, true);
        } else if (FAccounts.Contains(account->AccountID)) {
            // The account no longer passes. Rows vanish and the ones below move up, so this update
            // asks for a repaint of the whole grid.
            BeginGridUpdate();
            if (FTreeView)
                removeAccountRows(account);
            else
                removeFlatRows(account);
            FAccounts.Remove(account->AccountID);
        } else {
            return;
        }
        // Inside summingOnceAfter the sums are only noted, with the groups concerned, and added up
        // once when the run is over.
        if (m_sumsDeferred) {
            m_sumsDue = true;
            if (FTreeView)
                for (const QString& g : groupsOf(account))
                    if (!m_groupsDue.contains(g))
                        m_groupsDue << g;
            return;
        }
        updateSumRows(FTreeView ? groupsOf(account) : QStringList());
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("MarginMon update account failed:") + QString::fromUtf8(e.what()),
                  FTreeView ? zubLogError : zubLogInfo);
        zubLogMsg(QStringLiteral("Faild Account:") + account->AccountID,
                  FTreeView ? zubLogError : zubLogInfo);
        // The failure may have left the grid's update open; the pending flag makes the next
        // refreshTick close it, so the grid does not stay frozen.
        if (!m_root.Children.empty())
            FRefreshPending = true;
    }
}

void TKx2MarginMonFrm::tellAtTurnEnd(TAccount* account) {
    if (!account || m_closing || m_prototype)
        return;
    // An aggregated master's rows follow its sub-accounts' tells in their order: at once.
    if (FTreeView && FAggregated) {
        OnAccountUpdate(account);
        return;
    }
    // Each margin call an account passes through stays on the alert list.
    if (!account->AccountID.startsWith(QLatin1String("Master_")))
        writeAlertLine(account);
    // Tells for A, B and A in one turn leave A and B in the list and queue a single run, made at
    // the first of them; the order of the first tells is kept.
    if (m_toldIds.contains(account->AccountID))
        return;
    m_toldIds.insert(account->AccountID);
    m_toldThisTurn.append(account->AccountID);
    if (m_toldThisTurn.size() == 1)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Both lists are emptied before the accounts are written, so a tell raised by that
                // work starts a new run and is not lost.
                m_toldIds.clear();
                const QStringList told = std::exchange(m_toldThisTurn, {});
                TAccountModel* model = TAccountModel::GetInstance();
                // The group and total rows are summed once for the turn's accounts: each
                // account's update would sum them again.
                summingOnceAfter([&] {
                    for (const QString& id : told)
                        if (TAccount* a = model && !m_closing ? model->Accounts.Get(id) : nullptr)
                            OnAccountUpdate(a);
                });
            },
            Qt::QueuedConnection);
}

void TKx2MarginMonFrm::summingOnceAfter(const std::function<void()>& run) {
    // exchange gives the state from before, so outer is true for the first run only; a run started
    // inside it finds the flag set already.
    const bool outer = !std::exchange(m_sumsDeferred, true);
    {
        // The guard clears the flag even when run throws; otherwise the sums would be put off for
        // good.
        const auto undefer = qScopeGuard([this, outer] {
            if (outer)
                m_sumsDeferred = false;
        });
        run();
    }
    // A run inside another leaves the sums to the outer one.
    if (!outer || !std::exchange(m_sumsDue, false) || m_closing)
        return;
    try {
        // The noted groups are taken out with the call, so accounts updated later start a new
        // list.
        updateSumRows(std::exchange(m_groupsDue, {}));
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("MarginMon update account failed:") + QString::fromUtf8(e.what()),
                  FTreeView ? zubLogError : zubLogInfo);
        FRefreshPending = true;
    }
}

void TKx2MarginMonFrm::writeAlertLine(TAccount* account) {
    if (!passesCashAndMarginCall(account))
        return;
    // Compared as text with six decimals: a line is added when that text differs from the last one
    // listed for the account, so repeated tells add nothing.
    const QString value = QString::number(account->MarginCall, 'f', 6);
    const auto it = FLastMarginCall.constFind(account->AccountID);
    if (it != FLastMarginCall.constEnd() && it.value().compare(value, Qt::CaseInsensitive) == 0)
        return;
    FLastMarginCall.insert(account->AccountID, value);
    // Inserted at the top, so the latest margin call is in view without scrolling.
    AlertListBox->insertItem(0, QStringLiteral("%1  %2  MarginCall:%3")
                                    .arg(rt::Clock::now().toString(QStringLiteral("hh:mm:ss")),
                                         account->AccountID, value));
}

void TKx2MarginMonFrm::ExpandAll(bool expand) {
    const bool opened = BeginGridUpdate();
    std::function<void(TMMNode*, int)> walk = [&](TMMNode* n, int depth) {
        for (const auto& c : n->Children) {
            // Collapsing closes rows at all depths. Expanding in multi-currency mode opens the top
            // level alone, so the currency rows under each account stay as the user left them.
            if (!expand)
                c->Expanded = false;
            else if (!FMultiCurrency || depth == 0)
                c->Expanded = true;
            walk(c.get(), depth + 1);
        }
    };
    walk(&m_root, 0);
    MarginCallGrid->NodesChanged();
    if (opened)
        EndGridUpdate();
    fitRowHeights();
}

// ---- filters --------------------------------------------------------------------------------

bool TKx2MarginMonFrm::passesCashAndMarginCall(TAccount* account) const {
    // MarginType 1 passes; other types count as cash clients and drop out when these are hidden.
    if (FHideCashClients && account->MarginType != 1)
        return false;
    if (!FMarginCallFilter)
        return true;
    // Without currency records the account's own margin call decides. With them one record that
    // counts is enough, so a call in a single currency lists the account even if another currency
    // covers it.
    if (!FMultiCurrency || account->CurrencyList.IsEmpty())
        return MarginFigures::MarginCallCounts(account->MarginCall, FShowMarginCallMode);
    for (int i = 0; i < account->CurrencyList.Count(); ++i)
        if (MarginFigures::MarginCallCounts(account->CurrencyList.At(i)->MarginCall,
                                            FShowMarginCallMode))
            return true;
    return false;
}

bool TKx2MarginMonFrm::passesDormant(TAccount* account) const {
    if (chkShowZeroPNBAcct->isChecked())
        return true;
    // An account counts as dormant when neither its cash, nor the cash of a currency record, nor
    // the size of a position exceeds 0.000001; the tolerance keeps rounding remains from listing
    // it. The dearest test, the walk over the positions, comes last.
    if (std::fabs(account->CashBalance) > 1e-6)
        return true;
    for (int i = 0; i < account->CurrencyList.Count(); ++i)
        if (std::fabs(account->CurrencyList.At(i)->CashBalance) > 1e-6)
            return true;
    if (TPortfolioList* list = TPortfolioList::GetInstance())
        if (TPortfolioClass* p = list->GetPortfolio(account->AccountID))
            for (int i = 0; i < p->Positions.Count(); ++i)
                if (std::fabs(p->Positions.At(i)->Qty) > 1e-6)
                    return true;
    return false;
}

bool TKx2MarginMonFrm::AcceptsAccount(TAccount* account) const {
    TAccountModel* model = TAccountModel::GetInstance();
    // The account model's "Master_" aggregates stand in for their masters' rows only.
    if (account && account->AccountID.startsWith(QLatin1String("Master_")))
        return false;
    // The access right is asked before any filter, so no filter setting can bring in an account
    // the user may not see.
    if (!account || !model || !model->CanAccessAccount(account->AccountID) ||
        !passesCashAndMarginCall(account))
        return false;
    if (FUseCustomGroups && !FAccountCustomGroups.contains(account->AccountID))
        return false;
    const QString c = currencyFilter();
    if (!c.isEmpty() && !account->CurrencyList.Get(c))
        return false;
    // Index 0 of the combo shows all. FAccountGroupNames carries an extra entry in front for it,
    // so the same index reads the right name in both.
    if (cbbAcctGroup->currentIndex() >= 1 &&
        cbbAcctGroup->currentIndex() < FAccountGroupNames.size()) {
        const QString name = FAccountGroupNames.at(cbbAcctGroup->currentIndex()).trimmed();
        if (FUseCustomGroups ? !FAccountCustomGroups.value(account->AccountID).contains(name)
                             : account->UserID != name)
            return false;
    }
    // The whole id must match, not its beginning; the filter text was trimmed and put in capitals
    // when it was taken.
    if (!chkAllAcct->isChecked() && account->AccountID != FAccountFilter)
        return false;
    if (cbbMarginClass->currentIndex() >= 1 &&
        cbbMarginClass->currentText().trimmed() != account->AcctMarginClass)
        return false;
    // Last because it may walk the holdings, which is wasted on an account another filter has
    // already turned down.
    return passesDormant(account);
}

// ---- rows -----------------------------------------------------------------------------------

QString TKx2MarginMonFrm::equalTo() const {
    // Item 0 is the base currency, so an index of 0 or less means amounts are shown in the base.
    return FEqualToIndex > 0 ? cbEqualto->itemText(FEqualToIndex) : cbEqualto->itemText(0);
}

QString TKx2MarginMonFrm::currencyFilter() const {
    // An empty result means no filter, and callers test for that; the show-all item is recognised
    // by its index because its text is translated.
    if (FCurrencyIndex <= 0)
        return {};
    const QString c = cbCurrency->itemText(FCurrencyIndex);
    return c.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0 ? QString() : c;
}

bool TKx2MarginMonFrm::rateReadByEveryRow(const QString& code) const {
    // The converted columns of every row read the shown and the filtered currencies' rates;
    // an aggregated master's rows sum its sub-accounts', whatever they hold.
    const auto same = [&](const QString& c) {
        // An empty code matches nothing, so an unset filter does not make each rate change count
        // for all rows.
        return !c.isEmpty() && c.compare(code, Qt::CaseInsensitive) == 0;
    };
    return (FTreeView && FAggregated) || same(equalTo()) || same(currencyFilter());
}

bool TKx2MarginMonFrm::holdsIn(TAccount* account, const QString& code) const {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    if (!portfolio)
        return false;
    // A holding is valued at its price's currency and shown in its own currency's row.
    for (int i = 0; i < portfolio->Positions.Count(); ++i) {
        TPositionDataClass* p = portfolio->Positions.At(i);
        if (!p)
            continue;
        const TPriceClass* price = p->GetPriceItem();
        if ((price && price->Currency.compare(code, Qt::CaseInsensitive) == 0) ||
            p->GetCurrency().trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

double TKx2MarginMonFrm::rateOf(const QString& code) const {
    // No currency counts as rate 1, so an unset filter leaves the amounts unchanged when they are
    // multiplied by it.
    if (code.isEmpty() || code.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
        return 1.0;
    return TCurrencyProcessor::RateOf(code);
}

TMMNode* TKx2MarginMonFrm::makeNode(const QString& key, TMMNode* parent, bool first,
                                    const QString& caption) {
    // A row that exists is returned as it is: parent, place and caption apply only when it is
    // made. Callers that need another caption set it themselves, as updateTotalRow does.
    if (TMMNode* n = FNodes.value(key))
        return n;
    auto node = std::make_unique<TMMNode>();
    node->Key = key;
    node->Caption = caption;
    node->StructureCol = MarginCallGrid->StructureCol();
    TMMNode* raw = parent->Add(std::move(node), first);
    // The index holds a plain pointer while the parent owns the row, so a row must leave FNodes
    // before it is freed.
    FNodes.insert(key, raw);
    FAlertRowsStale = true;
    // Counted as a write so that OnAccountUpdate sees that the account's rows changed, even if a
    // cell written later keeps its text.
    ++m_rowWrites;
    MarginCallGrid->NodesChanged();
    return raw;
}

void TKx2MarginMonFrm::deleteNode(const QString& key) {
    // The kept sums and notes under this key go first, whether or not a row exists, so a row made
    // again under the key starts counting afresh.
    m_writtenAccounts.remove(key);
    m_sums.remove(key);
    m_sumsMoved.remove(key);
    TMMNode* n = FNodes.take(key);
    if (!n || !n->Parent)
        return;
    // The rows beneath are freed together with this one, so their keys are taken out of the index
    // down to the deepest; one left behind would point at freed memory.
    std::function<void(TMMNode*)> forget = [&](TMMNode* x) {
        for (const auto& c : x->Children) {
            FNodes.remove(c->Key);
            forget(c.get());
        }
    };
    forget(n);
    FAlertRowsStale = true;
    ++m_rowWrites;
    // The freed rows leave the list of heights to ask.
    FResizedRows.clear();
    // The result of Take is dropped, and this frees the row with its children; n must not be used
    // after it.
    n->Parent->Take(n);
    MarginCallGrid->NodesChanged();
}

QStringList TKx2MarginMonFrm::groupsOf(TAccount* account) const {
    // Custom groups may give an account several names or none. Otherwise it has exactly one group,
    // named by its UserID.
    if (FUseCustomGroups)
        return FAccountCustomGroups.value(account->AccountID);
    return {account->UserID};
}

std::optional<double> TKx2MarginMonFrm::netAssetValue(TAccount* account,
                                                     const TMultiCurrencyData* record) const {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = account && list ? list->GetPortfolio(account->AccountID) : nullptr;
    // Outside updateAccountRows the value is worked out directly and nothing is kept, since nobody
    // would clear it when prices move.
    if (!portfolio || !m_rowsBeingWritten)
        return MarginFigures::NetAssetValue(account, record);
    // Within one writing, the holdings are valued for the first cell that asks and used again for
    // the account's other currency rows.
    auto it = m_navHoldings.find(account);
    if (it == m_navHoldings.end())
        it = m_navHoldings.insert(account, MarginFigures::NavHoldingsOf(portfolio));
    return MarginFigures::NetAssetValueFrom(*it, record ? record->CashBalance : account->CashBalance,
                                            record ? record->Currency : QString());
}

void TKx2MarginMonFrm::updateAccountRows(TAccount* account) {
    // The holdings are valued once for all the rows written here; a later write values them
    // again at the prices then.
    ++m_rowsBeingWritten;
    // A counter and not a flag: claimAccountKey can call updateAccountRows for another account in
    // the middle of this one, and the valued holdings must last until the outermost call is done.
    const auto valued = qScopeGuard([this] {
        if (--m_rowsBeingWritten == 0)
            m_navHoldings.clear();
    });
    // Marks the account as written, so a fill that keeps its rows can skip it; deleteNode takes
    // the mark away with the row in the flat list.
    m_writtenAccounts.insert(account->AccountID);
    if (!FTreeView)
        flatBuilder(account);
    else if (FUseCustomGroups)
        customGroupBuilder(account);
    else
        treeBuilder(account, account->UserID);
}

QString TKx2MarginMonFrm::currencyRowKey(const QString& key, const TAccount* account,
                                         const QString& currency) const {
    return CurrencyRowKey(key, account->AccountID, currency);
}

// The key of an account's row may have been taken by another account's currency row made
// before the account was known; that row gives it up and is built again under its own key.
void TKx2MarginMonFrm::claimAccountKey(const QString& key, TAccount* account) {
    TMMNode* held = FNodes.value(key);
    // Kind 1 is a currency row. A missing row, a row of another kind or one already holding this
    // account leaves nothing to claim.
    if (!held || held->Kind != 1 || !held->Record || held->Account == account)
        return;
    // Under a currency filter the account's own row is of kind 1 too and stands under this same
    // key; its record is then found among the account's records and the row stays.
    for (int i = 0; i < account->CurrencyList.Count(); ++i)
        if (account->CurrencyList.At(i) == held->Record)
            return;
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* owner = model ? model->Accounts.Get(held->Record->AccountID) : nullptr;
    // The row is deleted before its owner is written again, so that the owner's currency row is
    // made under the key it gets now.
    deleteNode(key);
    if (owner && owner != account)
        updateAccountRows(owner);
}

void TKx2MarginMonFrm::flatBuilder(TAccount* account) {
    const QString id = account->AccountID;
    // Done before the row is made, as makeNode would otherwise return the other account's currency
    // row.
    claimAccountKey(id, account);
    if (const QString c = currencyFilter(); !c.isEmpty())
        filteredCurrencyRows(account, id, &m_root, c);
    else
        accountRows(account, makeNode(id, &m_root, true, FMultiCurrency ? equalTo() : id), id);
}

void TKx2MarginMonFrm::accountRows(TAccount* account, TMMNode* row, const QString& key) {
    TMultiCurrencyData* total = account->CurrencyList.Get(QStringLiteral("TOTAL"));
    // Decided when the row is new and kept afterwards: either the TOTAL record or the account
    // itself is the source, not both, and the kind below follows from which one is set.
    if (!row->Account && !row->Record) {
        if (FMultiCurrency && total)
            row->Record = total;
        else
            row->Account = account;
    }
    row->Kind = row->Record ? 3 : 7;
    refreshRowCells(account, row, row->Kind);
    if (!FMultiCurrency)
        return;
    TMMNode* group = nullptr;
    // The GROUP row is placed at the front, so it stays above the currency rows, which are
    // appended.
    if (TMultiCurrencyData* g = account->CurrencyList.Get(QStringLiteral("GROUP"))) {
        group = makeNode(key + QStringLiteral("_GROUP"), row, true,
                         rt::moduleText(QStringLiteral("Group")) + QStringLiteral("(%1)").arg(equalTo()));
        group->Record = g;
        group->Kind = 2;
        refreshRowCells(account, group, 2);
    }
    for (int i = 0; i < account->CurrencyList.Count(); ++i) {
        TMultiCurrencyData* r = account->CurrencyList.At(i);
        // These two records already have rows of their own above and must not appear again as
        // currencies.
        if (r->Currency == QLatin1String("TOTAL") || r->Currency == QLatin1String("GROUP"))
            continue;
        // A currency marked Unconverted hangs directly under the account, the others under the
        // GROUP row that contains them. Without a GROUP record they all hang under the account.
        TMMNode* parent = r->Unconverted || !group ? row : group;
        TMMNode* cur =
            makeNode(currencyRowKey(key, account, r->Currency), parent, false, r->Currency);
        cur->Record = r;
        cur->Kind = 1;
        refreshRowCells(account, cur, 1);
    }
}

void TKx2MarginMonFrm::filteredCurrencyRows(TAccount* account, const QString& key,
                                            TMMNode* parent, const QString& caption) {
    TMultiCurrencyData* r = account->CurrencyList.Get(currencyFilter());
    // An account that has no record in the filtered currency gets no row, but a row already there
    // is still written.
    if (!r && !FNodes.contains(key))
        return;
    TMMNode* row = makeNode(key, parent, true, caption);
    row->Record = r;
    row->Kind = 1;
    refreshRowCells(account, row, 1);
    // The same record is shown a second time beneath, now as kind 6: the row above keeps the
    // currency's own amounts, this one is converted to the currency shown.
    TMMNode* eq = makeNode(key + QStringLiteral("_EqualNode"), row, false,
                           QStringLiteral("Equal(%1)").arg(equalTo()));
    eq->Record = r;
    eq->Kind = 6;
    refreshRowCells(account, eq, 6);
}

void TKx2MarginMonFrm::treeBuilder(TAccount* account, const QString& g) {
    const QString G = QStringLiteral("GroupNode_") + g;
    const QString id = account->AccountID;
    const QString c = currencyFilter();
    TMMNode* group = FNodes.value(G);
    if (!group) {
        group = makeNode(G, &m_root, true, QStringLiteral("Group_%1").arg(g));
        // The group owns the record its sums are written to. Carrying the group's key as AccountID
        // makes rowKeyText work for it, and with it the alert levels and the tests for
        // "GroupNode_".
        group->Owned = std::make_unique<TMultiCurrencyData>(G);
        group->Owned->AccountID = G;
        group->Record = group->Owned.get();
        group->Kind = c.isEmpty() ? 4 : 5;
        // Lists the group keys for updateTotalRow, which adds up the groups from it;
        // removeAccountRows takes a key out again with the last account.
        FGroupKeys << G;
    }
    // Membership is tested first because this runs at every update of the account, and a second
    // entry would linger after it has left.
    if (!FGroupMembers[G].contains(id))
        FGroupMembers[G] << id;
    // The key contains the group: account "100" in group "X" is "GroupNode_X_100", so the same
    // account can have a row in another group without the two meeting.
    const QString A = G + u'_' + id;
    claimAccountKey(A, account);
    if (!c.isEmpty())
        return filteredCurrencyRows(account, A, group, id);
    TMMNode* row = makeNode(A, group, true, id);
    if (IsMasterShownAggregated(account))
        aggregatedRows(account, row, A);
    else
        accountRows(account, row, A);
}

// The rows of a master shown aggregated: its account row holds the aggregate ("Master_" record
// of the account model); beneath it the master's own row and each sub-account's, by currency
// group and currency in multi-currency mode.
void TKx2MarginMonFrm::aggregatedRows(TAccount* master, TMMNode* row, const QString& A) {
    TAccountModel* model = TAccountModel::GetInstance();
    // A handler may pass the aggregate, which carries its master's id: the master's own row
    // beneath shows the master's own records, never the aggregate's.
    if (TAccount* own = model ? model->GetAccount(master->AccountID) : nullptr)
        master = own;
    TAccount* aggregate = model ? model->GetMasterAcctInfo(master->AccountID, true) : nullptr;
    // Until the model has an aggregate, the master's own figures stand in its place, so the row is
    // not left empty.
    if (!aggregate)
        aggregate = master;
    // The master comes first and the sub-accounts follow; a list that names the master again does
    // not give it a second row.
    QList<TAccount*> members{master};
    if (model && model->MasterSubAccounts)
        if (const TRefList<TAccount>* subs = model->MasterSubAccounts->Get(master->AccountID))
            for (int i = 0; i < subs->Count(); ++i)
                if (subs->At(i) && subs->At(i) != master)
                    members << subs->At(i);
    const QString sub = QStringLiteral("_SubAcct_");
    // The rows beneath take their shape from the aggregate's records, which may come after
    // the row was first made: rows of the other shape (single currency before the currency
    // records came) are dropped at the end, so no row is left holding stale figures.
    QSet<QString> built;
    bool added = false;
    // Notes each key written in this run, which is how dropStale knows the rows that are left
    // over, and whether a row is new.
    const auto node = [&](const QString& key, TMMNode* parent, bool first, const QString& caption) {
        built.insert(key);
        added = added || !FNodes.contains(key);
        return makeNode(key, parent, first, caption);
    };
    const auto dropStale = [&] {
        // The keys are collected first and deleted afterwards, since deleting during the walk
        // would change the very lists being walked. A stale row's children are not looked at:
        // deleteNode takes them along.
        QStringList stale;
        std::function<void(const TMMNode*)> walk = [&](const TMMNode* x) {
            for (const auto& c : x->Children) {
                if (!built.contains(c->Key))
                    stale << c->Key;
                else
                    walk(c.get());
            }
        };
        walk(row);
        for (const QString& key : std::as_const(stale))
            deleteNode(key);
        // Rows that came after the fill may sit deeper than any the fill made: the tree's
        // column grows to their captions (never shrinks, keeping a width the user chose).
        const int tree = MarginCallGrid->StructureCol();
        if (added && FColumnsWidened &&
            MarginCallGrid->ContentWidth(tree) > MarginCallGrid->GetColWidths(tree))
            MarginCallGrid->SetColWidths(tree, MarginCallGrid->ContentWidth(tree));
    };
    TMultiCurrencyData* total = aggregate->CurrencyList.Get(QStringLiteral("TOTAL"));
    // Set afresh at each writing, unlike in accountRows: the aggregate may receive its TOTAL
    // record after the row was first made, and the source changes with it.
    row->Account = nullptr;
    row->Record = nullptr;
    if (FMultiCurrency && total)
        row->Record = total;
    else
        row->Account = aggregate;
    row->Kind = row->Record ? 3 : 7;
    refreshRowCells(aggregate, row, row->Kind);
    if (!FMultiCurrency || !total) {
        for (int i = 0; i < members.size(); ++i) {
            TAccount* m = members.at(i);
            // The master is put at the front and the others behind it, so it heads the list
            // beneath the aggregate.
            TMMNode* r = node(A + sub + m->AccountID, row, i == 0, m->AccountID);
            r->Account = m;
            r->Kind = 7;
            refreshRowCells(m, r, 7);
        }
        dropStale();
        return;
    }
    const QString e = equalTo();
    if (TMultiCurrencyData* gr = aggregate->CurrencyList.Get(QStringLiteral("GROUP"))) {
        TMMNode* grp =
            node(A + QStringLiteral("_GROUP"), row, true,
                 rt::moduleText(QStringLiteral("Group")) + QStringLiteral("(%1)").arg(e));
        grp->Record = gr;
        grp->Kind = 2;
        refreshRowCells(aggregate, grp, 2);
        for (int i = 0; i < members.size(); ++i) {
            TAccount* m = members.at(i);
            // A member without a GROUP record gets no row here; if it had one before, that row is
            // dropped at the end.
            if (TMultiCurrencyData* mg = m->CurrencyList.Get(QStringLiteral("GROUP"))) {
                TMMNode* r = node(A + QStringLiteral("_GROUP") + sub + m->AccountID, grp, i == 0,
                                  m->AccountID);
                r->Record = mg;
                r->Kind = 2;
                refreshRowCells(m, r, 2);
            }
        }
    }
    for (int i = 0; i < aggregate->CurrencyList.Count(); ++i) {
        TMultiCurrencyData* rec = aggregate->CurrencyList.At(i);
        // Currencies that are converted are already contained in the GROUP record, so only the
        // unconverted ones get a row beside it.
        if (rec->Currency == QLatin1String("TOTAL") || rec->Currency == QLatin1String("GROUP") ||
            !rec->Unconverted)
            continue;
        const QString curKey = currencyRowKey(A, aggregate, rec->Currency);
        TMMNode* cur = node(curKey, row, false, rec->Currency);
        cur->Record = rec;
        cur->Kind = 1;
        refreshRowCells(aggregate, cur, 1);
        for (int j = 0; j < members.size(); ++j) {
            TAccount* m = members.at(j);
            // Members appear under a currency only if they have a record in it, so the list
            // beneath differs from one currency to the next.
            if (TMultiCurrencyData* mr = m->CurrencyList.Get(rec->Currency)) {
                TMMNode* r =
                    node(curKey + sub + m->AccountID, cur, j == 0, m->AccountID);
                r->Record = mr;
                r->Kind = 1;
                refreshRowCells(m, r, 1);
            }
        }
    }
    dropStale();
}

bool TKx2MarginMonFrm::IsAggregatableMaster(TAccount* account) const {
    // The account model keeps an aggregate ("Master_" record) for the masters of class "F".
    // (An aggregate itself, keyed "Master_", is no master of its own.)
    return account && account->GetIsMasterAcct() &&
           account->ClientClass == QLatin1String("F") &&
           !account->AccountID.startsWith(QLatin1String("Master_"));
}

bool TKx2MarginMonFrm::IsAggregatableSubAccount(TAccount* account) const {
    // RoleType 1 with a master named is what counts as a sub-account here; whether it is
    // aggregated then depends on that master.
    if (!account || account->RoleType != 1 || account->MasterAccount.isEmpty())
        return false;
    TAccountModel* model = TAccountModel::GetInstance();
    return IsAggregatableMaster(model ? model->GetAccountInfo(account->MasterAccount) : nullptr);
}

void TKx2MarginMonFrm::holdAggregation(bool on) {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TAccountModel* model = TAccountModel::GetInstance();
    // Each request is taken once and given back once, so a view never drops another's.
    const bool calc = on && HasColumn(5021);
    // Compared with what is held now, so calling this again with the same state, as the destructor
    // may, asks for nothing.
    if (list && calc != FSubAccountCalcHeld) {
        list->RequestSubAccountCalc(calc);
        FSubAccountCalcHeld = calc;
    }
    if (model && on != FAggregateHeld) {
        model->SetNeedAggregated(on);
        FAggregateHeld = on;
    }
}

void TKx2MarginMonFrm::mAggregatedClick() {
    FAggregated = mAggregated->isChecked();
    if (cbCurrency->isVisible()) {
        cbCurrency->setEnabled(!FAggregated);
        if (FAggregated) {
            // Aggregated rows cover all currencies, so the filter goes back to its first item and
            // is locked. Signals are blocked because the reload at the end already covers the
            // change.
            cbCurrency->blockSignals(true);
            cbCurrency->setCurrentIndex(0);
            cbCurrency->blockSignals(false);
            FCurrencyIndex = 0;
        }
    }
    // Asked for before the marks go out and before the reload, which writes rows from the
    // aggregates.
    holdAggregation(FAggregated);
    // The master's rows beneath its aggregate are deeper: the tree's column widens for them.
    FColumnsWidened = false;
    if (OnCaptionChange)
        OnCaptionChange(this, GetTitleCaption());
    // The masters are taken first: a mark makes the account model follow (and may add) the
    // aggregates while the marks go out.
    QStringList masters;
    if (TAccountModel* model = TAccountModel::GetInstance())
        for (int i = 0; i < model->Accounts.Count(); ++i) {
            TAccount* a = model->Accounts.At(i);
            if (a && model->CanAccessAccount(a->AccountID) && IsAggregatableMaster(a))
                masters << a->AccountID;
        }
    for (const QString& id : masters) {
        if (FAggregated)
            FAggregatedMarks.Hold(4004, id);
        else
            FAggregatedMarks.Release(4004, id);
    }
    // The rows change their depth and their records with the mode, so they are all built again.
    Reload(true);
}

void TKx2MarginMonFrm::customGroupBuilder(TAccount* account) {
    for (const QString& name : FAccountCustomGroups.value(account->AccountID)) {
        // A blank name would make a group row without a caption, so it is passed over.
        if (name.trimmed().isEmpty())
            continue;
        // With a group chosen, only that group's row is written even if the account belongs to
        // others; with the first item chosen, it appears once in each.
        if (cbbAcctGroup->currentIndex() <= 0 || cbbAcctGroup->currentText() == name)
            treeBuilder(account, name);
    }
}

void TKx2MarginMonFrm::removeFlatRows(TAccount* account) {
    const QString id = account->AccountID;
    deleteNode(id);
}

void TKx2MarginMonFrm::removeAccountRows(TAccount* account) {
    for (const QString& g : groupsOf(account)) {
        const QString G = QStringLiteral("GroupNode_") + g;
        // The member list is shortened before the sums are counted again, as updateGroupRow counts
        // an account outside the list as nothing.
        FGroupMembers[G].removeAll(account->AccountID);
        if (FGroupMembers[G].isEmpty())
            FGroupMembers.remove(G);
        deleteNode(G + u'_' + account->AccountID);
        // The last account takes its group with it: the row goes and so does the key that
        // updateTotalRow would look up.
        if (TMMNode* group = FNodes.value(G); group && group->Children.empty()) {
            deleteNode(G);
            FGroupKeys.removeAll(G);
        }
    }
}

namespace {

// The tags a group's and the total's rows sum.
constexpr int kSummedTags[TMMSumPart::kTags] = {607, 996, 185, 155, 186,  997,  604,
                                                606, 613, 1503, 446, 445, 467,  468,
                                                1120, 1502, 999, 449, 1205};
// A sum's unit: a billionth, finer than any figure the cells show.
constexpr double kSumUnits = 1e9;

}  // namespace

void TMMSums::Clear() {
    // Values goes back to zero with the parts; Valid stays off until countSums has counted the
    // members in full again.
    m_parts.clear();
    m_units.fill(0);
    Valid = false;
}

void TMMSums::Put(const QString& accountId, const TMMSumPart* part) {
    // Figures are added as whole billionths, so 0.1 becomes 100000000. Taking out an account's old
    // part then removes exactly what adding it put in, whereas a running sum of doubles would
    // drift a little with each change. NaN and infinity count as 0, since they have no whole
    // number to convert to.
    const auto units = [](double v) -> __int128 {
        return std::isfinite(v) ? __int128(std::nearbyint(v * kSumUnits)) : 0;
    };
    const auto it = m_parts.find(accountId);
    if (it != m_parts.end()) {
        // An unchanged part is the common case for an account that was merely told again, and
        // leaves the sums untouched.
        if (part && *part == it.value())
            return;
        for (int i = 0; i < TMMSumPart::kCount; ++i)
            m_units[size_t(i)] -= units(it.value().Values[size_t(i)]);
    }
    // No part means the account no longer counts: its old share was taken out above and its entry
    // goes now.
    if (!part) {
        if (it != m_parts.end())
            m_parts.erase(it);
        return;
    }
    for (int i = 0; i < TMMSumPart::kCount; ++i)
        m_units[size_t(i)] += units(part->Values[size_t(i)]);
    m_parts.insert(accountId, *part);
}

double TMMSums::Value(int i) const {
    // Back to the unit of the figures: 250000000 billionths read 0.25.
    return double(m_units[size_t(i)]) / kSumUnits;
}

void TKx2MarginMonFrm::addToTotals(TMMNode* node, TMultiCurrencyData& sum, TAccount* account,
                                   TMultiCurrencyData* record, bool conditional) {
    const TMMSumPart part = sumPart(account, record, conditional);
    for (int i = 0; i < TMMSumPart::kTags; ++i)
        AddCurrencyAmount(sum, kSummedTags[i], part.Values[size_t(i)]);
    sum.SetCashBalance(sum.CashBalance + part.Values[TMMSumPart::kCash]);
    sum.SetMarketValue(sum.MarketValue + part.Values[TMMSumPart::kMarketValue]);
    // updateTotalRow passes no node, because the figures below cannot be worked out from a group's
    // sum; it adds the ones each group row has kept.
    if (node) {
        node->NegativeMarginCall += part.Values[TMMSumPart::kNegativeCall];
        node->LoanSum += part.Values[TMMSumPart::kLoan];
        node->NavSum += part.Values[TMMSumPart::kNav];
        node->NavKnown = node->NavKnown && part.Values[TMMSumPart::kNavUnknown] == 0;
    }
    sum.CreditLimit += part.Values[TMMSumPart::kCreditLimit];
    if (node)
        node->MaxMarginSum += part.Values[TMMSumPart::kMaxMargin];
}

TMMSumPart TKx2MarginMonFrm::sumPart(TAccount* account, TMultiCurrencyData* record,
                                     bool conditional) const {
    TMMSumPart part;
    // The record wins where there is one, else the account is read, so at least one of the two
    // must be given.
    for (int i = 0; i < TMMSumPart::kTags; ++i)
        part.Values[size_t(i)] = record ? CurrencyAmountOf(*record, kSummedTags[i])
                                        : AccountAmountOf(*account, kSummedTags[i]);
    const double cash = record ? record->CashBalance : account->CashBalance;
    part.Values[TMMSumPart::kCash] = cash;
    part.Values[TMMSumPart::kMarketValue] = record ? record->MarketValue : account->MarketValue;
    // Cut at zero for each account before adding: calls of -100 and 40 count as -100 in the sum,
    // not as the -60 that the two would give together.
    part.Values[TMMSumPart::kNegativeCall] =
        std::min(record ? record->MarginCall : account->MarginCall, 0.0);
    part.Values[TMMSumPart::kLoan] = MarginFigures::LoanAmount(cash);
    // A sum row's NAV is its accounts' own NAVs added (open futures' P&L in them), unknown
    // while one of them is.
    if (account) {
        const std::optional<double> nav = netAssetValue(account, record);
        // An unknown value adds 0 and counts 1 in the next slot. The sum over that slot is the
        // number of unknown accounts, and the row's NAV is shown only when it is 0.
        part.Values[TMMSumPart::kNav] = nav.value_or(0);
        part.Values[TMMSumPart::kNavUnknown] = nav ? 0 : 1;
    }
    // These two limits belong to the account as a whole and have no share per currency, so they
    // are left out while a currency filter is on.
    if (conditional && account) {
        part.Values[TMMSumPart::kCreditLimit] = account->CreditLimit2;
        part.Values[TMMSumPart::kMaxMargin] = account->MaxMargin;
    }
    return part;
}

std::optional<TMMSumPart> TKx2MarginMonFrm::sumPartOf(TAccount* account) const {
    if (!account)
        return std::nullopt;
    if (FMultiCurrency && !account->CurrencyList.IsEmpty()) {
        const QString c = currencyFilter();
        // Without a filter the TOTAL record stands for the account; adding its currency records as
        // well would count the same money twice.
        TMultiCurrencyData* r = account->CurrencyList.Get(c.isEmpty() ? QStringLiteral("TOTAL") : c);
        if (!r)
            return std::nullopt;
        return sumPart(account, r, c.isEmpty());
    }
    // In single-currency mode, or before any currency record has come, the account's own figures
    // are added, its limits with them.
    return sumPart(account, nullptr, true);
}

void TKx2MarginMonFrm::noteSumsMoved(TAccount* account) {
    if (!FTreeView) {
        // In the flat list the total row counts the accounts itself. In the tree it adds up the
        // groups, so there the move is noted for the groups alone.
        m_sumsMoved[QStringLiteral("ALLTOTAL")].insert(account->AccountID);
        return;
    }
    for (const QString& g : groupsOf(account))
        m_sumsMoved[QStringLiteral("GroupNode_") + g].insert(account->AccountID);
}

void TKx2MarginMonFrm::countSums(TMMNode* row, bool all,
                                 const std::function<QStringList()>& members,
                                 const std::function<TAccount*(const QString&)>& accountOf) {
    TMMSums& sums = m_sums[row->Key];
    const QString c = currencyFilter();
    // Taken out as well as read, so each move is counted once.
    const QSet<QString> moved = m_sumsMoved.take(row->Key);
    // A full count is needed on request, for a row not counted yet, and when the filter or the
    // currency mode changed, because the parts kept then come from other records.
    if (all || !sums.Valid || sums.Filter != c || sums.MultiCurrency != FMultiCurrency) {
        sums.Clear();
        for (const QString& id : members()) {
            const std::optional<TMMSumPart> part = sumPartOf(accountOf(id));
            sums.Put(id, part ? &*part : nullptr);
        }
        sums.Filter = c;
        sums.MultiCurrency = FMultiCurrency;
        sums.Valid = true;
    } else {
        // An account that left the row (or has no record of the filtered currency) counts
        // nothing; the others as they stand.
        for (const QString& id : moved) {
            const std::optional<TMMSumPart> part = sumPartOf(accountOf(id));
            sums.Put(id, part ? &*part : nullptr);
        }
    }
    TMultiCurrencyData& sum = *row->Owned;
    // The record is reset and filled from the kept sums each time, so the additions below start
    // from nothing and do not pile onto the last writing.
    sum.InitializeData();
    for (int i = 0; i < TMMSumPart::kTags; ++i)
        AddCurrencyAmount(sum, kSummedTags[i], sums.Value(i));
    sum.SetCashBalance(sum.CashBalance + sums.Value(TMMSumPart::kCash));
    sum.SetMarketValue(sum.MarketValue + sums.Value(TMMSumPart::kMarketValue));
    sum.CreditLimit += sums.Value(TMMSumPart::kCreditLimit);
    row->NegativeMarginCall = sums.Value(TMMSumPart::kNegativeCall);
    row->LoanSum = sums.Value(TMMSumPart::kLoan);
    row->MaxMarginSum = sums.Value(TMMSumPart::kMaxMargin);
    row->NavSum = sums.Value(TMMSumPart::kNav);
    // Zero unknown accounts, exactly: the slot holds whole counts, so the comparison is not
    // blurred by rounding.
    row->NavKnown = sums.Value(TMMSumPart::kNavUnknown) == 0;
}

void TKx2MarginMonFrm::updateGroupRow(TMMNode* row, bool all) {
    if (!row || !row->Owned)
        return;
    const QStringList members = FGroupMembers.value(row->Key);
    TAccountModel* model = TAccountModel::GetInstance();
    // An id that is no longer a member resolves to null and so counts nothing, which is how an
    // account that has left a group gets out of its sum.
    countSums(row, all, [&] { return members; }, [&](const QString& id) -> TAccount* {
        return model && members.contains(id) ? model->GetAccount(id) : nullptr;
    });
    // Kind 4 is a sum shown converted; kind 5, under a currency filter, keeps the filtered
    // currency.
    row->Kind = currencyFilter().isEmpty() ? 4 : 5;
    refreshRowCells(nullptr, row, row->Kind);
}

void TKx2MarginMonFrm::updateAllGroupRows() {
    for (const auto& n : m_root.Children)
        if (n->Key.startsWith(QLatin1String("GroupNode_")))
            updateGroupRow(n.get());
}

void TKx2MarginMonFrm::updateSumRows(const QStringList& groups) {
    // Just the named groups are counted again, each from its noted moves, and their alert level
    // follows at once, with sound.
    if (FTreeView)
        for (const QString& g : groups)
            if (TMMNode* group = FNodes.value(QStringLiteral("GroupNode_") + g)) {
                updateGroupRow(group, false);
                ApplyAlertLevel(group, true);
            }
    // After the groups, because in the tree view it reads their sums.
    updateTotalRow(false);
    repaintRule();
}

void TKx2MarginMonFrm::updateTotalRow(bool all) {
    const QString c = currencyFilter();
    // No accounts, no total: the row is removed rather than shown with zeros.
    if (FAccounts.IsEmpty()) {
        deleteNode(QStringLiteral("ALLTOTAL"));
        return;
    }
    TMMNode* total = FNodes.value(QStringLiteral("ALLTOTAL"));
    if (!total) {
        total = makeNode(QStringLiteral("ALLTOTAL"), &m_root, false, QString());
        total->Owned = std::make_unique<TMultiCurrencyData>(QStringLiteral("ALLTOTAL"));
        total->Owned->AccountID = QStringLiteral("ALLTOTAL");
        total->Record = total->Owned.get();
    } else if (m_root.Children.back().get() != total) {
        // New rows may have been appended behind the total; taking it out and adding it again puts
        // it last without losing its record.
        m_root.Add(m_root.Take(total), false);
        MarginCallGrid->NodesChanged();
    }
    const QString caption = total->Caption;
    total->Caption = !FMultiCurrency ? QString() : !c.isEmpty() ? c : equalTo();
    TMMNode* row = total;
    if (FTreeView) {
        // The group sums already hold only the negative parts. A walk over the groups, which
        // are few, each kept by its accounts' moves.
        TMultiCurrencyData& sum = *total->Owned;
        sum.InitializeData();
        row->NegativeMarginCall = row->LoanSum = row->MaxMarginSum = row->NavSum = 0;
        row->NavKnown = true;
        for (const QString& key : FGroupKeys)
            if (TMMNode* g = FNodes.value(key); g && g->Owned) {
                // The group's sum record is added like an account's record, with no account given;
                // the limits and the sums kept on the group's row follow one by one.
                addToTotals(nullptr, sum, nullptr, g->Owned.get(), false);
                sum.CreditLimit += g->Owned->CreditLimit;
                row->MaxMarginSum += g->MaxMarginSum;
                row->NegativeMarginCall += std::min(g->NegativeMarginCall, 0.0);
                row->LoanSum += std::min(g->LoanSum, 0.0);
                row->NavSum += g->NavSum;
                row->NavKnown = row->NavKnown && g->NavKnown;
            }
        // The tree does not use kept parts for the total. They are dropped so that a later flat
        // count cannot start from old ones.
        m_sums.remove(total->Key);
    } else {
        const auto members = [this] {
            QStringList ids;
            ids.reserve(FAccounts.Count());
            for (int i = 0; i < FAccounts.Count(); ++i)
                ids << FAccounts.At(i)->AccountID;
            return ids;
        };
        // An account that has left the set gives null here and thereby drops out of the sum.
        countSums(total, all, members, [this](const QString& id) { return FAccounts.Get(id); });
    }
    total->Kind = c.isEmpty() ? 4 : 5;
    if (FTreeView)
        total->Caption = rt::moduleText(QStringLiteral("Total"));
    else if (!FMultiCurrency && GridIndexOf(13) < 0)
        total->Caption = rt::moduleText(QStringLiteral("Total"));
    // The caption is drawn by NodeText and is not one of the cells, so refreshRowCells cannot
    // notice its change and the repaint is asked for here.
    if (total->Caption != caption)
        m_rowsToRepaint.insert(total->Key);
    refreshRowCells(nullptr, total, total->Kind);
}

// ---- cells ----------------------------------------------------------------------------------

void TKx2MarginMonFrm::InitColumnCatalogue(const QStringList& names) {
    FAllColumns = MarginMonColumns::Build(names, FMultiCurrency, FChangeUIA);
    // Until a layout or the user chooses otherwise, all columns of the catalogue are both shown
    // and in the grid.
    FGridColumns = FShownColumns = FAllColumns;
    FAutoRowHeight = IsColumnShown(5021);
}

bool TKx2MarginMonFrm::HasColumn(int id) const {
    for (const auto& c : FAllColumns)
        if (c.Id == id)
            return true;
    return false;
}

bool TKx2MarginMonFrm::IsColumnShown(int id) const {
    for (const auto& c : FShownColumns)
        if (c.Id == id)
            return true;
    return false;
}

int TKx2MarginMonFrm::GridIndexOf(int id) const {
    // A row's cells stand in this order, so an index is good only until the columns change; -1
    // means the column is not in the grid.
    for (int i = 0; i < FGridColumns.size(); ++i)
        if (FGridColumns[i].Id == id)
            return i;
    return -1;
}

QList<int> TKx2MarginMonFrm::GridColumnIds() const {
    QList<int> ids;
    for (const auto& c : FGridColumns)
        ids << c.Id;
    return ids;
}

void TKx2MarginMonFrm::BuildGridColumns() {
    ++m_columnsEpoch;  // each row's cells are written whole again
    QVector<rt::TTreeGridColumn> columns;
    for (const auto& c : FGridColumns) {
        rt::TTreeGridColumn col;
        col.Caption = c.Caption;
        col.Key = QString::number(c.Id);
        col.Width = c.Width;
        col.Alignment = c.Left ? rt::taLeftJustify : rt::taRightJustify;
        // The two cell handlers draw what plain text cannot: a button, and several lines in one
        // cell.
        if (c.Id == 5016)
            col.Handler = std::make_shared<TSendMessageCell>(
                [this](const rt::TTreeGridNode* n) { return accountOfRow(static_cast<const TMMNode*>(n)) != nullptr; },
                [this] {
                    // Read at paint time, so the border follows a change of scheme: the border
                    // colour of the scheme when one is named, the palette's middle tone otherwise.
                    return TUserConfigMgr::GetInstance()
                                   .GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"))
                                   .trimmed()
                                   .isEmpty()
                               ? palette().color(QPalette::Mid)
                               : rt::toQColor(coBorderColor);
                });
        else if (c.Id == 5021)
            col.Handler = std::make_shared<TPositionTextCell>();
        columns << col;
    }
    MarginCallGrid->SetColumns(columns);
    colourGridColumns();
    // The tree is drawn in the currency column for a flat multi-currency list, where the rows
    // beneath an account are its currencies, and in the account column elsewhere. A missing column
    // falls back to the first.
    const int structure = !FTreeView && FMultiCurrency && GridIndexOf(23) >= 0
                              ? GridIndexOf(23)
                              : qMax(0, GridIndexOf(10));
    MarginCallGrid->SetStructureCol(structure);
    MarginCallGrid->SetIndent(FTreeView || FMultiCurrency ? 10 : 1);
    // Each row keeps a copy of this index because NodeText has no grid to ask; rows that already
    // exist must be told of a new one.
    for (TMMNode* n : std::as_const(FNodes))
        n->StructureCol = structure;
}

void TKx2MarginMonFrm::ApplyCustomColumns(const QStringList& captionsIn) {
    QStringList captions = captionsIn;
    // The account column cannot be left out: it goes back in front, with a message to the user.
    if (!captions.contains(QStringLiteral("Account"))) {
        captions.prepend(QStringLiteral("Account"));
        rt::MessageDlg(rt::moduleText(QStringLiteral("Can not miss the %1 column!"))
                           .arg(rt::moduleText(QStringLiteral("Account"))),
                       rt::mtWarning, rt::mbOK);
    }
    // Put at the second place, behind the first column chosen, and without a message.
    if (FMultiCurrency && !captions.contains(QStringLiteral("Currency")))
        captions.insert(1, QStringLiteral("Currency"));
    FGridColumns.clear();
    for (const QString& caption : captions) {
        for (const auto& c : FAllColumns)
            if (c.Caption == caption) {
                // A caption chosen twice gives one column, since GridIndexOf can find only the
                // first of two with the same id.
                bool present = false;
                for (const auto& g : FGridColumns)
                    present = present || g.Id == c.Id;
                if (!present) {
                    MarginMonColumns::TColumnDef def = c;
                    // The width comes from the column table, not from the one in use, so a new
                    // choice of columns starts with the standard widths.
                    if (const auto* table = MarginMonColumns::Find(c.Id))
                        def.Width = table->Width;
                    FGridColumns << def;
                }
                break;
            }
    }
    FShownColumns = FGridColumns;
    FAutoRowHeight = IsColumnShown(5021);
    // The columns stand before the reload, because the rows are written in the order of the grid's
    // columns.
    BuildGridColumns();
    Reload(true);
}

TAccount* TKx2MarginMonFrm::accountOfRow(const TMMNode* row) const {
    if (!row)
        return nullptr;
    if (row->Account)
        return row->Account;
    // Neither source set means the row has nothing to look an account up by.
    if (!row->Record)
        return nullptr;
    // Beneath an aggregated master the records are its own and its sub-accounts'.
    if (FTreeView && FAggregated && row->Level() >= 3)
        if (TAccountModel* model = TAccountModel::GetInstance())
            return model->GetAccountInfo(row->Record->AccountID);
    // A group's or the total's record carries "GroupNode_" or "ALLTOTAL" as its id, which no
    // listed account has, so sum rows end in null here.
    return FAccounts.Get(row->Record->AccountID);
}

QString TKx2MarginMonFrm::rowKeyText(const TMMNode* row) const {
    if (!row)
        return {};
    // The id under which alert levels are kept: the account's own, the record's, or a group's key
    // for a group row.
    if (row->Account)
        return row->Account->AccountID;
    return row->Record ? row->Record->AccountID : QString();
}

namespace {

// The figures a row's cells read, by slot: the market value, the cash, the amounts of the
// tags below, then the account's own and the sum rows' figures.
constexpr int kCellTags[] = {155, 156, 185, 186, 467, 468, 604,  606, 607, 613, 996, 997,
                             1120, 1502, 1503, 449, 1205, 446, 445, 999, 980, 981, 895, 894};
// The numbers are bit positions as well as indexes: market value 0, cash 1, the 24 tags from 2 to
// 25, and the remaining figures from 26 to 33, which makes 34 slots.
enum : int {
    kSlotMarketValue,
    kSlotCash,
    kSlotTag0,
    kSlotCreditLimit2 = kSlotTag0 + int(std::size(kCellTags)),
    kSlotMaxMargin,
    kSlotAccount449,
    kSlotAccount1205,
    kSlotLoanSum,
    kSlotMaxMarginSum,
    kSlotNegativeCall,
    kSlotRecordCreditLimit,
    kSlotCount
};
// Ties the enum to the array that stores the figures: a tag added to the table has to be matched
// by kSlots. The count must also stay below 64, as each slot is one bit of a quint64.
static_assert(kSlotCount == TMMNode::TCellInputs::kSlots);
constexpr quint64 kEveryTime = ~quint64(0);

constexpr quint64 slotBit(int slot) {
    return quint64(1) << slot;
}

quint64 tagBit(int tag) {
    for (int i = 0; i < int(std::size(kCellTags)); ++i)
        if (kCellTags[i] == tag)
            return slotBit(kSlotTag0 + i);
    // A tag missing from the table yields the every-time mark, so its text is made at each write:
    // slower, but not out of date.
    return kEveryTime;
}

// The slots a column's text is made from (as cellText makes it), or kEveryTime for a text
// that reads more (the account's texts, its holdings, a rate): those are made at every write.
quint64 cellSlotsOf(int column) {
    // This list must name every figure cellText reads for a column. Column 5026, for instance,
    // reads the negative sum on sum rows and tag 996 on the others, so both are named; a slot left
    // out here would leave an old text standing.
    switch (column) {
        case 155: case 156: case 185: case 186: case 467: case 468: case 604: case 606:
        case 607: case 613: case 996: case 997: case 1120: case 1502: case 1503:
            return tagBit(column);
        case 200: case 5028: case 5030: case 5032:
            return slotBit(kSlotCash) | slotBit(kSlotMarketValue);
        case 449:
            return tagBit(449) | slotBit(kSlotAccount449);
        case 1205:
            return tagBit(1205) | slotBit(kSlotAccount1205);
        case 998:
            return slotBit(kSlotMarketValue);
        case 999:
            return slotBit(kSlotCash);
        case 5027:
            return slotBit(kSlotLoanSum) | slotBit(kSlotCash);
        case 5001:
        case 5025:
            return tagBit(997) | slotBit(kSlotCash);
        case 5006:
        case 5008:
            return tagBit(185) | tagBit(155);
        case 5007:
            return tagBit(446);
        case 5010:
            return tagBit(445);
        case 5020:
            return slotBit(kSlotCreditLimit2) | slotBit(kSlotRecordCreditLimit);
        case 5022:
            return slotBit(kSlotMaxMargin) | slotBit(kSlotMaxMarginSum);
        case 5026:
            return slotBit(kSlotNegativeCall) | tagBit(996);
        case 5033:
            return tagBit(999);
        case 5034:
            return tagBit(980);
        case 5035:
            return tagBit(981);
        case 6001:
            return tagBit(895) | tagBit(894);
        default:
            return kEveryTime;
    }
}

}  // namespace

bool TKx2MarginMonFrm::refreshRowCells(TAccount* account, TMMNode* row, int kind) {
    const double equalRate = rateOf(equalTo());
    const double filterRate = rateOf(currencyFilter());
    // A state every cell reads moved: every row is written whole once.
    const TCellContext context{equalRate,      filterRate,        currencyFilter(),
                               FTreeView,      FAggregated,       FMultiCurrency,
                               FNetEquityMargin, FCurrencyPrecision, m_columnsEpoch};
    // When a rate, the filter, the view or the columns change, the epoch moves on. Each row
    // compares it with the one it was written under and so writes itself whole once, without a
    // loop over all rows here.
    if (!(context == m_cellContext)) {
        m_cellContext = context;
        ++m_cellsEpoch;
    }
    // Which figures each column reads is worked out once per set of columns, and not for each row.
    if (m_slotsEpoch != m_columnsEpoch || m_columnSlots.size() != FGridColumns.size()) {
        m_slotsRead = 0;
        m_columnSlots.clear();
        for (const auto& c : FGridColumns) {
            m_columnSlots << cellSlotsOf(c.Id);
            // The every-time mark has all bits set; joining it in would make every slot count as
            // read.
            if (m_columnSlots.back() != kEveryTime)
                m_slotsRead |= m_columnSlots.back();
        }
        m_slotsEpoch = m_columnsEpoch;
    }
    // The figures the shown cells read, as cellText reads them.
    TMMNode::TCellInputs now;
    {
        const TMultiCurrencyData* R = row->Record;
        const TAccount* A = account;
        // Reads the same sources in the same order as cellText, the record before the account. The
        // two must be changed together, or a moved figure goes unnoticed.
        auto read = [&](int slot) -> double {
            if (slot >= kSlotTag0 && slot < kSlotCreditLimit2) {
                const int tag = kCellTags[slot - kSlotTag0];
                return R ? CurrencyAmountOf(*R, tag) : A ? AccountAmountOf(*A, tag) : 0.0;
            }
            switch (slot) {
                case kSlotMarketValue: return R ? R->MarketValue : A ? A->MarketValue : 0;
                case kSlotCash: return R ? R->CashBalance : A ? A->CashBalance : 0;
                case kSlotCreditLimit2: return A ? A->CreditLimit2 : 0;
                case kSlotMaxMargin: return A ? A->MaxMargin : 0;
                case kSlotAccount449: return A ? AccountAmountOf(*A, 449) : 0;
                case kSlotAccount1205: return A ? AccountAmountOf(*A, 1205) : 0;
                case kSlotLoanSum: return row->LoanSum;
                case kSlotMaxMarginSum: return row->MaxMarginSum;
                case kSlotNegativeCall: return row->NegativeMarginCall;
                case kSlotRecordCreditLimit: return R ? R->CreditLimit : 0;
                default: return 0;
            }
        };
        // Only the figures some shown column reads are fetched; a slot left at its initial value
        // compares equal each time.
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (m_slotsRead & slotBit(slot))
                now.Figures[size_t(slot)] = read(slot);
        now.Account = account;
        now.RowAccount = row->Account;
        now.Record = row->Record;
        now.Kind = kind;
        now.Level = row->Level();
        now.Epoch = m_cellsEpoch;
    }
    // The slots whose figures moved since the row was last written (every one when the row,
    // its records or the view's state are others; under aggregated masters, whose rows change
    // what they blank with their accounts, always).
    quint64 moved = kEveryTime;
    // What was written last can be trusted only if the row had the same account, records, kind,
    // level and epoch and as many cells; if any of them differs, moved stays at the every-time
    // mark and all cells are made again.
    if (const TMMNode::TCellInputs* was = row->Inputs.get();
        was && !FAggregated && row->Cells.size() == FGridColumns.size() &&
        was->Epoch == now.Epoch && was->Account == now.Account &&
        was->RowAccount == now.RowAccount && was->Record == now.Record &&
        was->Kind == now.Kind && was->Level == now.Level) {
        moved = 0;
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (std::bit_cast<quint64>(was->Figures[size_t(slot)]) !=
                std::bit_cast<quint64>(now.Figures[size_t(slot)]))
                moved |= slotBit(slot);
    }
    if (!row->Inputs)
        row->Inputs = std::make_unique<TMMNode::TCellInputs>();
    *row->Inputs = now;
    // A different number of cells means the columns changed since, and the old texts stand at the
    // wrong places.
    const bool resized = row->Cells.size() != FGridColumns.size();
    bool changed = resized;
    QBitArray written(FColumnsWidened ? FGridColumns.size() : 0);
    row->Cells.resize(FGridColumns.size());
    for (int i = 0; i < FGridColumns.size(); ++i) {
        const int id = FGridColumns[i].Id;
        // If cash alone moved, moved is 2 (bit 1): column 999 reads that slot and is written
        // again, column 604 does not and is skipped without making its text.
        if (moved != kEveryTime && m_columnSlots[i] != kEveryTime && !(m_columnSlots[i] & moved))
            continue;
        QString text = blanked(row, id)
                           ? QString()
                           : escaped(cellText(account, row, kind, id, filterRate, equalRate));
        // A figure can move without its text moving, for example from 10.001 to 10.002; the row
        // then counts as unchanged and is not repainted.
        if (text != row->Cells[i]) {
            row->Cells[i] = std::move(text);
            changed = true;
            if (FColumnsWidened)
                written.setBit(i);
        }
    }
    if (changed) {
        m_rowsToRepaint.insert(row->Key);
        if (FColumnsWidened) {
            // A row laid out anew is measured whole (an empty list); else its written fields
            // join those not measured yet.
            auto due = m_rowsToFit.find(row->Key);
            if (resized)
                m_rowsToFit.insert(row->Key, QBitArray());
            else if (due == m_rowsToFit.end())
                m_rowsToFit.insert(row->Key, written);
            else if (!due->isEmpty())
                *due = due->size() == written.size() ? (*due | written) : QBitArray();
        }
    }
    if (IsColumnShown(5021) && FAutoRowHeight) {
        const QString text = row->Cells.value(GridIndexOf(5021)).trimmed();
        // Three lines in a font 16 pixels high give 3 * 16 + 4 = 52. A text of one line or none
        // gives 0, the mark for a row of ordinary height.
        const int lines = text.isEmpty() ? 1 : int(text.count(u'\n')) + 1;
        const int height =
            lines > 1 ? lines * QFontMetrics(MarginCallGrid->font()).height() + 4 : 0;
        if (height != row->Height) {
            // The row is put on the list before its height is stored; fitRowHeights later has the
            // grid ask again for just these rows.
            FResizedRows << row;
            ++m_rowWrites;
        }
        row->Height = height;
    }
    // The indexed pair is what alertRowsOf saw when it last built its index; a difference means
    // the row would be found under the wrong account.
    if (row->Account != row->IndexedAccount || row->Record != row->IndexedRecord) {
        FAlertRowsStale = true;
        // A row the alert index already held now shows other records; one never indexed yet
        // (filled, no update since) is no write of its own.
        if (row->IndexedAccount || row->IndexedRecord)
            ++m_rowWrites;
    }
    if (changed)
        ++m_rowWrites;
    return changed;
}

bool TKx2MarginMonFrm::blanked(TMMNode* row, int column) const {
    // Levels mean different things in the two views. Tree: 0 a group or the total, 1 an account, 2
    // its GROUP or an unconverted currency, 3 the currencies beneath. Flat: 0 an account or the
    // total, and one less than the tree for the rows below.
    const int level = row->Level();
    const bool groupRecord = isCurrencyRecord(row->Record, "GROUP");
    const bool totalRecord = isCurrencyRecord(row->Record, "TOTAL");
    // True for a record that comes from an account; group and total rows own their record and are
    // sums.
    const bool perCurrency = row->Record && !row->Owned;
    auto in = [&](std::initializer_list<int> ids) {
        return std::find(ids.begin(), ids.end(), column) != ids.end();
    };
    auto between = [&](int lo, int hi) { return column >= lo && column <= hi; };
    if (FTreeView) {
        // Under an aggregated master, its own and its sub-accounts' currency groups (level 3)
        // keep the account details.
        const bool aggregatedGroup = FAggregated && level == 3 && groupRecord;
        if (level != 1 && !aggregatedGroup &&
            (in({10, 13, 21, 1005, 5002, 5003, 5004, 5017, 5018, 5019, 5021, 5023}) ||
             between(5011, 5015)))
            return true;
        // Filled only below the account rows, on records of a single currency, and not at all
        // while masters are aggregated.
        if (column == 5024 && !(level > 1 && perCurrency && !groupRecord && !FAggregated))
            return true;
        // Ratios of cash and market value make no sense on a group's sum, nor on a second-level
        // row unless its currency is unconverted.
        if (in({200, 5025, 5028, 5032}) &&
            (level == 0 || (level == 2 && !(perCurrency && row->Record->Unconverted))))
            return true;
        // Figures of the account as a whole. Without aggregation they show on the group and
        // account rows; with it, on the first and third level where the record is a GROUP or
        // TOTAL, an aggregated master's own row excepted.
        if (in({449, 1205, 5010, 5020, 5022, 5029, 5030, 5031})) {
            if (!FAggregated)
                return level > 1;
            if (!((level == 1 || level == 3) && (groupRecord || totalRecord)))
                return true;
            TAccount* account = level == 1 ? accountOfRow(row) : nullptr;
            return account && IsAggregatableMaster(account);
        }
        if (in({604, 606, 613, 996, 5026}) && level > 2 && !(FAggregated && groupRecord))
            return true;
        return false;
    }
    // The flat list: details that belong to the account itself appear on its top row and are not
    // repeated on its currencies.
    if (level != 0 && (in({10, 13, 21, 449, 1005, 1205}) || between(5002, 5004) ||
                       between(5011, 5015) || between(5017, 5022) || between(5029, 5031)))
        return true;
    if (level > 1 && in({604, 606, 613, 996, 5026}))
        return true;
    if (level == 1 && in({200, 5025, 5028, 5032}) && !(perCurrency && row->Record->Unconverted))
        return true;
    if (column == 5023 && !(level == 0 && totalRecord))
        return true;
    // On the top level this column needs a TOTAL record, and on the row beneath it anything but
    // GROUP.
    if (column == 5024 && ((level == 0 && !totalRecord) || (level == 1 && groupRecord)))
        return true;
    return false;
}

QString TKx2MarginMonFrm::cellText(TAccount* A, TMMNode* row, int kind, int column,
                                   double filterRate, double equalRate) const {
    TMultiCurrencyData* R = row->Record;
    // Where a row has a record its amounts count; a row without one reads the account. With
    // neither, the amount is 0.
    auto V = [&](int tag) -> double {
        if (R)
            return CurrencyAmountOf(*R, tag);
        return A ? AccountAmountOf(*A, tag) : 0.0;
    };
    const double MV = R ? R->MarketValue : A ? A->MarketValue : 0;
    const double cash = R ? R->CashBalance : A ? A->CashBalance : 0;
    // Kinds: 1 a currency, 2 GROUP, 3 TOTAL, 4 a sum row, 5 a sum row under a currency filter, 6
    // the Equal row, 7 an account without records. Kinds 1 and 5 stay in their own currency, the
    // others are converted.
    const bool converted = kind == 2 || kind == 3 || kind == 4 || kind == 6 || kind == 7;
    auto amt = [&](double v) {
        // Amounts go from the filtered currency, or from the base at rate 1, to the one shown: 100
        // at a filter rate of 7.8 and a shown rate of 1 becomes 780. A shown rate of practically
        // zero leaves the amount unconverted instead of dividing by it.
        if (converted && std::fabs(equalRate) > 1e-10)
            v = v * filterRate / equalRate;
        return amount(v);
    };
    const QString c = currencyFilter();
    switch (column) {
        case 1:
            // Sum rows are written without an account. One account with an unknown value makes the
            // sum unknown, so it reads "N/A" and not a figure that is too low.
            if (!A && (kind == 4 || kind == 5))
                return row->NavKnown ? amt(row->NavSum) : QStringLiteral("N/A");
            if (!A)
                return amt(cash + MV);
            if (const std::optional<double> nav = netAssetValue(A, R))
                return amt(*nav);
            return QStringLiteral("N/A");
        case 10:
            if (A)
                return A->AccountID;
            // A flat multi-currency list without the executive's column names its total here.
            return row->Key == QLatin1String("ALLTOTAL") && !FTreeView && FMultiCurrency &&
                           GridIndexOf(13) < 0
                       ? rt::moduleText(QStringLiteral("Total"))
                       : QString();
        case 13:
            if (A)
                return A->UserID;
            return R && R->AccountID.contains(QLatin1String("GroupNode_"))
                       ? QString()
                       : rt::moduleText(QStringLiteral("Total"));
        case 21:
            return A ? A->DisplayAcctName : QString();
        case 23:
            if (kind == 6)
                return QStringLiteral("Equal(%1)").arg(equalTo());
            if (kind == 1)
                return R ? R->Currency : QString();
            return !c.isEmpty() ? c : equalTo();
        case 104: {
            if (kind != 1 && kind != 7)
                return {};
            if (std::fabs(equalRate) <= 1e-10)
                return QStringLiteral("N/A");
            // A currency row gives its own rate over the shown one: 7.8 over 1 is 7.8. An account
            // row gives that of the base: with a shown currency at 7.8 it is 1 / 7.8, about 0.128.
            const double v =
                kind == 1 ? rateOf(R ? R->Currency : QString()) / equalRate : 1 / equalRate;
            return marginmon::rateText(v, FCurrencyPrecision);
        }
        case 155:
        case 156:
        case 185:
        case 186:
        case 467:
        case 468:
        case 604:
        case 606:
        case 607:
        case 613:
        case 996:
        case 997:
        case 1120:
        case 1502:
        case 1503:
            return amt(V(column));
        case 200:
            return percent(MarginFigures::LoanByMarket(cash, MV));
        case 449:
        case 1205:
            if (kind == 4 || kind == 5)
                return amt(V(column));
            // This amount is kept for the account and not per currency, so under a currency filter
            // it reads 0.
            return amt(A && c.isEmpty() ? AccountAmountOf(*A, column) : 0.0);
        case 998:
            return amt(MV);
        case 999:
            return amt(cash);
        case 5027:
            // A sum row takes the loans added account by account: one account's credit must not
            // cancel another's loan, as it would if the summed cash were used.
            return amt((kind == 4 || kind == 5) ? row->LoanSum : MarginFigures::LoanAmount(cash));
        case 1005:
            return A && !A->BodUpdateTime.isEmpty() ? A->BodUpdateTime : QStringLiteral("N/A");
        case 5001:
            return kind == 6 ? QString() : percent(MarginFigures::MarginUsageRatio(V(997), cash));
        case 5002:
            return A ? A->DayPhone : QString();
        case 5003:
            return A ? A->HomePhone : QString();
        case 5004:
            return A ? A->Mobile : QString();
        case 5005:
            return R ? R->SuspStock : A ? A->SuspStock : QString();
        case 5006:
            return amt(V(185) - V(155));
        case 5007:
            return amt(V(446));
        case 5008:
            // With 30 for tag 155 and 40 for tag 185 the text is (1 - 30 / 40) * 100 = 25 percent;
            // without a value to divide by it is "N/A".
            return std::fabs(V(185)) <= 1e-10
                       ? QStringLiteral("N/A")
                       : percent(std::optional<double>((1 - V(155) / V(185)) * 100));
        case 5009:
            // The numerator depends on the setting and the row: tag 1503 when net equity is asked
            // for, else the account's net asset value (0 if unknown), the added values on a sum
            // row, or cash plus market value.
            return percent(
                MarginFigures::Percent(FNetEquityMargin ? V(1503)
                                       : A ? netAssetValue(A, R).value_or(0)
                                       : (kind == 4 || kind == 5) ? row->NavSum
                                                                  : cash + MV,
                                       V(604)));
        case 5010:
            return amt(V(445));
        case 5011:
            if (!A)
                return {};
            return A->CutLossStatus == 1   ? QStringLiteral("Closing")
                   : A->CutLossStatus == 2 ? QStringLiteral("Closed")
                   : A->CutLossStatus == 3 ? QStringLiteral("Closed(Not all complete)")
                                           : QString();
        case 5012:
            return A && !A->CutLossTime.isEmpty()
                       ? QStringLiteral("Cut at: %1, Asset: %2")
                             .arg(A->CutLossTime, amount(A->CutLossValue).trimmed())
                       : QString();
        case 5013:
            return A ? A->DisplayAcctStatus() : QString();
        case 5014:
            return A && A->Online ? QStringLiteral("Online") : QString();
        case 5015:
            return A && !A->RiskNotifyMsgTime.isEmpty()
                       ? (A->RiskNotifyReplied ? QStringLiteral("***") : QString()) +
                             A->RiskNotifyMsgTime
                       : QString();
        case 5016:
            // The button is drawn by TSendMessageCell; an empty text keeps the column from being
            // widened for it.
            return QString();
        case 5017:
            return A && A->IsMarginFreezeAcct ? QStringLiteral("Y") : QString();
        case 5018:
            return A ? (A->AcctMarginClass.isEmpty() ? QStringLiteral("N/A") : A->AcctMarginClass)
                     : QString();
        case 5019:
            return A ? rt::moduleText(MarginMonOrder::DayTradeText(A)) : QString();
        case 5020:
            // For an account the limit shows only without a currency filter, since it holds for
            // the account as a whole; a sum row shows what it has added up.
            if (A)
                return amt(c.isEmpty() ? A->CreditLimit2 : 0.0);
            return amt(R ? R->CreditLimit : 0.0);
        case 5021:
            // The holdings are listed once, on the account's top row, and not again on its
            // currency rows.
            return A && row->Level() <= (FTreeView ? 1 : 0) ? positionText(A) : QString();
        case 5022:
            if (A)
                return amt(c.isEmpty() ? A->MaxMargin : 0.0);
            return amt((kind == 4 || kind == 5) ? row->MaxMarginSum : 0.0);
        case 5025:
            // Only negative cash counts as borrowed: a balance of 500 gives 0 here, one of -500
            // gives 500.
            return percent(MarginFigures::Percent(std::fabs(std::min(cash, 0.0)), V(997)));
        case 5026:
            return amt((kind == 4 || kind == 5) ? row->NegativeMarginCall : std::min(V(996), 0.0));
        case 5028:
            return percent(MarginFigures::LoanByMarketEx(cash, MV));
        case 5030:
            return amt(cash + MV);
        case 5032:
            return percent(MarginFigures::MarketOverLoan(cash, MV));
        case 5033:
            return amt(V(999));
        case 5034:
            // The stored figure is a fraction, so 0.25 reads as 25 percent; a zero stays blank and
            // is not shown as 0 percent.
            return std::fabs(V(980)) <= 1e-10 ? QString() : percent(V(980) * 100);
        case 5035:
            return std::fabs(V(981)) <= 1e-10 ? QString() : percent(V(981) * 100);
        case 6001:
            return amt(V(895) - V(894));
        default:
            return {};
    }
}

QString TKx2MarginMonFrm::CellText(const TMMNode* row, int columnId) const {
    // Only columns in the grid have a text; one the user took out reads as empty.
    const int at = GridIndexOf(columnId);
    if (!row || at < 0)
        return QString();
    return row->Cells.value(at, QStringLiteral(""));
}

QString TKx2MarginMonFrm::CellText(const QString& key, int columnId) const {
    return CellText(FNodes.value(key), columnId);
}

void TKx2MarginMonFrm::CalcMarketValue(TAccount* account) {
    // With this setting on the figures delivered with the account are kept, and nothing is worked
    // out here.
    if (!account || FMarketValueByDDS)
        return;
    if (!(IsColumnShown(998) || IsColumnShown(200) || IsColumnShown(5030) || IsColumnShown(5028) ||
          IsColumnShown(5032)))
        return;
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    // Tested before the values are reset, so an account whose holdings have not come yet keeps the
    // market value it had.
    if (!portfolio)
        return;
    try {
        // The values are built up again from zero, the account's and each record's, because the
        // loop below adds to them; without the reset each update would add the holdings once more.
        account->SetMarketValue(0);
        for (int i = 0; i < account->CurrencyList.Count(); ++i)
            account->CurrencyList.At(i)->SetMarketValue(0);
        TMultiCurrencyData* total = account->CurrencyList.Get(QStringLiteral("TOTAL"));
        TMultiCurrencyData* group = account->CurrencyList.Get(QStringLiteral("GROUP"));
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* p = portfolio->Positions.At(i);
            TPriceClass* price = p ? p->GetPriceItem() : nullptr;
            // A holding without a price has no value yet and adds nothing.
            if (!price)
                continue;
            const double mv =
                MarginFigures::PositionMarketValue(p, FMarketValueBySymbolStatus, false);
            if (mv == 0)
                continue;
            const double base = price->ToBaseCurrency(mv);
            if (FMultiCurrency && !account->CurrencyList.IsEmpty()) {
                // Each holding in its own currency's row, and the top row the sum of those
                // rows at the rate: a holding of a currency the account holds no money in
                // gets that currency's row rather than a value no row shows.
                const QString currency = p->GetCurrency();
                TMultiCurrencyData* own = account->HoldingCurrencyRecord(
                    currency.isEmpty() ? TCurrencyProcessor::BaseCurrency() : currency);
                // A holding worth 100 in a currency at rate 7.8 adds 100 to its own currency's
                // record and 780 to TOTAL. GROUP takes it as well, but only when the currency is
                // not marked Unconverted, since those stand beside the group.
                if (own)
                    own->SetMarketValue(own->MarketValue + mv);
                if (total && own)
                    total->SetMarketValue(total->MarketValue + base);
                if (group && own && !own->Unconverted)
                    group->SetMarketValue(group->MarketValue + base);
            } else {
                account->SetMarketValue(account->MarketValue + base);
            }
        }
    } catch (const std::exception& e) {
        // The failure is logged and ends here, so the account's rows are still written with the
        // figures reached so far.
        zubLogMsg(QStringLiteral("Error found in GetMktValue: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
}

QString TKx2MarginMonFrm::positionText(TAccount* account) const {
    TPortfolioList* list = TPortfolioList::GetInstance();
    TPortfolioClass* portfolio = list ? list->GetPortfolio(account->AccountID) : nullptr;
    if (!portfolio)
        return {};
    try {
        // Whether a position splits by side is the row's account's rule, not that of whatever
        // text the account filter holds.
        const auto positions = MarginMonPositionText::FromPortfolio(portfolio, account->AccountID);
        // The summary needs the short form chosen and the changed-UIA mode off; in that mode the
        // detail text is used whatever the box says.
        return FPositionSummary && !FChangeUIA
                   ? MarginMonPositionText::SummaryText(positions)
                   : MarginMonPositionText::DetailText(positions, FChangeUIA, FPosWidths);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error found while filling positions in MarginMon: ") +
                      QString::fromUtf8(e.what()),
                  zubLogError);
        // A portfolio that cannot be put into text leaves its cell empty; the error does not stop
        // the writing of the row's other cells.
        return {};
    }
}

void TKx2MarginMonFrm::fitRowHeights() {
    // Only rows whose position text gained or lost lines change height: a refresh of a few
    // accounts asks for theirs, not for every row of a large list.
    if (GridIndexOf(5021) >= 0)
        MarginCallGrid->NodeHeightsChanged(FResizedRows);
    // The list holds plain pointers, so it is emptied as soon as it is used; a row freed later
    // must not be found in it.
    FResizedRows.clear();
}

const QList<TMMNode*>& TKx2MarginMonFrm::alertRowsOf(const QString& accountId) {
    // Built when first asked for after a row came, went or changed its records, so a run of
    // updates that changes none of this shares one index.
    if (FAlertRowsStale || FAlertRowsTree != FTreeView) {
        FAlertRows.clear();
        const int deepest = FTreeView ? 1 : 0;
        for (TMMNode* row : std::as_const(FNodes)) {
            // Records what the index was built from, for refreshRowCells to compare with.
            row->IndexedAccount = row->Account;
            row->IndexedRecord = row->Record;
            // Rows deeper than the account rows carry no alert colour and are not indexed.
            if (row->Level() > deepest)
                continue;
            const QString own = row->Account ? row->Account->AccountID : QString();
            if (!own.isEmpty())
                FAlertRows[own] << row;
            // A row with both an account and a record of the same id is listed once, not twice.
            if (row->Record && row->Record->AccountID != own)
                FAlertRows[row->Record->AccountID] << row;
        }
        FAlertRowsStale = false;
        FAlertRowsTree = FTreeView;
    }
    // An account without rows gets this shared empty list, so a reference can be returned in each
    // case. The reference holds until the index is built again.
    static const QList<TMMNode*> none;
    const auto it = FAlertRows.constFind(accountId);
    return it == FAlertRows.constEnd() ? none : it.value();
}

rt::TColor TKx2MarginMonFrm::ReadableOn(rt::TColor ink, rt::TColor ground) {
    // Black or white, whichever stands out more on the ground, is offered as the ink to fall back
    // on when the wanted one cannot be read there.
    const QColor paper = rt::toQColor(ground);
    const rt::TColor plain =
        rt::ContrastRatio(Qt::black, paper) >= rt::ContrastRatio(Qt::white, paper) ? rt::clBlack
                                                                                 : rt::clWhite;
    // Small figures: the ratio asked of body text.
    return rt::ReadableInk(ink, ground, plain, 4.5);
}

rt::TColor TKx2MarginMonFrm::RowColor(TMMNode* row) const {
    const rt::TColor grid = MarginCallGrid->Color();
    if (!row)
        return grid;
    // The first match wins: the total's own colour, then the plain ground for deeper rows, then a
    // triggered cut-loss, and the alert level last, so a cut-loss hides an alert colour.
    if (row->Key == QLatin1String("ALLTOTAL"))
        return rt::TColor(0x00CBCB98);
    if (row->Level() > 1)
        return grid;
    const QString key = rowKeyText(row);
    if (TAccountModel* m = TAccountModel::GetInstance())
        if (TAccount* a = m->GetAccount(key); a && a->IsCutLossTrigger)
            return FCutLossColor;
    const auto it = FAlertRecords.constFind(key);
    return it == FAlertRecords.constEnd() ? grid : GetAlertColor(it->level, grid);
}

// ---- alerts ---------------------------------------------------------------------------------

int TKx2MarginMonFrm::EvaluateAlertLevel(const TMMNode* row) const {
    // Levels are judged on the texts the cells show, converted and rounded, so what the user reads
    // is what counts; a field whose column is not in the grid reads as empty.
    return ::EvaluateAlertLevel(FAlertInfo.get(), [&](int id) { return CellText(row, id); });
}

void TKx2MarginMonFrm::ApplyAlertLevel(TMMNode* row, bool withSound) {
    if (!FAlertInfo || !row)
        return;
    const QString key = rowKeyText(row);
    if (key.isEmpty())
        return;
    const int level = row->Level();
    int result = 0;
    if (FTreeView) {
        if (level == 0) {
            // The total also lies on level 0 of the tree, but it is no group and gets no alert.
            if (!key.contains(QLatin1String("GroupNode_")))
                return;
            result = FAlertInfo->IsGroupAlert ? EvaluateAlertLevel(row) : 0;
        } else if (level == 1) {
            // When the kind of alert is turned off the result is 0 and is still stored below, so a
            // colour from before goes away.
            result = FAlertInfo->IsIndividualAlert ? EvaluateAlertLevel(row) : 0;
        } else {
            return;
        }
    } else {
        if (level != 0)
            return;
        result = FAlertInfo->IsIndividualAlert ? EvaluateAlertLevel(row) : 0;
    }
    // The records are kept by account or group key and survive a reload, so a level is compared
    // with the last one known even though the row is new. A first evaluation counts as changed.
    auto it = FAlertRecords.find(key);
    if (it == FAlertRecords.end()) {
        it = FAlertRecords.insert(key, AlertRecord{result, true});
    } else {
        it->changed = it->level != result;
        it->level = result;
    }
    if (it->changed)
        m_rowsToRepaint.insert(row->Key);  // its colours follow the level
    // The sound is tied to the change: an account that stays at level 2 is heard once and not at
    // each update, and going back to 0 makes no sound.
    if (withSound && it->changed && FAlertInfo->IsSoundAlert && result >= 1 && result <= 3)
        PlayAlertSound(result);
}

void TKx2MarginMonFrm::ApplyAllAlertLevels() {
    if (!FAlertInfo)
        return;
    const bool opened = BeginGridUpdate();
    for (const auto& top : m_root.Children) {
        // Without sound, because this follows a fill or new settings, when many rows may get their
        // level at once.
        ApplyAlertLevel(top.get(), false);
        if (FTreeView)
            for (const auto& child : top->Children)
                ApplyAlertLevel(child.get(), false);
    }
    if (opened)
        EndGridUpdate();
}

int TKx2MarginMonFrm::AlertLevelOf(const QString& key) const {
    return FAlertRecords.value(key).level;
}

void TKx2MarginMonFrm::ApplyAlertSettings(const TMMAlertInfo& info) {
    if (!FAlertInfo)
        FAlertInfo = std::make_unique<TMMAlertInfo>();
    // The settings are copied, so the dialog's object may go away afterwards; the captions are
    // resolved by this view's own columns.
    FAlertInfo->Assign(info, [this](int id) { return GetColumnCaption(id); });
    ApplyAllAlertLevels();
}

void TKx2MarginMonFrm::PlayAlertSound(int level) {
    if (level < 1 || level > 3)
        return;
    // Levels run from 1 to 3 and the array from 0, so level 1 reads entry 0. A level without a
    // file stays silent.
    const QString file = FSoundFiles[level - 1];
    if (file.isEmpty())
        return;
    if (TSoundAlert* player = TSoundAlert::GetInstance())
        player->PlayAlert(file);
    else
        rt::PlaySoundAsync(file);
}

void TKx2MarginMonFrm::LoadAlertSounds() {
    // The preference names the section the sound files are listed in; without one, the section
    // "sound" is read.
    QString section = preference("sound");
    if (section.isEmpty())
        section = QStringLiteral("sound");
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    for (int i = 0; i < 3; ++i)
        FSoundFiles[i] =
            config.GetStrValue(section, QStringLiteral("MarginMonAlertSoundLvl%1").arg(i + 1));
}

void TKx2MarginMonFrm::tbtnAlertSettingClick() {
    QStringList fields;
    // Taken from the full catalogue, hidden columns included, as id and caption joined by an
    // equals sign; the id identifies the field and the caption is what is shown.
    for (const auto& c : FAllColumns)
        if (FAlertColumns.contains(QString::number(c.Id)))
            fields << QStringLiteral("%1=%2").arg(c.Id).arg(c.Caption);
    auto* dialog = new TKX2MMonAlertSettingView();
    dialog->OnApply = [this](const TMMAlertInfo& info) { ApplyAlertSettings(info); };
    dialog->SetFieldList(rt::joinCommaText(fields));
    // Before the first Apply or layout there are no settings, and the dialog starts from an empty
    // set instead of a null pointer.
    TMMAlertInfo empty;
    dialog->LoadAlertInfo(FAlertInfo ? *FAlertInfo : empty);
    auto* host = new TFormChild(window(), dialog);
    host->ShowDefault();
}

// ---- custom groups --------------------------------------------------------------------------

QString TKx2MarginMonFrm::AccountGroupFilePath() const {
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString user = profile ? profile->UserID : QString();
    // The user id names a file of the user folder: one that could reach another folder or
    // match other files names none.
    if (user.isEmpty() || user.contains(u'/') || user.contains(u'\\') || user.contains(u'*') ||
        user.contains(u'?') || user.contains(QLatin1String("..")))
        return {};
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    // An empty result tells LoadAccountGroupFile that there is no usable file, and it reports the
    // failure to the user.
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("AccoutGroupConf_%1.csv").arg(user));
}

bool TKx2MarginMonFrm::LoadAccountGroupFile() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    const QString path = AccountGroupFilePath();
    // The ways to fail before reading share this: a message for the user, the exact reason in the
    // log, and false for the caller, which then unticks the box.
    auto fail = [&](const QString& log) {
        rt::MessageDlg(
            QStringLiteral(
                "Load account group file failed! Please make sure the account group file exists!"),
            rt::mtWarning, rt::mbOK);
        zubLogMsg(log, zubLogError);
        return false;
    };
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("MarginMon load account group file failed: %1 does not exist!")
                        .arg(folder));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(QStringLiteral("MarginMon load account group file failed: %1 does not exist!")
                        .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("MarginMon load account group file failed: %1").arg(file.errorString()));
    TAccountModel* model = TAccountModel::GetInstance();
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        // The file is decoded as code page 54936, which is GB18030, so group names may contain
        // Chinese characters.
        const QString line = rt::decodeCodePage(raw, 54936).trimmed();
        // The first comma divides the line and later ones stay in the group's name: "a100,Desk
        // 1,East" gives the account "A100" in the group "Desk 1,East". A line without a comma is
        // skipped.
        const int comma = line.indexOf(u',');
        if (comma < 0)
            continue;
        const QString account = line.left(comma).trimmed().toUpper();
        const QString group = line.mid(comma + 1);
        // Accounts the model does not know or the user may not see are passed over without a
        // message, so one file can serve users with different rights.
        if (account.isEmpty() || group.isEmpty() || !model || !model->GetAccount(account) ||
            !model->CanAccessAccount(account))
            continue;
        // The order of first appearance is kept in a list of its own, as the map has none. The
        // test must come before the line below, which creates the entry.
        if (!FCustomGroups.contains(group))
            FCustomGroupOrder << group;
        if (!FCustomGroups[group].contains(account))
            FCustomGroups[group] << account;
        if (!FAccountCustomGroups[account].contains(group))
            FAccountCustomGroups[account] << group;
    }
    return true;
}

void TKx2MarginMonFrm::FillAccountGroupCombo() {
    FAccountGroupNames.clear();
    if (FUseCustomGroups) {
        for (const QString& g : FCustomGroupOrder)
            if (!g.isEmpty())
                FAccountGroupNames << g;
    } else if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        // Without custom groups the one group offered is the user's own id, which AcceptsAccount
        // compares with an account's UserID.
        FAccountGroupNames << profile->UserID;
    }
    if (FAccountGroupNames.size() > 1)
        FAccountGroupNames.sort();
    // Remembered as an index and put back only if the new list is long enough; during a change of
    // grouping it goes to 0, since the number would mean another group.
    const int remembered = cbbAcctGroup->currentIndex();
    cbbAcctGroup->blockSignals(true);
    cbbAcctGroup->clear();
    cbbAcctGroup->addItem(rt::moduleText(QStringLiteral("<Show All>")));
    cbbAcctGroup->addItems(FAccountGroupNames);
    // Added after the combo has its items, so that both lists have the show-all entry at 0 and one
    // index serves both.
    FAccountGroupNames.prepend(QStringLiteral("<SHOW ALL>"));
    cbbAcctGroup->setCurrentIndex(
        FGroupClicking || remembered < 0 || remembered >= cbbAcctGroup->count() ? 0 : remembered);
    cbbAcctGroup->blockSignals(false);
}

void TKx2MarginMonFrm::ApplyCustomGroups() {
    // Custom group names replace the AE codes in the tree's column.
    FColumnsWidened = false;
    if (chkDefinedAcctGrp->isChecked()) {
        FUseCustomGroups = true;
        // LoadAccountGroupFile adds to these, so they are emptied first; otherwise accounts taken
        // out of the file would stay in their groups.
        FCustomGroups.clear();
        FAccountCustomGroups.clear();
        FCustomGroupOrder.clear();
        if (LoadAccountGroupFile()) {
            FillAccountGroupCombo();
            Reload(true);
        } else {
            // Blocked because clearing the tick would otherwise call this method again from its
            // own handler.
            chkDefinedAcctGrp->blockSignals(true);
            chkDefinedAcctGrp->setChecked(false);
            chkDefinedAcctGrp->blockSignals(false);
            FUseCustomGroups = false;
        }
    } else {
        FUseCustomGroups = false;
        FillAccountGroupCombo();
        Reload(true);
        FCustomGroups.clear();
        FAccountCustomGroups.clear();
        FCustomGroupOrder.clear();
    }
    // Stored with the outcome and not with the click: a file that failed to load is saved as "N".
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("MMAcctGrpByDefined"),
                                                FUseCustomGroups ? "Y" : "N");
}

// ---- view switch, menu ----------------------------------------------------------------------

void TKx2MarginMonFrm::viewSwitchChange() {
    // BuildGridColumns sets the widths of the column definitions, so the present ones are put
    // aside first and given back column by column.
    QList<int> widths;
    for (int i = 0; i < MarginCallGrid->ColCount(); ++i)
        widths << MarginCallGrid->GetColWidths(i);
    FTreeView = cbbViewSwitch->currentIndex() == 0;
    mAggregated->setVisible(FAllowAggregated && FTreeView);
    mAggregated->setEnabled(FAllowAggregated && FTreeView);
    // The other view puts other captions (groups, currencies) in the tree's column.
    FColumnsWidened = false;
    BuildGridColumns();
    for (int i = 0; i < widths.size() && i < MarginCallGrid->ColCount(); ++i)
        MarginCallGrid->SetColWidths(i, widths[i]);
    // While a layout is being read or the accounts are still loading, the fill comes later by
    // itself and would be done twice.
    if (!FSettingsLoaded || FDataLoading)
        return;
    if (FUseCustomGroups)
        ApplyCustomGroups();
    else
        Reload(false);
}

void TKx2MarginMonFrm::mAcctDetailsClick() {
    auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
    const QString id = rowKeyText(row);
    // Groups and the total are no accounts and have no details to open; their ids tell them apart.
    if (!row || id.isEmpty() || id.contains(QLatin1String("GroupNode_")) ||
        id.contains(QLatin1String("ALLTOTAL")))
        return;
    // An aggregated master's row holds its aggregate: the position view takes the master.
    const QString account =
        id.startsWith(QLatin1String("Master_")) ? id.mid(int(qstrlen("Master_"))) : id;
    const QString params = rt::joinCommaText({QStringLiteral("AccountID=") + account});
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this,
        FPositionViewVariant ? QStringLiteral("Position View") : QStringLiteral("Position ViewEx"),
        params);
}

// ---- layout ---------------------------------------------------------------------------------

QByteArray TKx2MarginMonFrm::GetLayoutData() {
    // A prototype has no controls to read, so it returns the data it was given.
    if (m_prototype)
        return LayoutData;
    rt::TStringList pairs;
    // Empty values are not stored, and SetLayoutData treats a missing name as one that says
    // nothing.
    auto put = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            pairs.Add(name + u'=' + value);
    };
    QStringList cols;
    // Each column is its id, its width and a 1 for left alignment, so "604:90:0" is column 604, 90
    // wide and aligned right. The order in the list is the order in the grid.
    for (const auto& c : FShownColumns)
        cols << QStringLiteral("%1:%2:%3").arg(c.Id).arg(c.Width).arg(c.Left ? 1 : 0);
    put(QStringLiteral("ColList"), cols.join(u';'));
    // The name is stored only for a single account; when it is missing, SetLayoutData ticks "All"
    // again.
    if (!chkAllAcct->isChecked())
        put(QStringLiteral("AccountName"), FAccountEdit->text());
    put(QStringLiteral("GroupMode"), FTreeView ? QStringLiteral("1") : QStringLiteral("0"));
    if (FAlertInfo) {
        put(QStringLiteral("IsGroupAlert"),
            FAlertInfo->IsGroupAlert ? QStringLiteral("1") : QStringLiteral("0"));
        put(QStringLiteral("IsIndividualAlert"),
            FAlertInfo->IsIndividualAlert ? QStringLiteral("1") : QStringLiteral("0"));
        put(QStringLiteral("IsSoundAlert"),
            FAlertInfo->IsSoundAlert ? QStringLiteral("1") : QStringLiteral("0"));
        put(QStringLiteral("AlertFieldInfoList"), FAlertInfo->RecordsText());
    }
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    put(QStringLiteral("IsDefinedAcctGroup"), flag(chkDefinedAcctGrp->isChecked()));
    put(QStringLiteral("IsMarginCallAcctFilter"), flag(chkMarginCallAcct->isChecked()));
    put(QStringLiteral("ShowZeroPNBAcct"), flag(chkShowZeroPNBAcct->isChecked()));
    put(QStringLiteral("ShowPositionDetail"), flag(chkShowPositionDetail->isChecked()));
    put(QStringLiteral("sCurrency"),
        cbCurrency->currentIndex() <= 0 ? QStringLiteral("ALL") : cbCurrency->currentText());
    put(QStringLiteral("eCurrency"), cbEqualto->currentText());
    put(QStringLiteral("IsShownInput"), flag(pInput->isVisibleTo(this) || !isVisible()));
    put(QStringLiteral("IsShownHInput"), flag(pAlertInfo->isVisibleTo(this)));
    QStringList widths;
    for (int i = 0; i < MarginCallGrid->ColCount(); ++i)
        widths << QString::number(MarginCallGrid->GetColWidths(i));
    put(QStringLiteral("ColWidths"), widths.join(u','));
    const QString text = pairs.CommaText();
    // The text is stored as its UTF-16 units, two bytes each, without a closing zero and in the
    // machine's byte order; SetLayoutData reads it back by halving the size.
    LayoutData = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return LayoutData;
}

void TKx2MarginMonFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    if (m_prototype)
        return;
    // With the flag off, the handlers of the group combo, the dormant-account box and the position
    // box start no reload for the changes made below; the reload at the end covers them.
    FSettingsLoaded = false;
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    auto value = [&](const char* name) { return pairs.Values(QString::fromLatin1(name)); };
    auto has = [&](const char* name) { return pairs.IndexOfName(QString::fromLatin1(name)) >= 0; };

    const QString account = value("AccountName").trimmed();
    chkAllAcct->setChecked(account.isEmpty());
    FAccountEdit->setText(account);
    FAccountEdit->setEnabled(!account.isEmpty());
    FAccountFilter = account.toUpper();
    // A layout stored without this entry follows the general setting, as a new view does.
    FTreeView = has("GroupMode") ? value("GroupMode") == QLatin1String("1")
                                 : yes(clientApp("IsDisplayGrpByAEMode"));
    cbbViewSwitch->blockSignals(true);
    cbbViewSwitch->setCurrentIndex(FTreeView ? 0 : 1);
    cbbViewSwitch->blockSignals(false);

    const QString colList = value("ColList");
    if (!colList.isEmpty()) {
        FGridColumns.clear();
        for (const QString& entry : colList.split(u';', Qt::SkipEmptyParts)) {
            // An id that cannot be read, is not in the catalogue or came before is skipped, so
            // "604:90:0;604:120:0" gives one column with the width 90. A width that is not a
            // positive number leaves the table's own.
            const QStringList parts = entry.split(u':');
            bool ok = false;
            const int id = parts.value(0).toInt(&ok);
            if (!ok || !HasColumn(id))
                continue;  // a column the current set no longer has
            bool present = false;
            for (const auto& g : FGridColumns)
                present = present || g.Id == id;
            if (present)
                continue;
            MarginMonColumns::TColumnDef def = *MarginMonColumns::Find(id);
            def.Caption = GetColumnCaption(id);
            const int width = parts.value(1).toInt(&ok);
            if (ok && width > 0)
                def.Width = width;
            FGridColumns << def;
        }
        const bool hadAccount = GridIndexOf(10) >= 0;
        // The grid cannot do without the account column, nor without the currency column in
        // multi-currency mode; when the layout lacks them they are added at the end.
        if (!hadAccount)
            FGridColumns << *MarginMonColumns::Find(10);
        if (FMultiCurrency && GridIndexOf(23) < 0)
            FGridColumns << *MarginMonColumns::Find(23);
        // Kept equal, as the menu and the sort work from the shown columns and the cells from the
        // grid's.
        FShownColumns = FGridColumns;
        FAutoRowHeight = IsColumnShown(5021);
    }
    // Must come before the widths are applied further down, since building the columns sets them
    // anew.
    BuildGridColumns();
    if (!FAlertInfo)
        FAlertInfo = std::make_unique<TMMAlertInfo>();
    if (value("IsGroupAlert") == QLatin1String("1"))
        FAlertInfo->IsGroupAlert = true;
    if (value("IsIndividualAlert") == QLatin1String("1"))
        FAlertInfo->IsIndividualAlert = true;
    if (value("IsSoundAlert") == QLatin1String("1"))
        FAlertInfo->IsSoundAlert = true;
    FAlertInfo->ReadRecordsText(value("AlertFieldInfoList"),
                                [this](int id) { return GetColumnCaption(id); });

    auto box = [&](QCheckBox* b, const char* name) {
        // A name the layout lacks leaves the box as it is. Setting a box runs its toggled handler,
        // so the custom group file, for instance, is read right here.
        if (has(name))
            b->setChecked(value(name) == QLatin1String("1"));
    };
    box(chkDefinedAcctGrp, "IsDefinedAcctGroup");
    box(chkMarginCallAcct, "IsMarginCallAcctFilter");
    box(chkShowZeroPNBAcct, "ShowZeroPNBAcct");
    box(chkShowPositionDetail, "ShowPositionDetail");
    const QString storedCurrency = value("sCurrency");
    // The stored "ALL" is matched by name because the item itself is translated. A currency no
    // longer offered gives -1 and the present choice stays.
    if (const int i = storedCurrency.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
                          ? 0
                          : cbCurrency->findText(storedCurrency);
        i >= 0 && i < cbCurrency->count()) {
        cbCurrency->blockSignals(true);
        cbCurrency->setCurrentIndex(i);
        cbCurrency->blockSignals(false);
        FCurrencyIndex = i;
    }
    if (const int i = cbEqualto->findText(value("eCurrency")); i >= 0) {
        cbEqualto->blockSignals(true);
        cbEqualto->setCurrentIndex(i);
        cbEqualto->blockSignals(false);
        // The index is stored by hand because the signals were blocked, and the later change test
        // compares with it.
        FEqualToIndex = i;
        FDisplayCurrency = value("eCurrency");
    }
    if (has("IsShownInput"))
        pInput->setVisible(value("IsShownInput").toInt() == 1);
    if (has("IsShownHInput")) {
        pAlertInfo->setVisible(value("IsShownHInput").toInt() == 1);
        // The caption button shows whether the panel is open, so it has to follow when the layout
        // opens or closes it.
        if (FAlertPanelButton)
            FAlertPanelButton->Status = pAlertInfo->isVisibleTo(this) ? 1 : 0;
    }
    const QStringList widths = value("ColWidths").split(u',', Qt::SkipEmptyParts);
    // The widths carry no column ids and are matched by place, so a list of another length would
    // give widths to the wrong columns; it is logged and the columns keep the widths they have.
    if (!widths.isEmpty() && widths.size() != MarginCallGrid->ColCount())
        zubLogMsg(QStringLiteral("Error found when applying MarginMon grid column width: ") +
                      QStringLiteral("%1 widths for %2 columns")
                          .arg(widths.size())
                          .arg(MarginCallGrid->ColCount()),
                  zubLogInfo);
    else
        for (int i = 0; i < widths.size(); ++i)
            if (const int w = widths[i].toInt(); w > 0)
                MarginCallGrid->SetColWidths(i, w);
    // Turned on before the reload, so from here on each choice of the user takes effect by itself.
    FSettingsLoaded = true;
    Reload(true);
}
