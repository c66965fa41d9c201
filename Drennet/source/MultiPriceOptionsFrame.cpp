/*
 * Builds and runs an option ladder: calls left and puts right of a strike column, with a row for
 * the underlying above them. Data flows from setExch through the exchange's list to FillUnderlyer,
 * from setSymbol through the options list to processUndComplete, and from monthChange to
 * setMonthFilter, which fills the rows. Answers of the price source may come at once or later, so
 * these steps are handlers kept by follow and followList, and several first check that the answer
 * still fits the current choice. Column changes are made in m_colList and take effect through
 * setColList.
 */
#include "MultiPriceOptionsFrame.h"

#include "ColorScheme.h"
#include "ElidedLineEdit.h"
#include "FennickSet.h"
#include "MapManager.h"
#include "OptionsPriceFr.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "eButton.h"
#include "multiPriceFormat.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "zubBodData.h"
#include "zubIni.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using Fennick::TColorCombobox;

namespace {

// Tolerance for comparing prices: a difference of up to 0.000001 counts as equal, and a price
// smaller than this counts as no price.
constexpr double kEpsilon = 0.000001;

// One item can be followed for several reasons at once, for instance as the nearest price and as
// the underlying. The role tells these apart, so ending one leaves the other running.
enum ItemRole { roleExchange, roleName, roleNearest, roleUnderlying, roleStatic, roleSeries };
enum ListRole { roleExchangeList, roleCategory, roleFutures, roleOptions, roleVolatility };

QString res(const char* name) {
    return zubResourceString(QLatin1String(name));
}

// The slot is static, so the sender is shared by the frames of the process and outlives the frame
// that created it, until resetSharedSender empties the slot.
std::unique_ptr<TOrderSender>& sharedSenderSlot() {
    static std::unique_ptr<TOrderSender> sender;
    return sender;
}

// Owns the items that setMonthFilter enters in UnderlyerSymbolList. Nothing here takes one out
// again, so those plain pointers hold for the rest of the run and a start-of-day record is parsed
// once per underlyer.
std::vector<std::unique_ptr<TAttrObject>>& underlyerItemStore() {
    static std::vector<std::unique_ptr<TAttrObject>> store;
    return store;
}

// State 1 is what the frame takes as live, and drawing the underlying row requires it. hasData
// also accepts state 3, which is enough to read a static image. A missing source or item fails
// both tests.
bool isLive(TPriceSource* source, TAttrObject* item) {
    return source && item && source->stateOf(item) == 1;
}

bool hasData(TPriceSource* source, TAttrObject* item) {
    const int state = source && item ? source->stateOf(item) : 0;
    return state == 1 || state == 3;
}

// Expects a box that is already in order. The text goes before the first item that is not less
// than it, so an equal text would be added a second time; the caller looks with findText first.
void insertSorted(QComboBox* box, const QString& text) {
    int at = 0;
    while (at < box->count() && box->itemText(at) < text)
        ++at;
    box->insertItem(at, text);
}

}  // namespace

QHash<QString, TAttrObject*>& UnderlyerSymbolList() {
    static QHash<QString, TAttrObject*> list;
    return list;
}

// The price source holds one callback per followed item, and that callback hands the change on to
// the handlers of the roles kept here. An item or list whose last role is removed is dropped from
// the table.
struct TMultiPriceOptionsFrame::Followed {
    QHash<TAttrObject*, QHash<int, std::function<void(TAttrObject*)>>> items;
    QHash<QString, QHash<int, std::function<void(const QStringList&)>>> lists;
    // While a list is asked for, only the role asking runs on an answer that comes at once.
    QString asking;
    int askingRole = -1;
};

TMultiPriceOptionsFrame::TMultiPriceOptionsFrame(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("MultiPriceOptionsFrame"));
    m_followed = std::make_unique<Followed>();
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setBold(true);
    setFont(bold);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(28);
    QFont arialBold(QStringLiteral("Arial"));
    arialBold.setBold(true);
    auto makeLabel = [&](QLabel*& lb, const char* name, const QString& caption, int width) {
        lb = new QLabel(caption, Panel1);
        lb->setObjectName(QLatin1String(name));
        lb->setFont(arialBold);
        lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lb->setFixedWidth(width);
    };
    makeLabel(lexch, "lexch", QStringLiteral("Exch"), 35);
    makeLabel(lsym, "lsym", QStringLiteral("Symbol"), 50);
    makeLabel(lmon, "lmon", QStringLiteral("Month"), 40);
    lexch->hide();
    cb_exchangelist = new TColorCombobox(Panel1);
    cb_exchangelist->setObjectName(QStringLiteral("cb_exchangelist"));
    cb_exchangelist->setFixedWidth(145);
    cb_exchangelist->hide();
    ComboSymbol = new TColorCombobox(Panel1);
    ComboSymbol->setObjectName(QStringLiteral("ComboSymbol"));
    // An underlyer's caption ("HHI(HANG SENG CHINA ENT INDEX)") is wider than the box: it
    // is drawn from its code and cut with an ellipsis, the whole caption in its tool tip.
    ComboSymbol->setLineEdit(new TElidedLineEdit(ComboSymbol));
    // NoInsert keeps typed text from becoming a row of its own: the rows of this box must match
    // m_underlyers one for one, as the code of a row is read from that list by index.
    ComboSymbol->setInsertPolicy(QComboBox::NoInsert);
    ComboSymbol->setCompleter(nullptr);
    ComboSymbol->setFixedWidth(145);
    ComboSymbol->installEventFilter(this);
    // A caption wider than the box is shown from its start, the code first, unless the user
    // is typing into it.
    connect(ComboSymbol, &QComboBox::editTextChanged, this, [this] {
        // Text the user types leaves the line edit modified; text the frame sets does not.
        if (QLineEdit* edit = ComboSymbol->lineEdit(); edit && !edit->isModified())
            edit->setCursorPosition(0);
    });
    MonthCombo = new TColorCombobox(Panel1);
    MonthCombo->setObjectName(QStringLiteral("MonthCombo"));
    MonthCombo->setFixedWidth(81);
    // The boxes start in the entry colours of a window, whatever the scheme gives later.
    for (TColorCombobox* box : {cb_exchangelist, ComboSymbol, MonthCombo}) {
        box->SetColor(rt::clWindow);
        box->SetFontColor(rt::clWindowText);
    }
    quote = new Fennick::TeButton(Panel1);
    quote->setObjectName(QStringLiteral("quote"));
    quote->setText(QStringLiteral("Quote Request"));
    quote->setFixedWidth(113);
    quote->hide();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(17);
    LabelCall = new QLabel(QStringLiteral("CALL"), Panel3);
    LabelCall->setObjectName(QStringLiteral("LabelCall"));
    LabelCall->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelMonthStrike = new QLabel(Panel3);
    LabelMonthStrike->setObjectName(QStringLiteral("LabelMonthStrike"));
    LabelMonthStrike->setAlignment(Qt::AlignCenter);
    LabelPut = new QLabel(QStringLiteral("PUT"), Panel3);
    LabelPut->setObjectName(QStringLiteral("LabelPut"));
    LabelPut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A QLabel does not fill its ground by default. Without this the Window colour that paintLabel
    // sets would not show.
    for (QLabel* lb : {LabelCall, LabelMonthStrike, LabelPut})
        lb->setAutoFillBackground(true);
    Panel4 = new QWidget(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    OptionsPriceFr = new TOptionsPriceFr(Panel4);
    OptionsPriceFr->setTextFont(FixedPitchFont(QStringLiteral("Fixedsys"), 16));
    OptionsPriceFr->setSecondaryColor(rt::clWhite);
    OptionsPriceFr->setBidColumnColor(rt::clBlack);
    OptionsPriceFr->setAskColumnColor(rt::clBlack);
    OptionsPriceFr->CheckDuplicateSymbol = true;
    auto* l4 = new QVBoxLayout(Panel4);
    l4->setContentsMargins(0, 0, 0, 0);
    l4->addWidget(OptionsPriceFr);
    auto* l2 = new QVBoxLayout(Panel2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->setSpacing(0);
    l2->addWidget(Panel3);
    l2->addWidget(Panel4, 1);

    priceDepthAction = new QAction(QStringLiteral("Price Depth"), this);
    priceDepthAction->setObjectName(QStringLiteral("priceDepthAction"));
    intradayChartAction = new QAction(QStringLiteral("Options Intraday Chart"), this);
    intradayChartAction->setObjectName(QStringLiteral("intradayChartAction"));
    tickerChartAction = new QAction(QStringLiteral("Options Ticker Chart"), this);
    tickerChartAction->setObjectName(QStringLiteral("tickerChartAction"));
    sendOrderAction = new QAction(QStringLiteral("Send Order"), this);
    sendOrderAction->setObjectName(QStringLiteral("sendOrderAction"));
    connect(priceDepthAction, &QAction::triggered, this, [this] { StartPriceDepth(); });
    connect(sendOrderAction, &QAction::triggered, this, [this] { SendOrderExecute(); });

    // The list reports to this frame.
    OptionsPriceFr->OnSelect = [this](TAttrObject* item, int attr, bool isShowOrder) {
        selectItem(item, attr, isShowOrder);
    };
    OptionsPriceFr->OnShowOrderSwitch = [this](QObject*) { ShowOrderSwitch = sosOn; };
    OptionsPriceFr->IsNewPriceAlertModel = false;
    OptionsPriceFr->OnMenuShowPriceAlert = [this](QObject*, const QString& symbol) {
        if (OnMenuShowPriceAlert)
            OnMenuShowPriceAlert(this, symbol);
    };
    OptionsPriceFr->OnRefreshFutureData = [this](QObject*) {
        if (m_underlyingItem)
            RefreshUnderlyingRow(m_underlyingItem);
    };
    OptionsPriceFr->OnRefreshPos = [this](QObject*) { RefreshPos(); };
    // m_colList is owned by the frame, so a set that belongs to the ladder is deep-copied before
    // it is kept, and the copy is handed back through setColList. When the ladder already uses the
    // frame's own set, just the header labels need to follow the new widths.
    OptionsPriceFr->OnColumnsChanged = [this](QObject*) {
        if (TcolList* set = OptionsPriceFr->getColList(); set && set != m_colList.get()) {
            m_colList = set->deepCopy();
            setColList(m_colList.get());
        } else {
            ChangeColWidth();
        }
    };
    OptionsPriceFr->MultiPricing->OnColumnSized = [this](int) { ChangeColWidth(); };
    // The header follows the ladder as it scrolls sideways and as its shown part grows or
    // shrinks (the window resized, a scroll bar shown or hidden).
    OptionsPriceFr->MultiPricing->installEventFilter(this);
    for (QScrollBar* bar : OptionsPriceFr->MultiPricing->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
        bar->installEventFilter(this);
        if (bar->orientation() == Qt::Horizontal)
            connect(bar, &QScrollBar::valueChanged, this, [this] { ChangeColWidth(); });
    }

    m_refreshTimer = new rt::ClockTimer(this);
    // Twice the ladder's refresh interval, and at least 1 so that a refresh interval of 0 still
    // gives the timer a positive time.
    m_refreshTimer->setInterval(qMax(1, OptionsPriceFr->RefreshInterval() * 2));
    m_refreshTimer->OnTimer = [this] { HandleRefreshItemData(); };

    // Layout part of the construction.
    buildSequence(true, true);
    // initConfig reads m_orderServer, which decides further down whether a sender is created.
    // buildSequence has already made m_colList, which setColList hands to the ladder, so both
    // calls stay ahead of those uses.
    initConfig();
    OptionsPriceFr->setAlternateColor(AlternateColor);
    OptionsPriceFr->setMonthStrikeBGColor(MonthStrikeBGColor);
    OptionsPriceFr->setDefColWidth(85);
    OptionsPriceFr->setEnterSymbol(false);
    OptionsPriceFr->MoveFirstCol = true;
    OptionsPriceFr->AddtoFirstCol = true;
    setColList(m_colList.get());
    // The insertions depend on their order. Without a sender the menu starts with price depth,
    // intraday chart, ticker chart. With one it starts with send order, intraday chart, ticker
    // chart, price depth, as the two charts go in at positions 1 and 2. For a position past the
    // end value() gives a null pointer, and insertAction then appends.
    QMenu* menu = OptionsPriceFr->PricePopup;
    menu->insertAction(menu->actions().value(0), priceDepthAction);
    if (!sharedSender() && !m_orderServer.isEmpty())
        initSendOrder();
    if (sharedSender())
        menu->insertAction(menu->actions().value(0), sendOrderAction);
    intradayChartAction->setText(res("res_OptionIntradayChart"));
    tickerChartAction->setText(res("res_OptionTickerChart"));
    menu->insertAction(menu->actions().value(1), intradayChartAction);
    menu->insertAction(menu->actions().value(2), tickerChartAction);
    ResizeEuroMode();
    // Places the row without the exchange box, which is hidden at this point. With the starting
    // widths the symbol label stands at 8, its box at 60, the month label at 210, its box at 252
    // and the quote button at 338: a gap of 2 after a label and 5 after a box.
    int x = 8;
    for (QWidget* w : {static_cast<QWidget*>(lsym), static_cast<QWidget*>(ComboSymbol),
                       static_cast<QWidget*>(lmon), static_cast<QWidget*>(MonthCombo),
                       static_cast<QWidget*>(quote)}) {
        w->move(x, 3);
        x += w->width() + (w == lsym || w == lmon ? 2 : 5);
    }

    // activated is emitted for a choice of the user, not for setCurrentIndex. The frame can
    // therefore move the selection itself without starting these handlers, and calls them by hand
    // where it wants their effect.
    connect(cb_exchangelist, &QComboBox::activated, this, [this] { cb_exchangelistChange(); });
    connect(ComboSymbol, &QComboBox::activated, this, [this] { OnClick(); });
    connect(MonthCombo, &QComboBox::activated, this, [this] { monthChange(); });
    connect(quote, &QPushButton::clicked, this, [this] { quoteClick(); });
}

// The callbacks registered with the price source captured this frame, so they are withdrawn for
// the items and lists still followed before the tables and the frame go.
TMultiPriceOptionsFrame::~TMultiPriceOptionsFrame() {
    m_refreshTimer->stop();
    if (TPriceSource* source = TPriceSource::last()) {
        for (auto it = m_followed->items.cbegin(); it != m_followed->items.cend(); ++it)
            source->DeleteOnData(it.key(), this);
        for (auto it = m_followed->lists.cbegin(); it != m_followed->lists.cend(); ++it)
            source->cancelList(it.key(), this);
    }
}

// ---------------------------------------------------------------------------------------
// Following items and lists

void TMultiPriceOptionsFrame::follow(TAttrObject* item, int role,
                                     std::function<void(TAttrObject*)> handler) {
    // Registers with the price source for the first role of an item and merely adds a handler for
    // further ones; the same role again replaces its handler. The callback looks the handlers up
    // when it runs, so roles added later are served too. The second look inside the loop skips a
    // handler that an earlier one has just removed.
    TPriceSource* source = TPriceSource::last();
    if (!source || !item)
        return;
    auto& roles = m_followed->items[item];
    const bool first = roles.isEmpty();
    roles.insert(role, std::move(handler));
    if (first)
        source->AddOnData(item, this, [this](TAttrObject* changed) {
            // A handler may stop following; run over a copy.
            const auto roles = m_followed->items.value(changed);
            for (auto it = roles.cbegin(); it != roles.cend(); ++it)
                if (m_followed->items.value(changed).contains(it.key()))
                    it.value()(changed);
        });
}

// Removes one role, and gives up the registration with the price source when it was the last. A
// null item, or one that is not followed, is accepted and ignored, so callers need not check their
// members first.
void TMultiPriceOptionsFrame::unfollow(TAttrObject* item, int role) {
    auto it = m_followed->items.find(item);
    if (!item || it == m_followed->items.end())
        return;
    it->remove(role);
    if (it->isEmpty()) {
        m_followed->items.erase(it);
        if (TPriceSource* source = TPriceSource::last())
            source->DeleteOnData(item, this);
    }
}

void TMultiPriceOptionsFrame::unfollowRole(int role) {
    // The keys are copied first because unfollow may erase entries from the hash, which would
    // break a loop running over the hash itself.
    const QList<TAttrObject*> items = m_followed->items.keys();
    for (TAttrObject* item : items)
        unfollow(item, role);
}

bool TMultiPriceOptionsFrame::followList(const QString& name, int role,
                                         std::function<void(const QStringList&)> handler) {
    // Returns true when the list was answered during this call, false when the answer is still to
    // come or there is no source or name. The handler is stored before the source is asked,
    // because it may be run from inside listOf.
    TPriceSource* source = TPriceSource::last();
    if (!source || name.isEmpty())
        return false;
    m_followed->lists[name].insert(role, std::move(handler));
    // A handler may itself call followList, as the category lists do, so the name and role being
    // asked for are saved here and put back after the call. An inner request then does not change
    // which role the outer one answers.
    const QString asking = m_followed->asking;
    const int askingRole = m_followed->askingRole;
    m_followed->asking = name;
    m_followed->askingRole = role;
    const bool complete = source->listOf(name, this, [this, name](const QStringList& members) {
        // Runs over a copy, as handlers commonly end their own role and so change the table. While
        // this very list is being asked for, the other roles waiting on it are passed over; an
        // answer that comes later goes to all roles still registered.
        const auto roles = m_followed->lists.value(name);
        const bool only = m_followed->asking == name;
        const int onlyRole = m_followed->askingRole;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            if (only && it.key() != onlyRole)
                continue;
            if (m_followed->lists.value(name).contains(it.key()))
                it.value()(members);
        }
    });
    m_followed->asking = asking;
    m_followed->askingRole = askingRole;
    // The handler may already have removed its own role, and the whole entry with it, so the entry
    // is searched for anew instead of being reused from before the call.
    if (complete) {
        // Answered at once: nothing stays registered for this role.
        auto it = m_followed->lists.find(name);
        if (it != m_followed->lists.end()) {
            it->remove(role);
            if (it->isEmpty())
                m_followed->lists.erase(it);
        }
    }
    return complete;
}

// Cancels the request at the price source when the last role of the list ends. Unknown and empty
// names are ignored, which lets setSymbol pass the names derived from an empty symbol.
void TMultiPriceOptionsFrame::unfollowList(const QString& name, int role) {
    auto it = m_followed->lists.find(name);
    if (name.isEmpty() || it == m_followed->lists.end())
        return;
    it->remove(role);
    if (it->isEmpty()) {
        m_followed->lists.erase(it);
        if (TPriceSource* source = TPriceSource::last())
            source->cancelList(name, this);
    }
}

// ---------------------------------------------------------------------------------------
// Names

QString TMultiPriceOptionsFrame::exchangeListName(const QString& exchange) const {
    // A rule has the form exchange=list. With HKFE=ABC_CAT the exchange HKFE is followed under
    // ABC_CAT; without a rule its own code is the list name. The first matching rule wins, and a
    // line that begins with the equals sign is ignored.
    for (const QString& line : MarketRuleList) {
        const int eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq) == exchange)
            return line.mid(eq + 1);
    }
    return exchange;
}

// Needs something in front of the suffix: ABC_CAT qualifies, a bare _CAT of four characters does
// not. The answer depends on m_exch and MarketRuleList, so it changes as soon as either does.
bool TMultiPriceOptionsFrame::categoryMode() const {
    const QString list = exchangeListName(m_exch);
    return list.size() >= 5 && list.right(4).toUpper() == QLatin1String("_CAT");
}

// For HSI this gives HSI_O_CAT in category mode and HSI* otherwise; a name that already ends in a
// star is left as it is. The same function is used to follow and to unfollow, so both must run
// under the same exchange and rules.
QString TMultiPriceOptionsFrame::optionsListName(const QString& underlyer) const {
    if (underlyer.isEmpty())
        return QString();
    if (categoryMode())
        return underlyer + QStringLiteral("_O_CAT");
    return underlyer.endsWith(u'*') ? underlyer : underlyer + u'*';
}

// A key whose text order is its date and strike order. December 2026 at 95.5 gives 202612 followed
// by the strike right-aligned in ten places, so 95.500 gets four leading blanks and sorts before
// 100.000. The strike always starts at position 6, where the readers of the key cut it out. A
// strike of a million or more would need an eleventh place and leave this order.
QString TMultiPriceOptionsFrame::strikeKey(quint16 year, quint16 month, double strike) {
    return QString::asprintf("%4.4d%2.2d%10.3f", int(year), int(month), strike);
}

// January gives F, June M and December Z. A month outside 1 to 12 gives an empty text instead of
// reading past the letters.
QString TMultiPriceOptionsFrame::GetMonthCode(int month) {
    static const char* letters = "FGHJKMNQUVXZ";
    return month >= 1 && month <= 12 ? QString(QLatin1Char(letters[month - 1])) : QString();
}

// With the pair TCH and 700 in the map, a typed 700 becomes TCH. Text that is not a known code is
// cut to its first three characters, so a caption such as HSI(NAME) gives HSI.
QString TMultiPriceOptionsFrame::GetSymbolFromMap(const QString& text) const {
    const QString trimmed = text.trimmed();
    const QString mapped =
        TMapManager::GetInstance()->SymbolMap(trimmed, QString(), smUnderlyerMapFromCode);
    return mapped.isEmpty() ? trimmed.left(3) : mapped;
}

// Once a name has arrived a row reads HSI(NAME), so the code is taken from m_underlyers by index
// and not from the caption. The comparison of the texts tells whether the user has typed something
// else since the row was chosen; then the typed text is resolved through the map.
QString TMultiPriceOptionsFrame::selectedUnderlyer() const {
    const int at = ComboSymbol->currentIndex();
    if (at > 0 && at < m_underlyers.size() &&
        ComboSymbol->itemText(at) == ComboSymbol->currentText())
        return m_underlyers[at];
    if (at == 0 && !m_underlyers.isEmpty() &&
        ComboSymbol->itemText(0) == ComboSymbol->currentText())
        return m_underlyers[0];
    return GetSymbolFromMap(ComboSymbol->currentText());
}

// ---------------------------------------------------------------------------------------
// Exchanges and underlyers

void TMultiPriceOptionsFrame::SetExchangeList(const QStringList& list) {
    if (list.isEmpty())
        return;
    // The codes are kept in m_exchanges in the order of the rows, because ProcessExchUpdate later
    // replaces a row's text by code and name. An exchange record that is live already is used at
    // once, another one is followed until it arrives.
    cb_exchangelist->clear();
    cb_exchangelist->addItems(list);
    m_exchanges = list;
    TPriceSource* source = TPriceSource::last();
    for (const QString& code : list) {
        if (code.isEmpty())
            return;
        TAttrObject* item = source ? source->symbolOf(code) : nullptr;
        if (isLive(source, item))
            ProcessExchUpdate(item);
        else if (item)
            follow(item, roleExchange, [this](TAttrObject* i) { ProcessExchUpdate(i); });
    }
    lexch->show();
    cb_exchangelist->show();
    cb_exchangelist->setCurrentIndex(0);
    cb_exchangelistChange();
    SetUI(true);
}

// Clears the ladder and the underlyers before setExch, since their list names still have to be
// worked out under the old exchange. Choosing the exchange already shown does nothing.
void TMultiPriceOptionsFrame::cb_exchangelistChange() {
    const int at = cb_exchangelist->currentIndex();
    const QString exchange = at >= 0 && at < m_exchanges.size() ? m_exchanges[at] : QString();
    if (exchange == m_exch)
        return;
    clear();
    ClearUnderlyerInfo();
    setExch(exchange);
}

void TMultiPriceOptionsFrame::reloadExchange(const QStringList& oldRules) {
    // The list the exchange was followed under is the one its old rule named.
    const QString exchange = m_exch;
    // exchangeListName reads MarketRuleList, so the old rules are put back for the moment of the
    // unfollow, otherwise the name would come out as the new one and the old list would stay
    // followed.
    const QStringList rules = MarketRuleList;
    MarketRuleList = oldRules;
    unfollowList(exchangeListName(exchange), roleExchangeList);
    MarketRuleList = rules;
    // setExch returns at once for the exchange it already holds. Emptying m_exch makes it ask for
    // the list again under the new rules.
    m_exch.clear();
    clear();
    ClearUnderlyerInfo();
    setExch(exchange);
}

// An exchange that is not among the listed ones gives way to the first listed one. While the
// exchange box is still empty the code is taken as given, which is how a form can start on an
// exchange without a list. Without a price source nothing changes.
void TMultiPriceOptionsFrame::setExch(const QString& exchange) {
    TPriceSource* source = TPriceSource::last();
    if (!source || exchange == m_exch)
        return;
    const QString oldList = exchangeListName(m_exch);
    unfollowList(oldList, roleExchangeList);
    QString chosen = exchange;
    const int at = m_exchanges.indexOf(exchange);
    if (at >= 0) {
        cb_exchangelist->setCurrentIndex(at);
    } else if (cb_exchangelist->count() > 0) {
        cb_exchangelist->setCurrentIndex(0);
        chosen = m_exchanges.value(0);
    }
    unfollow(m_underlyingItem, roleUnderlying);
    // Set after the old list has been released and before categoryMode is asked, because both
    // exchangeListName(m_exch) and categoryMode look at this member.
    m_exch = chosen;
    ComboSymbol->clear();
    MonthCombo->clear();
    const QString listName = exchangeListName(chosen);
    if (categoryMode())
        followList(listName, roleExchangeList, [this, listName](const QStringList& members) {
            processGetUnderlyerCategoryComplete(listName, members);
        });
    else
        followList(listName, roleExchangeList, [this, listName](const QStringList& members) {
            processGetSymbolsComplete(listName, members);
        });
}

void TMultiPriceOptionsFrame::processGetSymbolsComplete(const QString& name,
                                                        const QStringList& members) {
    // An answer for an exchange the user has left meanwhile is dropped. It may carry the exchange
    // code itself or the list name its rule gives, so both are accepted.
    if (name != m_exch && name != exchangeListName(m_exch))
        return;
    ComboSymbol->clear();
    m_underlyers = members;
    unfollowList(name, roleExchangeList);
    FillUnderlyer();
}

void TMultiPriceOptionsFrame::processGetUnderlyerCategoryComplete(const QString& name,
                                                                  const QStringList& members) {
    // In category mode the exchange's list holds further lists, one per class, and each of them is
    // followed in turn. m_categoryLists is set before the loop, because an answer that comes at
    // once goes straight to processUnderlyerCategoryComplete, which checks its name against it.
    if (name.left(name.size() - 4) != m_exch && name != exchangeListName(m_exch))
        return;
    m_categoryLists = members;
    for (const QString& member : members) {
        if (member.isEmpty())
            continue;
        followList(member, roleCategory, [this, member](const QStringList& series) {
            Q_UNUSED(series);
            processUnderlyerCategoryComplete(member, {});
        });
    }
}

void TMultiPriceOptionsFrame::processUnderlyerCategoryComplete(const QString& name,
                                                               const QStringList&) {
    unfollowList(name, roleCategory);
    if (!m_categoryLists.contains(name))
        return;
    // A category list names itself: HSI_O_CAT is the option class of HSI.
    if (name.size() > 5 && name.at(name.size() - 5).toUpper() == u'O') {
        const QString underlyer = name.left(name.size() - 6).trimmed();
        if (!underlyer.isEmpty() && !m_underlyers.contains(underlyer))
            m_underlyers << underlyer;
    }
    if (!m_underlyers.isEmpty())
        FillUnderlyer();
}

void TMultiPriceOptionsFrame::FillUnderlyer() {
    ComboSymbol->clear();
    // Every exchange but HKFE gets its underlyers sorted; HKFE keeps the order in which they came.
    // The sort has to come before addItems, as rows and m_underlyers are matched by index.
    if (m_exch != QLatin1String("HKFE"))
        m_underlyers.sort();
    ComboSymbol->addItems(m_underlyers);
    if (TPriceSource* source = TPriceSource::last()) {
        // Two things are started per underlyer: the map manager follows its record for name and
        // code, and the frame asks for the item that gives the caption. A caption that is not
        // there yet is filled in later by ProcessUnderlyUpdate.
        for (const QString& und : std::as_const(m_underlyers)) {
            TMapManager::GetInstance()->UnderlyerMapMaintenace(m_exch, und);
            TAttrObject* names = source->symbolOf(GetUnderlySymbol(und));
            if (!names)
                continue;
            if (source->stateOf(names) != 0)
                ProcessUnderlyUpdate(names);
            else
                follow(names, roleName, [this](TAttrObject* i) { ProcessUnderlyUpdate(i); });
        }
    }
    // Refilling the box lost the selection, so the row of the current symbol is chosen again. This
    // matters in category mode, where the box is rebuilt after each class list that arrives.
    const int at = m_underlyers.indexOf(m_symbol);
    if (!m_symbol.isEmpty() && at >= 0)
        ComboSymbol->setCurrentIndex(at);
}

// Language 3 reads attribute 505, language 2 attribute 36, and other values attribute 21. There is
// no fallback between them: an empty name leaves the row with its bare code.
static QString displayName(TAttrObject* item) {
    const int attr = CurrentLangID == 3 ? 505 : CurrentLangID == 2 ? 36 : 21;
    return item->getValue(attr).trimmed();
}

void TMultiPriceOptionsFrame::ProcessUnderlyUpdate(TAttrObject* item) {
    unfollow(item, roleName);
    // The code starts after a prefix of four characters, so UND_HSI gives HSI. The row count is
    // checked as well as the index, because the box may hold fewer rows than the list while it is
    // being rebuilt.
    const QString code = item->key.mid(4);
    const int at = m_underlyers.indexOf(code);
    if (at < 0 || at >= ComboSymbol->count())
        return;
    const QString name = displayName(item);
    // Changing the text in place keeps the number and order of the rows, so the index still leads
    // to the same code in m_underlyers.
    if (!name.isEmpty()) {
        const int selected = ComboSymbol->currentIndex();
        ComboSymbol->setItemText(at, QStringLiteral("%1(%2)").arg(code, name));
        ComboSymbol->setCurrentIndex(selected);
    }
}

void TMultiPriceOptionsFrame::ProcessExchUpdate(TAttrObject* item) {
    unfollow(item, roleExchange);
    const int at = m_exchanges.indexOf(item->key);
    if (at < 0 || at >= cb_exchangelist->count())
        return;
    const QString name = displayName(item);
    if (!name.isEmpty()) {
        const int selected = cb_exchangelist->currentIndex();
        cb_exchangelist->setItemText(at, QStringLiteral("%1(%2)").arg(item->key, name));
        cb_exchangelist->setCurrentIndex(selected);
    }
}

void TMultiPriceOptionsFrame::ClearUnderlyerInfo() {
    // The follows are ended first, as the names in m_categoryLists are needed to release those
    // lists. Otherwise a late answer would add underlyers of the old exchange to the new list.
    unfollowRole(roleName);
    for (const QString& list : std::as_const(m_categoryLists))
        unfollowList(list, roleCategory);
    m_underlyers.clear();
    m_categoryLists.clear();
}

// Enter on an unchanged row takes that row's code; typed text goes through the map. If 700 was
// typed and the map has TCH for it, TCH is selected in the box and its ladder opened. A code that
// is not listed is passed to setSymbol as well.
void TMultiPriceOptionsFrame::OnKeyDown(int) {
    const int at = ComboSymbol->currentIndex();
    QString und = at >= 0 && at < m_underlyers.size() &&
                          ComboSymbol->itemText(at) == ComboSymbol->currentText()
                      ? m_underlyers[at]
                      : GetSymbolFromMap(ComboSymbol->currentText());
    const int listed = m_underlyers.indexOf(und.toUpper());
    if (listed >= 0)
        ComboSymbol->setCurrentIndex(listed);
    setSymbol(und);
}

void TMultiPriceOptionsFrame::OnClick() {
    const int at = ComboSymbol->currentIndex();
    if (!m_underlyers.isEmpty() && at >= 0 && at < m_underlyers.size())
        setSymbol(m_underlyers[at].trimmed());
}

bool TMultiPriceOptionsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboSymbol && event->type() == QEvent::KeyPress) {
        // Enter is consumed here, so the box does not handle it a second time. Other keys go on to
        // the base class.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnKeyDown(key);
            return true;
        }
    }
    // Resize, show and hide of the grid or of its scroll bars change how much of the ladder can be
    // seen, and the header labels are cut to that part. The ladder is tested for null because
    // ComboSymbol gets this filter before the ladder is created.
    const bool shownPartMoves = event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                event->type() == QEvent::Hide;
    if (shownPartMoves && OptionsPriceFr &&
        (watched == OptionsPriceFr->MultiPricing || watched->parent() == OptionsPriceFr->MultiPricing))
        ChangeColWidth();
    return QWidget::eventFilter(watched, event);
}

void TMultiPriceOptionsFrame::setSymbol(const QString& underlyerText) {
    const QString und = underlyerText.toUpper();
    LabelMonthStrike->clear();
    const int listed = m_underlyers.indexOf(und);
    if (listed >= 0)
        ComboSymbol->setCurrentIndex(listed);
    const QString optionsList = optionsListName(und);
    // Choosing the same symbol again keeps the ladder and its subscriptions; it just selects the
    // text, ready for the next entry.
    if (und == m_symbol) {
        if (ComboSymbol->lineEdit())
            ComboSymbol->lineEdit()->selectAll();
        return;
    }
    TPriceSource* source = TPriceSource::last();
    // The futures are asked for before the options. An answer that comes at once fills
    // m_underlyerFutures, which clear() leaves alone, so GetStockFutureSym can already use it when
    // the months are built.
    unfollowList(m_symbol, roleFutures);
    if (source && !und.isEmpty())
        followList(und, roleFutures,
                   [this](const QStringList& m) { ProcessFutureDataComplete(m); });
    if (!m_symbol.endsWith(u'*'))
        unfollow(m_underlyingItem, roleUnderlying);
    // The old symbol's options list is released while m_symbol still names it. clear() then
    // empties m_symbol and the month filter, which is why the new symbol is stored after it and
    // not before.
    unfollowList(optionsListName(m_symbol), roleOptions);
    if (!m_symbol.isEmpty())
        clear();
    m_symbol = und;
    if (optionsList.isEmpty() || !source) {
        if (ComboSymbol->lineEdit())
            ComboSymbol->lineEdit()->selectAll();
        return;
    }
    unfollowList(QStringLiteral("IMPLIEDVOL_SERIES"), roleVolatility);
    // The members of this list decide whether the columns for the volatility figures are shown for
    // the symbol. Until the list is known they are hidden; the handler corrects that when the list
    // arrives and then ends its own role.
    const bool volKnown = followList(
        QStringLiteral("IMPLIEDVOL_SERIES"), roleVolatility, [this](const QStringList& members) {
            if (!m_symbol.isEmpty())
                ResetExtraColumn(members.contains(m_symbol));
            unfollowList(QStringLiteral("IMPLIEDVOL_SERIES"), roleVolatility);
        });
    if (!volKnown)
        ResetExtraColumn(false);
    // Asked for last: processUndComplete may run inside this call, and it accepts the list only
    // when its name matches the one derived from m_symbol.
    followList(optionsList, roleOptions, [this, optionsList](const QStringList& members) {
        processUndComplete(optionsList, members);
    });
    if (ComboSymbol->lineEdit())
        ComboSymbol->lineEdit()->selectAll();
}

// Takes over the list without duplicates and works out the underlying again, since
// GetStockFutureSym may test its candidates against these futures. When no series is shown yet,
// the list is simply kept for setMonthFilter to use later.
void TMultiPriceOptionsFrame::ProcessFutureDataComplete(const QStringList& members) {
    m_underlyerFutures.clear();
    for (const QString& m : members)
        if (!m_underlyerFutures.contains(m))
            m_underlyerFutures << m;
    unfollowList(m_symbol, roleFutures);
    unfollow(m_underlyingItem, roleUnderlying);
    const std::vector<const TOptionData*> entries = shownEntries();
    if (entries.empty())
        return;
    TPriceSource* source = TPriceSource::last();
    TAttrObject* image = source ? source->symbolOfStatic(entries.front()->symbol) : nullptr;
    if (hasData(source, image))
        processSymbolData(image);
}

void TMultiPriceOptionsFrame::processUndComplete(const QString& name, const QStringList& members) {
    TPriceSource* source = TPriceSource::last();
    if (!source || name != optionsListName(m_symbol))
        return;
    m_months.clear();
    // -1 means that no precision is known from the spread, and IniPrecision is used instead.
    // ProcessSymbolMsg may set it within this method, when the first series already has data, so
    // the precision is read after that step.
    m_spreadPrecision = -1;
    unfollow(m_staticItem, roleStatic);
    m_staticItem = nullptr;
    const auto first = std::find_if(members.cbegin(), members.cend(),
                                    [](const QString& m) { return !m.isEmpty(); });
    if (first != members.cend()) {
        m_staticSymbol = *first;
        m_staticItem = source->symbolOfStatic(m_staticSymbol);
        if (hasData(source, m_staticItem))
            ProcessSymbolMsg(m_staticItem);
        else
            follow(m_staticItem, roleStatic, [this](TAttrObject* i) { ProcessSymbolMsg(i); });
    }
    OptionsPriceFr->PricePrecision = m_spreadPrecision >= 0 ? m_spreadPrecision : IniPrecision;
    m_monthWithRemainder = false;
    for (const QString& m : members) {
        // Combinations, recognised by ComboSplit, have no single strike and get no row. A symbol
        // for which the parser leaves the year at 0 is not taken as an option either.
        if (m.isEmpty() || m.contains(ComboSplit))
            continue;
        bool call = false;
        quint16 year = 0, month = 0;
        double strike = 0;
        QString remainder;
        ProcessGetOptionSymbol(m_symbol, m, call, year, month, strike, remainder);
        if (year == 0)
            continue;
        // Year and month are padded to four and two digits, so March gives 03 and the keys sort by
        // date as plain text. A remainder is appended after a hyphen, which gives such series a
        // month entry of their own.
        QString key = QString::number(year).rightJustified(4, u'0') + YMSplit +
                      QString::number(month).rightJustified(2, u'0');
        if (!remainder.isEmpty()) {
            key += u'-' + remainder;
            m_monthWithRemainder = true;
        }
        auto& table = m_months[key];
        if (!table) {
            table = std::make_unique<TOptionMonth>();
            table->key = key;
        }
        // A symbol that occurs twice in the list is stored once. The month table owns the data,
        // and it lives until m_months is cleared.
        if (!table->find(m)) {
            auto data = std::make_unique<TOptionData>();
            data->symbol = m;
            data->side = call ? QStringLiteral("CALL") : QStringLiteral("PUT");
            data->year = year;
            data->month = month;
            data->strike = strike;
            data->remainder = remainder;
            table->series.push_back(std::move(data));
        }
        if (MonthCombo->findText(key) < 0)
            insertSorted(MonthCombo, key);
    }
    unfollowList(name, roleOptions);
    SetUI(true);
    // m_monthFilter may have been set by setFormData before this list arrived. That month is
    // chosen if it is listed, otherwise the first one. monthChange is called by hand because
    // setCurrentIndex does not emit activated.
    const int at = m_monthFilter.isEmpty() ? -1 : MonthCombo->findText(m_monthFilter);
    MonthCombo->setCurrentIndex(at >= 0 ? at : (MonthCombo->count() > 0 ? 0 : -1));
    monthChange();
    ChangeColWidth();
}

void TMultiPriceOptionsFrame::ProcessSymbolMsg(TAttrObject* item) {
    unfollow(item, roleStatic);
    if (!item)
        return;
    // The hook turns the series' attribute 73 into a number of decimals; a negative answer leaves
    // IniPrecision in force. The rows may have been drawn before this image came, so they are all
    // drawn again.
    if (OnGetPrecisionBySpread)
        m_spreadPrecision = OnGetPrecisionBySpread(item->getValue(73));
    OptionsPriceFr->PricePrecision = m_spreadPrecision >= 0 ? m_spreadPrecision : IniPrecision;
    OptionsPriceFr->refreshAll();
}

// ---------------------------------------------------------------------------------------
// Months and the ladder

void TMultiPriceOptionsFrame::monthChange() {
    LabelMonthStrike->clear();
    const QString month = MonthCombo->currentText();
    // The entry for all months is translated text and not a key, so it is turned into the empty
    // filter, which stands for every month. The same text is put back on the header label below.
    if (month == res("res_ALL"))
        setMonthFilter(QString());
    else
        setMonthFilter(month);
    QFont f = LabelMonthStrike->font();
    // A month with a remainder, such as 2026-12-W1 with ten characters, is set one point smaller
    // than a plain one.
    f.setPointSize(m_monthFilter.size() >= 9 ? 9 : 10);
    LabelMonthStrike->setFont(f);
    LabelMonthStrike->setText(m_monthFilter.isEmpty() && !m_months.empty() ? res("res_ALL")
                                                                           : m_monthFilter);
    ChangeColWidth();
}

// Null for the empty filter as well as for a month that is not in the table, so a caller that
// wants to serve all months has to test the filter itself.
const TOptionMonth* TMultiPriceOptionsFrame::shownMonth() const {
    auto it = m_months.find(m_monthFilter);
    return it == m_months.end() ? nullptr : it->second.get();
}

std::vector<const TOptionData*> TMultiPriceOptionsFrame::shownEntries() const {
    // The pointers belong to m_months and end when it is cleared, so callers use them within the
    // call and do not store them.
    std::vector<const TOptionData*> entries;
    // An empty filter shows every month in one ladder: the strike keys lead with the month.
    if (m_monthFilter.isEmpty()) {
        for (const auto& [key, table] : m_months)
            for (const auto& s : table->series)
                entries.push_back(s.get());
    } else if (const TOptionMonth* table = shownMonth()) {
        for (const auto& s : table->series)
            entries.push_back(s.get());
    }
    return entries;
}

void TMultiPriceOptionsFrame::setMonthFilter(const QString& key) {
    // One scroll to the price is owed after each refill. RefreshUnderlyingRow carries it out when
    // it next draws the row, and AutoScrollbyPrice takes the mark away, so later price changes do
    // not move the view from under the user.
    m_autoScrollPending = true;
    m_monthFilter = key;
    m_strikeKeys.clear();
    OptionsPriceFr->clear();
    const int listed = key.isEmpty() ? -1 : MonthCombo->findText(key);
    if (listed >= 0)
        MonthCombo->setCurrentIndex(listed);
    const std::vector<const TOptionData*> entries = shownEntries();
    if (entries.empty())
        return;
    // The call and the put of one strike give the same key and share a row, so a key is entered
    // once. The fixed width of the keys makes the plain text sort below an order by month and then
    // strike.
    for (const TOptionData* e : entries) {
        const QString sk = strikeKey(e->year, e->month, e->strike);
        if (!m_strikeKeys.contains(sk))
            m_strikeKeys << sk;
    }
    m_strikeKeys.sort();
    auto byKey = [](const TOptionData* a, const TOptionData* b) {
        return strikeKey(a->year, a->month, a->strike) < strikeKey(b->year, b->month, b->strike);
    };
    // Calls and puts are kept apart and sorted by the same key as the ladder, and a symbol enters
    // its group once even when it occurs in two months.
    std::vector<const TOptionData*> calls, puts;
    for (const TOptionData* e : entries) {
        auto& group = e->side == QLatin1String("CALL") ? calls : puts;
        if (std::none_of(group.begin(), group.end(),
                         [e](const TOptionData* g) { return g->symbol == e->symbol; }))
            group.push_back(e);
    }
    std::stable_sort(calls.begin(), calls.end(), byKey);
    std::stable_sort(puts.begin(), puts.end(), byKey);
    const bool allMonths = m_monthFilter.isEmpty();
    OptionsPriceFr->setStrikeLabels({});
    QStringList labels;
    for (const QString& sk : std::as_const(m_strikeKeys)) {
        // Cuts the strike out of the key: the part after position 6 reads 95.500 with its blanks
        // trimmed, and is shown as 95.5. With all months in one ladder the year and month are put
        // in front, as the same strike may occur once per month.
        const double strike = sk.mid(6).trimmed().toDouble();
        QString text = QString::number(strike, 'g', 12);
        if (allMonths)
            text = sk.left(4) + YMSplit + sk.mid(4, 2) + u' ' + text;
        labels << text;
    }
    OptionsPriceFr->setStrikeLabels(labels);
    // Positions are asked for through NewSymbolArrive only when the column set has a position
    // column to show them in.
    const bool hasPosition = m_colList && m_colList->indexOf(QStringLiteral("9999")) >= 0;
    for (const auto* group : {&calls, &puts}) {
        for (const TOptionData* e : *group) {
            if (e->symbol.contains(u'/'))
                continue;
            // The row comes from the series' own strike, so a side with a gap in its
            // strikes still lines up with the ladder.
            const int position = m_strikeKeys.indexOf(strikeKey(e->year, e->month, e->strike));
            OptionsPriceFr->setOptionsSymbol(position, e->side == QLatin1String("CALL"), e->symbol);
            if (NewSymbolArrive && hasPosition)
                NewSymbolArrive(*e);
        }
    }
    // Nearest-price placement from the underlyer's start-of-day record.
    TPriceSource* source = TPriceSource::last();
    unfollow(m_nearestItem, roleNearest);
    m_nearestItem = nullptr;
    m_nearestSymbol.clear();
    const QString und = selectedUnderlyer();
    const QString undName = QStringLiteral("UND_") + und;
    // The item for an underlyer is built from its start-of-day record at the first need and then
    // shared by the frames. The store takes ownership before the plain pointer goes into the list.
    // An underlyer without a record leaves undItem null, and the ladder is centred instead.
    TAttrObject* undItem = UnderlyerSymbolList().value(undName);
    if (!undItem) {
        if (const zubBodData* record = BodDataOf(undName)) {
            auto item = std::make_unique<TAttrObject>();
            item->key = undName;
            item->processCommand(rt::stringToAnsi(record->defaultLine));
            undItem = item.get();
            underlyerItemStore().push_back(std::move(item));
            UnderlyerSymbolList().insert(undName, undItem);
        }
    }
    // Attribute 26 names the instrument whose price decides which strikes come into view. If it is
    // live the ladder is placed now; if not, it is centred for the time being and
    // processNearstPrice places it when the price comes.
    const QString nearest = undItem ? undItem->getValue(26) : QString();
    if (!nearest.isEmpty() && source) {
        m_nearestSymbol = nearest;
        m_nearestItem = source->symbolOf(nearest);
        if (isLive(source, m_nearestItem)) {
            processNearstPrice(m_nearestItem);
        } else {
            centreLadder();
            follow(m_nearestItem, roleNearest, [this](TAttrObject* i) { processNearstPrice(i); });
        }
    } else {
        centreLadder();
    }
    // The underlying row.
    unfollow(m_underlyingItem, roleUnderlying);
    unfollow(m_seriesStatic, roleSeries);
    m_seriesStatic = source ? source->symbolOfStatic(entries.front()->symbol) : nullptr;
    if (hasData(source, m_seriesStatic))
        processSymbolData(m_seriesStatic);
    else
        follow(m_seriesStatic, roleSeries, [this](TAttrObject* i) { processSymbolData(i); });
}

void TMultiPriceOptionsFrame::clear() {
    MonthCombo->clear();
    LabelMonthStrike->clear();
    m_months.clear();
    // The list name is built from m_symbol, so the list is released before the symbol is emptied.
    unfollowList(optionsListName(m_symbol), roleOptions);
    m_symbol.clear();
    m_monthFilter.clear();
    m_underlyingSymbol.clear();
    m_strikeKeys.clear();
    OptionsPriceFr->clear();
    OptionsPriceFr->setStrikeLabels({});
}

// Rows 0 and 1 are the heading and the underlying, so the strikes start at row 2 and the top row
// is kept from going below that. With 42 rows and 20 visible the top row becomes 11. A grid that
// fits its window is left alone.
void TMultiPriceOptionsFrame::centreLadder() {
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    if (grid->height() >= grid->GridHeight())
        return;
    const int visible = grid->VisibleRowCount();
    grid->setTopRow(qMax(2, (grid->RowCount() - visible) / 2));
}

void TMultiPriceOptionsFrame::placeRowInView(int gridRow) {
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    if (grid->height() >= grid->GridHeight())
        return;
    const int visible = grid->VisibleRowCount();
    // Puts the row in the middle of the view and holds the top row between 2 and the last full
    // page. With 42 rows and 20 visible, row 30 gives 20, while row 40 would give 30 and is held
    // at 22. The inner qMax keeps the upper bound from falling below the lower one in a short
    // ladder.
    grid->setTopRow(qBound(2, gridRow - visible / 2, qMax(2, grid->RowCount() - visible)));
}

void TMultiPriceOptionsFrame::processNearstPrice(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    // Following ends with the first live price, so the ladder is placed once and does not move
    // with later prices. The key is compared because a callback may still belong to the instrument
    // of an earlier month.
    if (isLive(source, item))
        unfollow(item, roleNearest);
    if (!item || item->key != m_nearestSymbol || m_strikeKeys.isEmpty())
        return;
    const double price = item->getDoubleValue(3);
    if (qAbs(price) < kEpsilon)
        return;
    // The strike row nearest to the price.
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < m_strikeKeys.size(); ++i) {
        const double d = qAbs(m_strikeKeys[i].mid(6).trimmed().toDouble() - price);
        // A later row must be nearer by more than the tolerance to win, so a tie goes to the
        // earlier row. With strikes 100 and 105 and a price of 102.5 the row of 100 is taken. The
        // 2 added below skips the heading and the underlying row.
        if (best < 0 || d < bestDistance - kEpsilon) {
            best = i;
            bestDistance = d;
        }
    }
    placeRowInView(best + 2);
}

void TMultiPriceOptionsFrame::AutoScrollbyPrice(double price) {
    // The mark is taken away before the price is looked at, so a zero price also uses up the one
    // scroll of this refill.
    m_autoScrollPending = false;
    if (qAbs(price) < kEpsilon)
        return;
    const std::vector<const TOptionData*> entries = shownEntries();
    if (entries.empty())
        return;
    TPriceSource* source = TPriceSource::last();
    const TOptionData* best = nullptr;
    double bestDistance = 0;
    for (const TOptionData* e : entries) {
        // The strike read from the symbol is the starting value. When the series' static image has
        // a numeric attribute 27, that figure is used for the distance, while the row is still
        // found by the strike key made from the symbol.
        double value = e->strike;
        if (TAttrObject* image = source ? source->symbolOfStatic(e->symbol) : nullptr;
            hasData(source, image)) {
            bool ok = false;
            const double v = image->getValue(27).toDouble(&ok);
            if (ok)
                value = v;
        }
        const double d = qAbs(value - price);
        if (!best || d < bestDistance - kEpsilon) {
            best = e;
            bestDistance = d;
        }
    }
    const int r = m_strikeKeys.indexOf(strikeKey(best->year, best->month, best->strike));
    if (r < 0)
        return;
    const int strikeCol = OptionsPriceFr->getStrikeColIndex();
    if (strikeCol >= 0)
        OptionsPriceFr->MultiPricing->SelectCell(strikeCol, r + 2);
    placeRowInView(r + 2);
}

// ---------------------------------------------------------------------------------------
// The underlying row

void TMultiPriceOptionsFrame::processSymbolData(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (!hasData(source, item))
        return;
    bool ok = false;
    // Types 1 and 2 are resolved as an index, 6 and 7 as a stock. Another type, or a text that is
    // not a number and so counts as 0, gives no underlying, and the row is blanked.
    int type = item->getValue(28).toInt(&ok);
    if (!ok)
        type = 0;
    const QString und = selectedUnderlyer();
    // Emptied here because GetStockFutureSym returns early when it has no underlyer name, and the
    // symbol of the previous series would then still stand.
    m_underlyingSymbol.clear();
    if (type == 1 || type == 2)
        GetStockFutureSym(und, true);
    else if (type == 6 || type == 7)
        GetStockFutureSym(und, false);
    if (m_underlyingSymbol.isEmpty()) {
        ClearStockFutureData();
        OptionsPriceFr->UnderlyingItem = nullptr;
        return;
    }
    TAttrObject* underlying = source->symbolOf(m_underlyingSymbol);
    // The old underlying is released before the pointer is overwritten. m_underlyingSymbol is
    // already set at this point, which RefreshUnderlyingRow needs, as it draws an item only when
    // its key matches that symbol.
    unfollow(m_underlyingItem, roleUnderlying);
    m_underlyingItem = underlying;
    OptionsPriceFr->UnderlyingItem = underlying;
    if (isLive(source, underlying))
        RefreshUnderlyingRow(underlying);
    follow(underlying, roleUnderlying, [this](TAttrObject* i) { processStockFutureData(i); });
    // The series image has done its work once an underlying is found. On the early return above it
    // stays followed, so a later image can still supply one.
    unfollow(item, roleSeries);
}

void TMultiPriceOptionsFrame::GetStockFutureSym(const QString& underlyer, bool isIndex) {
    if (underlyer.isEmpty())
        return;
    m_underlyingSymbol.clear();
    const std::vector<const TOptionData*> entries = shownEntries();
    TPriceSource* source = TPriceSource::last();
    TAttrObject* image =
        !entries.empty() && source ? source->symbolOfStatic(entries.front()->symbol) : nullptr;
    // The series' own static image names its underlying instrument, for an index class
    // (the month's futures) and a stock class (the stock) alike.
    if (hasData(source, image))
        m_underlyingSymbol = image->getValue(26).trimmed();
    if (!m_underlyingSymbol.isEmpty())
        return;
    if (isIndex) {
        if (m_underlyerFutures.isEmpty() || entries.empty())
            return;
        // Tries the futures month by month from that of the first shown series. For HSI in
        // December 2026 the first candidate is HSIZ6; if it is not listed, the month turns over
        // into the next year and HSIF7 follows. The loop makes as many attempts as there are
        // futures in the list.
        int year = entries.front()->year, month = entries.front()->month;
        for (int i = 0; i < m_underlyerFutures.size(); ++i) {
            const QString candidate = underlyer + GetMonthCode(month) + QString::number(year % 10);
            m_underlyingSymbol = candidate;
            if (m_underlyerFutures.contains(candidate))
                return;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    } else {
        // For a stock the map manager gives the code of the underlyer name. Without one
        // m_underlyingSymbol stays empty, which tells processSymbolData to blank the row.
        const QString code = TMapManager::GetInstance()->codeOfUnderlyer(underlyer);
        if (!code.isEmpty())
            m_underlyingSymbol = Convertsymbol(code);
    }
}

// Limits how often the row is drawn while the ladder is throttled. With an interval of 500, an
// update 200 after the last drawing starts the timer at 1000 and is not lost, while one that comes
// 600 after it is drawn directly.
void TMultiPriceOptionsFrame::processStockFutureData(TAttrObject* item) {
    if (!OptionsPriceFr->Throttled()) {
        RefreshUnderlyingRow(item);
        return;
    }
    const qint64 now = rt::Clock::tickCount();
    if (now - m_lastRefresh >= OptionsPriceFr->RefreshInterval()) {
        m_lastRefresh = now;
        RefreshUnderlyingRow(item);
        return;
    }
    if (!m_refreshTimer->isActive()) {
        m_refreshTimer->setInterval(qMax(1, OptionsPriceFr->RefreshInterval() * 2));
        m_refreshTimer->start();
    }
}

void TMultiPriceOptionsFrame::HandleRefreshItemData() {
    if (m_underlyingSymbol.isEmpty() || !m_underlyingItem) {
        m_refreshTimer->stop();
        return;
    }
    // Draws what the item holds now, so several updates that came while the timer ran end in one
    // drawing. The timer is stopped after the one run, and the next update that comes too early
    // starts it again.
    m_lastRefresh = rt::Clock::tickCount();
    RefreshUnderlyingRow(m_underlyingItem);
    m_refreshTimer->stop();
}

void TMultiPriceOptionsFrame::ClearStockFutureData() {
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    if (grid->RowCount() > 1)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, 1, QString());
}

void TMultiPriceOptionsFrame::RefreshUnderlyingRow(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    TcolList* cols = OptionsPriceFr->getColList();
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    // Draws nothing for an item that is not live or is no longer the current underlying, since a
    // callback or timer may arrive after a change of month. The keys are compared without regard
    // to case.
    if (!isLive(source, item) || !cols || grid->RowCount() < 2 ||
        item->key.compare(m_underlyingSymbol, Qt::CaseInsensitive) != 0)
        return;
    const QString tick = TOptionsPriceFr::stepTick(item);
    // The value against which prices are coloured: attribute 31, or attribute 133 when 31 is
    // empty.
    const double reference =
        !item->getValue(31).isEmpty() ? item->getDoubleValue(31) : item->getDoubleValue(133);
    const int strikeCol = OptionsPriceFr->getStrikeColIndex();
    for (int c = 0; c < cols->getCount() && c < grid->ColCount(); ++c) {
        const PColinfo info = cols->getColInfo(c);
        const int a = info->attr;
        // The strike column shows the underlying's key in this row, and column 50 a character
        // chosen by the last price step. Position columns and columns marked -1 stay empty, as the
        // underlying has nothing to show there.
        QString text;
        if (c == strikeCol)
            text = item->key;
        else if (a == 50)
            text = tick == QLatin1String("1")   ? QString(QChar(233))
                   : tick == QLatin1String("2") ? QString(QChar(234))
                                                : QStringLiteral(" ");
        else if (a != 9999 && a != -1)
            text = TmultiPriceFr::attrMap(item, a, info->precision, OptionsPriceFr->PricePrecision,
                                          true, OptionsPriceFr->PriceDenominator, false);
        grid->setCells(c, 1, text);
        OptionsPriceFr->growToFit(c, text);
        // Columns 3 and 50 are coloured by the direction of the last step, and their font is reset
        // first so that an unchanged price loses the earlier colour. The other listed columns are
        // coloured by their distance from the reference: with a reference of 100, 100.5 gets
        // UpColor, 99.5 DownColor and 100 EqualColor.
        if (a == 3 || a == 50) {
            grid->resetCellFont(c, 1);
            if (tick == QLatin1String("1"))
                grid->setCellFontColor(c, 1, OptionsPriceFr->UpColor);
            else if (tick == QLatin1String("2"))
                grid->setCellFontColor(c, 1, OptionsPriceFr->DownColor);
        } else if (OptionsPriceFr->ColorStyle() == 1 &&
                   ((a >= 1 && a <= 3) || a == 27 || a == 31 || a == 32 || a == 37 ||
                    (a >= 81 && a <= 84) || (a >= 91 && a <= 94) || a == 133 ||
                    (a >= 3180 && a <= 3184) || (a >= 3190 && a <= 3194))) {
            const double d = item->getDoubleValue(a) - reference;
            grid->setCellFontColor(c, 1,
                                   d > kEpsilon    ? OptionsPriceFr->UpColor
                                   : d < -kEpsilon ? OptionsPriceFr->DownColor
                                                   : OptionsPriceFr->EqualColor);
        }
    }
    if (m_autoScrollPending)
        AutoScrollbyPrice(item->getDoubleValue(3));
    // Widths may have followed the texts; the labels follow the widths.
    ChangeColWidth();
}

// ---------------------------------------------------------------------------------------
// Positions, selection and form data

void TMultiPriceOptionsFrame::RefreshPos() {
    if (!shownMonth() && !(m_monthFilter.isEmpty() && !m_months.empty()))
        return;
    // The indices are worked out anew first, as the columns may have changed since they were last
    // used.
    ResetPosCol();
    if (!m_colList || m_colList->indexOf(QStringLiteral("9999")) < 0)
        return;
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    for (const TOptionData* e : shownEntries()) {
        const bool isCall = e->side == QLatin1String("CALL");
        const int position = OptionsPriceFr->positionOf(e->symbol, isCall);
        if (position < 0 || position + 2 >= grid->RowCount())
            return;
        // The cell is blanked and the series is then reported again through NewSymbolArrive, whose
        // receiver can supply the position. Without the blanking an old figure would remain for a
        // series that no longer has one.
        const int col = isCall ? CallPositionColIndex : PutPositionColIndex;
        if (col >= 0)
            grid->setCells(col, position + 2, QString());
        if (NewSymbolArrive)
            NewSymbolArrive(*e);
    }
}

// Remembers the item the ladder reports as selected. The price depth, the quote request and the
// order all take their symbol from it. The frame does not own the item.
void TMultiPriceOptionsFrame::selectItem(TAttrObject* item, int, bool) {
    m_selectedGrid = OptionsPriceFr->MultiPricing;
    m_selectedItem = item;
}

TAttrObject* TMultiPriceOptionsFrame::selectedItem() const {
    return m_selectedItem;
}

void TMultiPriceOptionsFrame::quoteClick() {
    if (m_selectedItem && OnQuote)
        OnQuote(this, m_selectedItem->key);
}

QString TMultiPriceOptionsFrame::getFormData() const {
    // Two levels of comma text: symbol, exchange and, if one is chosen, month are joined to a
    // single field, and the ladder's own data follows as the second. setFormData splits in the
    // same two steps, so both must keep this order.
    QStringList first{m_symbol, m_exch};
    if (!m_monthFilter.isEmpty())
        first << m_monthFilter;
    return rt::joinCommaText(
        {rt::joinCommaText(first), QStringLiteral("FrmData=") + OptionsPriceFr->getFormData()});
}

void TMultiPriceOptionsFrame::setFormData(const QString& text) {
    const QStringList items = rt::splitCommaText(text);
    if (items.isEmpty())
        return;
    // The exchange is restored before the symbol and the month last, because a new symbol clears
    // the month filter. If the series are not there yet, setMonthFilter merely stores the month
    // and processUndComplete selects it when they arrive.
    const QStringList first = rt::splitCommaText(items[0]);
    if (!first.value(1).isEmpty())
        setExch(first.value(1));
    if (!first.value(0).isEmpty())
        setSymbol(first.value(0));
    if (!first.value(2).isEmpty()) {
        setMonthFilter(first.value(2));
        const int at = MonthCombo->findText(first.value(2));
        if (at >= 0)
            MonthCombo->setCurrentIndex(at);
        else
            MonthCombo->setEditText(first.value(2));
    }
    if (items.size() >= 2) {
        // The marker FrmData= is eight characters long and is cut off here. A second field without
        // it is ignored.
        const QString data =
            items[1].startsWith(QLatin1String("FrmData=")) ? items[1].mid(8) : QString();
        if (!data.isEmpty())
            OptionsPriceFr->setFormData(data);
    }
}

// ---------------------------------------------------------------------------------------
// Column sets

namespace {

// Adds one of the standard columns with its label and width; the strike column, 2050, is the one
// with alignment 2. An attribute missing from the table gives null, so a caller that uses the
// result directly, as SetShowExtraColumn does, must pass one that is listed.
PColinfo column(TcolList& set, int attr) {
    struct Def {
        int attr;
        const char* label;
        int width;
    };
    static const Def defs[] = {
        {16, "zubLabelBidSize", 3},  {1, "zubLabelBid", 9},    {2, "zubLabelAsk", 9},
        {19, "zubLabelAskSize", 3},  {3, "zubLabelLast", 4},   {511, "zubLabelDelta", 4},
        {18, "zubLabelOpenInt", 4},  {9999, "zubLabelPos", 3}, {17, "zubLabelVolume", 3},
        {2050, "zubLabelStrike", 9}, {515, "zubLabelVega", 5}, {517, "zubLabelTheta", 5},
        {516, "zubLabelGamma", 5}};
    for (const Def& d : defs)
        if (d.attr == attr)
            return set.AddColumn(attr, res(d.label), attr == 2050 ? 2 : 0, d.width, -1, csNormal);
    return nullptr;
}

}  // namespace

void TMultiPriceOptionsFrame::buildSequence(bool sequence, bool withPosition) {
    m_colList = std::make_unique<TcolList>();
    // The put side always has this order. With positions each side has nine columns, so the strike
    // lands at index 9 of 19. Without sequence the call side runs from volume inwards instead, and
    // its position column moves from index 7 to 1.
    QList<int> put = {16, 1, 2, 19, 3, 511, 18};
    if (withPosition)
        put << 9999;
    put << 17;
    QList<int> call = put;
    if (!sequence) {
        call = {17};
        if (withPosition)
            call << 9999;
        call << 18 << 511 << 3 << 16 << 1 << 2 << 19;
    }
    for (int a : call)
        column(*m_colList, a);
    column(*m_colList, 2050);
    for (int a : put)
        column(*m_colList, a);
}

// Called with the frame's own set it makes no copy, which is how changes made directly in
// m_colList are passed on to the ladder. A foreign set is copied, and null stands for an empty
// set.
void TMultiPriceOptionsFrame::setColList(TcolList* cols) {
    if (cols != m_colList.get()) {
        m_colList = cols ? cols->deepCopy() : std::make_unique<TcolList>();
    }
    OptionsPriceFr->setColList(m_colList.get());
    ResizeEuroMode();
    if (EnablePosCol)
        ResetPosCol();
}

void TMultiPriceOptionsFrame::SetSequenceCol(bool on) {
    SequenceCol = on;
    OptionsPriceFr->SequenceCol = on;
    // Starts again from the standard columns, so widths, labels and columns changed before are not
    // carried over.
    buildSequence(on, EnablePosCol);
    setColList(m_colList.get());
}

void TMultiPriceOptionsFrame::SetShowExtraColumn(bool on) {
    OptionsExtraColumn = on;
    if (!on || !m_colList)
        return;
    auto fresh = std::make_unique<TcolList>();
    const int strike = m_colList->indexOf(QStringLiteral("2050"));
    // The three extra columns are added hidden; ResetExtraColumn shows them once the symbol is
    // known to have volatility data. They go before column 511 on the call side, and on the put
    // side too when both sides run in the same sequence, otherwise after it.
    auto addGreeks = [&] {
        for (int a : {515, 517, 516})
            column(*fresh, a)->IsVisible = false;
    };
    for (int i = 0; i < m_colList->getCount(); ++i) {
        const PColinfo c = m_colList->getColInfo(i);
        const bool callSide = i < strike;
        if (c->attr == 511 && (callSide || SequenceCol))
            addGreeks();
        PColinfo copy = fresh->AddColumn(c->attr, c->showLabel, c->alignment, c->width,
                                         c->precision, c->ColStyle);
        copy->IsVisible = true;
        copy->CustomColumn = false;
        if (c->attr == 511 && !callSide && !SequenceCol)
            addGreeks();
    }
    // The old set is replaced only after the loop, since the loop still reads its columns.
    m_colList = std::move(fresh);
    setColList(m_colList.get());
}

void TMultiPriceOptionsFrame::ResetExtraColumn(bool show) {
    if (!OptionsExtraColumn || !m_colList)
        return;
    if (OnReSetCaption)
        OnReSetCaption(this);
    // Changes the set in place: bid and ask get their volatility labels or the plain ones, and the
    // three extra columns are shown or hidden. Columns marked as custom keep their label and
    // visibility. The setColList at the end passes the changes on to the ladder.
    for (int i = 0; i < m_colList->getCount(); ++i) {
        PColinfo c = m_colList->getColInfo(i);
        if (c->CustomColumn)
            continue;
        if (c->attr == 1)
            c->showLabel = res(show ? "zubLabelBidVol" : "zubLabelBid");
        else if (c->attr == 2)
            c->showLabel = res(show ? "zubLabelAskVol" : "zubLabelAsk");
        else if (c->attr == 515 || c->attr == 516 || c->attr == 517)
            c->IsVisible = show && OptionsExtraColumn;
    }
    setColList(m_colList.get());
}

void TMultiPriceOptionsFrame::ResetPosCol() {
    // Both start at -1, which RefreshPos takes as no such column. The strike column divides the
    // sides: in the standard sequence with positions the strike is at 9, the call position at 7
    // and the put position at 17.
    CallPositionColIndex = PutPositionColIndex = -1;
    if (!m_colList)
        return;
    const int strike = m_colList->indexOf(QStringLiteral("2050"));
    for (int i = 0; i < m_colList->getCount(); ++i)
        if (m_colList->getColInfo(i)->attr == 9999)
            (i < strike ? CallPositionColIndex : PutPositionColIndex) = i;
}

// ---------------------------------------------------------------------------------------
// Colours, fonts and settings

void TMultiPriceOptionsFrame::setColorScheme(const QString& name) {
    const std::optional<TColorSchemeSection> section = TColorSchemeSection::read(name);
    if (!section)
        return;
    // A colour is applied when the section has it, and one that is missing leaves the present
    // setting in place. An unknown scheme changes nothing. ResizeEuroMode comes last because the
    // strike column takes its colours there.
    rt::TColor c = 0;
    if (section->colour("coBuyColorBground", c))
        setBuyColor(c);
    if (section->colour("coSellColorBground", c))
        setSellColor(c);
    if (section->colour("coLabelBground", c))
        setAlternateColor(c);
    if (section->colour("coMonthStrikeBGColor", c))
        setMonthStrikeBGColor(c);
    OptionsPriceFr->setColorScheme(name);
    ResizeEuroMode();
}

QString TMultiPriceOptionsFrame::getColorScheme() const {
    return OptionsPriceFr->ColorScheme();
}

// A header label on a ground of its own colour: its text in black or white, whichever reads on
// that ground, as the scheme pairs no text colour with it and the window's own label colour
// (light under a dark scheme) may be as light as the ground.
static void paintLabel(QLabel* label, rt::TColor colour) {
    QPalette p = label->palette();
    const QColor ground = rt::toQColor(colour);
    p.setColor(QPalette::Window, ground);
    // lightness runs from 0 to 255. White has 255 and gets black text; a dark blue of 0, 0, 128
    // has 64 and gets white.
    p.setColor(QPalette::WindowText, ground.lightness() >= 128 ? Qt::black : Qt::white);
    label->setPalette(p);
}

void TMultiPriceOptionsFrame::setBuyColor(rt::TColor c) {
    BuyColor = c;
    paintLabel(LabelCall, c);
}

void TMultiPriceOptionsFrame::setSellColor(rt::TColor c) {
    SellColor = c;
    paintLabel(LabelPut, c);
}

void TMultiPriceOptionsFrame::setAlternateColor(rt::TColor c) {
    if (c == AlternateColor)
        return;
    AlternateColor = c;
    OptionsPriceFr->setAlternateColor(c);
    ResizeEuroMode();
}

void TMultiPriceOptionsFrame::setMonthStrikeFGColor(rt::TColor c) {
    if (c == MonthStrikeFGColor)
        return;
    MonthStrikeFGColor = c;
    OptionsPriceFr->setMonthStrikeFGColor(c);
    ResizeEuroMode();
}

// Paints the label over the strike column; the column itself takes the colour at the next
// ResizeEuroMode.
void TMultiPriceOptionsFrame::setMonthStrikeBGColor(rt::TColor c) {
    if (c == MonthStrikeBGColor)
        return;
    MonthStrikeBGColor = c;
    paintLabel(LabelMonthStrike, c);
}

void TMultiPriceOptionsFrame::setLabelColor(rt::TColor c) {
    // Puts the heading rows back to the grid's own font before the ladder applies the colour, and
    // gives the underlying row, row 1, the same colour.
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    for (int r = 0; r < grid->FixedRows(); ++r)
        grid->setRowFont(r, grid->font());
    OptionsPriceFr->setLabelColor(c);
    if (grid->RowCount() > 1)
        grid->setRowColor(1, c);
}

QFont TMultiPriceOptionsFrame::getTextFont() const {
    return OptionsPriceFr->getTextFont();
}

void TMultiPriceOptionsFrame::setTextFont(const QFont& font) {
    OptionsPriceFr->setTextFont(font);
    // Another font may change the column widths, so the header is laid out again.
    ResizeEuroMode();
}

void TMultiPriceOptionsFrame::SetDoubleClickCopy(bool on) {
    OptionsPriceFr->SetDoubleClickCopy(on);
}

bool TMultiPriceOptionsFrame::GetDoubleClickCopy() const {
    return OptionsPriceFr->GetDoubleClickCopy();
}

void TMultiPriceOptionsFrame::SetIsNewPriceAlertModel(bool on) {
    OptionsPriceFr->IsNewPriceAlertModel = on;
}

void TMultiPriceOptionsFrame::SetLoadColWidth(bool on) {
    LoadColWidth = on;
    OptionsPriceFr->LoadColWidth = on;
}

void TMultiPriceOptionsFrame::SetQuoteVisible(bool on) {
    VisibleQuote = on;
    quote->setVisible(on);
}

void TMultiPriceOptionsFrame::SetComboboxRefresh(bool on) {
    ComboboxRefresh = on;
}

void TMultiPriceOptionsFrame::SetUI(bool showExchange) {
    if (!showExchange)
        return;
    // Months with a remainder have longer keys and need the wider box. m_monthWithRemainder is
    // therefore settled before processUndComplete calls this.
    MonthCombo->setFixedWidth(m_monthWithRemainder ? 120 : 81);
    // A caption the user's language makes longer than its English ("交易所") takes the room it
    // needs.
    for (QLabel* lb : {lexch, lsym, lmon})
        lb->setFixedWidth(
            std::max(lb->width(), lb->fontMetrics().horizontalAdvance(lb->text()) + 1));
    // Lays out the full row with the exchange in front. With the starting widths the exchange
    // label stands at 8, its box at 45, the symbol at 195 and 247, the month at 397 and 439, and
    // the quote button at 525. A wider label moves everything after it.
    int x = 8;
    const std::initializer_list<std::pair<QWidget*, int>> order = {
        {lexch, 2}, {cb_exchangelist, 5}, {lsym, 2}, {ComboSymbol, 5},
        {lmon, 2},  {MonthCombo, 5},      {quote, 0}};
    for (auto [w, gap] : order) {
        w->move(x, 3);
        x += w->width() + gap;
    }
}

void TMultiPriceOptionsFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // isHidden is asked and not isVisible, because the children of a window that is not shown yet
    // are not visible although nobody has hidden them, and the ladder would then be placed over
    // the panel.
    const int top = Panel1->isHidden() ? 0 : Panel1->height();
    Panel1->setGeometry(0, 0, width(), Panel1->height());
    Panel2->setGeometry(0, top, width(), height() - top);
    ChangeColWidth();
}

// The right edge of the ladder's shown cells in the header's coordinates: the grid less a
// shown vertical scroll bar.
int TMultiPriceOptionsFrame::shownCellsRight() const {
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    int right = grid->width();
    for (QScrollBar* bar : grid->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (bar->orientation() == Qt::Vertical && !bar->isHidden())
            right = qMin(right, bar->x());
    // The grid and Panel3 lie in different branches below Panel2, so the point is taken up to
    // Panel2 and from there down into the header.
    return Panel3->mapFrom(Panel2, grid->mapTo(Panel2, QPoint(right, 0))).x();
}

void TMultiPriceOptionsFrame::ChangeColWidth() {
    const int s = OptionsPriceFr->getStrikeColIndex();
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    if (s < 0)
        return;
    // Columns scrolled out on the left are not counted. Once the strike column itself has gone
    // past the left edge, the start is held at the strike and the call label shrinks to a single
    // pixel.
    const int left = qMin(grid->LeftCol(), s);
    auto visibleWidth = [grid](int c) { return qMax(0, grid->ColWidths(c)); };
    // Grid lines are counted with the columns. With the strike at index 9, nothing scrolled and
    // nine call columns of 40, the call label is 10 + 360 = 370 wide. A negative column width
    // counts as 0, so it cannot shorten the sum.
    int callWidth = s - left + 1;
    for (int c = left; c < s; ++c)
        callWidth += visibleWidth(c);
    int putWidth = grid->ColCount() - s;
    for (int c = s + 1; c < grid->ColCount(); ++c)
        putWidth += visibleWidth(c);
    const int x0 = OptionsPriceFr->x();
    const int putLeft = x0 + callWidth + visibleWidth(s);
    // A ladder wider than its window runs on past the shown edge: the put label ends there,
    // so that its right-aligned caption stands over the put columns the trader sees.
    const int shown = shownCellsRight() - putLeft;
    // When the put side starts beyond the shown edge the remaining room is zero or negative, and
    // the width is left as it is, because a label cannot be given a negative width.
    if (shown > 0)
        putWidth = qMin(putWidth, shown);
    LabelCall->setGeometry(x0, 0, callWidth, Panel3->height());
    // The month over the strike column may be wider than the column ("2026-12"): it spreads
    // over the inner ends of the call and put labels, whose captions stand at their far ends.
    const int strike = visibleWidth(s);
    // A month text of 50 pixels over a strike column of 40 gives 50 + 4 - 40 = 14, so the label
    // starts 7 pixels further left and is 54 wide. It is raised afterwards, as it now overlaps its
    // neighbours.
    const int spread =
        std::max(0, LabelMonthStrike->fontMetrics().horizontalAdvance(LabelMonthStrike->text()) +
                        4 - strike);
    LabelMonthStrike->setGeometry(x0 + callWidth - spread / 2, 0, strike + spread,
                                  Panel3->height());
    LabelPut->setGeometry(putLeft, 0, putWidth, Panel3->height());
    LabelMonthStrike->raise();
    paintLabel(LabelCall, BuyColor);
    paintLabel(LabelMonthStrike, MonthStrikeBGColor);
    paintLabel(LabelPut, SellColor);
}

void TMultiPriceOptionsFrame::ResizeEuroMode() {
    if (!m_colList || m_colList->getCount() == 0)
        return;
    // The strike colours are set after setColumnColor, so that call cannot paint over them.
    // Without columns there is nothing to colour, and the method returns first.
    OptionsPriceFr->setColumnColor();
    const int s = OptionsPriceFr->getStrikeColIndex();
    rt::TStringGrid* grid = OptionsPriceFr->MultiPricing;
    if (s >= 0) {
        grid->setColColor(s, MonthStrikeBGColor);
        grid->setColFontColor(s, MonthStrikeFGColor);
    }
    paintLabel(LabelMonthStrike, MonthStrikeBGColor);
    ChangeColWidth();
}

// ---------------------------------------------------------------------------------------
// Actions

void TMultiPriceOptionsFrame::StartPriceDepth() {
    auto* depth = new TpriceDepthFr(this);
    depth->setObjectName(QString());
    // The new price depth view gets its symbol, font, colours and precision once, as they are now.
    // Later changes in this frame are not passed on to it. With nothing selected it opens on an
    // empty symbol.
    depth->setSymbol(m_selectedItem ? m_selectedItem->key : QString());
    depth->setTextFont(getTextFont());
    depth->setColorScheme(getColorScheme());
    depth->SetDoubleClickCopy(GetDoubleClickCopy());
    depth->SetTickerVisible(prcDepthTickerVisible);
    depth->IniPrecision = OptionsPriceFr->PricePrecision;
    depth->setBuyTextColor(OptionsPriceFr->BidColumnColor());
    depth->setSellTextColor(OptionsPriceFr->AskColumnColor());
    int height = depth->panel1->height() + 10;
    for (int r = 0; r < depth->grid->RowCount(); ++r)
        height += depth->grid->RowHeights(r);
    // With a dock site the view becomes part of that widget. Otherwise it becomes a window of its
    // own that deletes itself on closing, sized to show the rows of its grid. Changing the parent
    // hides a widget, so show() follows either way.
    QWidget* site = TfutureFr::priceDepthDockSite;
    if (site) {
        depth->setParent(site);
        if (site->layout())
            site->layout()->addWidget(depth);
    } else {
        depth->setParent(window(), Qt::Window);
        depth->setAttribute(Qt::WA_DeleteOnClose);
        depth->move(100, 100);
        depth->resize(depth->grid->GridWidth() + 2, height);
    }
    depth->show();
}

// The program supplies the factory through this reference. While it is empty initSendOrder makes
// no sender, and the order action stays out of the menu.
TOrderSenderFactory& TMultiPriceOptionsFrame::orderSenderFactory() {
    static TOrderSenderFactory factory;
    return factory;
}

TOrderSender* TMultiPriceOptionsFrame::sharedSender() {
    return sharedSenderSlot().get();
}

void TMultiPriceOptionsFrame::resetSharedSender() {
    sharedSenderSlot().reset();
}

void TMultiPriceOptionsFrame::initConfig() {
    // Emptied first, so a configuration that cannot be read leaves no server and with it no order
    // sending.
    m_orderServer.clear();
    if (std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile())
        m_orderServer = ini->ReadString(QStringLiteral("MarketMon"),
                                        QStringLiteral("sendOptionOrder"), QString())
                            .trimmed();
}

void TMultiPriceOptionsFrame::initSendOrder() {
    if (m_orderServer.isEmpty() || !orderSenderFactory())
        return;
    sharedSenderSlot() = orderSenderFactory()(m_orderServer);
    // If the factory gives no sender the server name is forgotten, so the frame does not try again
    // until initConfig has read it anew.
    if (!sharedSenderSlot())
        m_orderServer.clear();
}

void TMultiPriceOptionsFrame::SendOrderExecute() {
    if (!sharedSender() || !m_selectedItem)
        return;
    // The order-entry program takes the series as a new ticket; it is given no right to
    // take the foreground from the user.
    const QString symbol = m_selectedItem->key;
    // The value passed in the price argument of trySend is the series' attribute 171, with a
    // negative figure sent as 0. The quantity is 1, and false marks this as the first attempt.
    const double volatility = qMax(0.0, m_selectedItem->getDoubleValue(171));
    trySend(symbol, volatility, 1, false);
}

void TMultiPriceOptionsFrame::trySend(const QString& symbol, double price, int quantity,
                                      bool retried) {
    TOrderSender* sender = sharedSender();
    if (!sender)
        return;
    // The answer may come after the frame has been closed. The QPointer is null by then, the
    // values are held as copies, and resetSharedSender is static, so the failed sender can still
    // be dropped without a frame; the retry is left out.
    QPointer<TMultiPriceOptionsFrame> self(this);
    sender->selectOrder(symbol, price, quantity, [self, symbol, price, quantity, retried](bool ok) {
        if (ok)
            return;
        // One retry on a fresh connection; a second failure drops the sender quietly.
        resetSharedSender();
        if (retried || !self)
            return;
        // The server name is read again before the new sender is made, so the second attempt uses
        // the present setting. It passes true for retried, which ends the chain if that attempt
        // fails as well.
        self->initConfig();
        self->initSendOrder();
        if (sharedSender())
            self->trySend(symbol, price, quantity, true);
    });
}

// ---------------------------------------------------------------------------------------

TMultiPriceOptionsForm::TMultiPriceOptionsForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("MultiPriceOptionsForm"));
    setWindowTitle(QStringLiteral("MultiQuote - Options"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MultiPriceOptionsFrame1 = new TMultiPriceOptionsFrame(this);
    MultiPriceOptionsFrame1->setObjectName(QStringLiteral("MultiPriceOptionsFrame1"));
    layout->addWidget(MultiPriceOptionsFrame1);
    // No exchange list has been given at this point, so setExch takes HKFE as it stands. The price
    // source must exist before the form is created, otherwise the call does nothing and the form
    // opens without underlyers.
    MultiPriceOptionsFrame1->setExch(QStringLiteral("HKFE"));
}
