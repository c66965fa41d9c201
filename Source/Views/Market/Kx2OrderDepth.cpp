/*
 * Wraps a drawing frame and a cascade object into one dockable view of a contract's order queues.
 * The view builds the boxes and hands them to the cascade, which does the choosing of exchange,
 * underlying and symbol and calls back for row visibility and caption. Box events, Reload, open
 * parameters and saved layouts end in calls on that cascade. A registered prototype has neither
 * frame nor cascade, so the paths that can reach it test for them. ShowHideState, ShowHideVisible
 * and the cascade's LinkState are what the title-bar buttons mirror and the layout bytes store.
 */
#include "Kx2OrderDepth.h"
#include "NotLiveMark.h"

#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "eButton.h"
#include "orderDepthFr.h"
#include "rtStringList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The file-level object registers the factory during static initialisation. The lambda builds a
// view when the registry calls it, not at registration, and the 4 matches GetFrameCategory.
struct RegisterOrderDepth {
    RegisterOrderDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderDepthFrm); });
    }
} registerOrderDepth;

}  // namespace

TKx2OrderDepthFrm::TKx2OrderDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2OrderDepthFrm"));
}

// The click handlers installed by GetZubButton capture this view, so they are cleared here; a
// button that outlived the view would otherwise call into a destroyed object. Both slots stay null
// until GetZubButton has run on a view with a frame.
TKx2OrderDepthFrm::~TKx2OrderDepthFrm() {
    for (TZubButton* b : {m_showHideBtn, m_linkBtn})
        if (b)
            b->OnClick = nullptr;
}

int TKx2OrderDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2OrderDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 14 : 7;
}

QString TKx2OrderDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Order Depth");
}

// With SubEntitlement set the view asks for its own right; without it, it shares the HKFEPrice
// right. GetIsVisible passes whichever name results to the entitlement test.
QString TKx2OrderDepthFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("OrderDepth")
               : QStringLiteral("HKFEPrice");
}

bool TKx2OrderDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Nothing of the prototype's state is copied. The new view has no parent, and font and colours
// follow InitializeFrame because both write to m_frame without testing it.
TFrameKx2Base* TKx2OrderDepthFrm::Clone() {
    // The prototype stays a bare registration; only opened views hold a frame.
    auto* view = new TKx2OrderDepthFrm();
    view->InitializeFrame();
    view->updateFont();
    view->updateColor();
    return view;
}

// Runs once per opened view, in a fixed order: panels and boxes, the frame, the cascade that
// points at them, then the signals and the cascade's set-up.
void TKx2OrderDepthFrm::InitializeFrame() {
    const auto box = [](const char* name, QWidget* parent, int left, int width) {
        auto* b = new Fennick::TColorCombobox(parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 1, width, 22);
        return b;
    };
    const auto label = [](const char* name, const char* text, QWidget* parent, int left) {
        auto* l = new QLabel(MarketViewSupport::caption(text), parent);
        l->setObjectName(QLatin1String(name));
        l->move(left, 4);
        l->adjustSize();
        return l;
    };
    MarketPanel = new QWidget(this);
    MarketPanel->setObjectName(QStringLiteral("MarketPanel"));
    MarketPanel->setFixedHeight(25);
    label("lblMarket", "Exch", MarketPanel, 5);
    cbMarket = box("cbMarket", MarketPanel, 34, 102);
    label("Lblunderlyer", "Underlyer", MarketPanel, 142);
    cbunderlyer = box("cbunderlyer", MarketPanel, 195, 92);
    SymbolPanel = new QWidget(this);
    SymbolPanel->setObjectName(QStringLiteral("SymbolPanel"));
    SymbolPanel->setFixedHeight(25);
    // The box spans x 7 to 136, which leaves 6 pixels before the Reload button at 142.
    cbSymbol = box("cbSymbol", SymbolPanel, 7, 129);
    btnreload = new Fennick::TeButton(SymbolPanel);
    btnreload->setObjectName(QStringLiteral("btnreload"));
    btnreload->setText(MarketViewSupport::caption("Reload"));
    btnreload->setGeometry(142, 1, 60, 22);
    // Hidden by default; the MAKDepReq entitlement test further down shows it again.
    btnreload->hide();
    auto* panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    m_frame = new TorderDepthFr(panel3);
    auto* fill = new QVBoxLayout(panel3);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MarketPanel);
    layout->addWidget(SymbolPanel);
    layout->addWidget(panel3, 1);

    // The cascade receives plain pointers, so the frame and the three boxes must exist by now. It
    // is a member of the view and is therefore destroyed before the base class deletes the child
    // widgets.
    m_cascade = std::make_unique<TOrderDepthCascade>(m_frame, cbMarket, cbunderlyer, cbSymbol,
                                                     false, QStringLiteral("Order Depth"));
    // The exchange row exists while exchanges are listed; the show/hide button only hides it.
    m_cascade->marketRowVisible = [this] { return cbMarket->count() > 0; };
    // False in one case: no exchange is listed while the input panels are switched on. With the
    // panels off it is true even for an empty exchange box.
    m_cascade->followsThroughLists = [this] {
        return cbMarket->count() > 0 || ShowHideState == 0;
    };
    // The argument is ignored, because handleShowHideBtn works out the row's visibility from the
    // exchange count and ShowHideState.
    m_cascade->showMarketRow = [this](bool) { handleShowHideBtn(); };
    m_cascade->resetCaption = [this] { ResetCaption(); };
    // Activated is sent for a user's choice and not for an index set in code, so the cascade can
    // fill and select in these boxes without starting these handlers.
    connect(cbMarket, &QComboBox::activated, this, [this](int) { cbMarketChange(); });
    connect(cbunderlyer, &QComboBox::activated, this, [this](int) { cbunderlyerChange(); });
    connect(cbSymbol, &QComboBox::activated, this, [this](int) { cbSymbolChange(); });
    connect(btnreload, &QPushButton::clicked, this, [this] { btnreloadClick(); });

    if (MarketViewSupport::entitled(QStringLiteral("MAKDepReq"))) {
        btnreload->show();
        btnreload->setEnabled(true);
    }
    // Comes last: the two callbacks write to the frame, the grid and both panels, all of which
    // must be in place.
    m_cascade->setUp(this, [this] { updateFont(); }, [this] { updateColor(); });
    IsNormalShow = true;
}

void TKx2OrderDepthFrm::cbMarketChange() {
    m_cascade->marketChange();
}

void TKx2OrderDepthFrm::cbunderlyerChange() {
    m_cascade->underlyerChange();
}

void TKx2OrderDepthFrm::cbSymbolChange() {
    m_cascade->symbolChange();
}

// Like the box handlers, this uses the cascade without a test, so it needs a view built by Clone.
void TKx2OrderDepthFrm::setSymbol(const QString& symbol) {
    m_cascade->setSymbol(symbol);
}

void TKx2OrderDepthFrm::btnreloadClick() {
    m_cascade->Reload();
}

// Also works before a cascade exists and then gives the plain menu caption. For a current symbol
// ABC the title becomes "ABC - " followed by the menu caption. The host hears of it through
// OnCaptionChange when that is set.
void TKx2OrderDepthFrm::ResetCaption() {
    const QString symbol = m_cascade ? m_cascade->CurrentSymbol : QString();
    m_caption = symbol.isEmpty() ? GetMenuCaption() : symbol + QStringLiteral(" - ") + GetMenuCaption();
    setWindowTitle(m_caption);
    if (OnCaptionChange)
        OnCaptionChange(this, m_caption);
}

void TKx2OrderDepthFrm::updateFont() {
    InitializeFont();
    const rt::TColor colour = DataColor;
    QFont font = DataFont;
    m_frame->setTextFont(font);
    m_frame->setOrderTextColor(colour);
}

// The scheme name is read once and passed to the frame, the grid lines and the selected cell so
// that they agree. RefreshColor follows when those settings are in place.
void TKx2OrderDepthFrm::updateColor() {
    InitializeColor();
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    m_frame->setColorScheme(scheme);
    applyGridLines(m_frame->grid, scheme);
    MarketSchemeColours::colourSelectedCell(m_frame->grid, scheme, false);
    for (QWidget* w : std::initializer_list<QWidget*>{this, MarketPanel, SymbolPanel})
        applyBackColor(w, BackColor);
    m_frame->RefreshColor();
}

// The first string is a comma list of key=value pairs. Exchange, underlying and symbol are applied
// from the widest to the narrowest, and a missing key leaves its level alone.
void TKx2OrderDepthFrm::SetupParam(const QStringList& params) {
    if (!m_frame || params.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    if (pairs.Values(QStringLiteral("IsNormalShow")) == QLatin1String("0")) {
        ShowSymbolAndMarket(false);
        m_cascade->LinkState = 0;
        // Kept in the field as well as on the button, because GetZubButton may create the button
        // later and then copies the field to it.
        ShowHideVisible = false;
        if (m_linkBtn)
            m_linkBtn->Status = 0;
        if (m_showHideBtn)
            m_showHideBtn->Visible = false;
    }
    const QString exchange = pairs.Values(QStringLiteral("Exch"));
    if (!exchange.isEmpty())
        m_cascade->SetExch(exchange);
    const QString underlying = pairs.Values(QStringLiteral("Underlyer"));
    if (!underlying.isEmpty()) {
        m_cascade->setUnderlyer(underlying);
        MarketDepthSupport::selectText(cbunderlyer, underlying);
    }
    const QString symbol = pairs.Values(QStringLiteral("Symbol")).trimmed();
    if (!symbol.isEmpty())
        m_cascade->setSymbol(symbol);
}

// True just records the flag; it does not reopen panels that were hidden before.
void TKx2OrderDepthFrm::ShowSymbolAndMarket(bool normal) {
    IsNormalShow = normal;
    if (!normal) {
        ShowHideState = 0;
        handleShowHideBtn();
    }
}

QList<TZubButton*> TKx2OrderDepthFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    // The slots are passed by address so that titleButton can fill them. A button joins the list
    // when titleButton reports true for its slot.
    for (auto [slot, kind] : {std::pair{&m_showHideBtn, 1}, std::pair{&m_linkBtn, 0}})
        if (MarketLinks::titleButton(*slot, kind, click))
            buttons << *slot;
    if (m_showHideBtn) {
        m_showHideBtn->Status = ShowHideState;
        m_showHideBtn->Visible = ShowHideVisible;
    }
    if (m_linkBtn)
        m_linkBtn->Status = m_cascade->LinkState;
    handleShowHideBtn();
    return buttons;
}

// Any state other than 0 goes to 0, so an unusual number restored from a layout falls back to
// plain switching after one click.
void TKx2OrderDepthFrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button == m_linkBtn) {
        m_cascade->LinkState = m_cascade->LinkState == 0 ? 1 : 0;
        button->Status = m_cascade->LinkState;
    } else if (button == m_showHideBtn) {
        ShowHideState = ShowHideState == 0 ? 1 : 0;
        button->Status = ShowHideState;
        handleShowHideBtn();
    }
}

// State 1 is the one that shows the panels. With state 1 and an empty exchange box the symbol row
// appears without the exchange row above it.
void TKx2OrderDepthFrm::handleShowHideBtn() {
    SymbolPanel->setVisible(ShowHideState == 1);
    MarketPanel->setVisible(ShowHideState == 1 && cbMarket->count() > 0);
}

QByteArray TKx2OrderDepthFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    rt::TStringList pairs;
    const auto add = [&pairs](const char* key, const QString& value) {
        pairs.Add(QLatin1String(key) + QLatin1Char('=') + value);
    };
    add("Lock", QString::number(m_cascade->LinkState));
    add("ShowHideBtn", QString::number(ShowHideState));
    add("ShowHideBtnVisible", ShowHideVisible ? QStringLiteral("1") : QStringLiteral("0"));
    add("Market", cbMarket->currentText());
    add("Underlyer", cbunderlyer->currentText());
    // Taken from the cascade rather than from the box, unlike the exchange and the underlying,
    // whose box texts are stored.
    add("Symbol", m_cascade->CurrentSymbol);
    add("IsSummary", m_frame->summarize() ? QStringLiteral("1") : QStringLiteral("0"));
    add("IsNormalShow", IsNormalShow ? QStringLiteral("1") : QStringLiteral("0"));
    add("Font", GetFontString(m_frame->getTextFont()));
    pairs.Add(QStringLiteral("Colors=") +
              rt::joinCommaText({QStringLiteral("ColorScheme=") + m_frame->ColorScheme()}));
    return GetBytes(pairs.CommaText());
}

// Absent keys leave the present setting in place, so a layout with fewer keys still loads. The
// three wanted choices are left with the cascade as pending before loading starts.
void TKx2OrderDepthFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!m_frame || data.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const auto value = [&pairs](const char* key) { return pairs.Values(QLatin1String(key)); };
    if (!value("Market").isEmpty())
        m_cascade->PendMarket = value("Market");
    if (!value("Underlyer").isEmpty())
        m_cascade->PendUnderlyer = value("Underlyer");
    // The view's first layouts kept the symbol under a lower-case key.
    const QString symbol = value("Symbol").isEmpty() ? value("symbol") : value("Symbol");
    if (!symbol.isEmpty())
        m_cascade->PendSymbol = symbol.trimmed();
    // The pending values must be set before this call, which starts the loading they are meant
    // for.
    m_cascade->startLoading(cbMarket->count() > 0);
    // Either key turns summarising on. Neither turns it off: a value of 0 leaves the check box as
    // it is.
    if (value("IsSummary") == QLatin1String("1") || value("Summary") == QLatin1String("1")) {
        m_frame->SummaryCheck->setChecked(true);
        m_frame->setSummarize(true);
    }
    // A view without its boxes gets its symbol at once: selected if the list already holds it,
    // otherwise handed on as pending. This is done before the panels are hidden.
    if (value("IsNormalShow") == QLatin1String("0")) {
        if (MarketDepthSupport::selectText(cbSymbol, m_cascade->PendSymbol))
            m_cascade->setSymbol(m_cascade->PendSymbol);
        else if (!m_cascade->PendSymbol.isEmpty())
            m_cascade->setPendSymbol(m_cascade->PendSymbol);
        ShowSymbolAndMarket(false);
    }
    if (!value("Font").isEmpty())
        m_frame->setTextFont(GetFontFromString(value("Font")));
    if (!value("Lock").isEmpty())
        m_cascade->LinkState = MarketDepthSupport::layoutNumber(value("Lock"));
    // Read after IsNormalShow, so a stored ShowHideBtn replaces the 0 that ShowSymbolAndMarket has
    // just set.
    if (!value("ShowHideBtn").isEmpty()) {
        ShowHideState = MarketDepthSupport::layoutNumber(value("ShowHideBtn"));
        handleShowHideBtn();
    }
    if (!value("ShowHideBtnVisible").isEmpty())
        ShowHideVisible = value("ShowHideBtnVisible") != QLatin1String("0");
    // The buttons may not exist yet. GetZubButton copies the same fields when it makes them, so
    // both orders of calls give the same result.
    if (m_showHideBtn) {
        m_showHideBtn->Status = ShowHideState;
        m_showHideBtn->Visible = ShowHideVisible;
    }
    if (m_linkBtn)
        m_linkBtn->Status = m_cascade->LinkState;
}
