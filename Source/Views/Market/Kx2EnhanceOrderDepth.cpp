/*
 * Builds an order-depth view with a row of input boxes above a depth grid, and keeps the mode box,
 * the title-bar buttons and the saved layout in step. Clone creates the widgets and the cascade;
 * before that m_frame and m_cascade are null. Exchange, underlying and symbol choices go to the
 * cascade, which calls back to show its market row or rename the view. A display mode is an index
 * from 0 to 3 shared by the mode tables, the mode box and the button array. Title-bar buttons come
 * into being in GetZubButton, so their states are held apart from them and copied over.
 */
#include "Kx2EnhanceOrderDepth.h"
#include "NotLiveMark.h"

#include "EnhanceOrderDepthFr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "FennickSet.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "ZubButton.h"
#include "eButton.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct RegisterEnhanceOrderDepth {
    RegisterEnhanceOrderDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2EnhanceOrderDepthFrm); });
    }
} registerEnhanceOrderDepth;

// The modes by index, as kept in layouts, and their texts in the mode box.
const char* const kModeNames[] = {"OderDepth", "Basic", "Distribution", "Full"};
// These texts pass through caption() before they are shown and saved, so SetLayoutData compares a
// stored mode with the same captions to find its index.
const char* const kModeTexts[] = {"0 - Order Depth", "1 - Basic", "2 - Distribution",
                                  "3 - Full"};
// Layout keys for the ModeStates flags, in mode order. They are part of the saved format, so a
// changed key no longer finds its entry in stored layouts.
const char* const kModeKeys[] = {"OrderDepthComboBtn", "BasicComboBtn", "DistributionComboBtn",
                                 "FullComboBtn"};

}  // namespace

TKx2EnhanceOrderDepthFrm::TKx2EnhanceOrderDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2EnhanceOrderDepthFrm"));
}

TKx2EnhanceOrderDepthFrm::~TKx2EnhanceOrderDepthFrm() {
    // The click handlers hold a pointer to this view. Clearing them keeps a button that outlives
    // the view from calling into a destroyed object.
    for (TZubButton* b : {m_showHideBtn, m_linkBtn, m_modeBtns[0], m_modeBtns[1], m_modeBtns[2],
                          m_modeBtns[3]})
        if (b)
            b->OnClick = nullptr;
}

int TKx2EnhanceOrderDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2EnhanceOrderDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 15 : 6;
}

QString TKx2EnhanceOrderDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Enhanced Order Depth");
}

bool TKx2EnhanceOrderDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2EnhanceOrderDepthFrm::Clone() {
    // The prototype stays a bare registration; only opened views hold a frame.
    auto* view = new TKx2EnhanceOrderDepthFrm();
    // This has to come first, because updateFont and updateColor use m_frame and the panels
    // without testing them.
    view->InitializeFrame();
    view->updateFont();
    view->updateColor();
    return view;
}

// Builds the input row, then the grid, then the cascade. The cascade comes last because it is
// handed the frame and the boxes, and its callbacks read the panels.
void TKx2EnhanceOrderDepthFrm::InitializeFrame() {
    fpInput = new QWidget(this);
    fpInput->setObjectName(QStringLiteral("fpInput"));
    auto* flow = new QHBoxLayout(fpInput);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(0);
    // Panels have a fixed size of 25 in height, which FrameResize relies on when it works out how
    // high the input row must be.
    const auto panel = [&](const char* name, int width) {
        auto* p = new QWidget(fpInput);
        p->setObjectName(QLatin1String(name));
        p->setFixedSize(width, 25);
        flow->addWidget(p);
        return p;
    };
    // Label and box have fixed places inside a panel 150 wide: the box starts at 56 and is 92
    // wide, so it ends at 148.
    const auto pair = [](QWidget* parent, const char* labelName, const char* text,
                         const char* boxName) {
        auto* l = new QLabel(MarketViewSupport::caption(text), parent);
        l->setObjectName(QLatin1String(labelName));
        l->move(4, 4);
        l->adjustSize();
        auto* b = new Fennick::TColorCombobox(parent);
        b->setObjectName(QLatin1String(boxName));
        b->setGeometry(56, 1, 92, 22);
        return b;
    };
    ModePanel = panel("ModePanel", 150);
    cbMode = pair(ModePanel, "LblMode", "Mode", "cbMode");
    PanelExch = panel("PanelExch", 150);
    cbMarket = pair(PanelExch, "LblMarket", "Exch", "cbMarket");
    PanelUnderlyer = panel("PanelUnderlyer", 150);
    cbUnderlyer = pair(PanelUnderlyer, "lblUnderlyer", "Underlyer", "cbUnderlyer");
    symbolPanel = panel("symbolPanel", 150);
    cbSymbol = pair(symbolPanel, "lblSymbol", "Symbol", "cbSymbol");
    ReloadPanel = panel("ReloadPanel", 60);
    btnReload = new Fennick::TeButton(ReloadPanel);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    btnReload->setText(MarketViewSupport::caption("Reload"));
    btnReload->setGeometry(2, 1, 56, 22);
    // Button and panel start hidden and appear only with the entitlement tested below. A hidden
    // panel is also skipped by FrameResize.
    btnReload->hide();
    ReloadPanel->hide();
    flow->addStretch(1);

    auto* gridPanel = new QWidget(this);
    gridPanel->setObjectName(QStringLiteral("GridPanel"));
    m_frame = new TEnhanceOrderDepthFr(gridPanel);
    auto* fill = new QVBoxLayout(gridPanel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fpInput);
    layout->addWidget(gridPanel, 1);

    // The names and the box entries are filled in the same order, so an index in the box is also
    // valid in m_modes and in the mode tables.
    for (int i = 0; i < 4; ++i) {
        m_modes << QLatin1String(kModeNames[i]);
        cbMode->addItem(MarketViewSupport::caption(kModeTexts[i]));
    }
    cbMode->setCurrentIndex(0);
    if (MarketViewSupport::entitled(QStringLiteral("MAKDepReq"))) {
        ReloadPanel->show();
        btnReload->show();
        btnReload->setEnabled(true);
    }
    QFont font = m_frame->getTextFont();
    font.setPointSize(10);
    m_frame->setTextFont(font);

    m_cascade = std::make_unique<TOrderDepthCascade>(m_frame, cbMarket, cbUnderlyer, cbSymbol,
                                                     true, QStringLiteral("Enhance Order Depth"));
    // isHidden tells whether the panel itself was hidden, so the answer holds even while the whole
    // view is not on screen, where isVisible would be false.
    m_cascade->marketRowVisible = [this] { return !PanelExch->isHidden(); };
    // The exchange and underlying panels appear and disappear together, and the row height is
    // worked out again because the last shown panel may have changed.
    m_cascade->showMarketRow = [this](bool on) {
        PanelExch->setVisible(on);
        PanelUnderlyer->setVisible(on);
        FrameResize();
    };
    // This gives false only when the input row is hidden while ShowHideState is not 0.
    m_cascade->followsThroughLists = [this] {
        return !fpInput->isHidden() || ShowHideState == 0;
    };
    m_cascade->resetCaption = [this] { ResetCaption(); };
    // activated fires for a user's choice but not for setCurrentIndex. Code that moves the box, as
    // handleModeBtnClick and SetLayoutData do, must therefore set the flags and the display
    // itself.
    connect(cbMode, &QComboBox::activated, this, [this](int) { cbModeChange(); });
    connect(cbMarket, &QComboBox::activated, this, [this](int) { m_cascade->marketChange(); });
    connect(cbUnderlyer, &QComboBox::activated, this,
            [this](int) { m_cascade->underlyerChange(); });
    connect(cbSymbol, &QComboBox::activated, this, [this](int) { m_cascade->symbolChange(); });
    connect(btnReload, &QPushButton::clicked, this, [this] { btnReloadClick(); });
    // The callbacks are assigned before setUp, so a call made through them from there finds them
    // in place.
    m_cascade->setUp(this, [this] { updateFont(); }, [this] { updateColor(); });
}

void TKx2EnhanceOrderDepthFrm::setSymbol(const QString& symbol) {
    m_cascade->setSymbol(symbol);
}

void TKx2EnhanceOrderDepthFrm::btnReloadClick() {
    m_cascade->Reload();
}

void TKx2EnhanceOrderDepthFrm::ResetCaption() {
    // ParentFormCreated can lead here on a view without a cascade, which then gets the plain menu
    // caption. With the symbol ABC the title starts with "ABC - ".
    const QString symbol = m_cascade ? m_cascade->CurrentSymbol : QString();
    m_caption = symbol.isEmpty() ? GetMenuCaption() : symbol + QStringLiteral(" - ") + GetMenuCaption();
    setWindowTitle(m_caption);
    if (OnCaptionChange)
        OnCaptionChange(this, m_caption);
}

// Puts DataFont on the grid, which replaces the 10-point font from InitializeFrame as well as a
// font restored from a layout.
void TKx2EnhanceOrderDepthFrm::updateFont() {
    InitializeFont();
    m_frame->setTextFont(DataFont);
}

void TKx2EnhanceOrderDepthFrm::updateColor() {
    InitializeColor();
    const QString scheme = TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color");
    m_frame->setColorScheme(scheme);
    applyGridLines(m_frame->grid, scheme);
    MarketSchemeColours::colourSelectedCell(m_frame->grid, scheme, false);
    for (QWidget* w : std::initializer_list<QWidget*>{this, fpInput, ModePanel, PanelExch,
                                                       PanelUnderlyer, symbolPanel, ReloadPanel})
        applyBackColor(w, BackColor);
    // The frame is refreshed last, once the scheme, the grid lines and the panel backgrounds are
    // all set.
    m_frame->RefreshColor();
}

// ---- display modes -----------------------------------------------------------------------

void TKx2EnhanceOrderDepthFrm::SetModeButtonEnable(int mode) {
    // An index outside 0 to 3, such as the -1 of an empty box, leaves the earlier flags as they
    // are.
    if (mode < 0 || mode > 3)
        return;
    for (int i = 0; i < 4; ++i) {
        // Exactly one flag ends up as 1: mode 2 gives 0, 0, 1, 0. Buttons that do not exist yet
        // are skipped, and GetZubButton calls this again once they may.
        ModeStates[i] = i == mode ? 1 : 0;
        if (m_modeBtns[i])
            m_modeBtns[i]->Status = ModeStates[i];
    }
}

void TKx2EnhanceOrderDepthFrm::setDisplayMode(int mode) {
    if (!m_frame || mode < 0 || mode > 3)
        return;
    m_frame->setColList(mode);
    // A floating window takes the width the mode's columns need.
    QWidget* host = parentWidget();
    // Only a top-level window without a parent is resized, so a docked host keeps its size. Mode 2
    // asks for 900, mode 3 for 1200, modes 0 and 1 for 450, and the height stays.
    if (host && host->isWindow() && !host->parentWidget())
        host->resize(mode == 2 ? 900 : mode == 3 ? 1200 : 450, host->height());
}

void TKx2EnhanceOrderDepthFrm::cbModeChange() {
    const int index = cbMode->currentIndex();
    if (m_modes.isEmpty() || index < 0)
        return;
    // The name stored at the box's index decides the mode: index 2 holds "Distribution", which
    // gives 2. A name that matches none of modes 1 to 3 gives 0.
    int mode = 0;
    for (int m = 1; m <= 3; ++m)
        if (m_modes.value(index) == QLatin1String(kModeNames[m]))
            mode = m;
    SetModeButtonEnable(mode);
    setDisplayMode(mode);
}

void TKx2EnhanceOrderDepthFrm::handleModeBtnClick(int mode) {
    // A click on the mode already chosen does nothing, so a floating window that the user has
    // resized keeps its width.
    if (m_modes.isEmpty() || cbMode->currentIndex() == mode)
        return;
    SetModeButtonEnable(mode);
    cbMode->setCurrentIndex(mode);
    setDisplayMode(mode);
}

// ---- title-bar buttons -------------------------------------------------------------------

QList<TZubButton*> TKx2EnhanceOrderDepthFrm::GetZubButton() {
    // Returns the base buttons followed by this view's own. titleButton is what fills the button
    // members, and a button is listed only when it returns true.
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    if (MarketLinks::titleButton(m_showHideBtn, 1, click))
        buttons << m_showHideBtn;
    if (MarketLinks::titleButton(m_linkBtn, 0, click))
        buttons << m_linkBtn;
    // Full, distribution, basic and order depth, as the title bar shows them.
    for (int mode = 3; mode >= 0; --mode)
        if (MarketLinks::titleButton(m_modeBtns[mode], 7 + mode,
                                     [this, mode](TZubButton*) { handleModeBtnClick(mode); }))
            buttons << m_modeBtns[mode];
    // The states may have been set before the buttons existed, for example by SetLayoutData, so
    // they are copied over here.
    if (m_showHideBtn)
        m_showHideBtn->Status = ShowHideState;
    if (m_linkBtn)
        m_linkBtn->Status = m_cascade->LinkState;
    // Asking for the buttons also applies the state to the input row: with ShowHideState at its
    // initial 0, this call hides the row.
    handleShowHideBtn();
    SetModeButtonEnable(cbMode->currentIndex());
    return buttons;
}

void TKx2EnhanceOrderDepthFrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button == m_linkBtn) {
        // Any value other than 0 counts as on, so the first click after it gives 0 and the next
        // gives 1. Mode buttons have handlers of their own and are not dealt with here.
        m_cascade->LinkState = m_cascade->LinkState == 0 ? 1 : 0;
        button->Status = m_cascade->LinkState;
    } else if (button == m_showHideBtn) {
        ShowHideState = ShowHideState == 0 ? 1 : 0;
        button->Status = ShowHideState;
        handleShowHideBtn();
    }
}

void TKx2EnhanceOrderDepthFrm::handleShowHideBtn() {
    // Only the value 1 shows the row; any other number taken from a layout hides it.
    fpInput->setVisible(ShowHideState == 1);
    FrameResize();
}

void TKx2EnhanceOrderDepthFrm::FrameResize() {
    // The input row is as high as its last shown panel reaches.
    const QList<QWidget*> panels{ModePanel, PanelExch, PanelUnderlyer, symbolPanel, ReloadPanel};
    // The search runs from the last panel backwards and stops at the first one not hidden. A panel
    // at y 0 with height 25 gives a row of 25. If all are hidden, the height stays as it was.
    for (auto it = panels.crbegin(); it != panels.crend(); ++it)
        if (!(*it)->isHidden()) {
            fpInput->setFixedHeight((*it)->y() + (*it)->height());
            return;
        }
}

// ---- layout ------------------------------------------------------------------------------

QByteArray TKx2EnhanceOrderDepthFrm::GetLayoutData() {
    // A view that Clone did not build has no boxes to read, so it yields empty data.
    if (!m_frame)
        return {};
    rt::TStringList pairs;
    const auto add = [&pairs](const QString& key, const QString& value) {
        pairs.Add(key + QLatin1Char('=') + value);
    };
    add(QStringLiteral("Lock"), QString::number(m_cascade->LinkState));
    add(QStringLiteral("ShowHideBtn"), QString::number(ShowHideState));
    for (int i = 0; i < 4; ++i)
        add(QLatin1String(kModeKeys[i]), QString::number(ModeStates[i]));
    add(QStringLiteral("Symbol"), cbSymbol->currentText());
    add(QStringLiteral("Underlyer"), cbUnderlyer->currentText());
    add(QStringLiteral("Market"), cbMarket->currentText());
    // The mode is stored as the text shown in the box, not as an index, and SetLayoutData has to
    // map it back.
    add(QStringLiteral("Mode"), cbMode->currentText());
    add(QStringLiteral("Font"), GetFontString(m_frame->getTextFont()));
    add(QStringLiteral("Colors"),
        rt::joinCommaText({QStringLiteral("ColorScheme=") + m_frame->ColorScheme()}));
    return GetBytes(pairs.CommaText());
}

void TKx2EnhanceOrderDepthFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // Empty data ends here, so the cascade's loading is not started from this method.
    if (!m_frame || data.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const auto value = [&pairs](const char* key) { return pairs.Values(QLatin1String(key)); };
    QString mode = value("Mode");
    // Turns a stored text or index into the mode's name: both the caption of "2 - Distribution"
    // and a plain "2" become "Distribution". A stored name passes through unchanged.
    for (int i = 0; i < 4; ++i)
        if (mode == MarketViewSupport::caption(kModeTexts[i]) ||
            mode == QString::number(i))  // the view's first layouts kept the index
            mode = QLatin1String(kModeNames[i]);
    // An empty or unknown mode gives -1, and the box and the display then keep their present mode.
    const int index = mode.isEmpty() ? -1 : int(m_modes.indexOf(mode));
    if (index >= 0) {
        cbMode->setCurrentIndex(index);
        SetModeButtonEnable(index);
        setDisplayMode(index);
    }
    // An entry that is missing or empty leaves the current state alone, here and for the entries
    // below.
    if (!value("Lock").isEmpty())
        m_cascade->LinkState = MarketDepthSupport::layoutNumber(value("Lock"));
    if (!value("ShowHideBtn").isEmpty()) {
        ShowHideState = MarketDepthSupport::layoutNumber(value("ShowHideBtn"));
        handleShowHideBtn();
    }
    if (index < 0)
        for (int i = 0; i < 4; ++i)
            if (value(kModeKeys[i]) == QLatin1String("1"))
                SetModeButtonEnable(i);
    const QString symbol = value("Symbol").isEmpty() ? value("symbol") : value("Symbol");
    // Symbol, underlying and market are handed over as pending values rather than put in the
    // boxes. They must be set before startLoading so that they are in place when loading begins.
    if (!symbol.isEmpty())
        m_cascade->PendSymbol = symbol.trimmed();
    if (!value("Underlyer").isEmpty())
        m_cascade->PendUnderlyer = value("Underlyer");
    if (!value("Market").isEmpty())
        m_cascade->PendMarket = value("Market");
    m_cascade->startLoading(!PanelExch->isHidden());
    if (!value("Font").isEmpty())
        m_frame->setTextFont(GetFontFromString(value("Font")));
    // The buttons may not exist yet; if so, GetZubButton copies these states when it creates them.
    if (m_showHideBtn)
        m_showHideBtn->Status = ShowHideState;
    if (m_linkBtn)
        m_linkBtn->Status = m_cascade->LinkState;
}
