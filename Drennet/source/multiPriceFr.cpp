/*
 * Shows a live price list as a grid: header in row 0, and list entry i always in grid row i + 1,
 * so code that adds, removes or moves one must do the same to the other. A price update comes in
 * through the callback set by listenTo, which notes the ids it carried; processMessage then writes
 * the row at once, holds it for the refresh interval, or parks it while the list is hidden.
 * RefreshUI does the writing and formats just the cells whose inputs were carried, or the whole
 * row when no update caused the refresh. Columns come from a TcolList that setColList applies by
 * position; the first edit gives the frame a copy of its own. Typed symbols, menu commands and
 * loaded lists all end in setSymbol, which moves the subscriptions along with the rows. At the
 * end, a small window wraps one such frame for stand-alone use and adds the symbols to its saved
 * text.
 */
#include "multiPriceFr.h"

#include "AlertForm.h"
#include "ColorScheme.h"
#include "ColumnDlg.h"
#include "KX2Dialogs.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "rtClock.h"
#include "rtDialogs.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubsymbolmap.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

using rt::TColor;

// Read by each frame as it is constructed. The tick column itself enters the shared default set
// only if this is on when that set is built, so a later change shows there after
// resetDefaultColumns and a new frame.
bool DefaultShowUpDownTick = false;
TMultiPriceFm* MultiPriceFm = nullptr;

namespace {

// The static inside the function is created on first use and owns the column set that frames
// share. Frames take a plain pointer from it and never delete it.
std::unique_ptr<TcolList>& defaultColumnsHolder() {
    static std::unique_ptr<TcolList> holder;
    return holder;
}

// Both ends of a range count, so {81, 84} matches 81, 82, 83 and 84 but not 85, and a single id is
// written as a range onto itself, such as {1, 1}.
bool inRanges(int a, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges)
        if (a >= lo && a <= hi)
            return true;
    return false;
}
// The four tests from here on have no id in common, so the order in which setColumnColor asks them
// does not matter. An id added to one must stay out of the others.
bool isBidPrice(int a) { return inRanges(a, {{1, 1}, {81, 84}, {3180, 3184}}); }
bool isAskPrice(int a) { return inRanges(a, {{2, 2}, {91, 94}, {3190, 3194}}); }
bool isBidSize(int a) { return inRanges(a, {{16, 16}, {51, 54}, {3155, 3159}}); }
bool isAskSize(int a) { return inRanges(a, {{19, 19}, {61, 64}, {3165, 3169}}); }

// Prices coloured up, down or equal against the reference in colour style 1.
bool isReferencedPrice(int a) {
    // Ids 1 and 2 are not listed because upDownColouring handles them first, as their value may
    // come from 175 or 177. Id 31 is normally the reference itself, so its difference is 0 and it
    // gets the equal colour.
    return inRanges(a, {{3, 3},
                        {31, 32},
                        {37, 37},
                        {81, 84},
                        {91, 94},
                        {133, 133},
                        {175, 175},
                        {177, 177},
                        {3180, 3184},
                        {3190, 3194}});
}

// Only the family changes, so the glyphs follow the size of the grid's font. The codes RefreshUI
// writes for columns 9 and 50 are symbols in this font and accented letters in a text font: 0xE9
// is an up arrow, 0xEA a down arrow.
QFont symbolColumnFont(const QFont& base) {
    QFont f = base;
    f.setFamily(QStringLiteral("Wingdings"));
    return f;
}


// A font of the given pixel height, as the frames' designed fonts are given.
QFont designedFont(const char* family, int height) {
    // A pixel size does not follow the screen's dots per inch as a point size would, so the text
    // keeps its height against the grid's pixel row heights.
    QFont f{QString::fromLatin1(family)};
    f.setPixelSize(height);
    return f;
}

// One entry of the popup menu: object name, caption, shortcut.
struct MenuEntry {
    // A null action marks a separator, and its other texts are not read. An entry with an action
    // needs a non-null shortcut, since buildMenu looks at its first character; an empty string
    // means no shortcut.
    const char* menu;
    const char* action;
    const char* caption;
    const char* shortcut;
    bool visible;
};

// The platform's Yes/No box with a title of its own.
bool askYesNo(const QString& text, const QString& title) {
    // Any answer other than Yes counts as No, so the callers, which delete rows after this
    // question, go on only after a plain Yes.
    rt::DialogRequest request;
    request.caption = title;
    request.text = text;
    request.type = rt::mtConfirmation;
    request.buttons = rt::mbYesNo;
    return rt::ShowDialog(request) == rt::mrYes;
}

// The order here is the order in the menu. The names are keys: buildMenu, setMenuEntry and the
// handlers look actions up by these strings and use the pointer at once, so a name changed here
// must be changed there too. Most commands start hidden and appear when the host calls the
// matching Set...Menu method.
constexpr MenuEntry kMenuEntries[] = {
    {"AddPriceMenu", "AddPriceAction", "Add Price", "Ins", false},
    {"RemovePriceMenu", "RemovePriceAction", "Remove Price", "Del", false},
    {"ClearPriceListMenu", "ClearPriceListAction", "Clear Price List", "", false},
    {"RenamePriceListMenu", "RenamePriceListAction", "Rename Price List", "", false},
    {"N2", nullptr, nullptr, nullptr, false},
    {"ShowEnterFutureMenu", "ShowEnterFutureAction", "Show Enter Futures", "", false},
    {"ShowRadarARivirMenu", "ShowRadarARivirAction", "Show Click And Trade", "", false},
    {"N4", nullptr, nullptr, nullptr, false},
    {"ShowOrderDepth1", "ShowOrderDepthAction", "Show Order Depth", "", false},
    {"ShowPriceDepth1", "ShowPriceDepthAction", "Show Price Depth", "", false},
    {"ShowTicker1", "ShowTickAction", "Show Ticker", "", false},
    {"ShowQuoteRequestMenu", "ShowQuoteRequestAction", "Show Quote Request", "", false},
    {"ShowOptionsMenu", "ShowOptionsAction", "Show Options", "", false},
    {"ShowVintrel1", "ShowVintrelAction", "Show Professional Chart", "Ctrl+R", false},
    {"intradayChartMenu", "intradayChartAction", "Show Intraday Chart", "", false},
    {"tickerChartMenu", "tickerChartAction", "Show Ticker Chart", "", false},
    {"PriceAlertMenuItem", "priceAlertAction", "Price Alert", "", false},
    {"N1", nullptr, nullptr, nullptr, true},
    {"FontItem", "ChangeFont", "Font...", "Ctrl+F", true},
    {"Edit1", "EditAction", "Edit", "", true},
    {"AddColumn1", "AddColAction", "Add Column", "", false},
    {"ChangeColumn1", "ChangeColAction", "Change Column", "", false},
    {"RemoveColumn1", "RemoveColAction", "Remove Column", "", false},
    {"N3", nullptr, nullptr, nullptr, false},
    {"ProductInfoMenu", "ProductInfoAction", "Product Information", "", false},
    {"ContractInfoMenu", "ContractInfoAction", "Contract Information", "", false},
    {"CabrosyulatorMenu", "CabrosyulatorAction", "Options Calculator", "", false},
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

TcolList* TmultiPriceFr::defaultColumnSet() {
    // Null until a frame has been constructed, and again after resetDefaultColumns until the next
    // one is. The holder keeps ownership.
    return defaultColumnsHolder().get();
}

void TmultiPriceFr::resetDefaultColumns() {
    // The next frame to be constructed builds a new set, with the language and tick switch in
    // force then. A frame holds the set by plain pointer, so no frame may still be using the old
    // one when this runs.
    defaultColumnsHolder().reset();
}

QString TmultiPriceFr::attrMap(const TAttrObject* item, int attr, int P, int D, bool flag, int N,
                               bool I) {
    return multiPriceFormat::attrMap(item, attr, P, D, flag, N, I);
}

// The order of the steps matters. The grid must exist before buildMenu, which hands it the menu's
// actions, the timers before SetRefreshInterval, and the default set before setColList applies it.
TmultiPriceFr::TmultiPriceFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("multiPriceFr"));
    ShowUpDownTick = DefaultShowUpDownTick;
    lastRefreshTick = rt::Clock::tickCount();

    // Just the first frame builds the set; later ones share it, with the captions of the language
    // that was current at that moment.
    if (!defaultColumnsHolder()) {
        auto set = std::make_unique<TcolList>();
        auto label = [](const char* name) { return zubResourceString(QLatin1String(name)); };
        // Attribute -1 marks the symbol column. Its cells come from the list entries and not from
        // the feed, and symbolCol finds it by the key "-1" wherever it has been moved.
        set->AddColumn(-1, label("zubLabelSymbol"), rt::alLeft, 0, -1, csNormal);
        // The name column reads id 505 in language 3 and 36 otherwise. loadColList decides again
        // when a set is loaded and then uses 21 for languages other than 2 and 3.
        set->AddColumn(CurrentLangID == 3 ? 505 : 36, label("zubLabelName"), rt::alLeft, 0, -1,
                       csNormal);
        set->AddColumn(16, label("zubLabelBidSize"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(1, label("zubLabelBid"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(2, label("zubLabelAsk"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(19, label("zubLabelAskSize"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(3, label("zubLabelLast"), rt::alRight, 0, -1, csNormal);
        if (ShowUpDownTick)
            set->AddColumn(50, QString(), rt::alRight, 2, -1, csNormal);
        set->AddColumn(48, label("zubFireLabelNetChange"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(17, label("zubLabelVolume"), rt::alRight, 0, -1, csNormal);
        set->AddColumn(38, label("zubLabelTurnover"), rt::alRight, 0, -1, csNormal);
        // The holder is filled only when the set is complete. Were an exception to end the
        // building early, the holder would stay empty and the next frame would start over.
        defaultColumnsHolder() = std::move(set);
    }

    // Without an ini file the members keep their initial values. The same holds for a missing
    // refresh interval, whereas one that is present but is not a number becomes 200.
    if (auto ini = zubIniFile()) {
        const QString section = QStringLiteral("CLIENT APP");
        if (ini->ValueExists(section, QStringLiteral("MarketPriceRefreshInterval"))) {
            const QString text =
                ini->ReadString(section, QStringLiteral("MarketPriceRefreshInterval"), QString());
            refreshInterval = rt::StrToIntDef(rt::Trim(text), 200);
        }
        const QString conceal =
            ini->ReadString(section, QStringLiteral("ConcealMktDataByExch"), QString());
        // The call also switches concealment on, so an empty setting must not reach it.
        if (!conceal.isEmpty())
            SetConcealMktDataByExch(conceal);
        const QString uia = ini->ReadString(section, QStringLiteral("ChangeUIA"), QString());
        // The first letter decides: "Y", "yes" and "y1" switch it on, anything else, an empty text
        // included, switches it off. loadColList uses it to show or hide column 9998.
        changeUIA = uia.startsWith(u'Y') || uia.startsWith(u'y');
    }

    MultiPricing = new TmultiPriceGrid(this);
    MultiPricing->setObjectName(QStringLiteral("MultiPricing"));
    // Hundreds of live rows: their changed cells paint together once a frame.
    MultiPricing->SetFramePaintInterval(rt::kLiveFrameMs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MultiPricing);
    // The smallest grid the frame works with: the header and one data row. clear returns to the
    // same row count.
    MultiPricing->setColCount(2);
    MultiPricing->setRowCount(2);
    MultiPricing->setDefaultRowHeight(16);
    MultiPricing->setFixedCols(0);
    MultiPricing->setFixedRows(1);
    MultiPricing->setCells(0, 0, QStringLiteral("SYMBOL"));
    MultiPricing->setFixedColor(0x00FF9988);
    MultiPricing->setFont(designedFont("Fixedsys", 16));
    MultiPricing->setColSizing(true);
    MultiPricing->setColMoving(true);
    MultiPricing->setEditing(true);
    MultiPricing->setAlwaysShowEditor(true);
    MultiPricing->setMoveDownAfterEdit(true);
    MultiPricing->setScrollBars(true);
    m_labelColor = MultiPricing->FixedColor();

    buildMenu();
    MultiPricing->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries that fit the selected row are shown or hidden before the menu opens, because the
    // popup is laid out with the actions visible at that time.
    connect(MultiPricing, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        MultiPricingContextPopup(pos);
        PricePopup->popup(MultiPricing->mapToGlobal(pos));
    });

    // Not started here: IntervalProcessMessage starts it when an update has to wait, and stops it
    // once the waiting rows are written.
    refreshTimer = new rt::ClockTimer(this);
    refreshTimer->OnTimer = [this] { RefreshOnTimer(); };
    // One timer serves two jobs, ending cell flashes and fitting queued columns. updateCellTimer
    // runs it while either is switched on.
    cellTimer = new rt::ClockTimer(this);
    cellTimer->setInterval(1000);
    cellTimer->OnTimer = [this] { HandleRefreshCellTimer(); };

    if (refreshInterval != 0)
        SetRefreshInterval(refreshInterval);

    setColList(defaultColumnSet());
    setLabelColor(m_labelColor);
    SetPriceAlertMenu(true);

    MultiPricing->OnSetEditText = [this](int col, int row, const QString& text) {
        // Header labels typed in header edit mode become the column's own label.
        if (!m_headerEditMode || row != 0 || !columns)
            return;
        PColinfo info = columns->getColInfo(col);
        if (!info || rt::Trim(text) == info->showLabel)
            return;
        // The new label goes into a copy first, and the target entry is fetched after
        // editableColumns has possibly swapped the set. The entry of a shared set therefore keeps
        // its old label.
        Tcolinfo copy;
        copy.Assign(*info);
        copy.showLabel = text;
        // Marks the label as the user's own, so that loadColList does not replace it with the
        // localised caption.
        copy.CustomColumn = true;
        PColinfo target = editableColumns().getColInfo(col);
        target->Assign(copy);
        setColList(columns);
    };
    MultiPricing->OnAfterEdit = [this](int col, int row) { MultiPricingAfterEdit(col, row); };
    MultiPricing->OnKeyUp = [this](int key, Qt::KeyboardModifiers mods) {
        MultiPricingKeyUp(key, mods);
    };
    MultiPricing->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p,
                                       bool dbl) { OnMouseDown(b, m, p, dbl); };
    MultiPricing->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        MultiPricingMouseUp(b, m, p);
    };
    MultiPricing->OnMouseMove = [this](Qt::KeyboardModifiers m, QPoint p) {
        MultiPricingMouseMove(m, p);
    };
    MultiPricing->OnColumnMoved = [this](int from, int to) { MultiPricingColMove(from, to); };
    // Remembered by attribute and not by position, so the choice follows the column when it is
    // moved. The widening routines then leave that width alone.
    MultiPricing->OnColumnSized = [this](int col) { m_userSizedAttrs.insert(attrOfColumn(col)); };
    MultiPricing->OnTextOverflow = [this] { widenClippedColumns(); };
    // Header cells can be selected only while headers are being edited. Going to a symbol cell
    // opens its editor again if typing symbols is allowed.
    MultiPricing->OnSelectCell = [this](int col, int row, bool& canSelect) {
        if (row == 0 && !m_headerEditMode) {
            canSelect = false;
            return;
        }
        if (col == symbolCol() && enterSymbol)
            MultiPricing->setAlwaysShowEditor(true);
    };
    // Rows that changed while scrolled out of view are brought up to date just before they are
    // painted, so an old value is not seen.
    MultiPricing->OnBeforePaint = [this] { writeRowsComingIntoView(); };
    MultiPricing->OnDrawCell = [this](QPainter&, int col, int, const QRect&) {
        if (OnCellDraw)
            OnCellDraw(this, col);
    };
}

// The callbacks registered with the price source capture this frame, so each registration is
// withdrawn before the frame goes. The source may itself be gone already, in which case there is
// nothing to withdraw.
TmultiPriceFr::~TmultiPriceFr() {
    TPriceSource* source = TPriceSource::last();
    if (source) {
        for (Entry& e : m_entries)
            if (e.item)
                source->DeleteOnData(e.item, this);
        for (TAttrObject* ladder : std::as_const(ladderItems))
            if (ladder)
                source->DeleteOnData(ladder, this);
        // marginByKey keeps only texts, so each record is looked up again by its "SPAN_" name to
        // withdraw the callback that subscribeMargin added.
        for (auto it = marginByKey.cbegin(); it != marginByKey.cend(); ++it)
            if (TAttrObject* record = source->symbolOf(QStringLiteral("SPAN_") + it.key()))
                source->DeleteOnData(record, this);
    }
    refreshTimer->stop();
    cellTimer->stop();
}

void TmultiPriceFr::buildMenu() {
    PricePopup = new QMenu(this);
    PricePopup->setObjectName(QStringLiteral("PricePopup"));
    for (const MenuEntry& e : kMenuEntries) {
        QAction* act = nullptr;
        if (!e.action) {
            act = PricePopup->addSeparator();
            act->setObjectName(QLatin1String(e.menu));
        } else {
            act = PricePopup->addAction(rt::moduleText(QLatin1String(e.caption)));
            act->setObjectName(QLatin1String(e.action));
            if (*e.shortcut)
                act->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        }
        act->setVisible(e.visible);
        // Every entry is stored under its menu name, and one with an action under its action name
        // too, so "AddPriceMenu" and "AddPriceAction" give the same object. Separators have just
        // the menu name.
        m_actions.insert(QLatin1String(e.menu), act);
        if (e.action)
            m_actions.insert(QLatin1String(e.action), act);
    }
    // The column commands work only on an open header row; applyHeaderEditMode shows and enables
    // them together.
    action("AddColAction")->setEnabled(false);
    action("ChangeColAction")->setEnabled(false);
    action("RemoveColAction")->setEnabled(false);
    action("EditAction")->setCheckable(true);
    // Connects a named action to a method without arguments; the lambda drops the checked flag
    // that the signal carries. With the frame as context, Qt ends the connection when the frame is
    // destroyed.
    auto bind = [this](const char* name, void (TmultiPriceFr::*handler)()) {
        connect(action(QLatin1String(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
    };
    bind("AddPriceAction", &TmultiPriceFr::AddPriceActionExecute);
    bind("RemovePriceAction", &TmultiPriceFr::RemovePriceActionExecute);
    bind("ClearPriceListAction", &TmultiPriceFr::ClearPriceListActionExecute);
    bind("RenamePriceListAction", &TmultiPriceFr::RenamePriceListActionExecute);
    bind("ShowEnterFutureAction", &TmultiPriceFr::ShowEnterFutureActionExecute);
    bind("ShowRadarARivirAction", &TmultiPriceFr::ShowRadarARivirActionExecute);
    bind("ShowOrderDepthAction", &TmultiPriceFr::ShowOrderDepthActionExecute);
    bind("ShowPriceDepthAction", &TmultiPriceFr::OnShowPriceDepth);
    bind("ShowTickAction", &TmultiPriceFr::OnShowTick);
    bind("ShowQuoteRequestAction", &TmultiPriceFr::ShowQuoteRequestActionExecute);
    bind("ShowOptionsAction", &TmultiPriceFr::ShowOptionsActionExecute);
    bind("ShowVintrelAction", &TmultiPriceFr::ShowVintrelActionExecute);
    bind("priceAlertAction", &TmultiPriceFr::EditPriceAlert);
    bind("ChangeFont", &TmultiPriceFr::ChooseFont);
    bind("EditAction", &TmultiPriceFr::EditActionExecute);
    bind("AddColAction", &TmultiPriceFr::AddColExecute);
    bind("ChangeColAction", &TmultiPriceFr::ChangeColExecute);
    bind("RemoveColAction", &TmultiPriceFr::RemoveColExecute);
    bind("ProductInfoAction", &TmultiPriceFr::ProductInfoActionExecute);
    bind("ContractInfoAction", &TmultiPriceFr::ContractInfoActionExecute);
    bind("CabrosyulatorAction", &TmultiPriceFr::CabrosyulatorActionExecute);
    // The shortcuts work while the grid has the focus, as the menu's do.
    MultiPricing->addActions(PricePopup->actions());
    // With the default window-wide context, two price lists in one window would both claim keys
    // such as Ins or Del. Qt treats that as ambiguous and triggers neither action.
    for (QAction* act : PricePopup->actions())
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

QAction* TmultiPriceFr::action(const QString& name) const {
    // Gives null for a name that buildMenu did not register.
    return m_actions.value(name);
}

// ---------------------------------------------------------------------------------------
// Rows and symbols

int TmultiPriceFr::symbolCol() const {
    // Looked up on each call because the column can be moved. The answer is -1 when the set has no
    // symbol column, and callers test for it before touching a cell.
    return columns ? columns->indexOf(QStringLiteral("-1")) : -1;
}

int TmultiPriceFr::attrOfColumn(int col) const {
    // Answers 0 when there is no such column, since -1 already stands for the symbol column.
    PColinfo info = columns && col >= 0 ? columns->getColInfo(col) : nullptr;
    return info ? info->attr : 0;
}

// The comparison is exact, so the text has to come from normalizeSymbol first. Blank entries can
// sit in the list, so an empty text may match one; setSymbol asks about duplicates only for
// non-empty symbols. The except index keeps a row from finding itself.
int TmultiPriceFr::indexOfSymbol(const QString& symbol, int except) const {
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (i != except && m_entries[i].symbol == symbol)
            return i;
    return -1;
}

QString TmultiPriceFr::normalizeSymbol(const QString& text) const {
    // The general conversion runs first and the symbol map, if there is one, works on its result.
    // setSymbol and DispatchInputNewSym both use this, so they agree on whether a typed text is a
    // new symbol.
    QString symbol = Convertsymbol(text);
    if (TConvertSymbolMgr* mgr = TConvertSymbolMgr::SymbolMapCtrl())
        symbol = mgr->GetSymbol(symbol);
    return symbol;
}

// Accepts null for the item and does nothing then. The ids are noted before processMessage because
// RefreshUI reads them, and the flag must be up by then or processMessage would mark the whole row
// as changed. The former flag is put back at the end, so an update handled inside another one
// leaves the outer state as it was.
void TmultiPriceFr::listenTo(TAttrObject* item) {
    if (TPriceSource* source = TPriceSource::last(); source && item)
        source->AddOnData(item, this, [this](TAttrObject* changed) {
            noteCarried(changed);
            const bool outer = m_feedUpdate;
            m_feedUpdate = true;
            processMessage(changed);
            m_feedUpdate = outer;
        });
}

bool TmultiPriceFr::CarriedIds::has(int id) const {
    // With all set the list of ids is empty and means nothing: every id counts as carried.
    return all || std::find(ids.begin(), ids.end(), id) != ids.end();
}

void TmultiPriceFr::noteCarried(TAttrObject* item) {
    if (!item)
        return;
    // The notes add up over all updates since the row was last written, so a throttled, hidden or
    // scrolled-out row loses no change.
    CarriedIds& carried = m_carried[item];
    if (carried.all)
        return;
    // An image or a close replaces the whole table, and an attribute it dropped is carried
    // by no id: such a message names (nearly) every attribute the item holds. The slack
    // stands for the few values frames keep in the item themselves (previous last, tick).
    if (item->updatedCount() + 4 >= item->attrCount()) {
        // With 40 attributes held, a message naming 36 or more counts as a full one, and one
        // naming 35 is kept id by id. Once set, this stays until RefreshUI takes the note away.
        carried.all = true;
        carried.ids.clear();
        return;
    }
    for (int i = 0; i < item->updatedCount(); ++i) {
        const int id = item->updatedId(i);
        // An id is entered once however often it arrives, which keeps the list short enough for
        // the plain search in has.
        if (std::find(carried.ids.begin(), carried.ids.end(), id) == carried.ids.end())
            carried.ids.push_back(id);
    }
}

void TmultiPriceFr::stopListening(TAttrObject* item) {
    // Besides ending the callback, this takes the item out of each collection that waits to be
    // written. An item left there would come back to RefreshUI later without a row of its own. A
    // null item is allowed and changes nothing.
    if (TPriceSource* source = TPriceSource::last(); source && item)
        source->DeleteOnData(item, this);
    pendingItems.erase(std::remove(pendingItems.begin(), pendingItems.end(), item),
                       pendingItems.end());
    m_hiddenItems.remove(item);
    m_offViewItems.remove(item);
    m_carried.remove(item);
}

TAttrObject* TmultiPriceFr::itemAt(int index) const {
    // Takes a list index, so callers pass the grid row minus 1. The header row then gives -1 and
    // the answer is null, as it is for a row whose symbol has no item.
    return index >= 0 && index < int(m_entries.size()) ? m_entries[index].item : nullptr;
}

void TmultiPriceFr::removeEntry(int index) {
    // The index must be valid. The item is released first, while the entry still names it; then
    // entry and grid row go together, so entry i stays in row i + 1.
    stopListening(m_entries[index].item);
    m_entries.erase(m_entries.begin() + index);
    MultiPricing->deleteRow(index + 1);
    const int sc = symbolCol();
    // The selection goes to the row that moved up into the gap, or to the last row when there is
    // none below.
    if (sc >= 0)
        MultiPricing->SelectCell(sc, qMin(index + 1, MultiPricing->RowCount() - 1));
    // The rows below have moved up by one and would show two neighbours in the same shade. Setting
    // the two colours again to their present values repaints the stripes.
    setAlternateColor(m_alternateColor);
    setSecondaryColor(m_secondaryColor);
    if (IsAutoFitColumnWidth)
        AutoFitColumnWidth(true);
}

// A symbol goes into a request line; one holding the line's separator or a line end
// could never be a code and would break the line, so it is refused and the cell restored.
static bool typedSymbolIsSafe(const QString& text) {
    return !text.contains(u'|') && !text.contains(u'\r') && !text.contains(u'\n');
}

// Puts a symbol at a list index, which may lie past the end of the list, or empties that place
// when the text is blank. The checks that can refuse the symbol come first and set the cell back,
// so the entry, its subscription and the grid change only once the symbol is accepted.
void TmultiPriceFr::setSymbol(int index, const QString& text) {
    if (!columns || columns->getCount() == 0 || index < 0)
        return;
    if (!typedSymbolIsSafe(text)) {
        const int sc = symbolCol();
        if (sc >= 0 && index + 1 < MultiPricing->RowCount())
            MultiPricing->setCells(sc, index + 1, getSymbol(index));
        return;
    }
    const QString symbol = normalizeSymbol(text);
    const int sc = symbolCol();
    const int count = int(m_entries.size());
    if (index < count && m_entries[index].symbol == symbol)
        return;
    // With duplicate checking on, a symbol listed in another row is refused and the cell shows its
    // former symbol again. With it off, the symbol is accepted and the other row gives it up
    // further down.
    if (CheckDuplicateSymbol && !symbol.isEmpty() && indexOfSymbol(symbol, index) >= 0) {
        if (sc >= 0)
            MultiPricing->setCells(sc, index + 1,
                                   index < count ? m_entries[index].symbol : QString());
        return;
    }
    // Emptying a symbol removes its row, except in the last grid row, which is just blanked. With
    // RowCount 5 the data rows have indexes 0 to 3: clearing index 1 removes the row, while
    // clearing index 3 leaves an empty one for the next entry. This applies only while duplicates
    // are checked.
    if (CheckDuplicateSymbol && symbol.isEmpty() && index < count &&
        index != MultiPricing->RowCount() - 2) {
        removeEntry(index);
        return;
    }
    // The limit counts the rows in the list; a row already in it may change its symbol.
    if (MaxSymbolCount > 0 && count >= MaxSymbolCount && index >= count) {
        // With a limit of 50 and 50 entries, index 50 is refused while index 49 may still change.
        // A limit of 0 means none. The cell is blanked in either case; the warning box depends on
        // its own switch.
        if (sc >= 0)
            MultiPricing->setCells(sc, index + 1, QString());
        const QString msg = zubResourceString(QStringLiteral("exceedMaxSymbolCount"))
                                .replace(QLatin1String("%s"), QString::number(MaxSymbolCount));
        if (PopUpMaxCountWarning)
            KX2MessageDlg(msg, rt::mtWarning, rt::mbOK, 0);
        return;
    }
    // The header takes row 0, so index needs index + 2 rows. Rows past the present entries then
    // get their stripe.
    if (MultiPricing->RowCount() < index + 2)
        MultiPricing->setRowCount(index + 2);
    for (int r = count + 1; r < MultiPricing->RowCount(); ++r)
        setRowParityColor(r);
    // Setting index 5 in a list of three adds blank entries 3, 4 and 5. The blanks keep list
    // positions and grid rows in step.
    while (int(m_entries.size()) <= index)
        m_entries.push_back(Entry{});
    Entry& entry = m_entries[index];
    // An entry that was there before has already been compared above, so this can match only a
    // blank one just added, together with an empty text.
    if (entry.symbol == symbol) {
        if (sc >= 0)
            MultiPricing->setCells(sc, index + 1, symbol);
        return;
    }
    // The old symbol is given up completely before the new one is taken: no more updates, no
    // entry, no values. Without the cleared row the old symbol's figures would stand beside the
    // new symbol until each was overwritten.
    if (!entry.symbol.isEmpty() || entry.item) {
        stopListening(entry.item);
        entry.symbol.clear();
        entry.item = nullptr;
        MultiPricing->clearRow(index + 1);
    }
    setRowParityColor(index + 1);
    if (symbol.isEmpty())
        return;
    // Reached with a match only when duplicates are not checked. The call empties the older row
    // and ends there because its symbol is blank. It erases no entry, so index still names the
    // same place afterwards.
    const int other = indexOfSymbol(symbol, index);
    if (other >= 0)
        setSymbol(other, QString());
    if (IsAutoFitColumnWidth && sc >= 0)
        queueAutoFit(sc);
    // Without a price source, the symbol is still listed, but it has no item and so no values.
    TPriceSource* source = TPriceSource::last();
    TAttrObject* item = source ? source->symbolOf(symbol) : nullptr;
    listenTo(item);
    // Which exchange a symbol belongs to is known only when its data arrives, so it is noted here
    // and RefreshUI decides.
    if (concealActive && !pendingConceal.contains(symbol))
        pendingConceal.append(symbol);
    // The entry has to be filled before RefreshUI runs, because that finds the row by looking for
    // the item among the entries.
    m_entries[index].symbol = symbol;
    m_entries[index].item = item;
    if (sc >= 0)
        MultiPricing->setCells(sc, index + 1, symbol);
    // The source already knows something about this item, so the row is written now instead of
    // waiting for a next message. No update has been noted for it, so the whole row is written.
    if (item && source->stateOf(item) != 0)
        RefreshUI(item);
    // Keeps an empty row under the list for the next symbol: with RowCount 2, filling index 0
    // makes it 3.
    if (autoExpand && index + 2 >= MultiPricing->RowCount()) {
        MultiPricing->setRowCount(index + 3);
        setRowParityColor(index + 2);
    }
}

QString TmultiPriceFr::getSymbol(int index) const {
    return index >= 0 && index < int(m_entries.size()) ? m_entries[index].symbol : QString();
}

void TmultiPriceFr::setCommaSymbols(const QString& text) {
    // Fills the list from the top and does not clear it first: three symbols given to a list of
    // five leave the last two as they were. A host that wants just these calls clear before.
    const QStringList items = rt::splitCommaText(text);
    for (int i = 0; i < items.size(); ++i)
        setSymbol(i, items[i]);
}

QString TmultiPriceFr::getCommaSymbols() const {
    QStringList items;
    // Blank entries are written as empty items, so the other symbols keep their positions when the
    // text is read again.
    for (const Entry& e : m_entries)
        items << e.symbol;
    return rt::joinCommaText(items);
}

void TmultiPriceFr::clear() {
    // The rows are emptied one by one because shrinking the grid to two rows keeps row 1. Each
    // item is released while its entry still exists.
    for (int i = 0; i < int(m_entries.size()); ++i) {
        stopListening(m_entries[i].item);
        MultiPricing->clearRow(i + 1);
    }
    m_entries.clear();
    pendingItems.clear();
    m_hiddenItems.clear();
    m_carried.clear();
    MultiPricing->setRowCount(2);
    setRowParityColor(1);
}

QString TmultiPriceFr::GetSelectedSymbol() const {
    // Answers the key of the item and not the text in the cell, so a blank row, the header or a
    // concealed symbol gives an empty text.
    TAttrObject* item = itemAt(MultiPricing->Row() - 1);
    return item ? item->key : QString();
}

QString TmultiPriceFr::GetSelectedSeries() const {
    TAttrObject* item = itemAt(MultiPricing->Row() - 1);
    return item ? item->getValue(141) : QString();
}

int TmultiPriceFr::getTopRow() const {
    return MultiPricing->TopRow();
}
void TmultiPriceFr::setTopRow(int row) {
    MultiPricing->setTopRow(row);
}
int TmultiPriceFr::getLeftCol() const {
    return MultiPricing->LeftCol();
}
void TmultiPriceFr::setLeftCol(int col) {
    MultiPricing->setLeftCol(col);
}

// Takes effect for symbols set after this call, since setSymbol is what notes a symbol for the
// check. Rows already listed are not looked at again.
void TmultiPriceFr::SetConcealMktDataByExch(const QString& text) {
    concealExchanges = rt::splitCommaText(text);
    concealActive = true;
}

QString TmultiPriceFr::GetConcealMktDataByExch() const {
    return concealExchanges.isEmpty() ? QString() : rt::joinCommaText(concealExchanges);
}

void TmultiPriceFr::SetRefreshInterval(int ms) {
    refreshInterval = ms;
    // Only a positive interval switches throttling on. Zero or less is just stored, and
    // IntervalProcessMessage then finds the waiting time over on every call.
    if (ms > 0) {
        throttled = true;
        refreshTimer->setInterval(ms);
    }
}

// Makes the symbol column the one editable column, or none when off. Editability belongs to a
// column position, so setColList calls this again whenever columns may have shifted.
void TmultiPriceFr::setEnterSymbol(bool on) {
    enterSymbol = on;
    if (on)
        MultiPricing->setEditing(true);
    const int sc = symbolCol();
    for (int c = 0; c < MultiPricing->ColCount(); ++c)
        MultiPricing->setColEditable(c, on && c == sc);
}

void TmultiPriceFr::processMessage(TAttrObject* item) {
    // Outside the feed (column, style or precision changes) the whole row is written anew.
    if (!m_feedUpdate && item)
        m_carried[item].all = true;
    // Nobody sees a list behind another tab: what its updates carried is kept (above) and
    // written once it shows. A window not shown at all still writes, so its rows are ready.
    if (item && !isVisible() && window()->isVisible()) {
        // A set holds an item once however many updates come, so showing the tab writes each
        // changed row one time.
        m_hiddenItems.insert(item);
        return;
    }
    // A list without throttling writes right away; otherwise the item may wait for the interval,
    // with its carried ids kept in m_carried.
    if (!throttled)
        RefreshUI(item);
    else
        IntervalProcessMessage(item);
}

void TmultiPriceFr::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The set is emptied before the rows are written, so the loop runs over a fixed copy even when
    // writing a row releases its item. The calls go past the throttle, and outside the feed
    // RefreshUI does not park rows out of view, so the whole backlog is cleared.
    const QSet<TAttrObject*> due = std::exchange(m_hiddenItems, {});
    for (TAttrObject* item : due)
        RefreshUI(item);
}

void TmultiPriceFr::refreshAll() {
    // Runs outside the feed, so processMessage marks each row as wholly changed and every
    // formatted cell is worked out again, as a new font, column set or colour style requires.
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[i].item)
            processMessage(m_entries[i].item);
}

void TmultiPriceFr::refreshEnterSymbolCol() {
    const int sc = symbolCol();
    if (sc < 0)
        return;
    // RefreshUI leaves the symbol column out, so after a change of columns the symbols have to be
    // put back from the entries.
    for (int i = 0; i < int(m_entries.size()); ++i)
        MultiPricing->setCells(sc, i + 1, m_entries[i].symbol);
}

// Limits writing to once per interval. With 200 ms and the last writing at 1000, an update at 1050
// is queued and starts the timer; the next update or timer call from 1200 on writes all that
// waits. The timer passes a null item, which asks for nothing but that writing.
void TmultiPriceFr::IntervalProcessMessage(TAttrObject* item) {
    const qint64 now = rt::Clock::tickCount();
    if (refreshInterval < 0 || now - lastRefreshTick >= refreshInterval) {
        std::vector<TAttrObject*> due;
        // The queue is emptied before the rows are written, because RefreshUI may release a
        // concealed item, and stopListening then erases from pendingItems. The loop must not run
        // over a vector that changes under it.
        due.swap(pendingItems);
        for (TAttrObject* pending : due)
            RefreshUI(pending);
        // The item that brought this call may have been waiting too; it is not written twice.
        if (item && std::find(due.begin(), due.end(), item) == due.end())
            RefreshUI(item);
        // Taken after the writing, so a slow refresh does not eat into the pause that follows it.
        lastRefreshTick = rt::Clock::tickCount();
        if (refreshTimer->isActive())
            refreshTimer->stop();
        return;
    }
    if (!item)
        return;
    // An item waits once; later updates to it only add to its carried ids.
    if (std::find(pendingItems.begin(), pendingItems.end(), item) == pendingItems.end())
        pendingItems.push_back(item);
    if (!refreshTimer->isActive())
        refreshTimer->start();
}

void TmultiPriceFr::writeCell(int col, int gridRow, const QString& text) {
    // Most cells an update reaches keep their text: compared where it stands, no copy.
    const QString& kept = MultiPricing->CellsRef(col, gridRow);
    if (kept == text)
        return;
    // The reference points into the grid, which is about to change that text, so the old one is
    // copied for the comparisons below.
    const QString old = kept;
    // A cell filled for the first time does not flash, and neither does a change of upper or lower
    // case alone. The position is recorded so that the timer can take the background off again.
    if (m_needFlashCell && !old.isEmpty() && old.compare(text, Qt::CaseInsensitive) != 0) {
        MultiPricing->setCellColor(col, gridRow, FlashCellColor);
        m_flashedCells.push_back(QPoint(col, gridRow));
        if (NeedFlashFontColor)
            MultiPricing->setCellFontColor(col, gridRow, FLashCellFontColor);
        flashPending = true;
    }
    if (IsAutoFitColumnWidth && old.compare(text, Qt::CaseInsensitive) != 0)
        queueAutoFit(col);
    MultiPricing->setCells(col, gridRow, text);
    // A longer text (a name arriving after its row, a spread's two months) widens its column
    // as it is written: left to the fit's timer or the next paint, the row would be read cut
    // in between.
    if (text.size() > old.size())
        widenToText(col, gridRow);
}

// Only ever widens. Hidden columns, the tick column with its fixed width and columns the user has
// sized are left as they are. The inset counts twice, for the left and the right edge.
void TmultiPriceFr::widenToText(int col, int gridRow) {
    const int width = MultiPricing->ColWidths(col);
    const int attr = attrOfColumn(col);
    if (width <= 0 || attr == 50 || m_userSizedAttrs.contains(attr))
        return;
    const QFont font = MultiPricing->CellFont(col, gridRow);
    const int needed = MultiPricing->TextWidth(MultiPricing->CellsRef(col, gridRow), &font) +
                       2 * rt::TStringGrid::kTextInset;
    if (needed > width)
        MultiPricing->setColWidths(col, needed);
}

void TmultiPriceFr::RefreshOnTimer() {
    // The throttled list's pending rows are the feed's updates, written late.
    const bool outer = m_feedUpdate;
    m_feedUpdate = true;
    IntervalProcessMessage(nullptr);
    m_feedUpdate = outer;
}

void TmultiPriceFr::writeRowsComingIntoView() {
    if (m_offViewItems.isEmpty())
        return;
    // The visible rows may reach past the list into the blank row, so the end is cut to the number
    // of entries; the start skips the header.
    const int last = std::min(MultiPricing->LastRowInView(), int(m_entries.size()));
    for (int row = std::max(MultiPricing->TopRow(), 1); row <= last; ++row) {
        TAttrObject* item = m_entries[size_t(row - 1)].item;
        // remove answers true only for an item that was parked, so a paint with no waiting changes
        // in view writes nothing.
        if (item && MultiPricing->RowInView(row) && m_offViewItems.remove(item))
            RefreshUI(item);
    }
}

void TmultiPriceFr::checkRowAlert(const QString& symbol, TAttrObject* item, int gridRow) {
    // A high match colours the row like a buy and a low one like a sell. Without a match the row
    // keeps the colour it has.
    if (!Alert_Form)
        return;
    const TAlertMatch match = Alert_Form->checkRow(symbol, item);
    if (match == alHigh)
        MultiPricing->setRowColor(gridRow, BuyColor);
    else if (match == alLow)
        MultiPricing->setRowColor(gridRow, SellColor);
}

// Brings one row up to date in fixed steps: find it, settle concealment, put it off if it is out
// of view, take the noted ids, colour, then write the cells. An item without a row is dropped
// quietly.
void TmultiPriceFr::RefreshUI(TAttrObject* item) {
    if (!item || !columns)
        return;
    int index = -1;
    for (int i = 0; i < int(m_entries.size()); ++i)
        if (m_entries[i].item == item) {
            index = i;
            break;
        }
    // If no entry holds this very object, the row is looked up by the item's key.
    if (index < 0)
        index = indexOfSymbol(item->key);
    Entry* entry = index >= 0 ? &m_entries[index] : nullptr;
    if (!entry || !entry->item) {
        // The note is dropped along with the message; otherwise ids would pile up for an item that
        // no row shows.
        m_carried.remove(item);
        return;  // not listed, or concealed
    }
    const QString exchange = item->getValue(20);
    // Value 20 may be missing from the first messages, so the symbol stays on the waiting list
    // until it arrives. It is then checked once. A concealed row loses its item and its callback,
    // while its symbol stays in the list.
    if (concealActive && pendingConceal.contains(entry->symbol) && !exchange.isEmpty()) {
        pendingConceal.removeAll(entry->symbol);
        if (concealExchanges.contains(exchange)) {
            stopListening(entry->item);
            entry->item = nullptr;
            return;
        }
    }
    const int gridRow = index + 1;
    // An update of a row out of view is written when the row comes into view (the grid's
    // paint asks for it); what it carried stays noted until then.
    if (m_feedUpdate && MultiPricing->isVisible() && !MultiPricing->RowInView(gridRow)) {
        // Just feed updates are put off like this; a refresh for any other reason writes the row
        // even when it cannot be seen. The alert is still checked, so the row colour is right as
        // soon as the row scrolls in.
        m_offViewItems.insert(item);
        // The tick is the step from the last price before, not from the last one shown.
        if (const auto it = m_carried.constFind(item);
            it != m_carried.cend() && (it->has(3) || it->has(50)))
            tickOf(item);
        checkRowAlert(entry->symbol, item, gridRow);
        return;
    }
    // The row is being written now, so the next paint has nothing to add.
    m_offViewItems.remove(item);
    // What the updates since the row's last refresh carried; a row refreshed for another
    // reason is written whole.
    CarriedIds carried;
    if (auto it = m_carried.find(item); it != m_carried.end()) {
        // The note is moved out and erased before any cell is written, so an update arriving in
        // between starts a fresh note and is not lost.
        carried = std::move(it.value());
        m_carried.erase(it);
    } else {
        carried.all = true;
    }
    // The tick moves with the last price only.
    const bool ticked = carried.has(3) || carried.has(50);
    // Must come first: it stores the new tick in the item, which is read just below for column 50,
    // and colours column 3, which colour style 1 then colours anew against the reference.
    if (ticked)
        tickStep(item, gridRow);
    if (m_colorStyle == 1)
        upDownColouring(item, gridRow, carried.all ? nullptr : &carried, ticked);
    const QString tick = item->getValue(50);
    for (int c = 0; c < columns->getCount(); ++c) {
        PColinfo info = columns->getColInfo(c);
        const int a = info->attr;
        QString text;
        // Column -1 is written from the entries, and 9999 is left untouched here.
        if (a == -1 || a == 9999)
            continue;
        // Formatting is most of an update's cost: a cell whose inputs the updates did not
        // carry keeps its text.
        if (!carried.all &&
            (a == 9 || (a == 50 && !ticked) ||
             (a != 50 && !multiPriceFormat::textMayChange(a, carried.ids, IsShowImpliedPrice))))
            continue;
        // A fixed pair of glyphs, the same in every row, so it is written with a whole refresh and
        // skipped on ordinary updates. setColumnColor gives columns 9 and 50 the symbol font.
        if (a == 9)
            text = QString(QChar(0x00C7)) + QChar(0x00CA);
        else if (a == 50)
            text = tick == QLatin1String("1")   ? QString(QChar(0x00E9))
                   : tick == QLatin1String("2") ? QString(QChar(0x00EA))
                                                : QStringLiteral(" ");
        else if (a == 9998)
            text = initialMarginText(item);
        else
            text = attrMap(item, a, info->precision, PricePrecision, true, PriceDenominator,
                           IsShowImpliedPrice);
        writeCell(c, gridRow, text);
    }
    // A symbol the server refuses leaves every value empty: the row says why in its first
    // value column, as the full quote says it on its news line.
    if (TPriceSource* source = TPriceSource::last(); source && source->stateOf(item) != 1) {
        const QString error = source->errorTextOf(item);
        for (int c = 0; !error.isEmpty() && c < columns->getCount(); ++c) {
            const int a = columns->getColInfo(c)->attr;
            // Passes over the columns that hold symbols, glyphs or margins, so the message lands
            // in a column that would show a value. One cell is enough, hence the break after it.
            if (a == -1 || a == 0 || a == 9 || a == 50 || a == 9998 || a == 9999)
                continue;
            writeCell(c, gridRow, error);
            break;
        }
    }
    checkRowAlert(entry->symbol, item, gridRow);
    if (IsFullMarketPriceStyle) {
        // In this style a row depends on a second record, named by value 73. It is subscribed once
        // per key, and only if it has not loaded yet. The key stays in ladderItems after the data
        // has come, so later refreshes do not subscribe again.
        const QString ladderKey = item->getValue(73);
        TPriceSource* source = TPriceSource::last();
        if (!ladderKey.isEmpty() && source && !ladderItems.contains(ladderKey)) {
            TAttrObject* ladder = source->symbolOf(ladderKey);
            if (ladder && source->stateOf(ladder) == 0) {
                ladderItems.insert(ladderKey, ladder);
                source->AddOnData(ladder, this,
                                  [this](TAttrObject* l) { processSpreadUpdate(l); });
            }
        }
    }
}

void TmultiPriceFr::processSpreadUpdate(TAttrObject* ladder) {
    if (!ladder)
        return;
    // The registration serves one message and is then withdrawn. After that, each row naming this
    // record is written whole, because the row's own item carried no ids for it.
    if (TPriceSource* source = TPriceSource::last())
        source->DeleteOnData(ladder, this);
    for (const Entry& e : m_entries)
        if (e.item && e.item->getValue(73) == ladder->key)
            processMessage(e.item);
}

// ---------------------------------------------------------------------------------------
// Initial margin

QString TmultiPriceFr::GetSeries(const TAttrObject* item, bool& option) {
    // The series is value 141, or the first three characters of the key when that is empty. Type 3
    // in value 22 marks an option and adds a star: a key starting with "XYZ" gives "XYZ*" for an
    // option and "XYZ" otherwise. A type that is not a number counts as no option.
    QString series = item->getValue(141);
    if (series.isEmpty())
        series = item->key.left(3);
    int type = -1;
    option = rt::TryStrToInt(item->getValue(22).trimmed(), type) && type == 3;
    if (option)
        series += u'*';
    return series;
}

bool TmultiPriceFr::isLive(const QString& key) const {
    TPriceSource* source = TPriceSource::last();
    // Asks about the risk record named "SPAN_" plus the key; state 1 counts as live. An empty key
    // is never live, so rows without an underlying need no test of their own.
    TAttrObject* record = source && !key.isEmpty() ? source->symbolOf(QStringLiteral("SPAN_") + key)
                                                   : nullptr;
    return record && source->stateOf(record) == 1;
}

// Subscribes the risk record of a key once and answers the row's margin when the record is
// live; "N/A" otherwise.
QString TmultiPriceFr::subscribeMargin(const QString& key, TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (!source || key.isEmpty())
        return QStringLiteral("N/A");
    TAttrObject* record = source->symbolOf(QStringLiteral("SPAN_") + key);
    if (!record)
        return QStringLiteral("N/A");
    // Storing "N/A" along with the registration makes sure that the next refresh of the row does
    // not register a second callback for the same key.
    if (!marginByKey.contains(key)) {
        source->AddOnData(record, this, [this](TAttrObject* r) { processInitialMarginData(r); });
        marginByKey.insert(key, QStringLiteral("N/A"));
    }
    // While the record is still loading, the row shows "N/A"; the callback fills the column in
    // when the data comes.
    if (source->stateOf(record) != 1)
        return QStringLiteral("N/A");
    // Works the margin out now and stores it under the record's key, and in some cases under the
    // symbols that inherit it. The answer is read under the item's own key, which is where
    // initialMarginText looks first next time.
    processInitialMarginData(record);
    return marginByKey.value(item->key);
}

QString TmultiPriceFr::SubscribeSymbol(TAttrObject* item) {
    return subscribeMargin(item->key, item);
}

QString TmultiPriceFr::SubscribeSeries(TAttrObject* item, bool withStar) {
    bool option = false;
    QString series = GetSeries(item, option);
    // With the star, only options have a record to ask for. Without it, the star is cut off again,
    // so "XYZ*" becomes "XYZ" and an option can fall back on its plain series.
    if (series.isEmpty() || (withStar && !option))
        return QStringLiteral("N/A");
    if (!withStar && option)
        series.chop(1);
    return subscribeMargin(series, item);
}

QString TmultiPriceFr::SubscribeUndSymbol(TAttrObject* item) {
    const QString underlying = item->getValue(26);
    if (underlying.isEmpty())
        return QStringLiteral("N/A");
    return subscribeMargin(underlying, item);
}

QString TmultiPriceFr::initialMarginText(TAttrObject* item) {
    // Goes from the most specific record to the most general: the symbol itself, the option series
    // with its star, the underlying from value 26, then the plain series. Each step is taken only
    // while there is no figure yet, so a known margin returns without further subscriptions.
    // RefreshInitialMarginColumn keeps to the same order.
    QString text = marginByKey.value(item->key);
    auto unknown = [&] { return text.isEmpty() || text == QLatin1String("N/A"); };
    if (unknown())
        text = SubscribeSymbol(item);
    if (unknown())
        text = SubscribeSeries(item, true);
    if (unknown())
        text = SubscribeUndSymbol(item);
    if (unknown())
        text = SubscribeSeries(item, false);
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

void TmultiPriceFr::processInitialMarginData(TAttrObject* record) {
    if (!record)
        return;
    // Looks through the values 200 to 215 for the one with the largest size, whatever its sign:
    // with -120, 300 and the rest empty, 300 is taken. Here -1 stands for no value, both for a
    // text that is not a number and for the result.
    double best = -1;
    for (int id = 200; id <= 215; ++id) {
        double x = -1;
        if (!rt::TryStrToFloat(record->getValue(id).trimmed(), x))
            x = -1;
        if (x == -1)
            continue;
        // Zero is accepted by name because its size does not exceed that of the starting -1, so a
        // record holding just zeros would otherwise count as empty.
        if (x == 0 || qAbs(x) > qAbs(best))
            best = x;
    }
    // Without a usable value the text shown so far stays.
    if (best == -1)
        return;
    const QString margin =
        best == 0 ? QStringLiteral("0")
                  : myFormatfloat(QString::number(qAbs(best), 'g', 15),
                                  PriceDenominator == -1 ? 0 : PriceDenominator, true, false,
                                  false);
    // Cuts off "SPAN_", five characters, and leaves the key of a symbol, a series or an
    // underlying.
    const QString key = record->key.mid(5);
    marginByKey.insert(key, margin);
    RefreshInitialMarginColumn(margin, key);
}

void TmultiPriceFr::RefreshInitialMarginColumn(const QString& margin, const QString& key) {
    // The column may be missing from the set. The loop still runs then, because it also stores
    // inherited margins in marginByKey.
    const int c = columns ? columns->indexOf(QStringLiteral("9998")) : -1;
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const QString s = m_entries[i].symbol;
        if (s.isEmpty())
            continue;
        TAttrObject* item = source->symbolOf(s);
        if (!item)
            continue;
        QString text;
        // A symbol with a slash shows "N/A" whatever record has arrived.
        if (s.contains(u'/')) {
            text = QStringLiteral("N/A");
        } else if (s == key) {
            text = margin;
        } else {
            const QString u = item->getValue(26);
            bool option = false;
            const QString r = GetSeries(item, option);
            if (!option) {
                if (u == key) {
                    if (!isLive(s))
                        text = margin;
                } else if (r == key && !isLive(s) && !isLive(u)) {
                    text = margin;
                    marginByKey.insert(s, margin);
                }
            } else if (r == key) {
                if (!isLive(s))
                    text = margin;
            } else if (u == key) {
                if (!isLive(s) && !isLive(r)) {
                    text = margin;
                    marginByKey.insert(s, margin);
                }
            } else if (r.left(r.size() - 1) == key && !isLive(s) && !isLive(r) && !isLive(u)) {
                // The last character is the star that GetSeries added, so this compares the plain
                // series of an option. As the most general source it gives way to the three
                // others.
                text = margin;
                marginByKey.insert(s, margin);
            }
        }
        // Written straight to the grid and not through writeCell, so a new margin does not flash.
        if (!text.isEmpty() && c >= 0)
            MultiPricing->setCells(c, i + 1, text);
    }
}

// ---------------------------------------------------------------------------------------
// Colours

void TmultiPriceFr::setRowParityColor(int gridRow) {
    // Odd rows take the secondary colour and even rows the alternate one: row 1 secondary, row 2
    // alternate. The header row is left out.
    if (gridRow >= 1)
        MultiPricing->setRowColor(gridRow, gridRow % 2 ? m_secondaryColor : m_alternateColor);
}

void TmultiPriceFr::setLabelColor(TColor c) {
    // Row 0 gets the colour as a row of its own too, because during header editing the grid has no
    // fixed row and the fixed colour would not reach it.
    m_labelColor = c;
    MultiPricing->setFixedColor(c);
    MultiPricing->setRowColor(0, c);
}

void TmultiPriceFr::setAlternateColor(TColor c) {
    m_alternateColor = c;
    for (int r = 2; r < MultiPricing->RowCount(); r += 2)
        MultiPricing->setRowColor(r, c);
}

void TmultiPriceFr::setSecondaryColor(TColor c) {
    m_secondaryColor = c;
    for (int r = 1; r < MultiPricing->RowCount(); r += 2)
        MultiPricing->setRowColor(r, c);
}

void TmultiPriceFr::setBidColumnColor(TColor c) {
    m_bidColumnColor = c;
    setColumnColor();
}
void TmultiPriceFr::setAskColumnColor(TColor c) {
    m_askColumnColor = c;
    setColumnColor();
}
void TmultiPriceFr::SetBidSizeColumnColor(TColor c) {
    m_bidSizeColumnColor = c;
    setColumnColor();
}
void TmultiPriceFr::SetAskSizeColumnColor(TColor c) {
    m_askSizeColumnColor = c;
    setColumnColor();
}

void TmultiPriceFr::setColumnColor() {
    if (!columns || !MultiPricing)
        return;
    // Colours set on single cells win over those of a column, so they are cleared first. The tick
    // and up/down colours return as the rows are refreshed.
    for (int r = 0; r < MultiPricing->RowCount(); ++r)
        for (int c = 0; c < MultiPricing->ColCount(); ++c)
            MultiPricing->resetCellFont(c, r);
    const QFont gridFont = MultiPricing->font();
    const TColor fontColour = MultiPricing->FontColor();
    for (int c = 0; c < columns->getCount() && c < MultiPricing->ColCount(); ++c) {
        const int a = columns->getColInfo(c)->attr;
        MultiPricing->setColFont(c, gridFont);
        TColor colour = fontColour;
        if (isBidPrice(a))
            colour = m_bidColumnColor;
        else if (isAskPrice(a))
            colour = m_askColumnColor;
        else if (isBidSize(a))
            colour = NeedPriceSizeFontColor ? m_bidSizeColumnColor : fontColour;
        else if (isAskSize(a))
            colour = NeedPriceSizeFontColor ? m_askSizeColumnColor : fontColour;
        else if (a == 9 || a == 50)
            MultiPricing->setColFont(c, symbolColumnFont(gridFont));
        else if (a == 2050)
            colour = MonthStrikeFGColor;
        MultiPricing->setColFontColor(c, colour);
    }
    // The header row keeps the header's font colour whatever its columns show.
    MultiPricing->setRowFontColor(0, fontColour);
}

void TmultiPriceFr::SetColorStyle(int style) {
    if (style == m_colorStyle)
        return;
    m_colorStyle = style;
    // Takes away what the former style set on single cells, so that no up or down colour is left
    // behind where the new style sets none. The refresh at the end then writes each row whole.
    for (int r = 0; r < MultiPricing->RowCount(); ++r)
        for (int c = 0; c < MultiPricing->ColCount(); ++c)
            MultiPricing->resetCellFont(c, r);
    if (style == 0) {
        setBidColumnColor(m_bidColumnColor);
        setAskColumnColor(m_askColumnColor);
    }
    refreshAll();
}

QString TmultiPriceFr::tickOf(TAttrObject* item) {
    QString tick = item->getValue(50);
    if (tick.isEmpty())
        tick = QStringLiteral("0");
    const double prev = item->getDoubleValue(2003);
    if (qAbs(prev) > 0.000001) {
        const double d = item->getDoubleValue(3) - prev;
        if (d > 0.000001)
            tick = QStringLiteral("1");
        else if (d < -0.000001)
            tick = QStringLiteral("2");
    }
    // Storing the price makes a repeated call harmless: it finds no difference and keeps the tick.
    // Both values live in the item, so frames that share it also share the tick.
    item->setValue(2003, item->getValue(3));
    item->setValue(50, tick);
    return tick;
}

void TmultiPriceFr::tickStep(TAttrObject* item, int gridRow) {
    const QString tick = tickOf(item);
    for (const char* key : {"3", "50"}) {
        // The last price and the arrow, where the set has those columns, take the same colour. A
        // tick of "0" gives the cell back to its column's colour.
        const int c = columns->indexOf(QLatin1String(key));
        if (c < 0)
            continue;
        // Data cells carry no font of their own, only the tick's colour: it is written
        // when it differs, so a steady tick repaints nothing.
        if (tick == QLatin1String("1"))
            MultiPricing->setCellFontColor(c, gridRow, UpColor);
        else if (tick == QLatin1String("2"))
            MultiPricing->setCellFontColor(c, gridRow, DownColor);
        else
            MultiPricing->resetCellFont(c, gridRow);
    }
}

void TmultiPriceFr::upDownColouring(TAttrObject* item, int gridRow, const CarriedIds* carried,
                                    bool ticked) {
    // Prices are compared with value 31, or with 133 while 31 is empty.
    const double reference =
        !item->getValue(31).isEmpty() ? item->getDoubleValue(31) : item->getDoubleValue(133);
    // A null list stands for the whole row. That makes this true, and because the tests below
    // start with it, they do not read through the null pointer.
    const bool referenceMoved = !carried || carried->has(31) || carried->has(133);
    for (int c = 0; c < columns->getCount(); ++c) {
        const int a = columns->getColInfo(c)->attr;
        // A colour whose inputs did not move stays; the last price's colour is written again
        // whenever the tick step has reset it.
        const bool moved = referenceMoved || carried->has(a) || (a == 1 && carried->has(175)) ||
                           (a == 2 && carried->has(177)) ||
                           ((a == 48 || a == 130) && carried->has(3)) || (a == 3 && ticked);
        double d = 0;
        if (!moved && a != 48 && a != 130)
            continue;
        if (a == 1 || a == 2) {
            // The colour follows the price the cell shows: with implied prices on, 1 is replaced
            // by 175 and 2 by 177, unless that value is empty.
            const int implied = a == 1 ? 175 : 177;
            const double value = IsShowImpliedPrice && !item->getValue(implied).isEmpty()
                                     ? item->getDoubleValue(implied)
                                     : item->getDoubleValue(a);
            d = value - reference;
        } else if (isReferencedPrice(a)) {
            d = item->getDoubleValue(a) - reference;
        } else if (a == 48 || a == 130) {
            if (item->getValue(3).isEmpty() || item->getValue(31).isEmpty())
                return;
            if (!moved)
                continue;
            const double last = item->getDoubleValue(3), close = item->getDoubleValue(31);
            // The change counts only when both prices are above zero; otherwise the cell gets the
            // equal colour.
            d = last > 0 && close > 0 ? last - close : 0;
        } else {
            continue;
        }
        // Prices are floating-point numbers, so differences up to a millionth count as equal.
        MultiPricing->setCellFontColor(c, gridRow,
                                       d > 0.000001    ? UpColor
                                       : d < -0.000001 ? DownColor
                                                       : EqualColor);
    }
}

void TmultiPriceFr::updateCellTimer() {
    if (m_needFlashCell || IsAutoFitColumnWidth) {
        // A timer that is already running is left alone, since starting it anew would lengthen the
        // flashes now showing.
        if (!cellTimer->isActive())
            cellTimer->start();
    } else {
        cellTimer->stop();
    }
}

void TmultiPriceFr::SetNeedFlashCell(bool on) {
    m_needFlashCell = on;
    if (!on && flashPending) {
        // A flash still showing goes with the switch.
        m_needFlashCell = true;
        HandleRefreshCellTimer();
        m_needFlashCell = false;
    }
    updateCellTimer();
}

void TmultiPriceFr::SetFlashCellInterval(int ms) {
    // The same timer fits queued columns, so this interval sets their pace as well. Stopping it
    // first lets the new interval count from now.
    cellTimer->stop();
    cellTimer->setInterval(ms);
    m_flashCellInterval = ms;
    updateCellTimer();
}

// Flashes end together at the next tick of the timer, so one that began just before it is shorter
// than the interval. Both jobs return at once when nothing is pending.
void TmultiPriceFr::HandleRefreshCellTimer() {
    if (m_needFlashCell && flashPending) {
        // Only flashes set per-cell backgrounds, so the flashed cells are all there is to undo.
        for (const QPoint& cell : std::as_const(m_flashedCells))
            MultiPricing->resetCellColor(cell.x(), cell.y());
        m_flashedCells.clear();
        flashPending = false;
    }
    if (IsAutoFitColumnWidth && autoFitPending) {
        AutoFitColumnWidth(false);
        autoFitPending = false;
    }
}

void TmultiPriceFr::setColorScheme(const QString& name) {
    // An unknown scheme leaves all colours as they are. For a known one, colourOf tells whether
    // the key was found, and most colours change only then.
    const std::optional<TColorSchemeSection> scheme = TColorSchemeSection::read(name);
    if (!scheme)
        return;
    m_colorScheme = name;
    auto colourOf = [&](const char* key, TColor& out) { return scheme->colour(key, out); };
    TColor c = 0;
    if (colourOf("coLabelBground", c)) {
        setLabelColor(c);
        setAlternateColor(c);
    } else {
        setLabelColor(rt::clWindow);
        setAlternateColor(rt::clWindow);
    }
    if (colourOf("coMonthStrikeBGColor", c))
        setMonthStrikeBGColor(c);
    if (colourOf("coBuyColorBground", c))
        BuyColor = c;
    if (colourOf("coSellColorBground", c))
        SellColor = c;
    if (colourOf("coBuyColorFground", c))
        setBidColumnColor(c);
    if (colourOf("SDataColor", c)) {
        SetBidSizeColumnColor(c);
        SetAskSizeColumnColor(c);
    } else {
        // SDataColor covers both size columns. Without it each has its own key, and a missing one
        // falls back on the colour its price column has at this point.
        TColor bid = m_bidColumnColor, ask = m_askColumnColor;
        colourOf("coBidSizeFontColor", bid);
        colourOf("coAskSizeFontColor", ask);
        SetBidSizeColumnColor(bid);
        SetAskSizeColumnColor(ask);
    }
    if (colourOf("coSellColorFground", c))
        setAskColumnColor(c);
    if (colourOf("coBground", c))
        MultiPricing->setColor(c);
    if (colourOf("coFground", c)) {
        MultiPricing->setFontColor(c);
        MultiPricing->setRowFontColor(0, c);
        // Columns without a colour of their own were given the old font colour one by one, so they
        // have to be set again.
        setColumnColor();
    }
    // The flash colour does not carry over from the former scheme: it returns to this value unless
    // the new scheme names one.
    FlashCellColor = 0x00DB8E00;
    colourOf("coMktFlashCellColor", FlashCellColor);
}

// ---------------------------------------------------------------------------------------
// Columns, widths, fonts

TcolList& TmultiPriceFr::editableColumns() {
    // Column edits go to the frame's own copy: the shared default set and a host's set stay
    // as other frames see them.
    if (!m_ownColumns || columns != m_ownColumns.get()) {
        // The copy is complete before it replaces the former one. From here on columns points to
        // it, so callers can change the result and then pass columns to setColList.
        auto copy = (columns ? *columns : *defaultColumnSet()).deepCopy();
        m_ownColumns = std::move(copy);
        columns = m_ownColumns.get();
    }
    return *m_ownColumns;
}

// Applies a column set to the grid, where column i of the grid is entry i of the set. Null means
// the shared default. The set is not taken over, so its owner must keep it alive while it is
// shown. Callers also pass the current set again to show their changes to it.
void TmultiPriceFr::setColList(TcolList* set) {
    if (!set)
        set = defaultColumnSet();
    if (set != m_ownColumns.get() && m_ownColumns) {
        // The frame's copy goes when a set of another owner is applied.
        TcolList* old = m_ownColumns.release();
        // The pointer moves to the new set before the old copy is deleted, so that it does not
        // point to freed memory in between.
        columns = set;
        delete old;
    }
    columns = set;
    MultiPricing->setColCount(columns->getCount());
    for (int i = 0; i < columns->getCount(); ++i) {
        PColinfo info = columns->getColInfo(i);
        if (info->IsVisible) {
            MultiPricing->setColAlignment(i, rt::TMyAlign(info->alignment));
            MultiPricing->setCells(i, 0, info->showLabel);
            MultiPricing->setColWidths(i, info->width);
        } else {
            // A hidden column keeps its place with width -1, so grid positions and set positions
            // still match.
            MultiPricing->setCells(i, 0, QString());
            MultiPricing->setColWidths(i, -1);
        }
    }
    // Editing rights, fonts and colours belong to column positions, so they are laid out anew
    // before the rows are written. The widths come last because they are measured from the new
    // texts.
    setEnterSymbol(enterSymbol);
    setColumnColor();
    if (!m_entries.empty()) {
        refreshEnterSymbolCol();
        refreshAll();
    }
    resizeColumns();
    if (m_headerEditMode) {
        // The data font of column 9 is the symbol font, which would turn its caption into glyphs
        // while the header is being edited.
        const int c = columns->indexOf(QStringLiteral("9"));
        if (c >= 0)
            MultiPricing->setCellFont(c, 0, MultiPricing->font());
    }
}

// Adapts a set to the current language and then shows it. It changes the entries of the set it is
// given, or of the current one for null; columns marked as custom keep their label and id.
void TmultiPriceFr::loadColList(TcolList* set) {
    if (!set)
        set = columns;
    bool found = false;
    for (int i = 0; i < set->getCount(); ++i) {
        PColinfo info = set->getColInfo(i);
        if (info->CustomColumn)
            continue;
        // The caption is looked up under the id the column came with, not the one chosen by
        // language below.
        const int before = info->attr;
        if (info->attr == 21 || info->attr == 36 || info->attr == 505)
            info->attr = CurrentLangID == 3 ? 505 : CurrentLangID == 2 ? 36 : 21;
        if (info->attr == 9998) {
            info->IsVisible = changeUIA;
            found = true;
        }
        info->showLabel = getResourceStr(info->showLabel, before);
    }
    // A set saved without the margin column gets one at its end when the switch is on. If it is
    // there already, only its visibility follows the switch.
    if (changeUIA && !found)
        set->AddColumn(9998, zubResourceString(QStringLiteral("zubLabelInitialMargin")),
                       rt::alRight, 0, -1, csNormal);
    setColList(set);
}

TcolList* TmultiPriceFr::LibLoadCollist(TcolList* set) {
    if (!set)
        return nullptr;
    for (int i = 0; i < set->getCount(); ++i) {
        PColinfo info = set->getColInfo(i);
        // Translates just the captions and, unlike loadColList, those of custom columns as well.
        // The same set is returned, changed in place.
        info->showLabel = getResourceStr(info->showLabel, info->attr);
    }
    return set;
}

void TmultiPriceFr::SetIniPrecision(int decimals) {
    IniPrecision = decimals;
    if (columns)
        for (int i = 0; i < columns->getCount(); ++i)
            columns->getColInfo(i)->precision = decimals;
}

QFont TmultiPriceFr::getTextFont() const {
    return MultiPricing->font();
}

void TmultiPriceFr::setTextFont(const QFont& font) {
    MultiPricing->setFont(font);
    MultiPricing->setDefaultRowHeight(PriceFrameRowHeight(font));
    // Data rows and header can have fonts of different size, so the header gets a height from its
    // own font.
    if (MultiPricing->FixedRows() > 0)
        MultiPricing->setRowHeights(0, PriceFrameRowHeight(getFixedFont()));
    // Each column holds a copy of the grid's font, so a new font reaches the cells only when the
    // column fonts are set again. Measuring and rewriting follow.
    setColumnColor();
    resizeColumns();
    refreshAll();
}

QFont TmultiPriceFr::getFixedFont() const {
    // While headers are edited there is no fixed row, and the grid's own font is the answer.
    return MultiPricing->FixedRows() > 0 ? MultiPricing->CellFont(0, 0) : MultiPricing->font();
}

void TmultiPriceFr::setFixedFont(const QFont& font) {
    for (int r = 0; r < MultiPricing->FixedRows(); ++r) {
        MultiPricing->setRowFont(r, font);
        MultiPricing->setRowHeights(r, PriceFrameRowHeight(font));
    }
    resizeColumns();
}

int TmultiPriceFr::getDefColWidth() const {
    return MultiPricing->DefaultColWidth();
}

void TmultiPriceFr::setDefColWidth(int width) {
    MultiPricing->setDefaultColWidth(width);
}

QFont TmultiPriceFr::measuringFont() const {
    const QFont header = getFixedFont(), data = getTextFont();
    auto size = [](const QFont& f) {
        // Qt gives a pixel size of -1 to a font set in points, so that one is converted at 96 dots
        // per inch: 12 points count as 16 pixels. When both are equal, the data font is used.
        return qAbs(f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0);
    };
    return size(header) > size(data) ? header : data;
}

void TmultiPriceFr::resizeColumns() {
    // There are three cases: automatic fitting does all the work itself, widths about to be loaded
    // must not be overwritten, and otherwise each column is measured here.
    if (IsAutoFitColumnWidth) {
        AutoFitColumnWidth(true);
        return;
    }
    if (LoadColWidth || !columns)
        return;
    const QFont f = measuringFont();
    for (int c = 0; c < MultiPricing->ColCount(); ++c) {
        if (MultiPricing->ColWidths(c) < 0)
            continue;
        PColinfo info = columns->getColInfo(c);
        // The column's width is read as a number of letters, at most 30, or 7 when none is given.
        // A width of 12 makes room for twelve capital Ms. Texts count with their first fifteen
        // characters, and the widest of all sets the measure.
        const int letters = qMin(30, info && info->width > 0 ? info->width : 7);
        int widest = MultiPricing->TextWidth(QString(letters, u'M'), &f);
        for (int r = 0; r < MultiPricing->RowCount(); ++r)
            widest = qMax(widest, MultiPricing->TextWidth(MultiPricing->Cells(c, r).left(15), &f));
        // The measure is the least a column takes: a longer name than fifteen characters
        // (a spread's two months) is shown whole, as wide as the grid draws it.
        MultiPricing->setColWidths(c, qMax(widest + 2, MultiPricing->ContentWidth(c)));
    }
}

void TmultiPriceFr::fitColumn(int c, bool headerInMeasuringFont) {
    PColinfo info = columns->getColInfo(c);
    if (!info)
        return;
    // The arrow is a single glyph, so its column has a fixed width.
    if (info->attr == 50) {
        MultiPricing->setColWidths(c, 15);
        return;
    }
    const QFont header = headerInMeasuringFont ? measuringFont() : getFixedFont();
    const QFont data = getTextFont();
    int widest = info->width > 0 ? info->width : 7;
    for (int r = 0; r < MultiPricing->RowCount(); ++r)
        widest = qMax(widest, MultiPricing->TextWidth(MultiPricing->Cells(c, r),
                                                      r == 0 ? &header : &data));
    // Never narrower than the cells as the grid draws them (a column's own font, the blanks
    // that line a whole figure up with its neighbours' decimals): the fit runs after every
    // tick, and a fit below that width would cut a figure until the next paint widened it.
    MultiPricing->setColWidths(c, qMax(widest + 2, MultiPricing->ContentWidth(c)));
}

void TmultiPriceFr::widenClippedColumns() {
    // A name or figure cut at its column's edge reads as another value: the column grows to
    // what it shows, unless the user gave it its width by hand.
    for (int c = 0; c < MultiPricing->ColCount(); ++c) {
        const int width = MultiPricing->ColWidths(c);
        // A width of zero or less means a hidden column, which must not appear because of its
        // contents.
        if (width <= 0 || m_userSizedAttrs.contains(attrOfColumn(c)))
            continue;
        const int needed = MultiPricing->ContentWidth(c);
        if (needed > width)
            MultiPricing->setColWidths(c, needed);
    }
}

void TmultiPriceFr::AutoFitColumnWidth(bool all) {
    if (!columns)
        return;
    if (all) {
        // Covers the whole grid after a change of font, columns or rows. Without the flag just the
        // queued columns are fitted, which is what the timer asks for.
        for (int c = 0; c < MultiPricing->ColCount() && c < columns->getCount(); ++c)
            fitColumn(c, false);
        return;
    }
    for (const QString& text : std::as_const(autoFitColumns)) {
        const int c = text.toInt();
        if (c >= 0 && c < columns->getCount())
            fitColumn(c, true);
    }
    // The two queues must be emptied together: queueAutoFit skips an attribute still found in
    // autoFitAttrs, so one left there would not be fitted again.
    autoFitColumns.clear();
    autoFitAttrs.clear();
}

void TmultiPriceFr::queueAutoFit(int col) {
    autoFitPending = true;
    PColinfo info = columns ? columns->getColInfo(col) : nullptr;
    // An attribute is queued once until the next fit, so a busy column that changes many times a
    // second is measured once per timer tick.
    if (!info || autoFitAttrs.contains(info->attr))
        return;
    autoFitAttrs.insert(info->attr, info);
    if (!autoFitColumns.contains(QString::number(col)))
        autoFitColumns.append(QString::number(col));
}

void TmultiPriceFr::SetAutoFitColumnWidth(bool on) {
    // Only starts or stops the timer as needed; the widths change with the next new text or full
    // fit.
    IsAutoFitColumnWidth = on;
    updateCellTimer();
}

void TmultiPriceFr::ChooseFont() {
    if (!action(QStringLiteral("ChangeFont"))->isVisible())
        return;
    // The place of the last mouse press decides: on the header the header font is offered,
    // anywhere else the data font. The host hears only about the data font.
    const QPoint cell = MultiPricing->MouseToCell(QPoint(lastMouseX, lastMouseY));
    if (cell.y() >= 0 && cell.y() < MultiPricing->FixedRows()) {
        QFont f = getFixedFont();
        if (KX2FontDialog(f, this))
            setFixedFont(f);
        return;
    }
    QFont f = getTextFont();
    if (KX2FontDialog(f, this)) {
        setTextFont(f);
        if (OnTextFontChanged)
            OnTextFontChanged(this);
    }
}

std::shared_ptr<Tcolinfo> TmultiPriceFr::newColumnFromDialog(TAttrObject* item) {
    auto definition = std::make_shared<Tcolinfo>();
    TColumnDlg dialog(this);
    dialog.setWindowTitle(action(QStringLiteral("AddColAction"))->text());
    dialog.Column->setData(item);
    // The dialog shares this object and fills it in directly, so it holds the user's choices once
    // the dialog is accepted. Cancelling returns null.
    dialog.Column->setColinfo(definition);
    if (KX2ShowModal(dialog) != QDialog::Accepted)
        return nullptr;
    definition->CustomColumn = true;
    return definition;
}

std::shared_ptr<Tcolinfo> TmultiPriceFr::editedColumnFromDialog(TAttrObject* item, int col) {
    PColinfo original = columns->getColInfo(col);
    auto copy = std::make_shared<Tcolinfo>();
    // The dialog works on a copy, so cancelling leaves the column as it was.
    copy->Assign(*original);
    TColumnDlg dialog(this);
    dialog.setWindowTitle(action(QStringLiteral("ChangeColAction"))->text());
    dialog.Column->setData(item);
    dialog.Column->setColinfo(copy);
    // The attribute of the symbol column cannot be changed. The list finds that column by its id,
    // and without it nobody could type or see a symbol.
    if (original->attr == -1)
        dialog.Column->attrCombo->setEnabled(false);
    if (KX2ShowModal(dialog) != QDialog::Accepted)
        return nullptr;
    // Changing just the precision or alignment does not mark the column as custom, so its caption
    // still follows the language.
    if (copy->showLabel != original->showLabel || copy->attr != original->attr)
        copy->CustomColumn = true;
    return copy;
}

void TmultiPriceFr::AddColExecute() {
    // The dialog needs the values of a real row to work with, so a row with data has to be
    // selected.
    TAttrObject* item = itemAt(MultiPricing->Row() - 1);
    if (!item) {
        KX2ShowMessage(zubResourceString(QStringLiteral("RES_SelRowWithData")));
        return;
    }
    const std::shared_ptr<Tcolinfo> definition = newColumnFromDialog(item);
    if (!definition)
        return;
    // The new column goes in at the selected one, which moves to the right. With AddtoFirstCol on,
    // position 0 becomes 1 and the first column stays first.
    int at = MultiPricing->Col();
    if (AddtoFirstCol && at == 0)
        at = 1;
    editableColumns().insertColInfo(at, QString::number(definition->attr), definition);
    // editableColumns has just pointed columns at the frame's own copy, so this applies the
    // changed set and not the one shown before.
    setColList(columns);
}

void TmultiPriceFr::ChangeColExecute() {
    const int col = MultiPricing->Col();
    TAttrObject* item = itemAt(MultiPricing->Row() - 1);
    if (col < 0 || !item || !columns || col >= columns->getCount())
        return;
    const std::shared_ptr<Tcolinfo> copy = editedColumnFromDialog(item, col);
    if (!copy)
        return;
    TcolList& own = editableColumns();
    own.getColInfo(col)->Assign(*copy);
    own.setColInfo(col, own.getColInfo(col));
    setColList(columns);
}

void TmultiPriceFr::RemoveColExecute() {
    const int col = MultiPricing->Col();
    if (col < 0 || !columns)
        return;
    // The symbol column and the last remaining column cannot be removed.
    if ((col == 0 && columns->getCount() == 1) || attrOfColumn(col) == -1) {
        KX2ShowMessage(zubResourceString(QStringLiteral("RES_CanNotDelCol")));
        return;
    }
    editableColumns().deleteColInfo(col);
    setColList(columns);
}

// Switches the header row between captions and editable cells. OnBeforeEditMode comes before any
// change and EditModeEvent after the last one, so the host can act at either end.
void TmultiPriceFr::applyHeaderEditMode(bool on) {
    if (OnBeforeEditMode)
        OnBeforeEditMode(this, on);
    // With no fixed row, row 0 behaves like data and its cells can be selected and edited.
    MultiPricing->setFixedRows(on ? 0 : 1);
    if (on)
        MultiPricing->setEditing(true);
    const int sc = symbolCol();
    // During header editing every column can be typed in; afterwards just the symbol column, and
    // only if symbols may be entered.
    for (int c = 0; c < MultiPricing->ColCount(); ++c)
        MultiPricing->setColEditable(c, on || (enterSymbol && c == sc));
    // The header is a fixed row again, so its font and height are applied to it once more.
    if (!on)
        setFixedFont(getFixedFont());
    for (const char* name : {"AddColAction", "ChangeColAction", "RemoveColAction"}) {
        action(QLatin1String(name))->setVisible(on);
        action(QLatin1String(name))->setEnabled(on);
    }
    const int c9 = columns ? columns->indexOf(QStringLiteral("9")) : -1;
    if (c9 >= 0)
        MultiPricing->setCellFont(c9, 0, on ? MultiPricing->font() : getFixedFont());
    m_headerEditMode = on;
    if (EditModeEvent)
        EditModeEvent(this, on);
}

void TmultiPriceFr::EditActionExecute() {
    const QPoint cell = MultiPricing->MouseToCell(QPoint(lastMouseX, lastMouseY));
    QAction* edit = action(QStringLiteral("EditAction"));
    // Header editing cannot be started from a click on the header itself or outside the cells, but
    // it can be ended from anywhere. Qt has already flipped the check mark by now, so it is set
    // back to the real state in both cases.
    if (cell.y() < 1 && !m_headerEditMode) {
        KX2ShowMessage(zubResourceString(QStringLiteral("RES_EditCol")));
        edit->setChecked(m_headerEditMode);
        return;
    }
    applyHeaderEditMode(!m_headerEditMode);
    edit->setChecked(m_headerEditMode);
}

void TmultiPriceFr::MultiPricingColMove(int from, int to) {
    if (!columns)
        return;
    int final = to;
    // With MoveFirstCol on, the first column stays where it is. Dropping column 3 at position 0
    // puts it at 1 instead, and dragging the first column away is undone, which the -1 marks so
    // that the set stays unchanged. The grid has already made its move, so these calls correct it.
    if (MoveFirstCol) {
        if (to == 0) {
            MultiPricing->moveColumn(0, 1);
            final = 1;
        } else if (from == 0) {
            MultiPricing->moveColumn(to, 0);
            final = -1;  // the first column went back
        }
        MultiPricing->resetColFont(from);
        MultiPricing->resetColFont(qMax(0, final));
    }
    if (final >= 0) {
        TcolList& own = editableColumns();
        // The entry and its key are kept before the deletion and go in again at the new place.
        // setColList then brings captions, colours and texts in line with the new order.
        PColinfo info = own.getColInfo(from);
        const QString key = own.keyAt(from);
        own.deleteColInfo(from);
        own.insertColInfo(final, key, info);
    }
    setColList(columns);
    if (OnColumnsChanged)
        OnColumnsChanged(this);
}

// ---------------------------------------------------------------------------------------
// Form data

QString LibColToStr(TColor colour) {
    // Always eight hex digits after the dollar sign: 0x00FF9988 becomes "$00FF9988". The unsigned
    // cast keeps a colour with the top bit set from being written with a minus.
    return QStringLiteral("$%1").arg(quint32(colour), 8, 16, QLatin1Char('0')).toUpper();
}

QString LibColWidthToString(const rt::TStringGrid& grid) {
    QStringList widths;
    // A hidden column is written as -1, which LibColWidthFromString later skips, so the positions
    // in the text still match the columns.
    for (int c = 0; c < grid.ColCount(); ++c)
        widths << QString::number(grid.ColWidths(c) <= 0 ? -1 : grid.ColWidths(c));
    return widths.join(u',');
}

bool LibColWidthFromString(rt::TStringGrid& grid, const QString& text, QString& message) {
    const QStringList items = rt::splitCommaText(text);
    // The widths belong to positions, so a text with another number of columns is refused whole
    // and the caller gets a message.
    if (items.size() != grid.ColCount()) {
        message = QStringLiteral("The count of columns is not the same.");
        return false;
    }
    for (int c = 0; c < grid.ColCount(); ++c) {
        int width = 0;
        // A column hidden now stays hidden, and an entry that is not a positive number leaves its
        // column as it is: "80,-1,60" sets the first and the third of three.
        if (grid.ColWidths(c) >= 0 && rt::TryStrToInt(rt::Trim(items[c]), width) && width > 0)
            grid.setColWidths(c, width);
    }
    return true;
}

void LibSplitStrToList(const QString& text, const QString& separator, QStringList& list) {
    // An empty separator means no splitting. Either way the parts are added behind what the list
    // already holds.
    if (separator.isEmpty()) {
        list << text;
        return;
    }
    list << text.split(separator);
}

QString TmultiPriceFr::getFormData() const {
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("SecondaryColor=") + LibColToStr(m_secondaryColor));
    pairs.Add(QStringLiteral("SelectedCellColor=") + LibColToStr(rt::clSilver));
    pairs.Add(QStringLiteral("AlternateColor=") + LibColToStr(m_alternateColor));
    pairs.Add(QStringLiteral("BidColumnColor=") + LibColToStr(m_bidColumnColor));
    pairs.Add(QStringLiteral("AskColumnColor=") + LibColToStr(m_askColumnColor));
    // The widths contain commas themselves, so they depend on CommaText and SetCommaText to bring
    // them back as one value.
    pairs.Add(QStringLiteral("ColWidths=") + LibColWidthToString(*MultiPricing));
    return pairs.CommaText();
}

void TmultiPriceFr::setFormData(const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString widths = pairs.Values(QStringLiteral("ColWidths"));
    // Of the saved text only the widths are used, and only when the host has asked for them
    // through LoadColWidth.
    if (!LoadColWidth)
        return;
    QString message;
    const bool ok = LibColWidthFromString(*MultiPricing, widths, message);
    // The request counts for one load. It must be cleared before resizeColumns, which does nothing
    // while it stands, so that a text that does not fit leads to measured widths.
    LoadColWidth = false;
    if (!ok)
        resizeColumns();
}

// ---------------------------------------------------------------------------------------
// Menus, mouse and typed symbols

void TmultiPriceFr::setMenuEntry(const char* actionName, bool on, const char* separator) {
    action(QLatin1String(actionName))->setVisible(on);
    if (separator)
        action(QLatin1String(separator))->setVisible(on);
}

void TmultiPriceFr::SetAddPriceMenu(bool on) { setMenuEntry("AddPriceAction", on, "N2"); }
void TmultiPriceFr::SetRemovePriceMenu(bool on) { setMenuEntry("RemovePriceAction", on, "N2"); }
void TmultiPriceFr::SetClearPriceMenu(bool on) { setMenuEntry("ClearPriceListAction", on, "N2"); }
void TmultiPriceFr::SetRenamePriceListMenu(bool on) {
    setMenuEntry("RenamePriceListAction", on, "N2");
}
void TmultiPriceFr::SetEnterFutureMenu(bool on) {
    setMenuEntry("ShowEnterFutureAction", on, "N4");
}
void TmultiPriceFr::SetRadarARivirMenu(bool on) {
    setMenuEntry("ShowRadarARivirAction", on, "N4");
}
void TmultiPriceFr::SetPriceDepthMenu(bool on) {
    // The host's choice is kept apart from the action's visibility, because
    // MultiPricingContextPopup changes the visibility for each row. The other ...MenuPopup
    // switches work the same way.
    PriceDepthMenuPopup = on;
    setMenuEntry("ShowPriceDepthAction", on, "N1");
}
void TmultiPriceFr::SetOrderDepthMenu(bool on) {
    OrderDepthMenuPopup = on;
    setMenuEntry("ShowOrderDepthAction", on, "N1");
}
void TmultiPriceFr::SetTickMenu(bool on) {
    TickMenuPopup = on;
    setMenuEntry("ShowTickAction", on, "N1");
}
void TmultiPriceFr::SetVintrelMenu(bool on) { setMenuEntry("ShowVintrelAction", on, "N1"); }
void TmultiPriceFr::SetQuoteRequestMenu(bool on) {
    QuoteRequestMenuPopup = on;
    setMenuEntry("ShowQuoteRequestAction", on, "N1");
}
void TmultiPriceFr::SetOptionsMenu(bool on) {
    OptionsMenuPopup = on;
    setMenuEntry("ShowOptionsAction", on, "N1");
}
void TmultiPriceFr::SetOptionCalculatorMenu(bool on) {
    OptionCalculatorMenuPopup = on;
    setMenuEntry("CabrosyulatorAction", on, nullptr);
}
void TmultiPriceFr::SetProductInfoMenu(bool on) { setMenuEntry("ProductInfoAction", on, "N3"); }
void TmultiPriceFr::SetContractInfoMenu(bool on) {
    setMenuEntry("ContractInfoAction", on, "N3");
}
void TmultiPriceFr::SetPriceAlertMenu(bool on) {
    setMenuEntry("priceAlertAction", on, "N1");
    action(QStringLiteral("priceAlertAction"))->setEnabled(on);
}

void TmultiPriceFr::MultiPricingContextPopup(const QPoint&) {
    const int row = MultiPricing->Row();
    auto show = [this](const char* name, bool on) { action(QLatin1String(name))->setVisible(on); };
    // The selected row decides what the menu offers; a right click on a data row has selected it
    // in OnMouseDown. A command appears only if the host has set a handler for it and switched it
    // on.
    if (row >= 1 && row <= int(m_entries.size())) {
        TAttrObject* item = m_entries[row - 1].item;
        const QString type = item ? item->getValue(22) : QString();
        // Rows of a type other than 2 and 3, and rows without an item, are offered the price depth
        // but not the other commands handled here.
        if (type != QLatin1String("2") && type != QLatin1String("3")) {
            if (OnMenuShowPriceDepth && PriceDepthMenuPopup)
                show("ShowPriceDepthAction", true);
            show("ShowTickAction", false);
            if (OnMenuShowOrderDepth && OrderDepthMenuPopup)
                show("ShowOrderDepthAction", false);
            if (OnMenuShowQuoteRequest && QuoteRequestMenuPopup)
                show("ShowQuoteRequestAction", false);
            if (OnMenuShowOptions && OptionsMenuPopup)
                show("ShowOptionsAction", false);
            if (OnMenuShowCabrosyulator && OptionCalculatorMenuPopup)
                show("CabrosyulatorAction", false);
            return;
        }
        if (OnMenuShowPriceDepth && PriceDepthMenuPopup)
            show("ShowPriceDepthAction", true);
        if (OnMenuShowOrderDepth && OrderDepthMenuPopup)
            show("ShowOrderDepthAction", true);
        if (OnMenuShowTick && TickMenuPopup)
            show("ShowTickAction", true);
        if (OnMenuShowQuoteRequest && QuoteRequestMenuPopup)
            show("ShowQuoteRequestAction", true);
        if (OnMenuShowOptions && OptionsMenuPopup)
            show("ShowOptionsAction", true);
        // The calculator is for options, type 3, and not for a combination with a slash in value
        // 0. The type test also guards the item pointer, since a null item has an empty type.
        show("CabrosyulatorAction", OnMenuShowCabrosyulator && type == QLatin1String("3") &&
                                        !item->getValue(0).contains(u'/') &&
                                        OptionCalculatorMenuPopup);
        return;
    }
    show("ShowPriceDepthAction", false);
    show("ShowTickAction", false);
    show("ShowOrderDepthAction", false);
    show("CabrosyulatorAction", false);
}

void TmultiPriceFr::OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos,
                                bool doubleClick) {
    // Kept for later: the font and edit commands ask where the last press was, and the end of a
    // row drag compares its height with this one.
    lastMouseX = pos.x();
    lastMouseY = pos.y();
    const QPoint cell = MultiPricing->MouseToCell(pos);
    // A right click selects its cell first, so that the menu about to open acts on the row under
    // the mouse.
    if (button == Qt::RightButton && cell.y() >= 1)
        MultiPricing->SelectCell(cell.x(), cell.y());
    if (button != Qt::LeftButton)
        return;
    if (doubleClick) {
        if (doubleClickCopy)
            DoCopyPrice(mods, pos);
        TAttrObject* item = itemAt(MultiPricing->Row() - 1);
        if (OnDblClickGridEvent && MultiPricing->Row() >= 1 && item) {
            int attr = attrOfColumn(MultiPricing->Col());
            // The symbol column is reported to the host as attribute 0. Holding Ctrl, or
            // DisableSymbolSelect, suppresses that column only.
            if (attr == -1)
                attr = 0;
            if (!(((mods & Qt::ControlModifier) || DisableSymbolSelect) && attr == 0))
                OnDblClickGridEvent(this, item->key, attr);
        }
    } else {
        DoCopyPrice(mods, pos);
    }
    if (cell.y() >= 1 && cell.y() <= int(m_entries.size())) {
        // A press in column 9 only arms the refresh, which happens on release. A press on a filled
        // row elsewhere may be the start of a row drag; blank rows cannot be dragged.
        const bool refreshColumn = attrOfColumn(cell.x()) == 9;
        if (refreshColumn)
            refreshClickArmed = true;
        else if (IsAllowRowMove && !m_entries[cell.y() - 1].symbol.isEmpty()) {
            rowDragging = true;
            dragSourceRow = cell.y();
        }
    }
}

void TmultiPriceFr::DoCopyPrice(Qt::KeyboardModifiers mods, QPoint pos) {
    const QPoint cell = MultiPricing->MouseToCell(pos);
    // The click must be on a data cell, so the header and the empty area copy nothing. The item
    // and the attribute are then taken from the grid's current row and column.
    if (cell.x() < 0 || cell.y() < MultiPricing->FixedRows() || cell.y() < 1)
        return;
    TAttrObject* item = itemAt(MultiPricing->Row() - 1);
    if (MultiPricing->Row() < 1 || !item)
        return;
    int attr = attrOfColumn(MultiPricing->Col());
    if (attr == -1)
        attr = 0;
    if (((mods & Qt::ControlModifier) || DisableSymbolSelect) && attr == 0)
        return;
    // With implied prices shown, the host gets the id of the implied figure, 175 to 178, in place
    // of 1, 16, 2 or 19.
    if (IsShowImpliedPrice) {
        switch (attr) {
        case 1: attr = 175; break;
        case 16: attr = 176; break;
        case 2: attr = 177; break;
        case 19: attr = 178; break;
        default: break;
        }
    }
    if (OnSelect)
        OnSelect(item, attr, false);
    defaultSelection.DispatchSelect(item, attr, false);
}

void TmultiPriceFr::MultiPricingMouseMove(Qt::KeyboardModifiers, QPoint) {
    if (!IsAllowRowMove)
        return;
    if (rowDragging)
        MultiPricing->setCursor(Qt::DragMoveCursor);
    else if (refreshClickArmed)
        MultiPricing->setCursor(Qt::BusyCursor);
    else
        MultiPricing->unsetCursor();
}

void TmultiPriceFr::MultiPricingMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers,
                                        QPoint pos) {
    const QPoint cell = MultiPricing->MouseToCell(pos);
    const int row = cell.y();
    // The refresh goes out only if press and release are both in column 9; the row of the release
    // is the one refreshed.
    if (row >= 1 && row <= int(m_entries.size()) && columns && cell.x() < columns->getCount() &&
        refreshClickArmed && attrOfColumn(cell.x()) == 9) {
        MultiPricing->setCursor(Qt::BusyCursor);
        const QString symbol = m_entries[row - 1].symbol;
        if (!symbol.isEmpty())
            if (TPriceSource* source = TPriceSource::last())
                source->RefreshOf(symbol);
        refreshClickArmed = false;
        MultiPricing->unsetCursor();
        return;
    }
    // A release anywhere else cancels the armed refresh.
    refreshClickArmed = false;
    if (!(IsAllowRowMove && button == Qt::LeftButton && rowDragging))
        return;
    rowDragging = false;
    MultiPricing->unsetCursor();
    const int target = row;  // -1 below the last row
    const int source = dragSourceRow;
    // The move needs another row as target and a release inside the frame. A target without a row
    // number is accepted only at or below the height of the press, so dragging up onto the header
    // changes nothing.
    if (!((target > 0 || pos.y() >= lastMouseY) && target != source && source >= 1 &&
          source <= int(m_entries.size()) && pos.x() >= 0 && pos.x() <= width() &&
          pos.y() >= 0 && pos.y() <= height()))
        return;
    Entry moved = m_entries[source - 1];
    m_entries.erase(m_entries.begin() + (source - 1));
    // The index counts after the entry has been taken out. Dragging row 1 to row 3 in A, B, C, D
    // leaves B, C, D and inserts at 2, giving B, C, A, D, so A ends in row 3. A release below the
    // list puts the entry at the end.
    int index;
    const int count = int(m_entries.size());
    if (target < 0 && pos.y() > lastMouseY)
        index = count;
    else if (count < target)
        index = count;
    else
        index = target - 1;
    index = qBound(0, index, count);
    m_entries.insert(m_entries.begin() + index, moved);
    // The grid row makes the same move as the entry, and the stripes are then drawn again, because
    // a moved row would bring its old shade along.
    MultiPricing->moveRow(source, qMin(index + 1, MultiPricing->RowCount() - 1));
    setAlternateColor(m_alternateColor);
    setSecondaryColor(m_secondaryColor);
}

void TmultiPriceFr::DispatchInputNewSym(int index, const QString& text) {
    const QString symbol = normalizeSymbol(text);
    // Must be called before setSymbol, as it compares the typed text with the symbol still in the
    // list. A text that means the same symbol is not reported to the host.
    if (getSymbol(index) == symbol)
        return;
    if (OnSymbolsChanged)
        OnSymbolsChanged(symbol);
}

void TmultiPriceFr::MultiPricingKeyUp(int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const int row = MultiPricing->Row();
    // Enter in the header stores the caption in the frame's own column set, and no symbol is
    // looked at.
    if (m_headerEditMode && row == 0) {
        PColinfo info = columns ? columns->getColInfo(MultiPricing->Col()) : nullptr;
        if (info)
            editableColumns().getColInfo(MultiPricing->Col())->showLabel =
                MultiPricing->EditorMode() ? MultiPricing->EditorText()
                                           : MultiPricing->Cells(MultiPricing->Col(), 0);
        return;
    }
    if (row < 1 || MultiPricing->Col() != symbolCol() || symbolCol() < 0)
        return;
    // If the editor is still open, its text has not yet reached the cell, so it is read from the
    // editor. Symbols are taken in upper case.
    const QString text = (MultiPricing->EditorMode() ? MultiPricing->EditorText()
                                                     : MultiPricing->Cells(symbolCol(), row))
                             .toUpper();
    if (!typedSymbolIsSafe(text)) {
        MultiPricing->HideEditor(false);
        MultiPricing->setCells(symbolCol(), row, getSymbol(row - 1));
        return;
    }
    DispatchInputNewSym(row - 1, text);
    setSymbol(row - 1, text);
}

void TmultiPriceFr::ChangeSymbol(int col, int row) {
    const QString text = MultiPricing->Cells(col, row);
    // An empty cell is not handled here; MultiPricingAfterEdit decides whether its row goes.
    if (row <= 0 || text.isEmpty())
        return;
    if (!typedSymbolIsSafe(text)) {
        MultiPricing->setCells(col, row, getSymbol(row - 1));
        return;
    }
    // The same entry may already have been taken on the Enter key. The symbol then matches the
    // list, and both calls return without doing anything.
    DispatchInputNewSym(row - 1, text.toUpper());
    setSymbol(row - 1, text.toUpper());
}

void TmultiPriceFr::MultiPricingAfterEdit(int col, int row) {
    // Captions are handled while they are typed, by the OnSetEditText handler.
    if (m_headerEditMode && row == 0)
        return;
    ChangeSymbol(col, row);
    const int sc = symbolCol();
    const bool symbolColumn = col == sc || !columns || col >= columns->getCount();
    // A symbol wiped out by the user removes its row, but not in the last grid row, which stays
    // for new input, nor below the end of the list.
    if (symbolColumn && row >= 1 && row != MultiPricing->RowCount() - 1 &&
        row <= int(m_entries.size()) && rt::Trim(MultiPricing->Cells(col, row)).isEmpty()) {
        removeEntry(row - 1);
        // The current row now holds another entry, so its symbol is written again over the emptied
        // text.
        const int current = MultiPricing->Row();
        if (sc >= 0 && current >= 1)
            MultiPricing->setCells(sc, current, getSymbol(current - 1));
    }
}

void TmultiPriceFr::EditPriceAlert() {
    // In the new model the host opens the alert dialog itself; otherwise the shared alert form
    // does, if there is one.
    if (IsNewPriceAlertModel) {
        if (OnMenuShowPriceAlert)
            OnMenuShowPriceAlert(this, GetSelectedSymbol());
    } else if (Alert_Form) {
        Alert_Form->editSymbol(GetSelectedSymbol());
    }
}

// Defines one menu handler per use: it hands the selected symbol to the host's event and does
// nothing when none is set. The symbol is empty if the selected row has no item.
#define KX2_SHOW_HANDLER(Handler, Event)            \
    void TmultiPriceFr::Handler() {                 \
        if (Event)                                  \
            Event(this, GetSelectedSymbol());       \
    }
KX2_SHOW_HANDLER(OnShowPriceDepth, OnMenuShowPriceDepth)
KX2_SHOW_HANDLER(OnShowTick, OnMenuShowTick)
KX2_SHOW_HANDLER(ShowOrderDepthActionExecute, OnMenuShowOrderDepth)
KX2_SHOW_HANDLER(ShowEnterFutureActionExecute, OnMenuShowEnterFuture)
KX2_SHOW_HANDLER(ShowRadarARivirActionExecute, OnMenuShowRadarARivir)
KX2_SHOW_HANDLER(ShowQuoteRequestActionExecute, OnMenuShowQuoteRequest)
KX2_SHOW_HANDLER(ShowOptionsActionExecute, OnMenuShowOptions)
KX2_SHOW_HANDLER(ProductInfoActionExecute, OnMenuShowProductInfo)
KX2_SHOW_HANDLER(CabrosyulatorActionExecute, OnMenuShowCabrosyulator)
#undef KX2_SHOW_HANDLER

void TmultiPriceFr::ShowVintrelActionExecute() {
    // The command also has a shortcut, so it is ignored while its menu entry is hidden.
    if (action(QStringLiteral("ShowVintrelAction"))->isVisible() && OnMenuShowVintrel)
        OnMenuShowVintrel(this, GetSelectedSymbol());
}

void TmultiPriceFr::ContractInfoActionExecute() {
    if (OnMenuShowContractInfo)
        OnMenuShowContractInfo(this, GetSelectedSeries());
}

void TmultiPriceFr::RenamePriceListActionExecute() {
    // The sender is null here and the text empty, so a handler for this event must not rely on
    // either.
    if (OnMenuRenamePriceList)
        OnMenuRenamePriceList(nullptr, QString());
}

void TmultiPriceFr::AddPriceActionExecute() {
    if (!action(QStringLiteral("AddPriceAction"))->isVisible())
        return;
    QString answer;
    if (!KX2InputQuery(zubResourceString(QStringLiteral("res_InputProduct")),
                       zubResourceString(QStringLiteral("res_Symbol")), answer) ||
        answer.isEmpty())
        return;
    if (!typedSymbolIsSafe(answer)) {
        KX2ShowMessage(QStringLiteral("Invalid symbol"));
        return;
    }
    // RowCount - 2 is the list index of the last grid row: with five rows, index 3 in row 4. With
    // autoExpand on, that is the blank row setSymbol keeps below the list.
    setSymbol(MultiPricing->RowCount() - 2, answer);
    if (OnSymbolsChanged)
        OnSymbolsChanged(answer);
}

void TmultiPriceFr::RemovePriceActionExecute() {
    if (!action(QStringLiteral("RemovePriceAction"))->isVisible())
        return;
    if (!askYesNo(zubResourceString(QStringLiteral("res_RemoveProInfo")),
                  zubResourceString(QStringLiteral("res_RemoveProduct"))))
        return;
    const int row = MultiPricing->Row();
    // The question comes first, and the row is then checked against the list, so confirming on the
    // header or below the last entry removes nothing. An empty symbol either deletes the row or
    // blanks it, as setSymbol decides.
    if (row >= 1 && row <= int(m_entries.size()))
        setSymbol(row - 1, QString());
    if (OnSymbolsChanged)
        OnSymbolsChanged(QString());
}

void TmultiPriceFr::ClearPriceListActionExecute() {
    if (!askYesNo(zubResourceString(QStringLiteral("res_ClearPrcListInfo")),
                  zubResourceString(QStringLiteral("res_ClearPriceList"))))
        return;
    clear();
    if (isVisible())
        setFocus();
    // The empty text tells the host that the list has changed without naming a symbol.
    if (OnSymbolsChanged)
        OnSymbolsChanged(QString());
}

// ---------------------------------------------------------------------------------------
// Stand-alone window

TMultiPriceFm::TMultiPriceFm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("MultiPriceFm"));
    // Closing the window deletes it together with its frame, so it has to be created with new, and
    // pointers to it end with the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("MultiQuote"));
    resize(640, 240);
    multiPrice = new TmultiPriceFr(this);
    multiPrice->setObjectName(QStringLiteral("multiPrice"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(multiPrice);
    // The list is built by typing: each filled last row brings a new blank one, and the symbol
    // column accepts input.
    multiPrice->autoExpand = true;
    multiPrice->setEnterSymbol(true);
    QFont f(QStringLiteral("Fixedsys"));
    f.setPixelSize(16);
    multiPrice->setTextFont(f);
}

QString TMultiPriceFm::getFormData() const {
    rt::TStringList pairs;
    pairs.SetCommaText(multiPrice->getFormData());
    // The frame's text covers colours and widths but not symbols, so the window adds them as one
    // more pair.
    pairs.Add(QStringLiteral("Symbols=") + multiPrice->getCommaSymbols());
    return pairs.CommaText();
}

void TMultiPriceFm::setFormData(const QString& text) {
    multiPrice->setFormData(text);
    // getFormData always writes SecondaryColor, so its absence marks a text that is nothing but a
    // list of symbols, and it is then read as such.
    if (text.contains(QLatin1String("SecondaryColor"))) {
        rt::TStringList pairs;
        pairs.SetCommaText(text);
        multiPrice->setCommaSymbols(pairs.Values(QStringLiteral("Symbols")));
    } else {
        multiPrice->setCommaSymbols(text);
    }
}

void TMultiPriceFm::SetLoadColWidth(bool on) {
    m_loadColWidth = on;
    // The frame clears its flag after one load, while the window's own value stays as it was set.
    multiPrice->LoadColWidth = on;
}
