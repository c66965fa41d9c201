/*
 * Runs the form that adds or changes a price alert. CreateView hands out one shared frame, cleared
 * for the new opening, and SetParams then fills it from name=value text, so they run in that
 * order. LoadSymbol subscribes to the symbol's feed item, and HandleData turns its updates into
 * the last, bid and ask texts, the bond format and the spread table of the threshold edits. The
 * Add button passes the form through Validate and BuildRecord and gives the record to the
 * price-alert control. The subscription is dropped on a symbol change, on close and on
 * destruction.
 */
#include "KX2PrcAlertSettingFrm.h"

#include "Formatter.h"
#include "KX2ComboBox.h"
#include "KX2Dialogs.h"
#include "KX2PriceAlertControl.h"
#include "KX2PriceAlertModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "PriceEntryEditM.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "FennickSet.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Registers the frame during static initialisation. The factory makes a bare object without
// calling setUp, so its widget pointers stay null; a usable editor comes from Clone, which goes
// through CreateView.
struct RegisterPrcAlertSetting {
    RegisterPrcAlertSetting() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            0, [] { return static_cast<TFrameKx2Base*>(new TKX2PrcAlertSettingFrm); });
    }
} registerPrcAlertSetting;

// The QPointer turns null by itself when the frame is destroyed, so CreateView then builds a new
// editor instead of returning a dangling pointer.
QPointer<TKX2PrcAlertSettingFrm>& editor() {
    static QPointer<TKX2PrcAlertSettingFrm> frame;
    return frame;
}

// Both arrays run in step, and the index is also the record's Action: 0 message, 1 order, 2 both.
// fillActions takes a prefix of them, so the entry that needs no order has to stay first.
const char* const kActionCaptions[] = {"Popup Message", "Active Order", "Popup Msg&Active Order"};
// SetParams matches these against ActionType, and the double click in the alert list sends the
// same three spellings; change them together.
const char* const kActionCodes[] = {"PopupMsg", "ActiveOrder", "PopMsgNActOrder"};

// A price text of the feed as a number: commas dropped; false when it is none.
bool priceOf(const QString& text, double& value) {
    QString plain = text;
    plain.remove(u',');
    return rt::TryStrToFloat(plain.trimmed(), value);
}

QString numberText(double value) {
    return rt::FloatToStr(value);
}

}  // namespace

TKX2PrcAlertSettingFrm::TKX2PrcAlertSettingFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2PrcAlertSettingFrm"));
}

// The feed item holds a callback bound to this object, so it has to be detached before the object
// goes.
TKX2PrcAlertSettingFrm::~TKX2PrcAlertSettingFrm() {
    stopListening();
}

TKX2PrcAlertSettingFrm* TKX2PrcAlertSettingFrm::Existing() {
    return editor();
}

// Returns the shared frame, building it on first use or after the old one was destroyed. The
// widgets and the colour listener are set up once per frame, while the state of the previous
// opening is wiped on each call.
TKX2PrcAlertSettingFrm* TKX2PrcAlertSettingFrm::CreateView() {
    TKX2PrcAlertSettingFrm* view = editor();
    if (!view) {
        view = new TKX2PrcAlertSettingFrm;
        editor() = view;
        view->setUp();
        if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
            view->m_colours = hub->ListenChannel(
                kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); },
                view);
    }
    view->reset();
    view->InitializeColor();
    // The last opening's feed is dropped and its symbol forgotten. If the name were kept,
    // LoadSymbol would take the same symbol for already loaded and return early, leaving the price
    // labels blank.
    view->stopListening();
    view->m_loadedSymbol.clear();
    view->m_priceRatio = 1.0;
    view->m_changeMode = false;
    view->m_editedId.clear();
    view->btnAdd->setText(QStringLiteral("Add"));
    return view;
}

// Builds and wires the widgets, once per frame. reset and SetParams dereference what is created
// here, so CreateView runs this first.
void TKX2PrcAlertSettingFrm::setUp() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const auto label = [this](QLabel*& slot, const char* name, const char* text) {
        slot = new QLabel(QString::fromLatin1(text), this);
        slot->setObjectName(QLatin1String(name));
        return slot;
    };

    edtSymbol = new TSymbolHistoryEdit(this);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtSymbol->EnterCommits = true;
    grid->addWidget(label(lblSymbol, "lblSymbol", "Symbol"), 0, 0);
    grid->addWidget(edtSymbol, 0, 1);

    // Both thresholds start with the same rules: negative prices are accepted, within
    // 2,000,000,000 either way. Symbol, bond format and spread table follow later from LoadSymbol,
    // HandleData and takeTable.
    const auto priceEdit = [this](const char* name) {
        auto* edit = new TPriceEntryEditM(this);
        edit->setObjectName(QLatin1String(name));
        edit->IsAutoFillZero = false;  // an empty edit: that threshold is not used
        edit->SpreadButtonVisible = false;
        edit->SetButtonVisible(true);
        edit->Rules().Negative = true;
        edit->Rules().MinValue = -2000000000.0;
        edit->Rules().MaxValue = 2000000000.0;
        edit->Rules().Increment = 1;
        edit->SetText(QString());
        edit->setMinimumWidth(110);
        edit->setFixedHeight(40);  // the composite lays its edit and both buttons out in 40
        return edit;
    };
    edtAbove = priceEdit("edtAbove");
    edtBelow = priceEdit("edtBelow");
    grid->addWidget(label(lblAbove, "lblAbove", "Above or Equal"), 1, 0);
    grid->addWidget(edtAbove, 1, 1);
    grid->addWidget(label(lblBelow, "lblBelow", "Below or Equal"), 2, 0);
    grid->addWidget(edtBelow, 2, 1);
    grid->setRowMinimumHeight(1, 40);
    grid->setRowMinimumHeight(2, 40);

    grpComparePrc = new QGroupBox(this);
    grpComparePrc->setObjectName(QStringLiteral("grpComparePrc"));
    auto* compare = new QGridLayout(grpComparePrc);
    compare->setContentsMargins(6, 4, 6, 4);
    // The group makes the three radios exclusive and lets Validate and the focus chain ask for the
    // checked one without naming them.
    m_compare = new QButtonGroup(this);
    const auto radio = [&](QRadioButton*& slot, const char* name, const char* text, QLabel*& price,
                           const char* priceName, int row) {
        slot = new QRadioButton(QString::fromLatin1(text), grpComparePrc);
        slot->setObjectName(QLatin1String(name));
        m_compare->addButton(slot);
        price = new QLabel(grpComparePrc);
        price->setObjectName(QLatin1String(priceName));
        price->setMinimumWidth(80);
        price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        compare->addWidget(slot, row, 0);
        compare->addWidget(price, row, 1);
    };
    radio(rbLast, "rbLast", "Last", lblLastPrc, "lblLastPrc", 0);
    radio(rbBid, "rbBid", "Bid", lblBidPrc, "lblBidPrc", 1);
    radio(rbAsk, "rbAsk", "Ask", lblAskPrc, "lblAskPrc", 2);
    grid->addWidget(grpComparePrc, 0, 2, 3, 1);

    cbbAction = new TKX2ComboBox(this);
    cbbAction->setObjectName(QStringLiteral("cbbAction"));
    // Wide enough for its longest entry, "Popup Msg&Active Order", in the user's language.
    cbbAction->setMinimumWidth(cbbAction->fontMetrics().horizontalAdvance(
                                   rt::moduleText(QStringLiteral("Popup Msg&Active Order"))) + 40);
    grid->addWidget(label(lblAction, "lblAction", "Action"), 0, 3);
    grid->addWidget(cbbAction, 0, 4);

    grpOrderAction = new QGroupBox(this);
    grpOrderAction->setObjectName(QStringLiteral("grpOrderAction"));
    auto* orders = new QHBoxLayout(grpOrderAction);
    orders->setContentsMargins(6, 4, 6, 4);
    chkOrderNo = new QCheckBox(grpOrderAction);
    chkOrderNo->setObjectName(QStringLiteral("chkOrderNo"));
    lblOrderNo = new QLabel(QStringLiteral("Order_No"), grpOrderAction);
    lblOrderNo->setObjectName(QStringLiteral("lblOrderNo"));
    cbbOrderNo = new TKX2ComboBox(grpOrderAction);
    cbbOrderNo->setObjectName(QStringLiteral("cbbOrderNo"));
    cbbOrderNo->setMinimumWidth(100);
    orders->addWidget(chkOrderNo);
    orders->addWidget(lblOrderNo);
    orders->addWidget(cbbOrderNo, 1);
    grid->addWidget(grpOrderAction, 1, 3, 1, 2);

    chkAutoStart = new QCheckBox(QStringLiteral("Auto Start"), this);
    chkAutoStart->setObjectName(QStringLiteral("chkAutoStart"));
    grid->addWidget(chkAutoStart, 2, 3, 1, 2);

    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    grid->addWidget(label(lblRemark, "lblRemark", "Remark:"), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 5);
    grid->setColumnStretch(4, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Unticking the box also clears the chosen order, so no number lingers behind a disabled
    // combo. A setChecked from reset or SetParams that changes the state runs this too.
    connect(chkOrderNo, &QCheckBox::toggled, this, [this](bool on) {
        cbbOrderNo->setEnabled(on);
        if (!on)
            cbbOrderNo->setCurrentIndex(-1);
    });
    // Two signals lead to a load: leaving the edit, and a text that matches a listed entry while
    // the edit has the focus. Half-typed text that is not in the list starts no subscription.
    edtSymbol->OnExit = [this](QObject*) { LoadSymbol(edtSymbol->getsym().trimmed()); };
    connect(edtSymbol, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && edtSymbol->findText(text) >= 0 && edtSymbol->hasFocus())
            LoadSymbol(edtSymbol->getsym().trimmed());
    });
    for (TPriceEntryEditM* edit : {edtAbove, edtBelow})
        edit->OnBeforeStep = [this, edit](QObject*, bool up) { beforeStep(edit, up); };
    // Tab and Enter walk the form in the order a dealer fills it in.
    const auto chain = [this](QWidget* from, std::initializer_list<QWidget*> next) {
        from->installEventFilter(this);
        m_next.insert(from, QList<QWidget*>(next));
    };
    chain(edtSymbol, {edtAbove->Edit(), edtBelow->Edit(), rbLast, cbbAction, cbbOrderNo, btnAdd,
                      btnCancel, chkAutoStart});
    // The key is the inner edit, not the composite, because that is the widget the key press
    // reaches.
    chain(edtAbove->Edit(),
          {edtBelow->Edit(), rbLast, cbbAction, cbbOrderNo, btnAdd, btnCancel, chkAutoStart});
    chain(edtBelow->Edit(), {rbLast, cbbAction, cbbOrderNo, btnAdd, btnCancel, chkAutoStart});
    chain(cbbAction, {cbbOrderNo, btnAdd, btnCancel, chkAutoStart});
    chain(cbbOrderNo, {btnAdd, btnCancel, chkAutoStart});
    // Read once per frame. A value of -1 makes HandleData use the symbol's own denominator; 0 is
    // the default.
    m_prefDenominator =
        TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                  QStringLiteral("BondPriceDenominator"), 0);
}

// Moves the focus on Tab, Return and Enter along the list stored for the watched edit, to the
// first candidate that is enabled, visible and focusable. From cbbAction without an order, the
// disabled cbbOrderNo is skipped and btnAdd gets the focus. Shift+Tab arrives as Key_Backtab and
// goes to the base class, as does a press for which no candidate fits.
bool TKX2PrcAlertSettingFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const auto next = m_next.constFind(watched);
        if ((key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            next != m_next.constEnd()) {
            // The symbol is loaded before the focus moves on, so the price edits already work for
            // it when the user gets there.
            if (watched == edtSymbol)
                LoadSymbol(edtSymbol->getsym().trimmed());
            for (QWidget* w : *next) {
                // The compare group takes the focus on its checked button, or its first.
                QWidget* target = w;
                if (w == rbLast && m_compare->checkedButton())
                    target = m_compare->checkedButton();
                if (target->isEnabled() && target->isVisible() &&
                    target->focusPolicy() != Qt::NoFocus) {
                    target->setFocus(Qt::TabFocusReason);
                    // Returning true consumes the key, so the edit does not act on it as well.
                    return true;
                }
            }
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Empties the form but leaves the subscription and m_loadedSymbol to CreateView. Auto Start comes
// back ticked, and SetParams does not touch it, so changing an alert also begins with a ticked
// box.
void TKX2PrcAlertSettingFrm::reset() {
    edtSymbol->setEnabled(true);
    edtSymbol->setEditText(QString());
    edtAbove->SetText(QString());
    edtBelow->SetText(QString());
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // radios are cleared.
    m_compare->setExclusive(false);
    for (QAbstractButton* b : m_compare->buttons())
        b->setChecked(false);
    m_compare->setExclusive(true);
    lblLastPrc->clear();
    lblBidPrc->clear();
    lblAskPrc->clear();
    m_last.clear();
    m_bid.clear();
    m_ask.clear();
    fillActions(false);
    cbbOrderNo->clear();
    cbbOrderNo->setCurrentIndex(-1);
    cbbOrderNo->setEnabled(false);
    chkOrderNo->setChecked(false);
    chkOrderNo->setEnabled(false);
    lblOrderNo->setEnabled(false);
    chkAutoStart->setChecked(true);
    edtRemark->clear();
}

// Offers the two order actions just when there is an order to release, and selects nothing, so the
// user has to choose. m_actionCodes is rebuilt together with the combo, so one index serves both.
void TKX2PrcAlertSettingFrm::fillActions(bool withOrder) {
    cbbAction->clear();
    m_actionCodes.clear();
    for (int i = 0; i < (withOrder ? 3 : 1); ++i) {
        cbbAction->addItem(rt::moduleText(QString::fromLatin1(kActionCaptions[i])));
        m_actionCodes << QString::fromLatin1(kActionCodes[i]);
    }
    cbbAction->setCurrentIndex(-1);
}

// Fills the form from comma text such as Symbol=ABC,AbovePrc=105,TargetSide=3. It expects a
// freshly reset form: thresholds or a side missing from the text are left as they are, not
// cleared.
void TKX2PrcAlertSettingFrm::SetParams(const QString& commaText) {
    rt::TStringList items;
    items.SetCommaText(commaText);
    const auto value = [&items](const char* name) { return items.Values(QLatin1String(name)); };
    m_changeMode = value("IsChgPrcAlert") == QLatin1String("1");
    btnAdd->setText(m_changeMode ? QStringLiteral("CHANGE") : QStringLiteral("Add"));
    if (!value("Symbol").isEmpty())
        LoadSymbol(value("Symbol").trimmed());
    // FixSymbol locks the symbol edit; an order number further down locks it too, whatever
    // FixSymbol says.
    edtSymbol->setEnabled(value("FixSymbol") != QLatin1String("1"));
    const QString order = value("OrderNum");
    if (order.isEmpty()) {
        fillActions(false);
    } else {
        chkOrderNo->setEnabled(true);
        lblOrderNo->setEnabled(true);
        cbbOrderNo->clear();
        cbbOrderNo->addItem(order);
        // A changed alert gets its order selected. For a new one the order is merely offered, and
        // the user ticks the box and picks it.
        if (m_changeMode) {
            chkOrderNo->setChecked(true);
            cbbOrderNo->setCurrentIndex(0);
            cbbOrderNo->setEnabled(true);
        } else {
            cbbOrderNo->setCurrentIndex(-1);
            cbbOrderNo->setEnabled(false);
        }
        // Has to precede the ActionType match below, because it empties the combo and the codes.
        fillActions(true);
        edtSymbol->setEnabled(false);
    }
    double price = 0;
    if (rt::TryStrToFloat(value("AbovePrc"), price))
        edtAbove->SetText(numberText(price));
    if (rt::TryStrToFloat(value("BelowPrc"), price))
        edtBelow->SetText(numberText(price));
    int side = 0;
    if (rt::TryStrToInt(value("TargetSide"), side)) {
        // With exclusivity off, a side outside 1 to 3, such as the -1 that BuildRecord can store,
        // leaves the three radios unchecked.
        m_compare->setExclusive(false);
        rbLast->setChecked(side == 3);
        rbBid->setChecked(side == 1);
        rbAsk->setChecked(side == 2);
        m_compare->setExclusive(true);
    }
    const QString action = value("ActionType");
    // An unknown code matches nothing and the combo stays unselected, which Validate refuses.
    // ActiveOrder without an order number ends the same way, since PopupMsg is then the one code
    // in the list.
    for (int i = 0; i < m_actionCodes.size(); ++i)
        if (m_actionCodes[i].compare(action, Qt::CaseInsensitive) == 0)
            cbbAction->setCurrentIndex(i);
    // btnAddClick puts this into the record as its Id, in change mode only.
    m_editedId = value("SeqNo");
    edtRemark->setText(value("Remark"));
}

// Detaches from the feed item and drops a pending table callback. Calling it again is harmless, as
// m_item is null afterwards.
void TKX2PrcAlertSettingFrm::stopListening() {
    // The item goes with its manager: a new session's editor finds it gone.
    if (m_item && TsubMgr::alive(m_itemLife))
        m_item->DeleteOnData(this, &TKX2PrcAlertSettingFrm::HandleData);
    m_item = nullptr;
    m_table.reset();
}

// Switches the form to another symbol: the old prices are wiped, the old item is detached and the
// new one subscribed. With an empty symbol, no manager or no item, the form is left without
// prices.
void TKX2PrcAlertSettingFrm::LoadSymbol(const QString& symbol) {
    if (symbol == m_loadedSymbol)
        return;
    // Set before setEditText below, whose change signal can lead back here; the nested call then
    // finds the symbol equal and returns.
    m_loadedSymbol = symbol;
    m_priceRatio = 1.0;
    lblLastPrc->clear();
    lblBidPrc->clear();
    lblAskPrc->clear();
    m_last.clear();
    m_bid.clear();
    m_ask.clear();
    stopListening();
    if (edtSymbol->currentText() != symbol)
        edtSymbol->setEditText(symbol);
    edtAbove->Rules().Symbol = symbol;
    edtBelow->Rules().Symbol = symbol;
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return;
    m_item = manager->symbolOf(symbol);
    if (!m_item)
        return;
    // Kept beside the item so that stopListening can tell whether the item's manager is still
    // alive before touching it.
    m_itemLife = manager->lifetime();
    m_item->AddOnData(this, &TKX2PrcAlertSettingFrm::HandleData,
                      QStringLiteral("TKX2PrcAlertSettingFrm"));
    // An item already in state 1 is shown at once, without waiting for its next update.
    if (m_item->state == 1)
        HandleData(m_item);
}

// Runs on the item's data event and directly from LoadSymbol. It rereads the fields the form uses,
// formats the labels, gives the bond format to both edits and ends with the spread table.
void TKX2PrcAlertSettingFrm::HandleData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    // The edit can already name another symbol, for instance while the user is typing. These
    // prices must not appear under that name, so the subscription ends: through stopListening for
    // the current item, or for the sender alone when it is a different one.
    if (item->key != edtSymbol->getsym().trimmed()) {
        if (item == m_item)
            stopListening();
        else
            item->DeleteOnData(this, &TKX2PrcAlertSettingFrm::HandleData);
        return;
    }
    m_last.clear();
    m_bid.clear();
    m_ask.clear();
    // In state 0 or with a negative error code the three texts stay empty, and referencePrice then
    // gives 0.
    if (item->state != 0 && item->errorCode >= 0) {
        m_last = item->getValue(3).trimmed();
        m_bid = item->getValue(1).trimmed();
        m_ask = item->getValue(2).trimmed();
    }
    int denominator = 0;
    // A whole number in field 1500 marks a bond. With 32 there, a preference of -1 gives
    // denominator 32 and a preference of 8 gives 8; a symbol that is not a bond gets 0.
    m_isBond = rt::TryStrToInt(item->getValue(1500).trimmed(), denominator);
    m_denominator = m_isBond ? (m_prefDenominator != -1 ? m_prefDenominator : denominator) : 0;
    const TFormatter& formatter = TFormatter::GetInstance();
    const QString symbol = item->key;
    // Empty text bypasses the formatter, so a missing price shows as a blank label.
    const auto shown = [&](const QString& text) {
        return text.isEmpty() ? QString()
                              : formatter.FormatSymbolPriceText(symbol, text, 6, m_prefDenominator,
                                                                true);
    };
    lblLastPrc->setText(shown(m_last));
    lblBidPrc->setText(shown(m_bid));
    lblAskPrc->setText(shown(m_ask));
    for (TPriceEntryEditM* edit : {edtAbove, edtBelow}) {
        edit->Rules().isBondFormatPrice = m_isBond;
        edit->Rules().Denominator = m_denominator;
    }
    double ratio = 0;
    // A missing or zero ratio leaves m_priceRatio alone; LoadSymbol has started it at 1.0 for this
    // symbol.
    if (rt::TryStrToFloat(item->getValue(1504).trimmed(), ratio) && ratio != 0)
        m_priceRatio = ratio;
    takeTable(item);
}

// Gives both edits the symbol's spread table, or null while there is none. For a table that is
// named but absent, a callback is registered; updates keep coming through here meanwhile, and the
// isActive test stops them from registering again.
void TKX2PrcAlertSettingFrm::takeTable(TsubItem* item) {
    const QString tableId = item->getValue(73).trimmed();
    TSpreadCollection& tables = TSpreadCollection::GetInstance();
    TSpreadTable* table = tables.GetSpreadTable(tableId);
    edtAbove->SetSpread(table);
    edtBelow->SetSpread(table);
    if (table || tableId.isEmpty() || m_table.isActive())
        return;
    m_table = tables.RegisterTableCallback(this, [this](TSpreadTable* loaded) {
        edtAbove->SetSpread(loaded);
        edtBelow->SetSpread(loaded);
        // The handle is released from the event loop, after this callback has returned, so the
        // registration is not dropped while its own callback is running.
        QMetaObject::invokeMethod(this, [this] { m_table.reset(); }, Qt::QueuedConnection);
    });
}

// Gives an empty edit a starting price: the bid for a step up, the ask for a step down. With bid
// 99 and ask 101, stepping up starts from 99. Existing text is left alone, and a price that is not
// a number leaves the edit empty.
void TKX2PrcAlertSettingFrm::beforeStep(TPriceEntryEditM* edit, bool up) {
    const QString typed = edtSymbol->getsym().trimmed();
    // The symbol may have been typed but not loaded yet; loading it first makes the bid and ask
    // belong to it.
    if (typed != m_loadedSymbol)
        LoadSymbol(typed);
    if (!edit->Text().trimmed().isEmpty())
        return;
    double price = 0;
    if (priceOf(up ? m_bid : m_ask, price))
        edit->SetText(numberText(price));
}

// The ask is also what comes out when no radio is checked, so Validate tests for a checked button
// first. An unreadable price counts as 0.
double TKX2PrcAlertSettingFrm::referencePrice() const {
    const QString& text = rbLast->isChecked() ? m_last : rbBid->isChecked() ? m_bid : m_ask;
    double price = 0;
    return priceOf(text, price) ? price : 0;
}

// The checks run in a fixed order and the first failure wins. Thresholds must lie strictly on
// their side of the compared price: with a last of 100, 100.5 above and 99.5 below pass, while 100
// is refused in either edit.
QString TKX2PrcAlertSettingFrm::Validate() const {
    if (edtSymbol->getsym().trimmed().isEmpty())
        return QStringLiteral("Symbol cannot be null!");
    if (!m_compare->checkedButton())
        return QStringLiteral("Should choose compare price!");
    const double reference = referencePrice();
    const bool noAbove = edtAbove->Text().trimmed().isEmpty();
    const bool noBelow = edtBelow->Text().trimmed().isEmpty();
    // The negated comparison also refuses a NaN, which a plain "less or equal" test would let
    // through.
    if (!noAbove && !(edtAbove->GetValueWithoutWarn() > reference))
        return QStringLiteral("Above price not right!");
    if (!noBelow && !(edtBelow->GetValueWithoutWarn() < reference))
        return QStringLiteral("Below price not right!");
    if (noAbove && noBelow)
        return QStringLiteral("Both of Above & Below price are null!");
    const int action = cbbAction->currentIndex();
    const bool orderChosen = chkOrderNo->isChecked() && cbbOrderNo->currentIndex() >= 0;
    // Action 0 needs no order; 1 and 2 need the box ticked and an order selected.
    if (action < 0 || (action > 0 && !orderChosen))
        return QStringLiteral("Choose the incorrect action!");
    // Matters for action 0, where a ticked box without a number has passed the test above.
    if (chkOrderNo->isChecked() && cbbOrderNo->currentIndex() < 0)
        return QStringLiteral("The order number is null!");
    // Each alert is one line of the alert file.
    if (edtRemark->text().contains(u'\r') || edtRemark->text().contains(u'\n'))
        return QStringLiteral("Remark cannot hold a line break!");
    return {};
}

// Turns the form into a record that the caller owns. An empty threshold leaves its check flag and
// price at the record's defaults. The Id is not set here but in btnAddClick.
std::unique_ptr<TPriceAlertObj> TKX2PrcAlertSettingFrm::BuildRecord() const {
    auto r = std::make_unique<TPriceAlertObj>();
    r->Symbol = edtSymbol->getsym().trimmed();
    r->IsBondFormat = m_isBond;
    r->Denominator = m_denominator;
    if (m_priceRatio != 0)
        r->PrcDspRatio = m_priceRatio;
    if (!edtAbove->Text().trimmed().isEmpty()) {
        r->IsCheckAbvPrc = true;
        r->AbovePrice = edtAbove->GetValueWithoutWarn();
    }
    if (!edtBelow->Text().trimmed().isEmpty()) {
        r->IsCheckBlwPrc = true;
        r->BelowPrice = edtBelow->GetValueWithoutWarn();
    }
    // The same numbers as TargetSide in SetParams: 1 bid, 2 ask, 3 last; -1 means none is checked.
    r->Side = rbLast->isChecked() ? 3 : rbBid->isChecked() ? 1 : rbAsk->isChecked() ? 2 : -1;
    // The combo index can serve as the Action because fillActions adds the entries in that order.
    if (cbbAction->currentIndex() >= 0)
        r->Action = cbbAction->currentIndex();
    if (chkOrderNo->isChecked())
        r->OrderNumber = cbbOrderNo->currentText();
    r->Remark = edtRemark->text().trimmed();
    r->IsMonitor = chkAutoStart->isChecked();
    return r;
}

void TKX2PrcAlertSettingFrm::btnAddClick() {
    // A symbol typed but not yet loaded is checked against its own prices.
    LoadSymbol(edtSymbol->getsym().trimmed());
    const QString failure = Validate();
    if (!failure.isEmpty()) {
        KX2MessageDlg(failure, rt::mtError, rt::mbOK, 0);
        return;
    }
    // The form owns the record and destroys it on return; the control gets a bare pointer.
    std::unique_ptr<TPriceAlertObj> record = BuildRecord();
    TKX2PriceAlertControl* control = TKX2PriceAlertControl::GetInstance();
    if (m_changeMode) {
        record->Id = m_editedId;
        control->UpdateAlert(record.get());
    } else {
        control->AddAlert(record.get());
    }
    Close();
}

void TKX2PrcAlertSettingFrm::btnCancelClick() {
    Close();
}

// The shared frame can be reused after a close, so the feed is ended here and not left to the
// destructor.
void TKX2PrcAlertSettingFrm::ProcessCloseEvent(QObject* sender) {
    TFrameKx2Base::ProcessCloseEvent(sender);
    stopListening();
}

// A frame that has not been through setUp has null widgets, so the method stops after the base
// class part; btnAdd stands for the whole set.
void TKX2PrcAlertSettingFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!btnAdd)
        return;
    applyBackColor(this, BackColor);
    for (QLabel* l : {lblSymbol, lblAbove, lblBelow, lblLastPrc, lblBidPrc, lblAskPrc, lblAction,
                      lblOrderNo, lblRemark})
        applyFontColor(l, LabelFontColor);
    for (QWidget* w : std::initializer_list<QWidget*>{rbLast, rbBid, rbAsk, chkOrderNo,
                                                      chkAutoStart, grpComparePrc, grpOrderAction})
        applyFontColor(w, LabelFontColor);
    // The drop-down button takes the field's colour, so its arrow shows on it.
    for (Fennick::TColorCombobox* box :
         std::initializer_list<Fennick::TColorCombobox*>{edtSymbol, cbbAction, cbbOrderNo}) {
        box->SetColor(coEntryInactiveBground);
        box->SetButtonColor(coEntryInactiveBground);
        box->SetFontColor(DataColor);
        box->SetBorderColor(coBorderColor);
        box->SetArrowColor(coArrowColor);
    }
    for (TPriceEntryEditM* edit : {edtAbove, edtBelow}) {
        edit->SetColor(coEntryInactiveBground);
        edit->Edit()->SetFontColor(DataColor);
        edit->SetBorderColor(coBorderColor);
        edit->SetButtonColor(coEntryInactiveBground);
        edit->SetArrowColor(coArrowColor);
    }
    applyBackColor(edtRemark, NormalInputBackColor);
    applyFontColor(edtRemark, DataColor);
    for (QPushButton* b : {btnAdd, btnCancel}) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
}
