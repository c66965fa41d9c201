/*
 * Shows a watch list of quotes with an optional panel of quantity buttons, and passes the user's
 * choices on to other views. The registered instance has no list; Clone builds the widgets, and
 * InitializeFrame then sets columns and options and subscribes to preference changes, whose
 * handlers read the configuration again. Selecting a symbol cell or clicking a quantity sends an
 * event through TKx2EventMgr, while the chart, alert and calculator entries open other views
 * through MarketLinks. m_showState decides whether the panel is visible. Layouts are comma text of
 * Name=Value pairs, and an earlier form is also read.
 */
#include "Kx2multiQuote.h"
#include "NotLiveMark.h"

#include "AlertForm.h"
#include "BtnGroupBox.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

struct RegisterMultiQuote {
    RegisterMultiQuote() {
        // Watch lists of the program show the tick column; it is switched on once for the
        // whole run, before any list is built, rather than by whichever view is made first.
        DefaultShowUpDownTick = true;
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2multiQuoteFrm); });
    }
} registerMultiQuote;

bool entitled(const char* code) {
    return MarketViewSupport::entitled(QLatin1String(code));
}

}  // namespace

TKx2multiQuoteFrm::TKx2multiQuoteFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2multiQuoteFrm"));
}

TKx2multiQuoteFrm::~TKx2multiQuoteFrm() = default;

int TKx2multiQuoteFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2multiQuoteFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 10 : 4;
}

QString TKx2multiQuoteFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Multi Quote");
}

bool TKx2multiQuoteFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// The show button is made on the first call that succeeds and reused afterwards; if the factory
// gives none, the next call tries again. Its ID of 3 is what handleZubBtnClick tests for. An
// instance without a list offers only the buttons of the base class.
QList<TZubButton*> TKx2multiQuoteFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_list)
        return buttons;
    if (!m_showButton && (m_showButton = TZubBtnFactory::GetInstanse().GetButton(1))) {
        m_showButton->ButtonID = 3;
        m_showButton->Hint = QStringLiteral("Show");
        m_showButton->Status = m_showState;
        m_showButton->OnClick = [this](TZubButton* button) { handleZubBtnClick(button); };
    }
    if (m_showButton)
        buttons << m_showButton;
    handleShowHideBtn();
    return buttons;
}

// Works on the new view throughout, since the members of the registered instance stay null. The
// view is returned without a parent, so the caller takes it over.
TFrameKx2Base* TKx2multiQuoteFrm::Clone() {
    // The simple price-alert list lives hidden for the whole run unless the newer alert
    // engine replaces it. The main window's start-up is its place; until it makes it, the
    // first watch list opened does.
    if (!Alert_Form && !MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y'))
        Alert_Form = new TAlert_Form();
    auto* view = new TKx2multiQuoteFrm();
    // The prototype stays a bare registration; only opened views hold a list.
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view->pMultiPrice = new QWidget(view);
    view->pMultiPrice->setObjectName(QStringLiteral("pMultiPrice"));
    auto* listLayout = new QVBoxLayout(view->pMultiPrice);
    listLayout->setContentsMargins(0, 0, 0, 0);
    view->m_list = new TmultiPriceFr(view->pMultiPrice);
    view->m_list->setObjectName(QStringLiteral("multiPrice"));
    listLayout->addWidget(view->m_list);
    layout->addWidget(view->pMultiPrice, 1);
    view->pQtyButton = new QWidget(view);
    view->pQtyButton->setObjectName(QStringLiteral("pQtyButton"));
    view->pQtyButton->setFixedHeight(80);
    auto* buttonLayout = new QVBoxLayout(view->pQtyButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    view->m_qtyButtons = new TBtnGroupBox(view->pQtyButton);
    view->m_qtyButtons->setObjectName(QStringLiteral("QtyButtons"));
    buttonLayout->addWidget(view->m_qtyButtons);
    layout->addWidget(view->pQtyButton);
    view->pQtyButton->hide();
    // The callback holds a bare pointer to the view. It cannot outlive the view, because the
    // button group is a descendant widget and is deleted with it.
    view->m_qtyButtons->OnQuantityClick = [view](QObject* sender, int quantity) {
        view->ProcessQtyButtonEvent(sender, quantity);
    };
    view->m_order = std::make_unique<TzubOrder>();

    TmultiPriceFr* list = view->m_list;
    list->autoExpand = true;
    list->SetAddPriceMenu(true);
    list->SetRemovePriceMenu(true);
    list->SetClearPriceMenu(true);
    // A chart entry is made visible and connected only with "Vintrel" and its own entitlement
    // together. An action name the list does not know is passed over.
    if (entitled("Vintrel")) {
        if (entitled("IntraD_1"))
            if (QAction* action = list->action(QStringLiteral("intradayChartAction"))) {
                action->setVisible(true);
                connect(action, &QAction::triggered, view,
                        [view] { view->HandlePopupIntradayChart(); });
            }
        if (entitled("TickByTick"))
            if (QAction* action = list->action(QStringLiteral("tickerChartAction"))) {
                action->setVisible(true);
                connect(action, &QAction::triggered, view,
                        [view] { view->HandlePopupTickerChart(); });
            }
    }
    list->SetOptionCalculatorMenu(entitled("Cabrosy"));
    list->OnMenuShowPriceAlert = [view](QObject* sender, const QString& symbol) {
        view->HandlePopupPriceAlert(sender, symbol);
    };
    list->OnMenuShowCabrosyulator = [view](QObject* sender, const QString& symbol) {
        view->MenuShowCabrosyulatorClick(sender, symbol);
    };
    view->InitializeFrame();
    view->UpdateMktDataColorStyle();
    view->updateFont();
    view->updateColor();
    view->UpdateQtyGrpBtnValue();
    list->setSymbol(0, QString());
    return view;
}

// The view owns the column set in m_columns and hands the list a bare pointer, so the set has to
// stay alive while the list uses it. Listeners are registered last, when the list is fully set up
// for their handlers.
void TKx2multiQuoteFrm::InitializeFrame() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_columns = std::make_unique<TcolList>();
    const auto add = [this](int attr, const QString& label, int alignment = rt::alRight,
                            int width = 0) {
        m_columns->AddColumn(attr, label, alignment, width, -1, csNormal);
    };
    const auto res = [](const char* name) { return zubResourceString(QLatin1String(name)); };
    const int language =
        config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 1);
    add(-1, res("zubLabelSymbol"), rt::alLeft);
    // The name column reads a different field by language: 505 for setting 3, 36 for setting 2,
    // and 21 for other values, including the default of 1.
    add(language == 3 ? 505 : language == 2 ? 36 : 21, res("zubLabelName"), rt::alLeft);
    MarketViewSupport::addQuoteColumns(*m_columns, true);
    add(17, res("zubLabelVolume"));
    add(38, res("zubLabelTurnover"));
    add(31, res("zubLabelPClose"));
    add(48, res("zubLabelNetChange"));
    add(130, res("zubLabelPercentChange"));
    if (MarketLinks::clientAppStartsWith("OptionsExtraColumn", u'Y')) {
        add(511, res("zubLabelDelta"));
        add(516, res("zubLabelGamma"));
        add(517, res("zubLabelTheta"));
        add(515, res("zubLabelVega"));
    }

    // The setting is read once here, so a later change reaches only views opened afterwards. The
    // filter sits on the grid because eventFilter finds the in-place editor as a child of it.
    m_capsLock =
        config.GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("capslock_amsprice"));
    if (m_capsLock)
        m_list->MultiPricing->installEventFilter(this);
    // The list may have its own handler for this event. Keeping it and calling it first adds the
    // symbol broadcast without replacing what the list does on a selection.
    auto previous = m_list->MultiPricing->OnSelectCell;
    m_list->MultiPricing->OnSelectCell = [this, previous](int col, int row, bool& canSelect) {
        if (previous)
            previous(col, row, canSelect);
        handleMultiPriceSelectCell(col, row);
    };
    m_list->IsNewPriceAlertModel = MarketLinks::clientAppStartsWith("NewPriceAlertModel", u'Y');
    // Only a positive whole number is accepted: "200" sets the limit, while "0", "-5", "abc" or an
    // empty text leave the list's own.
    bool ok = false;
    const int maxCount = MarketLinks::clientApp("MaxSubscribeNum").toInt(&ok);
    if (ok && maxCount > 0)
        m_list->MaxSymbolCount = maxCount;
    const int precision = config.GetIntValue(QStringLiteral("Preference"),
                                             QStringLiteral("QuotedPricePrecision"), -1);
    if (precision >= 0)
        m_list->PricePrecision = precision;
    m_list->PriceDenominator =
        config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("BondPriceDenominator"), 0);
    m_list->setColList(m_columns.get());
    m_list->SetDoubleClickCopy(
        config.GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("CopyPriceTessaline")));
    m_list->setEnterSymbol(true);
    m_list->autoExpand = true;
    registerListeners();
}

void TKx2multiQuoteFrm::registerListeners() {
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    const auto on = [&](const QString& channel, std::function<void()> handler) {
        m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef, TObjectRef) { handler(); }, TObjectRef(this)));
    };
    on(kx2cid::FONTUPDATE, [this] { updateFont(); });
    on(kx2cid::COLORUPDATE, [this] { updateColor(); });
    on(kx2cid::COPYPRICEDOUBLECLICK, [this] {
        m_list->SetDoubleClickCopy(TUserConfigMgr::GetInstance().GetBooleanValue(
            QStringLiteral("Preference"), QStringLiteral("CopyPriceTessaline")));
    });
    on(kx2cid::MKTQTYGRPBTN, [this] { UpdateQtyGrpBtnValue(); });
    on(kx2cid::DATAPRECISION, [this] { updateDataPrecision(); });
    on(kx2cid::MKTDATACOLORSTYLECHANGE, [this] { UpdateMktDataColorStyle(); });
}

// Turns a typed a to z into its capital by sending a copy of the key press with changed text and
// swallowing the first one. The copy passes through this filter again, but "A" lies outside a to
// z, so it goes on to the editor and there is no endless loop. Text of more than one character
// stays as it is.
bool TKx2multiQuoteFrm::eventFilter(QObject* watched, QEvent* event) {
    // Codes are typed in capitals; the in-place editor is a child made on demand.
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction at this moment, so only isWidgetType is asked
        // of it. Deeper children are covered too, as the filter then sees the ChildAdded events of
        // the child.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress && m_capsLock) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text[0] >= u'a' && text[0] <= u'z') {
            QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(),
                            key->isAutoRepeat(), ushort(key->count()));
            QApplication::sendEvent(watched, &upper);
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Grid row 0 is the header, so grid row 1 is list index 0. The result can be empty, which the
// callers test before using it.
QString TKx2multiQuoteFrm::selectedSymbol() const {
    // The row's own text: the row may wait for its first quote.
    return m_list->getSymbol(m_list->MultiPricing->Row() - 1);
}

// Only the symbol column of a data row counts; moving among price cells broadcasts nothing. The
// dispatch item is made once and belongs to the view, so the pointer handed out still points to a
// live object after the call.
void TKx2multiQuoteFrm::handleMultiPriceSelectCell(int col, int row) {
    if (col != 0 || row < 1)
        return;
    const QString symbol = m_list->getSymbol(row - 1);
    if (symbol.isEmpty())
        return;
    if (!m_symbolItem)
        m_symbolItem = std::make_unique<TDispatchItem>();
    m_symbolItem->text = symbol;
    TKx2EventMgr::GetInstance()->DispatchUpdateSymbol(m_symbolItem.get());
}

// Sends a copy-order event for the selected symbol, with the quantity rounded up to whole lots.
// Nothing is sent without a symbol, without an item for it, or while the item's state is 0.
void TKx2multiQuoteFrm::ProcessQtyButtonEvent(QObject*, int quantity) {
    TsubMgr* mgr = TsubMgr::last();
    if (!mgr)
        return;
    const QString symbol = selectedSymbol();
    if (symbol.isEmpty())
        return;
    TsubItem* item = mgr->SymbolOfStatic(symbol);
    if (!item || item->state == 0)
        return;
    const QString lotText = item->getValue(24).trimmed();
    bool ok = false;
    const int lot = lotText.toInt(&ok);
    // An empty lot text counts as no lot size and goes on; a text that is not a number, such as
    // "N/A", ends the click here.
    if (!lotText.isEmpty() && !ok)
        return;
    if (ok && lot > 0) {
        // With a lot of 400, a quantity of 1000 gives 1000 / 400 = 2, plus 1, times 400 = 1200.
        // The remainder is tested first because the formula would also raise an exact multiple:
        // 800 would become 1200.
        if (quantity % lot != 0)
            quantity = lot * (quantity / lot + 1);
    } else if (!m_lotWarned.contains(symbol)) {
        // Without a usable lot size there is nothing to round to; the dealer's quantity
        // goes as clicked.
        m_lotWarned.insert(symbol);
        // m_lotWarned limits this to one message per symbol in the life of the view, so repeated
        // clicks do not fill the log. The order is still sent below.
        zubLogMsg(
            QStringLiteral("Multi Quote: no lot size for %1, quantity not rounded").arg(symbol),
            zubLogWarning);
    }
    m_order->symbol = symbol;
    m_order->qty = quantity;
    TKx2EventMgr::GetInstance()->DispatchCopyOrder(this, m_order.get());
}

// The menu action carries no symbol, so the selected row supplies it; an empty row opens nothing.
// Symbol, ChartType and DateRange are the names the chart view expects in its configuration text.
void TKx2multiQuoteFrm::HandlePopupIntradayChart() {
    const QString symbol = selectedSymbol();
    if (!symbol.isEmpty())
        MarketLinks::open(this, QStringLiteral("Vintrel"),
                          MarketLinks::params({{"Symbol", symbol},
                                               {"ChartType", QStringLiteral("1MinInterval")},
                                               {"DateRange", QStringLiteral("1Day")}}));
}

void TKx2multiQuoteFrm::HandlePopupTickerChart() {
    const QString symbol = selectedSymbol();
    if (!symbol.isEmpty())
        MarketLinks::open(this, QStringLiteral("Vintrel"),
                          MarketLinks::params({{"Symbol", symbol},
                                               {"ChartType", QStringLiteral("TickbyTick")},
                                               {"DateRange", QStringLiteral("1Day")}}));
}

void TKx2multiQuoteFrm::HandlePopupPriceAlert(QObject*, const QString& symbol) {
    MarketLinks::open(this, QStringLiteral("Price Alert Settings"),
                      MarketLinks::params({{"Symbol", symbol}}));
}

// The value handed over depends on the column the grid cursor stands in as well as on the symbol.
void TKx2multiQuoteFrm::MenuShowCabrosyulatorClick(QObject*, const QString& symbol) {
    const QString value =
        MarketLinks::calculatorValue(symbol, m_list->getColList(), m_list->MultiPricing->Col());
    MarketLinks::open(this, QStringLiteral("Option Calculator"),
                      MarketLinks::params({{"Symbol", symbol}, {"Value", value}}));
}

// Toggles between 1, panel shown, and 0, panel hidden; a state other than these also becomes 1.
void TKx2multiQuoteFrm::handleZubBtnClick(TZubButton* button) {
    if (!button || button->ButtonID != 3)
        return;
    m_showState = m_showState == 1 ? 0 : 1;
    handleShowHideBtn();
}

// Brings button and panel in line with m_showState. The button may not exist yet when a layout is
// restored; GetZubButton gives it the state when it is made.
void TKx2multiQuoteFrm::handleShowHideBtn() {
    if (m_showButton)
        m_showButton->Status = m_showState;
    if (pQtyButton)
        pQtyButton->setVisible(m_showState == 1);
}

// Joins the settings Btn1 to Btn10 with blanks kept in place, so later captions do not move up:
// with only Btn1 = 100 and Btn3 = 300 the text starts "100,,300". With ten blanks it is nine
// commas, so the comma count equals the length and the present captions stay.
void TKx2multiQuoteFrm::UpdateQtyGrpBtnValue() {
    if (!m_qtyButtons)
        return;
    QStringList captions;
    for (int i = 1; i <= 10; ++i)
        captions << TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("AMSPrcBtnCaption"),
                                                              QStringLiteral("Btn%1").arg(i));
    QString text = captions.join(u',');
    // Ten empty captions are no setting at all.
    if (text.count(u',') == text.size())
        return;
    m_qtyButtons->setBtnCaption(text);
}

// InitializeColor has to run before the base class colours, such as BackColor and ButtonFontColor,
// are applied below. The panels need no test of their own, as Clone makes them together with the
// list.
void TKx2multiQuoteFrm::updateColor() {
    if (!m_list)
        return;
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                      QStringLiteral("Color"));
    InitializeColor();
    // A key the scheme leaves out keeps the list's colour; read as 0 it painted every second
    // row black.
    MarketSchemeColours::colourQuoteList(m_list, scheme, *this, true);
    for (QWidget* panel : {static_cast<QWidget*>(this), pMultiPrice, pQtyButton,
                           static_cast<QWidget*>(m_qtyButtons)}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, rt::toQColor(BackColor));
        panel->setPalette(palette);
    }
    m_qtyButtons->UpdateCustomColor(ButtonFontColor, ButtonBackColor);
}

// Without a configured style there is no section to read fonts from, so the list keeps its present
// ones.
void TKx2multiQuoteFrm::updateFont() {
    if (!m_list)
        return;
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString style =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle"));
    if (style.isEmpty())
        return;
    m_list->setTextFont(config.GetFontValue(style, QStringLiteral("DataFont")));
    m_list->setFixedFont(config.GetFontValue(style, QStringLiteral("TitleFont")));
}

void TKx2multiQuoteFrm::UpdateMktDataColorStyle() {
    if (m_list)
        m_list->SetColorStyle(TUserConfigMgr::GetInstance().GetIntValue(
            QStringLiteral("Preference"), QStringLiteral("MktDataColorStyle"), 0));
}

// Rows already shown were formatted with the old precision, so the whole list is refreshed, but
// only when the value differs.
void TKx2multiQuoteFrm::updateDataPrecision() {
    const int precision = TUserConfigMgr::GetInstance().GetIntValue(
        QStringLiteral("Preference"), QStringLiteral("QuotedPricePrecision"), -1);
    if (m_list && precision != m_list->PricePrecision) {
        m_list->PricePrecision = precision;
        m_list->ForceRefreshAll();
    }
}

// Needs a list, which GetLayoutData tests for before the call. The colours are written as decimal
// numbers, and the resulting comma text becomes the value of a single entry in the layout.
QString TKx2multiQuoteFrm::GetColors() const {
    rt::TStringList pairs;
    const auto put = [&](const char* name, qint64 value) {
        pairs.Add(QLatin1String(name) + u'=' + QString::number(value));
    };
    pairs.Add(QStringLiteral("ColorScheme=") + m_list->ColorScheme());
    put("DataColor", qint64(m_list->MultiPricing->FontColor()));
    put("BidColor", qint64(m_list->BuyColor));
    put("AskColor", qint64(m_list->SellColor));
    put("BidFontColor", qint64(m_list->BidColumnColor()));
    put("AskFontColor", qint64(m_list->AskColumnColor()));
    put("PBColor", qint64(m_list->AlternateColor()));
    put("SBColor", qint64(m_list->SecondaryColor()));
    put("HLColor", qint64(m_list->MultiPricing->SelectedColor()));
    return pairs.CommaText();
}

// The keys that SetLayoutData looks up have to keep their names, or layouts already saved lose
// those settings. Without a list there is nothing to save and the result is empty.
QByteArray TKx2multiQuoteFrm::GetLayoutData() {
    if (!m_list)
        return {};
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("IsShownInput=") + QString::number(m_showState));
    pairs.Add(QStringLiteral("Symbol=") + m_list->getCommaSymbols());
    pairs.Add(QStringLiteral("Font=") + GetFontString(m_list->getTextFont()));
    pairs.Add(QStringLiteral("FixedFont=") + GetFontString(m_list->getFixedFont()));
    if (TcolList* set = m_list->getColList())
        pairs.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
    pairs.Add(QStringLiteral("FormData=") + m_list->getFormData());
    pairs.Add(QStringLiteral("Colors=") + GetColors());
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

// The raw data is kept even without a list. In the current form, a missing or empty entry leaves
// the present setting alone.
void TKx2multiQuoteFrm::SetLayoutData(const QByteArray& data) {
    LayoutData = data;
    if (!m_list)
        return;
    rt::TStringList pairs;
    const QString text = GetString(data);
    pairs.SetCommaText(text);
    const auto value = [&](const char* key) { return pairs.Values(QLatin1String(key)); };
    // The current form writes "Symbol" rather than "Symbols", so it does not come in here. In the
    // earlier form the whole text is the form data, not one entry of it, and the return skips the
    // keys of the current form.
    if (value("Symbol").isEmpty() && value("FormData").isEmpty() && !value("Symbols").isEmpty()) {
        // A layout of the earlier form: the list's form data with a "Symbols" entry.
        m_list->LoadColWidth = true;
        m_list->setFormData(text);
        m_list->setCommaSymbols(value("Symbols"));
        return;
    }
    if (const QString shown = value("IsShownInput"); !shown.isEmpty()) {
        bool ok = false;
        // A text that is not a number counts as 0, which hides the panel.
        m_showState = shown.toInt(&ok);
        if (!ok)
            m_showState = 0;
        handleShowHideBtn();
    }
    if (const QString symbols = value("Symbol"); !symbols.isEmpty()) {
        // A saved list may hold more than the subscription limit; restoring it warns nobody.
        m_list->PopUpMaxCountWarning = false;
        // The warning is switched back on right after, so that it applies again to symbols added
        // later.
        m_list->setCommaSymbols(symbols);
        m_list->PopUpMaxCountWarning = true;
    }
    if (const QString font = value("Font"); !font.isEmpty()) {
        QFont restored = GetFontFromString(font);
        m_list->setTextFont(restored);
    }
    if (const QString font = value("FixedFont"); !font.isEmpty())
        m_list->setFixedFont(GetFontFromString(font));
    if (const QString set = value("ColList"); !set.isEmpty()) {
        m_list->LoadColWidth = true;
        // The saved set replaces the one from InitializeFrame as a whole, so a restored list shows
        // its own columns even if the configured ones have changed since.
        m_columns = std::make_unique<TcolList>();
        m_columns->ReadObjectsFromString(set);
        m_list->loadColList(m_columns.get());
    }
    if (const QString form = value("FormData"); !form.isEmpty())
        m_list->setFormData(form);
}
