/*
 * Shows the futures, options or spreads of a chosen underlyer in a price grid. Control runs in two
 * asynchronous steps: setExch asks the price source for the exchange's underlyers, and
 * processComplete fills symbolBox and calls undChange; that leads to setUnderlyer, which asks for
 * the underlyer's series, and processUndComplete sorts them into the grid. An underlyer name
 * ending in * asks for options. Answers are matched by name against m_exch and m_underlyer, so
 * late ones are ignored. m_pendingMonth carries a restored month across the wait for the option
 * list.
 */
#include "futureFr.h"

#include "ColorScheme.h"
#include "FennickSet.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "orderDepthFr.h"
#include "priceDepthFr.h"
#include "rtStringList.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using Fennick::TColorCombobox;
using Fennick::TColorGroupBox;
using Fennick::TColorRadioButton;

// Shared by all TfutureFr objects. While a site is null, its depth frames open as floating
// windows.
QWidget* TfutureFr::priceDepthDockSite = nullptr;
QWidget* TfutureFr::orderDepthDockSite = nullptr;

namespace {

QString label(const char* name) {
    return zubResourceString(QLatin1String(name));
}

// Sorts series the way the watch-list unit orders them for display.
void sortSeries(QStringList& list, bool byText) {
    CustomSortList(list, byText ? StringListCompareByStr : StringListCompare);
}

// A depth frame docks into the host's site, or floats as a window of its owner.
void placeDepthFrame(QWidget* frame, QWidget* site, QWidget* owner, QSize floatingSize) {
    if (site) {
        frame->setParent(site);
        if (site->layout())
            site->layout()->addWidget(frame);
        // setParent leaves a widget hidden, so it has to be shown again in both branches.
        frame->show();
        return;
    }
    frame->setParent(owner ? owner->window() : nullptr, Qt::Window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->move(100, 100);
    // A default QSize is invalid and leaves the frame at its own size, which is how
    // StartOrderDepth calls this.
    if (floatingSize.isValid())
        frame->resize(floatingSize);
    frame->show();
}

}  // namespace

// The pointer belongs to this month's series and is valid until Clear empties m_months.
const TOptionData* TOptionMonth::find(const QString& symbol) const {
    for (const auto& s : series)
        if (s->symbol == symbol)
            return s.get();
    return nullptr;
}

TfutureFr::TfutureFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("futureFr"));
    PanelInput = new QWidget(this);
    PanelInput->setObjectName(QStringLiteral("PanelInput"));
    PanelInput->setFixedHeight(38);
    PanelInput->setFont(QFont(QStringLiteral("Tahoma")));
    symbolBox = new TColorCombobox(PanelInput);
    symbolBox->setObjectName(QStringLiteral("symbolBox"));
    symbolBox->setEditable(true);
    // Typed text must not enter the list, because undChange uses findText to tell a listed
    // underlyer from mere input.
    symbolBox->setInsertPolicy(QComboBox::NoInsert);
    symbolBox->setCompleter(nullptr);
    symbolBox->setFixedWidth(93);
    gbType = new TColorGroupBox(PanelInput);
    gbType->setObjectName(QStringLiteral("gbType"));
    gbType->setFixedHeight(34);
    int typeX = 4;
    // Places a radio button without text and a separate caption, and moves typeX on for the next
    // pair. From 4, a caption 40 wide puts the next button at 4 + 17 + 40 + 8 = 69.
    auto makeType = [this, &typeX](QRadioButton*& rb, QLabel*& lb, const char* rbName,
                                   const char* lbName, const char* caption) {
        rb = new TColorRadioButton(gbType);
        rb->setObjectName(QLatin1String(rbName));
        rb->setGeometry(typeX, 12, 16, 16);
        lb = new QLabel(QLatin1String(caption), gbType);
        lb->setObjectName(QLatin1String(lbName));
        lb->adjustSize();
        lb->move(typeX + 17, 12);
        // Each caption is as wide as its text, so none is cut in any language's font.
        typeX += 17 + lb->width() + 8;
        lb->installEventFilter(this);
        // clicked fires on a user's click or click(), not on setChecked, so SetTypeIndex can
        // change the type without starting a load.
        connect(rb, &QRadioButton::clicked, this, [this] { UnderlyerChange(); });
    };
    makeType(rbFutures, lFutures, "rbFutures", "lFutures", "Futures");
    makeType(rbOptions, lOptions, "rbOptions", "lOptions", "Options");
    makeType(rbFuturespread, lFuturespread, "rbFuturespread", "lFuturespread", "Futures Spread");
    // The width is noted before and after the Options Spread pair, so that ShowOptionSpread can
    // widen the group without measuring again.
    m_typeWidth = typeX;
    makeType(rbOptionSpread, lOptionSpread, "rbOptionSpread", "lOptionSpread", "Options Spread");
    m_typeWidthWithSpread = typeX;
    gbType->setFixedWidth(qMax(270, m_typeWidth));
    rbOptionSpread->hide();
    lOptionSpread->hide();
    MonthCombox = new TColorCombobox(PanelInput);
    MonthCombox->setObjectName(QStringLiteral("MonthCombox"));
    MonthCombox->setFixedWidth(88);
    MonthCombox->hide();
    SideComboBox = new TColorCombobox(PanelInput);
    SideComboBox->setObjectName(QStringLiteral("SideComboBox"));
    SideComboBox->setFixedWidth(72);
    SideComboBox->addItems({label("res_Call"), label("res_Put"), label("res_ALL")});
    SideComboBox->hide();
    cb_exchangelist = new TColorCombobox(PanelInput);
    cb_exchangelist->setObjectName(QStringLiteral("cb_exchangelist"));
    cb_exchangelist->setFixedWidth(72);
    cb_exchangelist->hide();

    for (TColorCombobox* box : {symbolBox, MonthCombox, SideComboBox, cb_exchangelist}) {
        box->SetColor(rt::clWindow);
        box->SetFontColor(rt::clWindowText);
    }

    prices = new TmultiPriceFr(this);
    prices->setObjectName(QStringLiteral("prices"));
    prices->autoExpand = false;
    prices->setEnterSymbol(false);
    prices->setTextFont(FixedPitchFont(QStringLiteral("Fixedsys"), 16));
    prices->setAlternateColor(0x00FFC8B8);
    prices->setDefColWidth(64);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelInput);
    layout->addWidget(prices, 1);

    priceDepthAction = new QAction(QStringLiteral("Show Price Depth"), this);
    priceDepthAction->setObjectName(QStringLiteral("priceDepthAction"));
    priceDepthAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    orderDepthAction = new QAction(QStringLiteral("Show Order Depth"), this);
    orderDepthAction->setObjectName(QStringLiteral("orderDepthAction"));
    orderDepthAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    TreeViewAction = new QAction(QStringLiteral("Show TreeView"), this);
    TreeViewAction->setObjectName(QStringLiteral("TreeViewAction"));
    TreeViewAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    TreeViewAction->setVisible(false);
    connect(priceDepthAction, &QAction::triggered, this, [this] { StartPriceDepth(); });
    connect(orderDepthAction, &QAction::triggered, this, [this] { StartOrderDepth(); });
    connect(TreeViewAction, &QAction::triggered, this, [this] { StartTreeViewAction(); });
    QMenu* menu = prices->PricePopup;
    QAction* first = menu->actions().value(0);
    // The actions go in front of the menu's present entries; if there are none, first is null and
    // they are appended.
    menu->insertActions(first, {priceDepthAction, orderDepthAction, TreeViewAction});
    // A shortcut works through the widgets its action was added to, so the grid gets the actions
    // as well as the popup menu.
    prices->MultiPricing->addActions({priceDepthAction, orderDepthAction, TreeViewAction});
    prices->OnDblClickGridEvent = [this](QObject*, const QString&, int) { StartPriceDepth(); };

    // Needs prices to exist already, since the tick column depends on prices->ShowUpDownTick.
    buildColumns();
    prices->setColList(m_futureCols.get());
    rbFutures->setChecked(true);
    SetUI(false);
    symbolBox->installEventFilter(this);
    // activated reports user choices only. Code that calls setCurrentIndex on these boxes must
    // therefore run the matching change method itself, as processComplete and processOption do.
    connect(symbolBox, &QComboBox::activated, this, [this] { UnderlyerChange(); });
    connect(MonthCombox, &QComboBox::activated, this, [this] { MonthComboxChange(); });
    connect(SideComboBox, &QComboBox::activated, this, [this] { SideComboBoxChange(); });
    connect(cb_exchangelist, &QComboBox::activated, this, [this] { cb_exchangelistChange(); });
}

TfutureFr::~TfutureFr() {
    // The callbacks given to the price source capture this, so they are cancelled before anything
    // is torn down. The stop methods also cope with a source that is already gone.
    stopExchangeList();
    stopUnderlyerList();
    stopStaticItem();
    Clear();
}

void TfutureFr::buildColumns() {
    const int nameAttr = CurrentLangID == 3 ? 505 : CurrentLangID == 2 ? 36 : 21;
    m_futureCols = std::make_unique<TcolList>();
    m_optionCols = std::make_unique<TcolList>();
    // Each set gets definitions of its own, so a change to a futures column does not touch the
    // options one. The common columns are added in two rounds because the futures set has net
    // change, and perhaps the tick column, between last and volume.
    for (TcolList* set : {m_futureCols.get(), m_optionCols.get()}) {
        set->AddColumn(0, label("zubLabelSymbol"), 1, 0, -1, csNormal);
        set->AddColumn(nameAttr, label("zubLabelName"), 1, 0, -1, csNormal);
        set->AddColumn(16, label("zubLabelBidSize"), 0, 3, -1, csNormal);
        set->AddColumn(1, label("zubLabelBid"), 0, 0, -1, csNormal);
        set->AddColumn(2, label("zubLabelAsk"), 0, 0, -1, csNormal);
        set->AddColumn(19, label("zubLabelAskSize"), 0, 3, -1, csNormal);
        set->AddColumn(3, label("zubLabelLast"), 0, 0, -1, csNormal);
    }
    if (prices->ShowUpDownTick)
        m_futureCols->AddColumn(50, QString(), 0, 2, -1, csNormal);
    m_futureCols->AddColumn(48, label("zubLabelNetChange"), 0, 0, -1, csNormal);
    for (TcolList* set : {m_futureCols.get(), m_optionCols.get()}) {
        set->AddColumn(17, label("zubLabelVolume"), 0, 0, -1, csNormal);
        set->AddColumn(37, label("zubLabelHigh"), 0, 0, -1, csNormal);
        set->AddColumn(32, label("zubLabelLow"), 0, 0, -1, csNormal);
        set->AddColumn(31, label("zubLabelPClose"), 0, 0, -1, csNormal);
        set->AddColumn(133, label("zubLabelOpen"), 0, 0, -1, csNormal);
        set->AddColumn(29, label("zubLabelMaturity"), 1, 0, -1, csNormal);
    }
    m_optionCols->AddColumn(171, label("zubLabelImpliedVol"), 0, 0, -1, csNormal);
}

bool TfutureFr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* lb = qobject_cast<QLabel*>(watched); lb && lb->parent() == gbType)
            lbOnClick(lb);
    if (watched == symbolBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps Enter from the combo box, so the typed code is handled once, by
            // OnUnderlyerKeyDown.
            OnUnderlyerKeyDown(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfutureFr::Clear() {
    // Empties the rows and series but leaves m_underlyer, m_pendingMonth and the subscriptions
    // alone, so callers that change the underlyer deal with those themselves.
    MonthCombox->clear();
    prices->clear();
    m_months.clear();
    m_futures.clear();
    m_futureSpreads.clear();
    m_optionSpreads.clear();
}

void TfutureFr::stopExchangeList() {
    if (TPriceSource* source = TPriceSource::last(); source && !m_listeningExchange.isEmpty())
        source->cancelList(m_listeningExchange, this);
    // Cleared even without a price source, so a second call does nothing.
    m_listeningExchange.clear();
}

void TfutureFr::stopUnderlyerList() {
    if (TPriceSource* source = TPriceSource::last(); source && !m_listeningUnderlyer.isEmpty())
        source->cancelList(m_listeningUnderlyer, this);
    m_listeningUnderlyer.clear();
}

void TfutureFr::stopStaticItem() {
    if (TPriceSource* source = TPriceSource::last(); source && m_staticItem)
        source->DeleteOnData(m_staticItem, this);
    m_staticItem = nullptr;
}

void TfutureFr::setExch(const QString& exchange) {
    symbolBox->clear();
    symbolBox->setEditText(QString());
    // With no underlyer set, processComplete selects the first entry, and a late series list for
    // the previous underlyer fails the name check in processUndComplete.
    m_underlyer.clear();
    stopExchangeList();
    QString chosen = exchange;
    // When the exchange box has entries but not this exchange, its first entry is used instead.
    // With an empty box the given name is taken as it is.
    const int at = cb_exchangelist->findText(exchange);
    if (at >= 0) {
        cb_exchangelist->setCurrentIndex(at);
    } else if (cb_exchangelist->count() > 0) {
        cb_exchangelist->setCurrentIndex(0);
        chosen = cb_exchangelist->itemText(0);
    }
    m_exch = chosen;
    setWindowTitle(chosen);
    setOptionSelection(false);
    TPriceSource* source = TPriceSource::last();
    if (!source || chosen.isEmpty())
        return;
    // Noted before listOf, so that processComplete finds the name to clear even if the list
    // arrives during the call.
    m_listeningExchange = chosen;
    source->listOf(chosen, this, [this, chosen](const QStringList& members) {
        processComplete(chosen, members);
    });
}

void TfutureFr::processComplete(const QString& name, const QStringList& members) {
    // An answer for an exchange that has since been left changes nothing on screen, but its
    // subscription is still cancelled below.
    if (name == m_exch) {
        QStringList items = members;
        // The futures exchange lists its underlyers in its own order.
        if (m_exch != QLatin1String("HKFE"))
            items.sort();
        symbolBox->clear();
        symbolBox->addItems(items);
        if (!m_underlyer.isEmpty()) {
            // m_underlyer may carry the options suffix while the box lists bare names: ABC* is
            // looked up as ABC. A name that is not listed falls back to the first entry.
            QString wanted = m_underlyer;
            if (wanted.contains(u'*'))
                wanted.chop(1);
            const int at = symbolBox->findText(wanted);
            symbolBox->setCurrentIndex(at >= 0 ? at : 0);
        } else if (symbolBox->count() > 0) {
            symbolBox->setCurrentIndex(0);
        }
        // Setting the index in code does not fire activated, so the load is started here. Calling
        // undChange and not UnderlyerChange keeps m_pendingMonth for processOption.
        undChange();
        if (OnUnderlyerReady)
            OnUnderlyerReady(members);
    }
    // The list's later updates are not followed.
    if (TPriceSource* source = TPriceSource::last())
        source->cancelList(name, this);
    if (m_listeningExchange == name)
        m_listeningExchange.clear();
}

int TfutureFr::GetTypeIndex() const {
    // The numbers 0 futures, 1 options, 2 futures spreads and 3 options spreads are also saved as
    // Type= by getFormData, so changing them would misread saved layouts.
    if (rbFutures->isChecked())
        return 0;
    if (rbOptions->isChecked())
        return 1;
    if (rbFuturespread->isChecked())
        return 2;
    if (rbOptionSpread->isChecked())
        return 3;
    return 0;
}

void TfutureFr::SetTypeIndex(int n) {
    QRadioButton* buttons[] = {rbFutures, rbOptions, rbFuturespread, rbOptionSpread};
    if (n >= 0 && n <= 3)
        buttons[n]->setChecked(true);
}

QString TfutureFr::symbol() const {
    return symbolBox->currentText();
}

void TfutureFr::setSymbol(const QString& name) {
    const int at = symbolBox->findText(name);
    if (at >= 0)
        symbolBox->setCurrentIndex(at);
    // isVisible is also false while the whole frame is not shown yet; isVisibleTo tells that apart
    // from a box that was hidden itself. With a hidden box the series load at once, otherwise only
    // the selection changes.
    if (!symbolBox->isVisible() && !symbolBox->isVisibleTo(this))
        undChange();
}

void TfutureFr::UnderlyerChange() {
    // The user has chosen something else, so a month restored from a layout no longer applies.
    m_pendingMonth.clear();
    undChange();
}

void TfutureFr::lbOnClick(QLabel* lb) {
    QRadioButton* rb = lb == lFutures        ? rbFutures
                       : lb == lOptions      ? rbOptions
                       : lb == lFuturespread ? rbFuturespread
                       : lb == lOptionSpread ? rbOptionSpread
                                             : nullptr;
    if (rb)
        rb->click();
}

void TfutureFr::undChange() {
    QString text = symbolBox->currentText();
    if (text.isEmpty())
        return;
    const int type = GetTypeIndex();
    // Month and side boxes serve type 1 only. Options spreads share the options columns and the *
    // suffix but are not split by month.
    setOptionSelection(type == 1);
    if (symbolBox->findText(text) >= 0) {
        if (type == 1 || type == 3) {
            text += u'*';
            // The columns are exchanged only when the other standard set is in use, so a different
            // column list given to the grid stays. With type 1, ABC becomes ABC*.
            if (prices->getColList() == m_futureCols.get())
                prices->setColList(m_optionCols.get());
        } else if (prices->getColList() == m_optionCols.get()) {
            prices->setColList(m_futureCols.get());
        }
    }
    setUnderlyer(text);
}

void TfutureFr::setUnderlyer(const QString& name) {
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    // The old request is cancelled and the name replaced before anything is cleared, so an answer
    // for the previous underlyer can no longer fill the grid.
    stopUnderlyerList();
    m_underlyer = name;
    Clear();
    if (name.isEmpty()) {
        symbolBox->setCurrentIndex(-1);
        symbolBox->setEditText(QString());
        return;
    }
    QString shown = name;
    if (shown.endsWith(u'*'))
        shown.chop(1);
    const int at = symbolBox->findText(shown);
    // m_underlyer is already set at this point, which is what lets processComplete pick the name
    // later.
    if (at < 0) {
        // Kept until the exchange's list arrives and selects it.
        symbolBox->setEditText(shown);
        return;
    }
    symbolBox->setCurrentIndex(at);
    m_listeningUnderlyer = name;
    source->listOf(name, this,
                   [this, name](const QStringList& members) { processUndComplete(name, members); });
}

void TfutureFr::processUndComplete(const QString& name, QStringList members) {
    if (name != m_underlyer)
        return;
    // An exchange in NoSortExchList keeps the order received, one in SortByStrExchList is sorted
    // by text, and others go by year, month and strike.
    if (!NoSortExchList.contains(m_exch))
        sortSeries(members, SortByStrExchList.contains(m_exch));
    m_spreadPrecision = -1;
    stopStaticItem();
    TPriceSource* source = TPriceSource::last();
    // The first non-empty member stands for the whole underlyer when the price precision is worked
    // out, so one static request is enough.
    const auto firstMember = std::find_if(members.cbegin(), members.cend(),
                                          [](const QString& m) { return !m.isEmpty(); });
    if (source && firstMember != members.cend()) {
        m_staticSymbol = *firstMember;
        m_staticItem = source->symbolOfStatic(m_staticSymbol);
        if (m_staticItem) {
            // A non-zero state is processed at once; otherwise the first update of the item does
            // it.
            if (source->stateOf(m_staticItem) != 0)
                ProcessSymbolMsg(m_staticItem);
            else
                source->AddOnData(m_staticItem, this,
                                  [this](TAttrObject* item) { ProcessSymbolMsg(item); });
        }
    }
    // Applies what ProcessSymbolMsg may just have found, or IniPrecision while nothing is known,
    // so the previous underlyer's precision does not linger.
    ResetPricePrecision();
    const int type = GetTypeIndex();
    if (type == 0 || type == 2) {
        // The members are split into two lists, yet type 0 shows all of them in the grid and
        // passes only the non-spreads to OnSymbolReady. Type 2 shows and passes the spreads.
        for (const QString& m : std::as_const(members))
            (m.contains(ComboSplit) ? m_futureSpreads : m_futures) << m;
        const QStringList& shown = type == 0 ? members : m_futureSpreads;
        showRows(shown);
        if (OnSymbolReady)
            OnSymbolReady(type == 0 ? m_futures : m_futureSpreads);
    } else if (type == 1) {
        // Has to come before OnMonthCodeReady, as it fills m_months, from which the keys are
        // taken.
        processOption(members);
        if (OnMonthCodeReady) {
            QStringList keys;
            for (const auto& m : m_months)
                keys << m->key;
            OnMonthCodeReady(keys);
        }
    } else {
        for (const QString& m : std::as_const(members))
            if (!m.isEmpty() && m.contains(ComboSplit))
                m_optionSpreads << m;
        showRows(m_optionSpreads);
        if (OnSymbolReady)
            OnSymbolReady(m_optionSpreads);
    }
    if (TPriceSource* src = TPriceSource::last())
        src->cancelList(name, this);
    if (m_listeningUnderlyer == name)
        m_listeningUnderlyer.clear();
}

void TfutureFr::showRows(const QStringList& symbols) {
    // Writes from row 0 without removing older rows, so the grid must have been cleared before, as
    // setUnderlyer and MonthComboxChange do.
    for (int i = 0; i < symbols.size(); ++i)
        prices->setSymbol(i, symbols[i]);
}

QString TfutureFr::monthKey(quint16 year, quint16 month, const QString& remainder) const {
    // With a one-character YMSplit, March 2025 gives a key of 4 + 1 + 2 = 7 characters, and a
    // weekly suffix such as W12 adds a dash and three more, 11 in all. setFormData accepts exactly
    // these two lengths.
    QString key = QString::number(year).rightJustified(4, u'0') + YMSplit +
                  QString::number(month).rightJustified(2, u'0');
    if (!remainder.isEmpty())
        key += u'-' + remainder;
    return key;
}

void TfutureFr::processOption(const QStringList& members) {
    // The box text has no * suffix, which matters because ProcessGetOptionSymbol cuts the series
    // off by its length.
    const QString series = symbolBox->currentText();
    for (const QString& m : members) {
        if (m.contains(ComboSplit))
            continue;
        bool call = false;
        quint16 year = 0, month = 0;
        double strike = 0;
        QString remainder;
        ProcessGetOptionSymbol(series, m, call, year, month, strike, remainder);
        // Year 0 means the symbol could not be decoded, so it is left out of the months.
        if (year == 0)
            continue;
        const QString key = monthKey(year, month, remainder);
        auto it = std::find_if(m_months.begin(), m_months.end(),
                               [&key](const auto& t) { return t->key == key; });
        if (it == m_months.end()) {
            m_months.push_back(std::make_unique<TOptionMonth>());
            m_months.back()->key = key;
            // push_back may move the vector's storage, so the iterator is taken anew.
            it = m_months.end() - 1;
        }
        // A symbol listed twice is kept once.
        if (!(*it)->find(m)) {
            auto data = std::make_unique<TOptionData>();
            data->symbol = m;
            data->side = call ? QStringLiteral("CALL") : QStringLiteral("PUT");
            (*it)->series.push_back(std::move(data));
        }
        if (MonthCombox->findText(key) < 0)
            MonthCombox->addItem(key);
    }
    // When the restored month is in the list, it is selected and the restored side stays.
    // Otherwise the boxes go back to calls and the first month, or to no selection when there are
    // no months.
    const int pending = m_pendingMonth.isEmpty() ? -1 : MonthCombox->findText(m_pendingMonth);
    if (pending < 0) {
        SideComboBox->setCurrentIndex(0);
        MonthCombox->setCurrentIndex(MonthCombox->count() > 0 ? 0 : -1);
    } else {
        MonthCombox->setCurrentIndex(pending);
    }
    m_pendingMonth.clear();
    MonthComboxChange();
}

void TfutureFr::MonthComboxChange() {
    m_pendingMonth.clear();
    const QString key = MonthCombox->currentText();
    auto it = std::find_if(m_months.begin(), m_months.end(),
                           [&key](const auto& t) { return t->key == key; });
    // Without a matching month the grid is left as it is.
    if (it == m_months.end())
        return;
    prices->clear();
    // The index follows the order in which the constructor filled the box: 0 calls, 1 puts, 2
    // both.
    const int side = SideComboBox->currentIndex();
    QStringList shown;
    for (const auto& s : (*it)->series)
        if (side == 2 || (side == 0 && s->side == QLatin1String("CALL")) ||
            (side == 1 && s->side == QLatin1String("PUT")))
            shown << s->symbol;
    showRows(shown);
    if (OnOptionSymReady)
        OnOptionSymReady(shown);
}

void TfutureFr::SideComboBoxChange() {
    m_pendingMonth.clear();
    if (MonthCombox->count() > 0)
        MonthComboxChange();
}

void TfutureFr::ProcessSymbolMsg(TAttrObject* item) {
    // One answer is enough, so the subscription ends first. item is a copy of the pointer and is
    // still used after m_staticItem has been reset.
    stopStaticItem();
    if (!item)
        return;
    const QString ladder = item->getValue(73);
    if (OnGetPrecisionBySpread) {
        m_spreadPrecision = OnGetPrecisionBySpread(ladder);
        ResetPricePrecision();
    }
}

void TfutureFr::ResetPricePrecision() {
    // -1 marks a precision not known; 0 is a valid one and must win over IniPrecision, hence >= 0.
    prices->PricePrecision = m_spreadPrecision >= 0 ? m_spreadPrecision : IniPrecision;
}

void TfutureFr::SetExchangeList(const QStringList& list) {
    m_exchangeBoxShown = false;
    if (list.isEmpty())
        return;
    cb_exchangelist->clear();
    cb_exchangelist->addItems(list);
    cb_exchangelist->setVisible(TogglePanelVisible);
    cb_exchangelist->setCurrentIndex(0);
    // Called by hand since setCurrentIndex does not fire activated; it loads the first exchange of
    // the new list.
    cb_exchangelistChange();
    SetUI(true);
}

void TfutureFr::cb_exchangelistChange() {
    m_pendingMonth.clear();
    Clear();
    setExch(cb_exchangelist->currentText());
}

void TfutureFr::SetUI(bool showExchange) {
    int x = 0;
    // Lines the boxes up from the left with gaps of 2: symbolBox, 93 wide, at 0 puts the next one
    // at 95. Hidden boxes take up their room as well, so nothing moves when they appear.
    auto place = [&x](QWidget* w) {
        w->move(x, 2);
        x += w->width() + 2;
    };
    if (showExchange)
        place(cb_exchangelist);
    if (showExchange) {
        place(gbType);
        place(symbolBox);
    } else {
        place(symbolBox);
        place(gbType);
    }
    place(MonthCombox);
    place(SideComboBox);
    m_exchangeBoxShown = showExchange;
    cb_exchangelist->setVisible(showExchange && TogglePanelVisible);
}

void TfutureFr::ShowOptionSpread(bool show) {
    if (!show)
        return;
    gbType->setFixedWidth(qMax(340, m_typeWidthWithSpread));
    rbOptionSpread->show();
    lOptionSpread->show();
    IsShownOptionSpread = true;
    // The wider type group would cover the boxes to its right, so all of them are placed again.
    SetUI(m_exchangeBoxShown);
}

void TfutureFr::setTogglePanelVisible(bool show) {
    // Set first, because setOptionSelection reads it.
    TogglePanelVisible = show;
    symbolBox->setVisible(show);
    gbType->setVisible(show);
    cb_exchangelist->setVisible(show && m_exchangeBoxShown);
    setOptionSelection(OptionSelection && show);
}

void TfutureFr::setOptionSelection(bool show) {
    OptionSelection = show && TogglePanelVisible;
    MonthCombox->setVisible(OptionSelection);
    SideComboBox->setVisible(OptionSelection);
}

void TfutureFr::setPopUpTreeView(bool show) {
    PopUpTreeView = show;
    TreeViewAction->setVisible(show);
    TreeViewAction->setEnabled(show);
}

void TfutureFr::SetShowExtraColumn(bool show) {
    OptionsExtraColumn = show;
    if (!show)
        return;
    // Both sets get the columns, so they remain when undChange switches between futures and
    // options.
    for (TcolList* set : {m_futureCols.get(), m_optionCols.get()}) {
        set->AddColumn(511, label("zubLabelDelta"), 0, 0, -1, csNormal);
        set->AddColumn(516, label("zubLabelGamma"), 0, 0, -1, csNormal);
        set->AddColumn(517, label("zubLabelTheta"), 0, 0, -1, csNormal);
        set->AddColumn(515, label("zubLabelVega"), 0, 0, -1, csNormal);
    }
    prices->setColList(m_futureCols.get());
}

void TfutureFr::SetOptionMapString(const QStringList& lines) {
    OptionsMapString = lines;
    m_codeMap.clear();
    m_codeMapEntries.clear();
    for (const QString& line : lines) {
        // A line ABC=12,more maps the typed code 12 to the underlyer ABC. Lines without a name or
        // code are skipped, and for a repeated code the first line wins.
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name.isEmpty() || value.isEmpty())
            continue;
        const int comma = value.indexOf(u',');
        const QString code = (comma >= 0 ? value.left(comma) : value).trimmed();
        if (code.isEmpty() || m_codeMap.contains(code))
            continue;
        auto entry = std::make_unique<TOptionData>();
        entry->symbol = name;
        // The map holds a plain pointer whose object belongs to m_codeMapEntries. The object stays
        // in place when that vector grows, but both containers must be cleared together.
        m_codeMap.insert(code, entry.get());
        m_codeMapEntries.push_back(std::move(entry));
    }
}

QString TfutureFr::mappedUnderlyer(const QString& code) const {
    const TOptionData* entry = m_codeMap.value(code);
    return entry ? entry->symbol : QString();
}

void TfutureFr::OnUnderlyerKeyDown(int) {
    // A typed code selects its underlyer if the exchange lists it. Text without a mapping goes on
    // to undChange as typed.
    const QString mapped = mappedUnderlyer(symbolBox->currentText().trimmed());
    if (!mapped.isEmpty()) {
        const int at = symbolBox->findText(mapped);
        if (at >= 0)
            symbolBox->setCurrentIndex(at);
    }
    undChange();
}

void TfutureFr::setColorScheme(const QString& name) {
    const std::optional<TColorSchemeSection> section = TColorSchemeSection::read(name);
    // A scheme that cannot be read leaves the present colours and m_colorScheme untouched.
    if (!section)
        return;
    m_colorScheme = name;
    rt::TColor c = 0;
    if (section->colour("coUIBground", c)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, rt::toQColor(c));
        setPalette(p);
        setAutoFillBackground(true);
    }
    if (section->colour("coBground", c))
        symbolBox->SetColor(c);
    prices->setColorScheme(name);
}

void TfutureFr::SetDoubleClickCopy(bool on) {
    prices->SetDoubleClickCopy(on);
}

bool TfutureFr::doubleClickCopy() const {
    return prices->GetDoubleClickCopy();
}

void TfutureFr::SetLoadColWidth(bool on) {
    LoadColWidth = on;
    prices->LoadColWidth = on;
}

QString TfutureFr::getFormData() const {
    QString text = prices->getFormData();
    // Ends the grid's own text with a line break, so that the next field starts on its own line
    // and setFormData can find its name.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    if (!m_exch.isEmpty())
        text += QStringLiteral("Exch=") + m_exch + u'\n';
    // Saved with its * suffix, which setUnderlyer takes back as it is.
    if (!m_underlyer.isEmpty())
        text += QStringLiteral("Underlyer=") + m_underlyer + u'\n';
    const int type = GetTypeIndex();
    text += QStringLiteral("Type=") + QString::number(type) + u'\n';
    if (type == 1) {
        text += QStringLiteral("MonthCode=") + MonthCombox->currentText() + u'\n';
        text += QStringLiteral("Side=") + QString::number(SideComboBox->currentIndex()) + u'\n';
    }
    return text;
}

void TfutureFr::setFormData(const QString& text) {
    prices->setFormData(text);
    QString flat = text;
    // Line breaks become spaces so that the comma-text parser sees one line of separate items.
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    rt::TStringList items;
    items.SetCommaText(flat);
    const QStringList all = items.toStringList();
    auto has = [&all](const QString& name) {
        for (const QString& item : all)
            if (item.startsWith(name + u'=', Qt::CaseInsensitive))
                return true;
        return false;
    };
    const QString exch = items.Values(QStringLiteral("Exch"));
    // The order matters from here on: setExch empties symbolBox and m_underlyer, so it must
    // precede setUnderlyer, and the type must be set before an arriving list is processed by it.
    if (!exch.isEmpty())
        setExch(exch);
    if (has(QStringLiteral("Type"))) {
        bool ok = false;
        const int type = items.Values(QStringLiteral("Type")).toInt(&ok);
        if (ok && type <= 3)
            SetTypeIndex(type);
    } else if (all.size() >= 2) {
        // Without a Type item, the second item decides: Tfuture::getFormData puts the underlyer
        // there, and a trailing * means options.
        SetTypeIndex(all[1].endsWith(u'*') ? 1 : 0);
    }
    setUnderlyer(items.Values(QStringLiteral("Underlyer")));
    const QString month = items.Values(QStringLiteral("MonthCode")).trimmed();
    if (!month.isEmpty()) {
        if (month.size() == 7 || month.size() == 11) {
            // The option list usually arrives later, so the month is kept for processOption as
            // well as selected now if it is already there.
            m_pendingMonth = month;
            const int at = MonthCombox->findText(month);
            if (at >= 0)
                MonthCombox->setCurrentIndex(at);
        }
        bool ok = false;
        const int side = items.Values(QStringLiteral("Side")).toInt(&ok);
        if (ok && side >= 0 && side < SideComboBox->count())
            SideComboBox->setCurrentIndex(side);
        // SideComboBoxChange clears m_pendingMonth as it would after a user's choice, so the value
        // is saved around the call. Without this the restored month would be lost before the list
        // arrives.
        const QString keep = m_pendingMonth;
        SideComboBoxChange();
        m_pendingMonth = keep;
    }
}

void TfutureFr::StartPriceDepth() {
    // Grid row 1 holds symbol 0, hence the subtraction.
    const QString sym = prices->getSymbol(prices->MultiPricing->Row() - 1);
    auto* depth = new TpriceDepthFr(parentWidget() ? parentWidget() : this);
    depth->setObjectName(QString());
    depth->setSymbol(sym);
    // Fonts, colours and flags are copied once on opening; later changes to this frame do not
    // reach an open depth frame.
    depth->setTextFont(prices->getTextFont());
    depth->setColorScheme(prices->ColorScheme());
    depth->IniPrecision = IniPrecision;
    depth->SetDoubleClickCopy(prices->GetDoubleClickCopy());
    depth->SetTickerVisible(prcDepthTickerVisible);
    depth->setBuyTextColor(prices->BidColumnColor());
    depth->setSellTextColor(prices->AskColumnColor());
    int height = depth->panel1->height() + 10;
    // Adds up the real row heights, so a floating window is tall enough for all rows of the depth
    // grid.
    for (int r = 0; r < depth->grid->RowCount(); ++r)
        height += depth->grid->RowHeights(r);
    placeDepthFrame(depth, priceDepthDockSite, parentWidget() ? parentWidget() : this,
                    QSize(depth->grid->GridWidth() + 2, height));
}

void TfutureFr::StartOrderDepth() {
    const QString sym = prices->getSymbol(prices->MultiPricing->Row() - 1);
    auto* depth = new TorderDepthFr(this);
    depth->setObjectName(QString());
    depth->setSymbol(sym);
    depth->setColorScheme(prices->ColorScheme());
    depth->SetDoubleClickCopy(prices->GetDoubleClickCopy());
    depth->setBuyTextColor(prices->BidColumnColor());
    depth->setSellTextColor(prices->AskColumnColor());
    depth->setAlternateColor(prices->AlternateColor());
    placeDepthFrame(depth, orderDepthDockSite, this, QSize());
}

void TfutureFr::StartTreeViewAction() {
    if (OnShowTreeView)
        OnShowTreeView({});
}

// ---------------------------------------------------------------------------------------

Tfuture::Tfuture(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("future"));
    setWindowTitle(QStringLiteral("Futures/Options"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("dockSplitter"));
    auto* top = new QWidget(splitter);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    futureFr1 = new TfutureFr(top);
    futureFr1->setObjectName(QStringLiteral("futureFr1"));
    dockPanel2 = new QWidget(top);
    dockPanel2->setObjectName(QStringLiteral("dockPanel2"));
    // placeDepthFrame adds a frame to its site's layout if there is one, so both dock panels are
    // given a layout to be usable as sites.
    new QVBoxLayout(dockPanel2);
    row->addWidget(futureFr1, 1);
    row->addWidget(dockPanel2);
    dockPanel = new QWidget(splitter);
    dockPanel->setObjectName(QStringLiteral("dockPanel"));
    new QVBoxLayout(dockPanel);
    layout->addWidget(splitter);
}

QString Tfuture::getFormData() const {
    // Exchange and underlyer come first by position, and the frame's own text with its named
    // fields follows.
    return futureFr1->exch() + u',' + futureFr1->underlyer() + u',' + futureFr1->getFormData();
}

void Tfuture::setFormData(const QString& text) {
    const QStringList items = rt::splitCommaText(text);
    if (!items.isEmpty()) {
        futureFr1->setExch(items[0]);
        setWindowTitle(items[0]);
    }
    if (items.size() > 1)
        futureFr1->setUnderlyer(items[1]);
    // Comes last, so the named fields in the text take precedence over the two read by position.
    futureFr1->setFormData(text);
}
