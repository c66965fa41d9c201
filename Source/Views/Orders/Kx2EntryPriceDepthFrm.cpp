/*
 * Shows one symbol's five price levels, latest trades and day figures, and reports a picked cell
 * to its owner through OnSelectPrice. InitializeFrame reads the preferences and registers for
 * setting changes; SetSymbol then swaps the subscription. Data arrives in UpdateSymbolItem, which
 * records the changed attribute ids and either formats at once or leaves them to the frame timer.
 * formatFrame hands those ids to UpdateGrid and UpdateEdit through m_carried, where null means
 * everything. m_item is null while nothing is subscribed, and the drawing methods rely on that.
 */
#include "Kx2EntryPriceDepthFrm.h"

#include "EntrySettings.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "multiPriceFormat.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"

#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Text i heads column i. The first four columns follow the order of the ids in kLevelIds; the last
// two are filled from the trade list instead.
const char* const kHeaders[] = {"B.Qty", "Bid", "Ask", "A.Qty", "Last", "L.Qty"};
// Attribute ids of the four left columns, rows 1 to 5.
const int kLevelIds[5][4] = {
    {16, 1, 2, 19}, {51, 81, 91, 61}, {52, 82, 92, 62}, {53, 83, 93, 63}, {54, 84, 94, 64}};

QString schemeSection() {
    return EntrySettings::preference(QStringLiteral("Color"));
}

// Reads a colour stored as an integer; blank or unreadable text gives 0.
rt::TColor schemeInt(const QString& key) {
    return rt::TColor(rt::StrToIntDef(
        TUserConfigMgr::GetInstance().GetStrValue(schemeSection(), key).trimmed(), 0));
}

rt::TColor schemeColour(const QString& key) {
    return TUserConfigMgr::GetInstance().GetColorValue(schemeSection(), key);
}

// Unchanged texts are not set again: a busy symbol repeats most of its figures.
void setCell(rt::TStringGrid* grid, int col, int row, const QString& text) {
    if (grid->Cells(col, row) != text)
        grid->setCells(col, row, text);
}

// Unchanged text returns early, which also leaves the cursor where it is.
void setEdit(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    edit->setText(text);
    edit->setCursorPosition(0);  // a long figure shows its start
}

bool number(const QString& text, double& value) {
    return rt::TryStrToFloat(text.trimmed(), value);
}

}  // namespace

// Trims the ends and reduces each run of blanks to one, so that "a   b" becomes "a b".
// TickerFields turns blanks into commas afterwards, and a run left whole would produce empty
// fields and shift the later ones.
QString RemoveSpace(const QString& text) {
    QString out;
    bool blank = false;
    for (QChar c : text.trimmed()) {
        if (c == u' ') {
            if (!blank)
                out += c;
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    return out;
}

QStringList TickerFields(const QString& text) {
    // Every update of a busy symbol carries its last trade: a text of plain words between
    // blanks is cut where it stands; one with quotes, commas or control characters goes
    // through the comma-text reader, which gives the same words for a plain text.
    const QStringView trimmed = QStringView(text).trimmed();
    bool plain = true;
    for (QChar c : trimmed)
        if ((c.unicode() < u' ') || c == u'"' || c == u',') {
            plain = false;
            break;
        }
    if (!plain)
        return rt::splitCommaText(RemoveSpace(text).replace(u' ', u','));
    QStringList fields;
    for (QStringView word : trimmed.tokenize(u' ', Qt::SkipEmptyParts))
        fields.append(word.toString());
    return fields;
}

TKx2EntryPriceDepthFrm::TKx2EntryPriceDepthFrm(QWidget* owner) : QWidget(owner) {
    // The edits, their names, their captions and the list in layoutBottom share one order. A field
    // added to one must be added to all at the same position.
    setObjectName(QStringLiteral("Kx2EntryPriceDepthFrm"));
    resize(400, 192);
    sagPriceDepth = new rt::TStringGrid(this);
    sagPriceDepth->setObjectName(QStringLiteral("sagPriceDepth"));
    // The panel writes its cells once a frame itself (see formatFrame): each write is asked
    // to paint at once.
    sagPriceDepth->setColCount(6);
    sagPriceDepth->setRowCount(6);
    sagPriceDepth->setFixedRows(1);
    sagPriceDepth->setFixedCols(0);
    sagPriceDepth->setDefaultColWidth(59);
    sagPriceDepth->setDefaultRowHeight(20);
    sagPriceDepth->setScrollBars(false);
    for (int col = 0; col < 6; ++col)
        sagPriceDepth->setCells(col, 0, QString::fromLatin1(kHeaders[col]));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    const char* names[] = {"edtOpen",   "edtClose",  "edtHigh", "edtLow",
                           "edtChange", "edtVolume", "edtTrn"};
    const char* captions[] = {"Op", "Cls", "Hi", "Lo", "Chg", "Vol", "Trn"};
    Fennick::TColorEdit** edits[] = {&edtOpen,   &edtClose,  &edtHigh, &edtLow,
                                     &edtChange, &edtVolume, &edtTrn};
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), pnlBottom);
        m_labels << label;
        auto* edit = new Fennick::TColorEdit(pnlBottom);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        // The figures are for display, so the boxes are read-only and stay out of the focus order.
        edit->setFocusPolicy(Qt::NoFocus);
        *edits[i] = edit;
    }
    chkAutoPrc = new QCheckBox(QStringLiteral("Auto Price"), pnlBottom);
    chkAutoPrc->setObjectName(QStringLiteral("chkAutoPrc"));
    m_labels << new QLabel(pnlBottom);  // the check box's caption colour follows the labels
    m_labels.last()->hide();
    layoutBottom();
    m_paintTimer = new QTimer(this);
    // A single shot ends by itself: after a frame with no updates the timer stops, and the next
    // update is shown without waiting.
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setInterval(kPaintIntervalMs);
    connect(m_paintTimer, &QTimer::timeout, this, [this] {
        // Updates came during the frame: what they carried is shown now, and the next
        // frame starts, so a busy symbol shows its changes once a frame.
        if (m_frameDue) {
            formatFrame();
            m_paintTimer->start();
        }
    });
}

TKx2EntryPriceDepthFrm::~TKx2EntryPriceDepthFrm() {
    // Both steps run while the object is still whole, so neither the hub nor the item is left
    // holding a callback into a destroyed widget.
    UnRegisterCallback();
    UnSubscribeSymbol();
}

void TKx2EntryPriceDepthFrm::layoutBottom() {
    const int bottom = 63;
    pnlBottom->setGeometry(0, height() - bottom, width(), bottom);
    sagPriceDepth->setGeometry(0, 0, width(), height() - bottom);
    // A quarter of the width, but at least 60. At width 400 a cell is 100, its label 22 and its
    // edit 74; below 240 the cells stop shrinking and run past the right edge.
    const int cellW = qMax(60, width() / 4);
    Fennick::TColorEdit* edits[] = {edtOpen,   edtClose,  edtHigh, edtLow,
                                    edtChange, edtVolume, edtTrn};
    for (int i = 0; i < 7; ++i) {
        // Four places a row: index 6 lands in row 1, column 2, which leaves the eighth place for
        // the check box set below.
        const int row = i / 4, col = i % 4;
        m_labels[i]->setGeometry(col * cellW + 2, 4 + row * 28, 22, 20);
        edits[i]->setGeometry(col * cellW + 24, 4 + row * 28, cellW - 26, 20);
    }
    chkAutoPrc->setGeometry(3 * cellW + 2, 32, cellW - 4, 20);
}

bool TKx2EntryPriceDepthFrm::FrameRunning() const {
    return m_paintTimer->isActive();
}

void TKx2EntryPriceDepthFrm::formatFrame() {
    // m_carried points at the collected ids just for the two calls below. Anyone calling
    // UpdateGrid or UpdateEdit outside a frame finds it null and so rewrites every figure.
    m_carried = m_frameAll ? nullptr : &m_frameIds;
    UpdateGrid();
    UpdateEdit();
    m_carried = nullptr;
    // Cleared after drawing, not before, because m_carried pointed into this list until now.
    m_frameIds.clear();
    m_frameAll = false;
    m_frameDue = false;
}

void TKx2EntryPriceDepthFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBottom();
}

void TKx2EntryPriceDepthFrm::InitializeFrame() {
    InitUI();
    InitConfig();
    RegisterCallback();
}

void TKx2EntryPriceDepthFrm::InitUI() {
    sagPriceDepth->setColSizing(true);
    sagPriceDepth->setScrollBars(true);
    for (int row = 1; row <= 5; ++row) {
        for (int col = 0; col < 6; ++col)
            sagPriceDepth->setCellAlignment(col, row, rt::alRight);
    }
    // Both styles are read before the Update calls below, since UpdateColor branches on
    // m_colorStyle.
    m_fullMarket = EntrySettings::preferenceOn(QStringLiteral("DisplayFullMarketPriceStyle"));
    m_colorStyle = rt::StrToIntDef(
        EntrySettings::preference(QStringLiteral("MktDataColorStyle")).trimmed(), 0);
    UpdateFont();
    UpdateColor();
    UpdateCopyPriceTessaline();
    UpdateMktDataColorStyle();
}

void TKx2EntryPriceDepthFrm::InitConfig() {
    const int precision = BoundedPrecision(rt::StrToIntDef(
        EntrySettings::preference(QStringLiteral("defaultprecision")).trimmed(), 0));
    // Zero or less is stored as -1, which CutSeroOfPrecision takes as no width to pad to.
    m_precision = precision <= 0 ? -1 : precision;
    m_bondDenominator = rt::StrToIntDef(
        EntrySettings::preference(QStringLiteral("BondPriceDenominator")).trimmed(), 0);
}

void TKx2EntryPriceDepthFrm::RegisterCallback() {
    // Without this guard a second InitializeFrame would register the handlers again and each event
    // would run them twice.
    if (m_registered)
        return;
    m_registered = true;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Adapts a member function without arguments to the hub's two-argument callback and keeps the
    // returned handle.
    auto on = [&](const QString& channel, void (TKx2EntryPriceDepthFrm::*handler)()) {
        m_handles.push_back(hub->ListenChannel(
            channel, [this, handler](TObjectRef, TObjectRef) { (this->*handler)(); }, this));
    };
    on(kx2cid::FONTUPDATE, &TKx2EntryPriceDepthFrm::UpdateFont);
    on(kx2cid::COLORUPDATE, &TKx2EntryPriceDepthFrm::UpdateColor);
    on(kx2cid::COPYPRICEDOUBLECLICK, &TKx2EntryPriceDepthFrm::UpdateCopyPriceTessaline);
    on(kx2cid::DATAPRECISION, &TKx2EntryPriceDepthFrm::UpdateDataPrecision);
    on(kx2cid::MKTDATACOLORSTYLECHANGE, &TKx2EntryPriceDepthFrm::UpdateMktDataColorStyle);
    m_spreadHandle = TSpreadCollection::GetInstance().RegisterTableReloadCallback(
        this, [this](TSpreadTable* table) { UpdateSpreadTable(table); });
}

void TKx2EntryPriceDepthFrm::UnRegisterCallback() {
    // Releasing the handles is all that is done to end the listening, so they must not be copied
    // elsewhere. Clearing m_registered lets RegisterCallback run again.
    m_handles.clear();
    m_spreadHandle.reset();
    m_registered = false;
}

// Moves the panel to another symbol. The old figures, subscription and pending frame ids go first,
// so nothing collected for the old symbol is drawn for the new one. An empty or refused symbol
// leaves the panel blank with m_item null.
void TKx2EntryPriceDepthFrm::SetSymbol(const QString& symbol) {
    if (symbol == m_symbol)
        return;
    ClearGrid();
    UnSubscribeSymbol();
    m_frameIds.clear();
    m_frameAll = false;
    m_frameDue = false;
    m_symbol = symbol;
    // Zero marks the reference as not yet known; UpdateSymbolItem fills it from the new symbol's
    // data.
    m_referencePrice = 0;
    // In this style the precision is worked out from each symbol's own price, so it starts again
    // from the preference and is settled on the first update.
    if (m_fullMarket) {
        m_precisionFixed = false;
        InitConfig();
    }
    if (symbol.isEmpty() || !TsubMgr::last())
        return;
    // Symbols come from the ticket's field; one holding a field separator never subscribes.
    if (symbol.contains(u'|') || symbol.contains(u'\r') || symbol.contains(u'\n'))
        return;
    m_item = TsubMgr::last()->symbolOf(symbol);
    if (!m_item)
        return;
    m_item->AddOnData(this, &TKx2EntryPriceDepthFrm::UpdateSymbolItem);
    // An item that already has this state is shown now instead of after its next update.
    if (m_item->state == 1)
        UpdateSymbolItem(m_item);
}

void TKx2EntryPriceDepthFrm::UnSubscribeSymbol() {
    if (m_item)
        m_item->DeleteOnData(this, &TKx2EntryPriceDepthFrm::UpdateSymbolItem);
    // With m_item null, a late call for the old item fails the sender test in UpdateSymbolItem.
    // The trades and their texts are dropped together because they are matched by index.
    m_item = nullptr;
    m_tickers.clear();
    m_tickerTexts.clear();
}

void TKx2EntryPriceDepthFrm::ClearGrid() {
    m_formattedAll = false;  // the next symbol's first figures fill every cell
    for (int row = 1; row <= 5; ++row) {
        for (int col = 0; col < 6; ++col)
            sagPriceDepth->setCells(col, row, QString());
    }
    for (Fennick::TColorEdit* edit :
         {edtOpen, edtClose, edtHigh, edtLow, edtChange, edtVolume, edtTrn})
        edit->clear();
    // Automatic picking must be chosen anew for each symbol; otherwise the last pick would be
    // repeated on the new one.
    chkAutoPrc->setChecked(false);
}

// Takes one update of the subscribed item. It settles the reference price and precision first,
// because both decide whether everything has to be formatted again, then collects the changed ids,
// stores a new trade and draws or waits.
void TKx2EntryPriceDepthFrm::UpdateSymbolItem(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item != m_item)
        return;
    // The reference is taken once per symbol, while it is still near zero: from the close field
    // 31, or from the open field 133 when the close is blank. Later updates keep it, so the
    // colours compare against a steady price.
    if (m_colorStyle == 1 && std::fabs(m_referencePrice) < 1e-7) {
        const QString close = item->getValue(31);
        m_referencePrice = rt::StrToFloatDef(
            (close.trimmed().isEmpty() ? item->getValue(133) : close).trimmed(), 0);
    }
    if (m_fullMarket && !m_precisionFixed) {
        GetPricePrecision(item->getDoubleValue(2));
        m_precisionFixed = true;
    }
    // A busy symbol's update carries a few figures: the cells of the rest keep their text.
    const bool all = !m_formattedAll || m_spreadChanged || m_formattedPrecision != m_precision ||
                     m_formattedReference != m_referencePrice ||
                     item->updatedCount() + 4 >= item->attrCount();
    m_frameAll = m_frameAll || all;
    bool trade = all;
    for (int i = 0; !all && i < item->updatedCount(); ++i) {
        const int id = item->updatedId(i);
        trade = trade || id == 110;
        // Each id is kept once however many updates of the frame carry it. Ids are not needed once
        // the whole panel is due.
        if (!m_frameAll && std::find(m_frameIds.begin(), m_frameIds.end(), id) == m_frameIds.end())
            m_frameIds.push_back(id);
    }
    m_formattedPrecision = m_precision;
    m_formattedReference = m_referencePrice;
    m_formattedAll = true;
    // Every trade joins the ticker as it comes, whenever its cells are written.
    if (trade && UpdateTickerList())
        m_tickersMoved = true;
    // A busy symbol updates far more often than a screen shows: inside a running frame
    // the update's figures wait for its end, where everything the frame's updates carried
    // is formatted once. The first update after a quiet frame, or one that shows everything
    // anew, is shown at once.
    m_frameDue = true;
    if (all || !m_paintTimer->isActive()) {
        formatFrame();
        // A hidden panel does not start the timer, so no frames run for it in the background.
        if (isVisible())
            m_paintTimer->start();
    }
    // Runs for every update, even one whose drawing waits, so an automatic pick does not lag by a
    // frame.
    CheckAutoPrice();
}

// True when this very id came with the frame, or when everything is being drawn.
bool TKx2EntryPriceDepthFrm::carried(int id) const {
    return !m_carried || std::find(m_carried->begin(), m_carried->end(), id) != m_carried->end();
}

// Wider than carried: a text can depend on more than its own attribute, so multiPriceFormat
// decides whether any id of the frame could alter it.
bool TKx2EntryPriceDepthFrm::mayChange(int attr) const {
    return !m_carried || multiPriceFormat::textMayChange(attr, *m_carried, false);
}

// Looks up the decimals for a price in the spread table named by attribute 73. The answer is also
// stored in m_precision, so asking changes the panel's state; a negative answer or a blank table
// name leaves the current value.
int TKx2EntryPriceDepthFrm::GetPricePrecision(double price) {
    if (m_item && !m_item->getValue(73).isEmpty()) {
        const int decimals =
            TSpreadCollection::GetInstance().GetPrecisionBySpread(m_item->getValue(73), price);
        if (decimals >= 0)
            m_precision = decimals;
    }
    return m_precision;
}

QString TKx2EntryPriceDepthFrm::formatPrice(double value, int precision) const {
    return DisplayFormat(m_symbol, value, precision, false, false, false, m_bondDenominator);
}

// Empties both text stores when anything their texts depend on has changed, and must therefore run
// before either is read. A new input to price formatting has to be added to this key, or old texts
// would keep showing.
void TKx2EntryPriceDepthFrm::checkPriceTexts() const {
    // A price is written from its value, the precision and denominator asked, the item's
    // code and denominator, and the denominator, multiplier and market of the symbol's
    // static image (which may be the item itself).
    PriceTextsKey key;
    key.item = m_item;
    if (TsubMgr* manager = TsubMgr::last(); manager && m_item)
        key.staticItem = manager->SymbolOfStatic(m_item->key);
    if (key.staticItem) {
        key.staticDenominator = key.staticItem->getValue(1500);
        key.staticMultiplier = key.staticItem->getValue(1504);
        key.staticMarket = key.staticItem->getValue(141);
    }
    if (m_item) {
        key.code = m_item->getValue(0);
        key.denominatorText = m_item->getValue(1500);
    }
    key.precision = m_precision;
    key.denominator = m_bondDenominator;
    key.bondStyle = BondPriceStyle;
    key.fullMarket = IsFullMarketPriceStyle;
    // The size limit keeps a long-running symbol from growing the stores without end; at 512
    // entries they start afresh.
    if (!(key == m_priceTextsKey) || m_priceTexts.size() >= 512 ||
        m_tradePriceTexts.size() >= 512) {
        m_priceTexts.clear();
        m_tradePriceTexts.clear();
        m_priceTextsKey = key;
    }
}

QString TKx2EntryPriceDepthFrm::priceText(int attr) const {
    if (!m_item)
        return QString();
    const QString value = m_item->getValue(attr);
    if (value.trimmed().isEmpty())
        return QString();
    // This style bypasses the store and formats each time.
    if (IsFullMarketPriceStyle)
        return multiPriceAttrMap(m_item, attr, m_precision, false, m_bondDenominator).trimmed();
    checkPriceTexts();
    // The key is the raw value and not the attribute, so a bid and a high of the same value share
    // one formatted text.
    const auto kept = m_priceTexts.constFind(value);
    if (kept != m_priceTexts.cend())
        return *kept;
    const QString text =
        multiPriceAttrMap(m_item, attr, m_precision, false, m_bondDenominator).trimmed();
    m_priceTexts.insert(value, text);
    return text;
}

void TKx2EntryPriceDepthFrm::UpdateGrid() {
    if (!m_item)
        return;
    // Four columns of five levels, skipping cells whose text the frame cannot have changed. Sizes
    // are formatted with precision 0, prices through the store in priceText.
    for (int row = 1; row <= 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int attr = kLevelIds[row - 1][col];
            if (!mayChange(attr))
                continue;
            const bool size = col == colBQty || col == colAQty;
            const QString text =
                size
                    ? (m_item->getValue(attr).trimmed().isEmpty()
                           ? QString()
                           : multiPriceAttrMap(m_item, attr, 0, false, m_bondDenominator).trimmed())
                    : priceText(attr);
            setCell(sagPriceDepth, col, row, text);
            // Only prices are coloured by their move; size cells keep the column colours set in
            // UpdateColor.
            if (m_colorStyle == 1 && !size) {
                double value = 0;
                if (number(m_item->getValue(attr), value))
                    sagPriceDepth->setCellFontColor(col, row, GetColor(value));
            }
        }
    }
    // The flag is read and cleared in one step. It is needed because the trade was already added
    // in UpdateSymbolItem, so the UpdateTickerList call below then finds a repeat and returns
    // false.
    const bool moved = std::exchange(m_tickersMoved, false);
    if ((carried(110) && UpdateTickerList()) || moved || m_spreadChanged)
        UpdateTickerCells();
}

// Adds the trade in field 110 to the list and returns whether it was new. Blank text, fewer than
// five fields, or the same key as the last trade in any case adds nothing. Updates that repeat the
// last trade therefore do not fill the rows with copies.
bool TKx2EntryPriceDepthFrm::UpdateTickerList() {
    const QString text = m_item->getValue(110).trimmed();
    if (text.isEmpty())
        return false;
    const QStringList fields = TickerFields(text);
    if (fields.size() < 5)
        return false;
    TTickerData trade{fields[1], fields[2], fields[3].trimmed()};
    if (!m_tickers.isEmpty() && m_tickers.last().Key.compare(trade.Key, Qt::CaseInsensitive) == 0)
        return false;
    m_tickers.append(trade);
    // Brings the text list to the length of the older trades before a null pair is added for the
    // new one. Both lists must stay equal in length, since UpdateTickerCells uses one index for
    // both.
    m_tickerTexts.resize(m_tickers.size() - 1);
    m_tickerTexts.append(std::pair<QString, QString>());
    // Five rows are shown, so the sixth trade pushes out the oldest from both lists.
    if (m_tickers.size() > 5) {
        m_tickers.removeFirst();
        m_tickerTexts.removeFirst();
    }
    return true;
}

void TKx2EntryPriceDepthFrm::UpdateTickerCells() {
    const int count = int(m_tickers.size());
    // A new trade shifts the older ones down a row: their texts stay as formatted, unless
    // the precision or the spread moved (the full market style works each price's out).
    m_tickerTexts.resize(count);
    // These cases make kept texts out of date; otherwise a null pair alone marks a trade not yet
    // formatted.
    const bool again = m_spreadChanged || m_fullMarket || m_tickerPrecision != m_precision;
    m_tickerPrecision = m_precision;
    for (int n = 1; n <= count; ++n) {
        // The newest trade is last in the list but goes in the top row: with three trades, row 1
        // shows index 2 and row 3 shows index 0.
        const TTickerData& trade = m_tickers[count - n];
        double price = 0;
        const bool known = number(trade.Price, price);
        std::pair<QString, QString>& texts = m_tickerTexts[count - n];
        if (again || (texts.first.isNull() && texts.second.isNull())) {
            int precision = m_precision;
            if (m_fullMarket) {
                // The multiplier's power of ten is taken off the decimals: with 4 decimals and a
                // multiplier of 100 the price gets 2. Blank, unreadable or non-positive
                // multipliers count as 1, as the logarithm needs a positive number.
                double multiplier = rt::StrToFloatDef(m_item->getValue(1504).trimmed(), 1);
                if (multiplier <= 0)
                    multiplier = 1;
                precision = GetPricePrecision(price) - int(std::log10(multiplier));
            }
            texts.first =
                myFormatfloat(rt::StrToFloatDef(trade.Qty, 0), 0, false, false, false).trimmed();
            if (known) {
                checkPriceTexts();
                // The precision is part of the key, as the same price can be asked for with
                // different decimals.
                const std::pair<QString, int> key(trade.Price, precision);
                auto kept = m_tradePriceTexts.constFind(key);
                if (kept == m_tradePriceTexts.cend())
                    kept = m_tradePriceTexts.insert(key, formatPrice(price, precision).trimmed());
                texts.second = *kept;
            } else {
                // A price that is not a number is shown as it came and gets no move colour.
                texts.second = trade.Price;
            }
            // An empty but non-null text records that the trade was formatted, so it is not worked
            // out again on each pass.
            if (texts.second.isNull())
                texts.second = QLatin1String("");
        }
        setCell(sagPriceDepth, colLQty, n, texts.first);
        setCell(sagPriceDepth, colLast, n, texts.second);
        if (m_colorStyle == 1 && known)
            sagPriceDepth->setCellFontColor(colLast, n, GetColor(price));
    }
    // Cleared after the rows are redone. UpdateGrid always comes here while the flag is set, so
    // one spread change is handled once.
    m_spreadChanged = false;
}

// Blanks the trailing zeros after the decimal point, then pads to the width the precision would
// need. With precision 2, "12.500" becomes "12.5" and one blank, and "12.000" becomes "12" and
// three blanks. Text without a point is returned as is.
QString TKx2EntryPriceDepthFrm::CutSeroOfPrecision(const QString& text) const {
    QString t = text;
    const int point = int(t.indexOf(u'.'));
    if (point < 0)
        return t;
    int i = int(t.size()) - 1;
    while (i > point && (t[i] == u'0' || t[i] == u' '))
        t[i--] = u' ';
    // All decimals were zeros, so the point goes too.
    if (i == point)
        t[point] = u' ';
    if (m_precision >= 0) {
        t = rt::TrimRight(t);
        // Digits before the point, the point and the decimals: 2 + 2 + 1 = 5 for "12.5". With
        // precision 0 the point takes no place, giving 2.
        const int width = m_precision + point + 1 + (m_precision == 0 ? -1 : 0);
        t = t.leftJustified(width, u' ');
    }
    return t;
}

void TKx2EntryPriceDepthFrm::UpdateEdit() {
    if (!m_item)
        return;
    struct {
        Fennick::TColorEdit* edit;
        int attr;
    } prices[] = {{edtOpen, 133}, {edtClose, 31}, {edtHigh, 37}, {edtLow, 32}};
    for (const auto& p : prices) {
        if (!mayChange(p.attr))
            continue;
        setEdit(p.edit, priceText(p.attr));
        double value = 0;
        if (m_colorStyle == 1 && number(m_item->getValue(p.attr), value))
            p.edit->SetFontColor(GetColor(value));
    }
    // Formats a plain amount without its trailing zeros; a value that is not a number empties the
    // box.
    auto amount = [&](int attr) {
        double value = 0;
        if (!number(m_item->getValue(attr), value))
            return QString();
        return CutSeroOfPrecision(myFormatfloat(value, -1, true, false, false)).trimmed();
    };
    if (mayChange(17))
        setEdit(edtVolume, amount(17));
    if (mayChange(38))
        setEdit(edtTrn, amount(38));
    // The change is worked out from the last price (3) and the close (31), so either one arriving
    // calls for it.
    if (carried(3) || carried(31))
        setEdit(edtChange, GetChangeStr());
}

// Builds the change text and also sets that box's colour. A last price of 105 on a close of 100
// gives a change of 5 and +5%, joined as 5(+5%). If either price is missing or not positive, both
// parts stay empty, which also avoids dividing by zero.
QString TKx2EntryPriceDepthFrm::GetChangeStr() {
    double last = 0, close = 0;
    number(m_item ? m_item->getValue(3) : QString(), last);
    number(m_item ? m_item->getValue(31) : QString(), close);
    QString change, percent;
    if (last > 0 && close > 0) {
        const double c = last - close;
        change = CutSeroOfPrecision(myFormatfloat(c, -1, false, false, false)).trimmed();
        percent = rt::FormatFloat(QStringLiteral("#,##0.##"), c / close * 100) + u'%';
        // A fall brings its own minus sign; other values get a plus.
        if (!percent.startsWith(u'-'))
            percent.prepend(u'+');
    }
    if (m_colorStyle == 1) {
        const rt::TColor colour = change.isEmpty()          ? m_equalColor
                                  : change.startsWith(u'-') ? m_downColor
                                                            : m_upColor;
        edtChange->SetFontColor(colour);
    }
    if (!change.isEmpty() && !percent.isEmpty())
        return change + u'(' + percent + u')';
    return change.isEmpty() ? percent : change;
}

// Compares with the reference price, treating differences within 0.000001 as equal so that
// rounding noise does not colour a price. Against 100, 100.01 is up and 99.99 is down.
rt::TColor TKx2EntryPriceDepthFrm::GetColor(double value) const {
    const double move = value - m_referencePrice;
    if (move > 1e-6)
        return m_upColor;
    if (move < -1e-6)
        return m_downColor;
    return m_equalColor;
}

void TKx2EntryPriceDepthFrm::resetCellFonts() {
    for (int row = 1; row <= 5; ++row) {
        for (int col = 0; col < 6; ++col)
            sagPriceDepth->resetCellFont(col, row);
    }
}

// Reads the colour scheme again and applies it to the whole panel. Cell colours left by price
// moves are removed before the column colours or new move colours are set.
void TKx2EntryPriceDepthFrm::UpdateColor() {
    m_buyFont = schemeInt(QStringLiteral("coBuyColorFground"));
    m_sellFont = schemeInt(QStringLiteral("coSellColorFground"));
    m_upColor = schemeInt(QStringLiteral("coUpColor"));
    m_downColor = schemeInt(QStringLiteral("coDownColor"));
    m_equalColor = schemeInt(QStringLiteral("coEqualColor"));
    const rt::TColor back = schemeColour(QStringLiteral("BackColor"));
    EntrySettings::setBackground(this, back);
    EntrySettings::setBackground(pnlBottom, back);
    setAutoFillBackground(true);
    sagPriceDepth->setColor(schemeColour(QStringLiteral("GridBackColor")));
    const rt::TColor labelFont = schemeColour(QStringLiteral("LabelFontColor"));
    for (QLabel* label : m_labels)
        EntrySettings::setTextColour(label, labelFont);
    EntrySettings::setTextColour(chkAutoPrc, labelFont);
    for (Fennick::TColorEdit* edit :
         {edtOpen, edtClose, edtHigh, edtLow, edtChange, edtVolume, edtTrn}) {
        edit->SetFontColor(schemeColour(QStringLiteral("DataColor")));
        edit->SetColor(schemeColour(QStringLiteral("NormalInputBackColor")));
        edit->SetBorderColor(schemeColour(QStringLiteral("coBorderColor")));
    }
    sagPriceDepth->setFontColor(schemeColour(QStringLiteral("DataColor")));
    sagPriceDepth->setFixedColor(schemeColour(QStringLiteral("TitleBackColor")));
    sagPriceDepth->setRowFontColor(0, schemeColour(QStringLiteral("TitleFontColor")));
    resetCellFonts();
    // The two methods call each other on opposite conditions, this one for style 1 and
    // RefreshColor for the rest, so they cannot loop. Changing one test without the other would.
    if (m_colorStyle == 1) {
        RefreshColor();
    } else {
        sagPriceDepth->setColFontColor(colBQty, m_buyFont);
        sagPriceDepth->setColFontColor(colBid, m_buyFont);
        sagPriceDepth->setColFontColor(colAsk, m_sellFont);
        sagPriceDepth->setColFontColor(colAQty, m_sellFont);
    }
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The size columns are set last, so a size colour of their own replaces the buy or sell colour
    // in both styles. A blank setting falls back to those.
    const bool bidSize =
        !store.GetStrValue(schemeSection(), QStringLiteral("coBidSizeFontColor")).isEmpty();
    const bool askSize =
        !store.GetStrValue(schemeSection(), QStringLiteral("coAskSizeFontColor")).isEmpty();
    sagPriceDepth->setColFontColor(
        colBQty, bidSize ? schemeColour(QStringLiteral("coBidSizeFontColor")) : m_buyFont);
    sagPriceDepth->setColFontColor(
        colAQty, askSize ? schemeColour(QStringLiteral("coAskSizeFontColor")) : m_sellFont);
    sagPriceDepth->update();
}

void TKx2EntryPriceDepthFrm::RefreshColor() {
    if (m_colorStyle != 1) {
        UpdateColor();
        return;
    }
    if (!m_item)
        return;
    // m_carried is null here, so every price is visited and coloured, not just recent changes.
    UpdateGrid();
    UpdateEdit();
    // UpdateGrid rewrites the trade rows only when a trade or the spread moved, so their colours
    // are renewed here.
    const int count = int(m_tickers.size());
    for (int n = 1; n <= count; ++n) {
        double price = 0;
        if (number(m_tickers[count - n].Price, price))
            sagPriceDepth->setCellFontColor(colLast, n, GetColor(price));
    }
}

void TKx2EntryPriceDepthFrm::UpdateMktDataColorStyle() {
    const int style = rt::StrToIntDef(
        EntrySettings::preference(QStringLiteral("MktDataColorStyle")).trimmed(), 0);
    if (style == m_colorStyle)
        return;
    m_colorStyle = style;
    // Colours of the old style are cleared before the new one is applied, whichever way the switch
    // goes.
    resetCellFonts();
    RefreshColor();
}

void TKx2EntryPriceDepthFrm::UpdateDataPrecision() {
    const int precision = BoundedPrecision(rt::StrToIntDef(
        EntrySettings::preference(QStringLiteral("defaultprecision")).trimmed(), 0));
    if (precision == m_precision)
        return;
    m_precision = precision;
    // Drawn at once instead of waiting for data, which may be long in coming for a quiet symbol.
    if (m_item) {
        UpdateGrid();
        UpdateEdit();
    }
}

void TKx2EntryPriceDepthFrm::UpdateFont() {
    // Without a font section the header row keeps its present font.
    const QString section = EntrySettings::preference(QStringLiteral("FontStyle"));
    if (section.isEmpty())
        return;
    sagPriceDepth->setRowFont(
        0, TUserConfigMgr::GetInstance().GetFontValue(section, QStringLiteral("TitleFont")));
}

void TKx2EntryPriceDepthFrm::UpdateSpreadTable(TSpreadTable* table) {
    // Tables other than the one this symbol names in attribute 73 are ignored.
    if (!table || !m_item || table->TableId != m_item->getValue(73))
        return;
    // Set before the call, because UpdateSymbolItem reads it to decide that everything must be
    // formatted again.
    m_spreadChanged = true;
    UpdateSymbolItem(m_item);
}

// Chooses how a price is picked: by double click when the preference is on, otherwise by selecting
// a cell. The unused hook is cleared each time, so one click cannot pick twice after a change.
void TKx2EntryPriceDepthFrm::UpdateCopyPriceTessaline() {
    if (EntrySettings::preferenceOn(QStringLiteral("CopyPriceTessaline"))) {
        sagPriceDepth->OnSelectCell = nullptr;
        sagPriceDepth->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p,
                                            bool dbl) { ProcessGridMouseDown(b, m, p, dbl); };
    } else {
        sagPriceDepth->OnMouseDown = nullptr;
        sagPriceDepth->OnSelectCell = [this](int col, int row, bool& canSelect) {
            if (!m_item || !OnSelectPrice || row == 0)
                return;
            // The answer decides whether the cell may be selected, so cells in the two trade
            // columns are refused.
            canSelect = ProcessGridSelectedCell(col, row);
        };
    }
}

void TKx2EntryPriceDepthFrm::ProcessGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers,
                                                  QPoint pos, bool doubleClick) {
    // Points outside the drawn cells or in the header row pick nothing.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= sagPriceDepth->GridWidth() ||
        pos.y() >= sagPriceDepth->GridHeight() || pos.y() < sagPriceDepth->RowHeights(0))
        return;
    const QPoint cell = sagPriceDepth->MouseToCell(pos);
    // Where no cell is found under the point, the grid's current column or row stands in.
    const int col = cell.x() >= 0 ? cell.x() : sagPriceDepth->Col();
    const int row = cell.y() >= 0 ? cell.y() : sagPriceDepth->Row();
    if (row > 0 && button == Qt::LeftButton && doubleClick)
        ProcessGridSelectedCell(col, row);
}

bool TKx2EntryPriceDepthFrm::ProcessGridSelectedCell(int col, int row) {
    if (!m_item || !OnSelectPrice || row <= 0)
        return true;
    int attr = 0;
    // Gives the attribute of the level's price, also when the size beside it was picked. Rows 2 to
    // 5 follow the ids in kLevelIds: row 3 gives 82 for the bid side and 92 for the ask side,
    // while row 1 has its own ids 1 and 2.
    if (col == colBQty || col == colBid)
        attr = row == 1 ? 1 : row + 79;
    else if (col == colAsk || col == colAQty)
        attr = row == 1 ? 2 : row + 89;
    else
        return false;
    // Picking a size cell takes the quantity along; picking a price does so only when the copy
    // style is 1.
    bool withQty = col == colBQty || col == colAQty;
    if (!withQty && TKx2EventMgr::GetInstance()->CopyPriceStyle() == 1)
        withQty = true;
    // Remembered so that CheckAutoPrice can repeat the pick on later updates.
    m_selRow = row;
    m_selCol = col;
    OnSelectPrice(m_item, attr, 0, withQty);
    return true;
}

// Repeats the last pick while the box is checked, so the owner hears of the same level again with
// each update. Picks made on a size column are not repeated.
void TKx2EntryPriceDepthFrm::CheckAutoPrice() {
    if (chkAutoPrc->isChecked() && (m_selCol == colBid || m_selCol == colAsk))
        ProcessGridSelectedCell(m_selCol, m_selRow);
}
