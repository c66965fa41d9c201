/*
 * Shows the live quote of one symbol as a heading, a committee row, ask and bid ladders of five or
 * ten levels, and a grid of statistics. setSymbol moves the frame's subscription from one item to
 * the next; the item's callback then runs processAMSMessage, which reads numbered attributes,
 * fills the grids and last of all sizes the columns from the texts just written. A click on a cell
 * goes back through TChinaAMSSelectList to the attribute behind it and is passed to
 * defaultSelection. Price texts pass through reformat, which puts them into bond notation when the
 * item has a denominator; m_denominator and m_denominatorKnown carry that state between calls. The
 * price source may be absent, so it is looked up at each use and tested for null.
 */
#include "ChinaAMSPriceFr.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "DepthAttributes.h"
#include "ElidedLabel.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "SelectAttr.h"
#include "multiPriceFormat.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubLog.h"
#include "zubsymbolmap.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString chinaRes(const char* name) {
    return zubResourceString(QLatin1String(name));
}

// The circled digit of a level, 1 to 10.
QString circled(int level) {
    return QString(QChar(0x2460 + level - 1));
}

// Formatted texts carry grouping commas that the number conversions here must not see: "1,234.50 "
// becomes "1234.50".
QString withoutCommas(QString t) {
    t.remove(u',');
    return t.trimmed();
}

// The bool tells whether v may be used; an empty text is refused before any conversion.
bool isInteger(const QString& t, int& v) {
    return !t.isEmpty() && rt::TryStrToInt(t, v);
}

// N/D with integers; the limits on N and D are the caller's.
bool fraction(const QString& t, int& n, int& d) {
    const qsizetype slash = t.indexOf(u'/');
    if (slash < 0)
        return false;
    // Blanks around the slash are tolerated, so "3 / 4" gives 3 and 4. D may come back as zero or
    // negative, so a caller must test it before dividing.
    return isInteger(t.left(slash).trimmed(), n) && isInteger(t.mid(slash + 1).trimmed(), d);
}

rt::TStringGrid* makeValueGrid(QWidget* parent, const char* name, int rows) {
    auto* g = new rt::TStringGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setColCount(4);
    g->setRowCount(rows);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setDefaultColWidth(80);
    g->setDefaultRowHeight(18);
    g->setFont(FixedPitchFont(QStringLiteral("Fixedsys"), 16));
    g->setScrollBars(false);
    return g;
}

QFont labelFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------

void TChinaAMSSelectList::addSelection(int col, int row, int attr, TAMSGridType type) {
    // The lists are indexed by type - 1 and the committee row has none, so its type must be turned
    // away before the index is formed. attrOf does the same and answers -1.
    if (type == agtCommittee)
        return;
    m_lists[type - 1].push_back({col, row, attr});
}

// Answers the attribute shown in a cell, or -1 for a label or another cell that cannot be picked.
// Callers test for >= 0.
int TChinaAMSSelectList::attrOf(int col, int row, TAMSGridType type) const {
    if (type == agtCommittee)
        return -1;
    for (const TChinaAMSSelect& s : m_lists[type - 1])
        if (s.col == col && s.row == row)
            return s.attr;
    return -1;
}

// Maps cells to attributes in the same layout that fillLadders writes and buildLabels names; a
// change to one needs the same change in the others, or a click would send a different value from
// the one on screen. The lists are emptied first because this runs again at each change of mode.
void TChinaAMSSelectList::setupSelection(TAMSPriceMode mode) {
    for (auto& list : m_lists)
        list.clear();
    const int n = mode == apmTenMode ? 10 : 5;
    for (int k = 0; k < n; ++k) {
        // Asks run downwards to level 1 and bids start from it, so the two level 1 rows meet in
        // the middle. With five levels, row 0 of the asks is level 5 and row 4 is level 1, while
        // row 0 of the bids is level 1.
        const int askLevel = n - k;
        addSelection(1, k, DepthAttributes::askPrice(askLevel), agtAskPrice);
        addSelection(3, k, DepthAttributes::askQty(askLevel), agtAskPrice);
        addSelection(1, k, DepthAttributes::bidPrice(k + 1), agtBidPrice);
        addSelection(3, k, DepthAttributes::bidQty(k + 1), agtBidPrice);
    }
    // Only these five statistics answer a click. Their positions and ids repeat entries of the
    // table in fillStatistics; the remaining cells stay unpickable because attrOf finds nothing
    // for them.
    addSelection(1, 0, 3, agtDetailed);
    addSelection(1, 1, 31, agtDetailed);
    addSelection(3, 0, 133, agtDetailed);
    addSelection(3, 1, 37, agtDetailed);
    addSelection(3, 2, 32, agtDetailed);
}

// ---------------------------------------------------------------------------------------

TChinaAMSPriceFr::TChinaAMSPriceFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ChinaAMSPriceFr"));
    resize(339, 358);
    pnlSymbol = new QWidget(this);
    pnlSymbol->setObjectName(QStringLiteral("pnlSymbol"));
    pnlSymbol->setFixedHeight(23);
    pnlSymbol->setAutoFillBackground(true);
    edtSymbol = new QLineEdit(pnlSymbol);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    QFont edit(QStringLiteral("Arial"));
    edit.setPixelSize(15);
    edit.setBold(true);
    edtSymbol->setFont(edit);
    // The filter lets the frame take Enter from the edit before the edit handles it; other keys
    // pass through unchanged.
    edtSymbol->installEventFilter(this);
    lblSymbol = new TElidedLabel(pnlSymbol);
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    // Six digits of the bold code font and the edit's margins; 61 pixels cut the first digit.
    edtSymbol->setFixedSize(
        qMax(61, QFontMetrics(edit).horizontalAdvance(QStringLiteral("000000")) + 12), 21);
    auto* symbolRow = new QHBoxLayout(pnlSymbol);
    symbolRow->setContentsMargins(0, 1, 0, 1);
    symbolRow->setSpacing(4);
    symbolRow->addWidget(edtSymbol);
    symbolRow->addWidget(lblSymbol, 1);
    QFont name(QStringLiteral("MS Sans Serif"));
    name.setPixelSize(16);
    lblSymbol->setFont(name);
    lblSymbol->setAutoFillBackground(true);

    pnlData = new QWidget(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    pnlData->setAutoFillBackground(true);
    CommitteeGrid = makeValueGrid(pnlData, "CommitteeGrid", 1);
    // The committee row is display only: it is disabled here and is also left out of the wireGrid
    // calls below.
    CommitteeGrid->setEnabled(false);
    AskPriceGrid = makeValueGrid(pnlData, "AskPriceGrid", 5);
    BidPriceGrid = makeValueGrid(pnlData, "BidPriceGrid", 5);
    DetailedInfoGrid = makeValueGrid(pnlData, "DetailedInfoGrid", 6);
    CommitteeGrid->setFixedHeight(CommitteeGrid->GridHeight());
    auto* data = new QVBoxLayout(pnlData);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    for (rt::TStringGrid* g : {CommitteeGrid, AskPriceGrid, BidPriceGrid})
        data->addWidget(g);
    data->addWidget(DetailedInfoGrid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlSymbol);
    layout->addWidget(pnlData, 1);

    wireGrid(AskPriceGrid, TChinaAMSSelectList::agtAskPrice);
    wireGrid(BidPriceGrid, TChinaAMSSelectList::agtBidPrice);
    wireGrid(DetailedInfoGrid, TChinaAMSSelectList::agtDetailed);

    // Has to follow the creation of the edit and the grids, since it sets the ladders' row counts
    // and heights, writes the labels and subscribes to whatever the edit holds. The colour setters
    // after it push the members' initial values into the finished widgets.
    SetAMSPriceMode(apmFiveMode);
    buildLabels();
    SetBackgroundColor(m_background);
    setLabelColor(m_label);
    SetQuantityColor(m_quantity);
    setSymbolColor(m_symbolColour);
}

// The registered callback captures this, so it must be withdrawn before the frame goes. The source
// may already have gone by then, hence the test of last().
TChinaAMSPriceFr::~TChinaAMSPriceFr() {
    if (m_item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(m_item, this);
}

void TChinaAMSPriceFr::buildLabels() {
    const QFont f = labelFont();
    CommitteeGrid->setCells(0, 0, chinaRes("chinaCommiThan"));
    CommitteeGrid->setCells(2, 0, chinaRes("chinaCommiSend"));
    CommitteeGrid->setCellFont(0, 0, f);
    CommitteeGrid->setCellFont(2, 0, f);
    const int n = levels();
    for (int k = 0; k < n; ++k) {
        AskPriceGrid->setCells(0, k, chinaRes("chinaAsk") + circled(n - k));
        BidPriceGrid->setCells(0, k, chinaRes("chinaBid") + circled(k + 1));
    }
    AskPriceGrid->setColFont(0, f);
    BidPriceGrid->setColFont(0, f);
    DetailedInfoGrid->setColFont(0, f);
    DetailedInfoGrid->setColFont(2, f);
    const char* left[] = {"chinaNominal",   "chinaClose",     "chinaChange",
                          "chinaChangePct", "chinaDownLimit", "chinaUpLimit"};
    const char* right[] = {"chinaOpen", "chinaHigh", "chinaLow", "chinaVolume", "chinaTurnover"};
    for (int r = 0; r < 6; ++r)
        DetailedInfoGrid->setCells(0, r, chinaRes(left[r]));
    for (int r = 0; r < 5; ++r)
        DetailedInfoGrid->setCells(2, r, chinaRes(right[r]));
    // Restarts the count used by AdjustGridColAndFrmWidth, so the next two updates fit the columns
    // again even if the symbol stays the same.
    m_updateCounter = 0;
}

void TChinaAMSPriceFr::wireGrid(rt::TStringGrid* grid, TAMSGridType type) {
    // The answer is kept in m_selectable as well as returned, because gridMouseUp relies on it
    // later. With no item, nothing can be selected, even in cells that have an attribute.
    grid->OnSelectCell = [this, type](int col, int row, bool& canSelect) {
        m_selectable = m_item && m_select.attrOf(col, row, type) >= 0;
        canSelect = m_selectable;
    };
    // One of the two handlers acts, depending on m_doubleClickCopy. When it is off, releasing the
    // button sends the cell's value; when it is on, the release is ignored and a left double click
    // sends it.
    grid->OnMouseUp = [this, grid, type](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
        if (!m_doubleClickCopy)
            gridMouseUp(grid, type, pos);
    };
    grid->OnMouseDown = [this, grid, type](Qt::MouseButton button, Qt::KeyboardModifiers,
                                           QPoint pos, bool doubleClick) {
        if (m_doubleClickCopy && doubleClick && button == Qt::LeftButton)
            gridMouseUp(grid, type, pos);
    };
}

void TChinaAMSPriceFr::gridMouseUp(rt::TStringGrid* grid, TAMSGridType type, QPoint pos) {
    if (!m_item || !m_selectable)
        return;
    // Drops a release outside the grid's extent, such as after dragging out of it or in the empty
    // space past the last row. The position serves only for this test; the cell itself is the
    // grid's current one.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= grid->GridWidth() || pos.y() >= grid->GridHeight())
        return;
    const int id = m_select.attrOf(grid->Col(), grid->Row(), type);
    if (id >= 0)
        defaultSelection.DispatchSelect(m_item, id, false);
}

void TChinaAMSPriceFr::SetDoubleClickCopy(bool on) {
    m_doubleClickCopy = on;
}

bool TChinaAMSPriceFr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSymbol && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the one on the keypad as two different keys, so both
        // are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtSymbolKeyDown(key);
            return true;  // Enter is swallowed
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TChinaAMSPriceFr::edtSymbolKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        setSymbol(edtSymbol->text());
}

// Switches the frame to another symbol. A refused text returns before anything is touched, so the
// former symbol stays subscribed and on display. An accepted one is converted and written back to
// the edit, so the user sees the code really in use.
void TChinaAMSPriceFr::setSymbol(const QString& text) {
    if (text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n')) {
        zubLogMsg(QStringLiteral("China quote: symbol refused, it holds \"|\" or a line end"),
                  zubLogWarning);
        return;
    }
    QString s = Convertsymbol(text);
    if (TConvertSymbolMgr* conversion = TConvertSymbolMgr::SymbolMapCtrl())
        s = conversion->GetSymbol(s);
    edtSymbol->setText(s);
    TPriceSource* source = TPriceSource::last();
    // The old subscription is removed while m_item still points at the old item. Without this, the
    // frame would go on being called for a symbol it no longer shows, and each change would add
    // one more callback.
    if (m_item && source)
        source->DeleteOnData(m_item, this);
    // Cleared before the lookup, so that an empty symbol or a missing source leaves the frame with
    // no item, which the other methods test for.
    m_item = nullptr;
    m_symbol = s;
    if (source && !s.isEmpty()) {
        m_item = source->symbolOf(s);
        if (m_item) {
            source->AddOnData(m_item, this, [this](TAttrObject*) { processAMSMessage(); });
            // An item that already has a state is drawn at once; otherwise the grids would wait
            // for its next change.
            if (source->stateOf(m_item) != 0)
                processAMSMessage();
        }
    }
    // With the whole code selected, the next symbol can be typed straight over it.
    edtSymbol->selectAll();
}

void TChinaAMSPriceFr::refresh() {
    processAMSMessage();
}

// Gives 0 for no item, an empty attribute or an unreadable one. Where absent and zero must be told
// apart, the caller has to look at the text itself, as fillStatistics does.
double TChinaAMSPriceFr::number(int id) const {
    return m_item ? toNumber(m_item->getValue(id)) : 0;
}

rt::TColor TChinaAMSPriceFr::colourOfDifference(double d) const {
    return d == 0 ? ClosePriColor : d > 0 ? UpPriColor : DownPriColor;
}

rt::TColor TChinaAMSPriceFr::priceColour(int id) const {
    // Attribute 31, shown in the close row of the statistics, is the reference: with 10.00 there,
    // a price of 10.20 takes the up colour, 9.80 the down colour and 10.00 the close colour.
    return colourOfDifference(number(id) - number(31));
}

// Redraws everything from the current item; the subscription, setSymbol and refresh all end here.
// The order matters: the precision comes first because the price cells use it, and the sizing last
// because it measures the new texts. An exception is logged here and does not reach the price
// source that made the call.
void TChinaAMSPriceFr::processAMSMessage() {
    TPriceSource* source = TPriceSource::last();
    if (!m_item || !source)
        return;
    try {
        if (OnGetPrecisionBySpread)
            PricePrecision = OnGetPrecisionBySpread(m_item->getValue(73), number(3));
        const int state = source->stateOf(m_item);
        QString error;
        if (auto* sub = dynamic_cast<TsubItem*>(m_item))
            error = sub->errorText;
        // An item in state 1 gets the normal heading even if an error text is left on it. In
        // another state the error replaces the label, while m_caption and the window title keep
        // their last good text; the grids are filled either way.
        if (state == 1 || error.isEmpty()) {
            const QString s0 = m_item->getValue(0);
            QString s1 = m_item->getValue(10);
            if (s1.isEmpty())
                s1 = m_item->getValue(21);
            // The two raw names are in different encodings: code page 936 is simplified Chinese
            // and 950 is traditional, so each field must keep its own number.
            const QString name = CurrentLangID == 3 ? DeCodeChinese(m_item->raw505, 936)
                                                    : DeCodeChinese(m_item->raw36, 950);
            // The symbol alone does not make a heading: with both s1 and the name empty, the label
            // and the title are blanked.
            const QString line = (s1 + name).isEmpty() ? QString() : s0 + u' ' + s1 + u' ' + name;
            lblSymbol->setText(line);
            lblSymbol->setToolTip(line);
            m_caption = line;
            setWindowTitle(line);
        } else {
            lblSymbol->setText(error);
            lblSymbol->setToolTip(error);
        }
        fillCommittee();
        fillLadders();
        fillStatistics();
        AdjustGridColAndFrmWidth();
    } catch (const std::exception& e) {
        zubLogMsg(
            m_symbol + QStringLiteral(" China quote update failed: ") + QString::fromUtf8(e.what()),
            zubLogWarning);
    }
}

// Adds up five values for each side, in ten level mode too, and shows their balance. With 600 bid
// and 400 ask the difference is 200 and the ratio 200 / 1000 * 100 = 20 percent; both take the up
// colour.
void TChinaAMSPriceFr::fillCommittee() {
    double bid = number(16), ask = number(19);
    for (int k = 0; k < 4; ++k) {
        bid += number(51 + k);
        ask += number(61 + k);
    }
    // Without this an empty book would divide by zero. Clearing both cells also removes the
    // figures of the previous symbol.
    if (bid + ask == 0) {
        CommitteeGrid->setCells(1, 0, QString());
        CommitteeGrid->setCells(3, 0, QString());
        return;
    }
    const double d = bid - ask;
    CommitteeGrid->setCells(1, 0,
                            myFormatfloat(d / (ask + bid) * 100, 2, true, false, false) + u'%');
    CommitteeGrid->setCells(3, 0, myFormatfloat(d, 0, true, false, false));
    CommitteeGrid->setCellFontColor(1, 0, colourOfDifference(d));
    CommitteeGrid->setCellFontColor(3, 0, colourOfDifference(d));
}

// The text may end up in bond notation, which toNumber cannot read, so the colour is worked out
// from the attribute and not from the text of the cell.
void TChinaAMSPriceFr::setPriceCell(rt::TStringGrid* grid, int col, int row, int id) {
    const QString text = multiPriceAttrMap(m_item, id, PricePrecision, false, 0);
    grid->setCells(col, row, reformat(text));
    grid->setCellFontColor(col, row, priceColour(id));
}

// Each row shows the level that setupSelection recorded for it. Quantities skip reformat, since
// bond notation applies to prices alone.
void TChinaAMSPriceFr::fillLadders() {
    const int n = levels();
    for (int k = 0; k < n; ++k) {
        const int askLevel = n - k;
        setPriceCell(AskPriceGrid, 1, k, DepthAttributes::askPrice(askLevel));
        AskPriceGrid->setCells(
            3, k,
            multiPriceAttrMap(m_item, DepthAttributes::askQty(askLevel), -1, false, 0).trimmed());
        setPriceCell(BidPriceGrid, 1, k, DepthAttributes::bidPrice(k + 1));
        BidPriceGrid->setCells(
            3, k,
            multiPriceAttrMap(m_item, DepthAttributes::bidQty(k + 1), -1, false, 0).trimmed());
    }
}

void TChinaAMSPriceFr::fillStatistics() {
    const struct {
        int col, row, id;
    } prices[] = {{1, 0, 3},   {1, 1, 31}, {1, 4, 117}, {1, 5, 116},
                  {3, 0, 133}, {3, 1, 37}, {3, 2, 32}};
    for (const auto& p : prices)
        setPriceCell(DetailedInfoGrid, p.col, p.row, p.id);
    DetailedInfoGrid->setCells(3, 3, multiPriceAttrMap(m_item, 17, -2, false, 0).trimmed());
    DetailedInfoGrid->setCells(3, 4, multiPriceAttrMap(m_item, 38, -2, false, 0).trimmed());
    // Blanked first, so that the change appears only if both prices are present and above zero.
    // Otherwise a missing price read as 0 would show as a huge move, or an old value would stay.
    DetailedInfoGrid->setCells(1, 2, QString());
    if (!m_item->getValue(3).isEmpty() && !m_item->getValue(31).isEmpty()) {
        const double p = number(3), c = number(31);
        if (p > 0 && c > 0)
            DetailedInfoGrid->setCells(1, 2,
                                       multiPriceAttrMap(m_item, 48, PricePrecision, false, 0));
        DetailedInfoGrid->setCellFontColor(1, 2, colourOfDifference(p - c));
    }
    const QString pct = multiPriceAttrMap(m_item, 130, PricePrecision, false, 0);
    DetailedInfoGrid->setCells(1, 3, pct);
    // The sign is taken from the displayed text; the percent sign has to go first, so that
    // "-1.25%" can be read as -1.25 and coloured as a fall.
    QString bare = pct;
    bare.remove(u'%');
    DetailedInfoGrid->setCellFontColor(1, 3, colourOfDifference(toNumber(bare)));
}

// Rebuilds the ladders for five or ten levels. Clearing the rows removes prices that now belong to
// other levels, but takes the labels too, so buildLabels must follow. The final setSymbol
// subscribes again and, if the item already has data, refills the grids.
void TChinaAMSPriceFr::SetAMSPriceMode(TAMSPriceMode mode) {
    m_mode = mode;
    m_select.setupSelection(mode);
    const int n = levels();
    for (rt::TStringGrid* g : {AskPriceGrid, BidPriceGrid}) {
        g->setRowCount(n);
        for (int r = 0; r < n; ++r)
            g->clearRow(r);
        // With the 18 pixel rows of makeValueGrid, five levels make 5 * 18 + 9 = 99 pixels and ten
        // make 10 * 18 + 14 = 194.
        g->setFixedHeight(n * g->DefaultRowHeight() + (n == 10 ? 14 : 9));
    }
    buildLabels();
    applyColWidths();
    setSymbol(edtSymbol->text());
}

// Takes over a named scheme. An unreadable scheme changes nothing, and a colour the scheme lacks
// keeps its present value. The close, up and down colours are only stored and show at the next
// fill of the cells; the others are applied to the widgets immediately.
void TChinaAMSPriceFr::setColorScheme(const QString& name) {
    const auto section = TColorSchemeSection::read(name);
    if (!section)
        return;
    m_colorScheme = name.isEmpty() ? QStringLiteral("DefaultColor") : name;
    rt::TColor c = 0;
    if (section->colour("coCAMSBground", c))
        SetBackgroundColor(c);
    if (section->colour("coCAMSClosePrice", c))
        ClosePriColor = c;
    if (section->colour("coCAMSUpPrice", c))
        UpPriColor = c;
    if (section->colour("coCAMSDownPrice", c))
        DownPriColor = c;
    if (section->colour("coCAMSQuantity", c))
        SetQuantityColor(c);
    if (section->colour("coCAMSLabelFont", c))
        setLabelColor(c);
    if (section->colour("coCAMSSymbol", c))
        setSymbolColor(c);
}

void TChinaAMSPriceFr::SetBackgroundColor(rt::TColor c) {
    m_background = c;
    // The palette's window colour shows on these three because the constructor switched on their
    // automatic background fill.
    for (QWidget* w : {pnlSymbol, static_cast<QWidget*>(lblSymbol), pnlData}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, rt::toQColor(c));
        w->setPalette(p);
    }
    for (rt::TStringGrid* g : {CommitteeGrid, AskPriceGrid, BidPriceGrid, DetailedInfoGrid}) {
        g->setColor(c);
        g->setFixedColor(c);
    }
}

void TChinaAMSPriceFr::setLabelColor(rt::TColor c) {
    m_label = c;
    CommitteeGrid->setCellFontColor(0, 0, c);
    CommitteeGrid->setCellFontColor(2, 0, c);
    AskPriceGrid->setColFontColor(0, c);
    BidPriceGrid->setColFontColor(0, c);
    DetailedInfoGrid->setColFontColor(0, c);
    DetailedInfoGrid->setColFontColor(2, c);
}

void TChinaAMSPriceFr::SetQuantityColor(rt::TColor c) {
    m_quantity = c;
    AskPriceGrid->setColFontColor(3, c);
    BidPriceGrid->setColFontColor(3, c);
    DetailedInfoGrid->setCellFontColor(1, 4, c);
    DetailedInfoGrid->setCellFontColor(3, 3, c);
    DetailedInfoGrid->setCellFontColor(3, 4, c);
}

void TChinaAMSPriceFr::setSymbolColor(rt::TColor c) {
    m_symbolColour = c;
    QPalette p = lblSymbol->palette();
    p.setColor(QPalette::WindowText, rt::toQColor(c));
    lblSymbol->setPalette(p);
}

// ---------------------------------------------------------------------------------------
// Sizing.

QFont TChinaAMSPriceFr::dataFont() const {
    return m_priceDataFont ? *m_priceDataFont : AskPriceGrid->font();
}

// A font sized in pixels is first turned into points and back, so both kinds give the same
// measure. At 96 dpi a 10 point font gives 13, and a 16 pixel font is 12 points and gives 16
// again.
int TChinaAMSPriceFr::px(const QFont& font) const {
    // Sizes in points become pixels at the frame's own logical resolution.
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / logicalDpiY();
    return int(std::lround(points * logicalDpiY() / 72.0));
}

// Sets the label columns from the lengths of the texts already in the grids, so buildLabels has to
// have run before it. Language code 1 counts narrower characters and no spare one; the other codes
// add one character to each label.
void TChinaAMSPriceFr::SetLoginLangCode(int code) {
    m_loginLangCode = code;
    auto longest = [](rt::TStringGrid* g, int col, int rows) {
        int m = 0;
        for (int r = 0; r < rows && r < g->RowCount(); ++r)
            m = qMax(m, int(g->Cells(col, r).size()));
        return m;
    };
    int comm1 = int(CommitteeGrid->Cells(0, 0).size());
    int comm2 = int(CommitteeGrid->Cells(2, 0).size());
    int label1 = qMax(qMax(longest(AskPriceGrid, 0, levels()), longest(BidPriceGrid, 0, levels())),
                      longest(DetailedInfoGrid, 0, 6));
    int label2 = longest(DetailedInfoGrid, 2, 5);
    // Outside code 1 the committee row and the grids below it take the longer of their two labels,
    // which gives their columns nearly the same width.
    if (code != 1) {
        comm1 = label1 = qMax(comm1, label1);
        comm2 = label2 = qMax(comm2, label2);
    }
    auto width = [&](int length, const QFont& font) {
        if (length == 0)
            return 0;
        const double dpi = logicalDpiY();
        const double points =
            font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpi;
        // For six characters of a 10 point font at 96 dpi, code 1 gives 6 * 12 = 72 and another
        // code 7 * 13 = 91. trimmedWidth then takes a third off for code 1, leaving 48 for a
        // ladder label, and 10 more off in the committee row, leaving 38.
        return code == 1 ? length * int(std::lround(dpi * points / 78))
                         : (length + 1) * int(std::lround(dpi * points / 72));
    };
    const QFont commFont = CommitteeGrid->CellFont(0, 0);
    const QFont labelsFont = DetailedInfoGrid->CellFont(0, 0);
    const int c1 = width(comm1, commFont), c2 = width(comm2, commFont);
    const int l1 = width(label1, labelsFont), l2 = width(label2, labelsFont);
    auto trimmedWidth = [code](int w, int less) { return w - less - (code == 1 ? w / 3 : 0); };
    m_commLabelWidth = trimmedWidth(c1, 10);
    m_commLabel2Width = trimmedWidth(c2, 10);
    m_labelWidth = trimmedWidth(l1, 0);
    m_label2Width = trimmedWidth(l2, 0);
    // The widths come from character counts; a face wider than the designed one still shows
    // every label whole.
    m_commLabelWidth = qMax(m_commLabelWidth, CommitteeGrid->ContentWidth(0));
    m_commLabel2Width = qMax(m_commLabel2Width, CommitteeGrid->ContentWidth(2));
    m_labelWidth = std::max({m_labelWidth, AskPriceGrid->ContentWidth(0),
                             BidPriceGrid->ContentWidth(0), DetailedInfoGrid->ContentWidth(0)});
    m_label2Width = qMax(m_label2Width, DetailedInfoGrid->ContentWidth(2));
    // An empty label has width 0, and its column is then left as it was.
    if (c1 > 0)
        CommitteeGrid->setColWidths(0, m_commLabelWidth);
    if (c2 > 0)
        CommitteeGrid->setColWidths(2, m_commLabel2Width);
    if (l1 > 0)
        for (rt::TStringGrid* g : {AskPriceGrid, BidPriceGrid, DetailedInfoGrid})
            g->setColWidths(0, m_labelWidth);
    if (l2 > 0)
        DetailedInfoGrid->setColWidths(2, m_label2Width);
}

// Fits the columns and the frame to the texts of the current update. The columns are set on the
// first two updates after a new symbol or a rebuild of the labels and then held, so that they do
// not jump with each tick. The frame's rectangle is set on every pass, before the early return.
void TChinaAMSPriceFr::AdjustGridColAndFrmWidth() {
    m_updateCounter = m_symbol != m_currentSymbol ? 1 : m_updateCounter + 1;
    const int n = levels();
    auto longest = [](rt::TStringGrid* g, int col, int rows) {
        int m = 0;
        for (int r = 0; r < rows && r < g->RowCount(); ++r)
            m = qMax(m, int(g->Cells(col, r).size()));
        return m;
    };
    int ratioLen = int(CommitteeGrid->Cells(1, 0).size());
    int diffLen = int(CommitteeGrid->Cells(3, 0).size());
    int priceLen = qMax(qMax(longest(AskPriceGrid, 1, n), longest(BidPriceGrid, 1, n)),
                        longest(DetailedInfoGrid, 1, 6));
    int qtyLen = qMax(qMax(longest(AskPriceGrid, 3, n), longest(BidPriceGrid, 3, n)),
                      longest(DetailedInfoGrid, 3, 5));
    if (m_loginLangCode != 1) {
        priceLen = ratioLen = qMax(priceLen, ratioLen);
        qtyLen = diffLen = qMax(qtyLen, diffLen);
    }
    // One or two characters count as three, so a column does not become too narrow to use. Zero
    // stays zero, because it marks an empty column that takes the default width.
    auto atLeast3 = [](int l) { return l == 1 || l == 2 ? 3 : l; };
    priceLen = atLeast3(priceLen);
    qtyLen = atLeast3(qtyLen);
    diffLen = atLeast3(diffLen);
    if (ratioLen == 2)
        ratioLen = 3;
    const int unit = px(dataFont());
    const int fallback = AskPriceGrid->DefaultColWidth();
    // Two estimates are made from one length: colWidth for the column itself and the roomier share
    // for the frame. With a unit of 16 and five characters, the column gets 80 - 26 + 4 = 58
    // pixels and the frame counts 80 - 11 + 3 = 72.
    auto colWidth = [unit](int len) {
        const int f = unit * len;
        return f - f / 3 + 4;
    };
    auto share = [unit](int len) {
        const int f = unit * len;
        return f - f / 7 + 3;
    };
    const int priceW = priceLen > 0 ? colWidth(priceLen) : 0;
    const int priceShare = priceLen > 0 ? share(priceLen) : fallback;
    const int qtyW = qtyLen > 0 ? colWidth(qtyLen) : 0;
    const int qtyShare = qtyLen > 0 ? share(qtyLen) : fallback;
    const int ratioW = ratioLen >= 2 ? colWidth(ratioLen) : fallback;
    const int ratioShare = ratioLen >= 2 ? share(ratioLen) : fallback;
    const int diffW = diffLen > 0 ? colWidth(diffLen) : fallback;
    const int diffShare = diffLen > 0 ? share(diffLen) : fallback;
    // The exception to the held widths: the committee difference can change its length a lot, so
    // its column follows once it is off by more than 30 pixels. Smaller changes are ignored to
    // keep the row still.
    if (std::abs(diffW - m_commSendWidth) > 30 && m_updateCounter > 2)
        SetCommSendColWidth(diffW);
    const int labels = AskPriceGrid->ColWidths(0) + DetailedInfoGrid->ColWidths(2);
    const int commLabels = CommitteeGrid->ColWidths(0) + CommitteeGrid->ColWidths(2);
    // The wider of the two layouts decides, ladders or committee row, and m_minFrameWidth is the
    // lower limit.
    const int frameWidth = qMax(
        qMax(priceShare + qtyShare + labels, ratioShare + diffShare + commLabels), m_minFrameWidth);
    SetNewRect(QRect(0, 0, frameWidth, m_mode == apmTenMode ? 585 : 395));
    if (m_symbol == m_currentSymbol && m_mode == m_curMode && m_updateCounter > 2)
        return;
    SetPriceAutoColWidth(priceW);
    SetQtyAutoColWidth(qtyW);
    SetCommThanColWidth(ratioW);
    SetCommSendColWidth(diffW);
    // Recorded only after the columns were set; these two members are what the next update
    // compares itself with. The size callback runs on this path alone, so its receiver is not
    // called for every tick.
    m_currentSymbol = m_symbol;
    m_curMode = m_mode;
    if (m_onSizeChanged)
        m_onSizeChanged(frameWidth);
}

void TChinaAMSPriceFr::applyColWidths() {
    SetPriceAutoColWidth(m_priceColWidth);
    SetQtyAutoColWidth(m_qtyColWidth);
}

// The width is stored as given, with 0 for no text yet, and the default replaces it only in the
// grids. applyColWidths can therefore repeat the call after a change of mode.
void TChinaAMSPriceFr::SetPriceAutoColWidth(int w) {
    m_priceColWidth = w;
    for (rt::TStringGrid* g : {AskPriceGrid, BidPriceGrid, DetailedInfoGrid})
        g->setColWidths(1, w > 0 ? w : g->DefaultColWidth());
}

void TChinaAMSPriceFr::SetQtyAutoColWidth(int w) {
    m_qtyColWidth = w;
    for (rt::TStringGrid* g : {AskPriceGrid, BidPriceGrid, DetailedInfoGrid})
        g->setColWidths(3, w > 0 ? w : g->DefaultColWidth());
}

void TChinaAMSPriceFr::SetCommThanColWidth(int w) {
    m_commThanWidth = w;
    CommitteeGrid->setColWidths(1, w > 0 ? w : CommitteeGrid->DefaultColWidth());
}

void TChinaAMSPriceFr::SetCommSendColWidth(int w) {
    m_commSendWidth = w;
    CommitteeGrid->setColWidths(3, w > 0 ? w : CommitteeGrid->DefaultColWidth());
}

// ---------------------------------------------------------------------------------------
// Bond and multiplied values.

double TChinaAMSPriceFr::toNumber(const QString& text) {
    double v = 0;
    return rt::TryStrToFloat(withoutCommas(text), v) ? v : 0;
}

// Equal limits mean that there is no clamping. Otherwise ClampMin must be the smaller one, as
// qBound requires.
double TChinaAMSPriceFr::CheckValue(double x) const {
    if (ClampMin == ClampMax)
        return x;
    return qBound(ClampMin, x, ClampMax);
}

// Tells whether a text can be read as a bond price. Style 1 takes a whole number and a fraction,
// such as "99 1/2"; the other styles take "99-16" or "99-16 1/2". An empty text passes. A plain
// "99" has no separator, so while the denominator is unknown it is refused and reformat reads it
// as an ordinary number.
bool TChinaAMSPriceFr::isBondValueValid(const QString& text) const {
    const QString t = withoutCommas(text);
    if (t.isEmpty())
        return true;
    double v = 0;
    if (m_denominatorKnown && (rt::TryStrToFloat(t, v) || rt::StrToFloatDef(t, 0) == 0))
        return true;
    int w = 0, n = 0, d = 0;
    if (BondPriceStyle == 1) {
        const qsizetype blank = t.indexOf(u' ');
        if (blank < 0)
            return false;
        return isInteger(t.left(blank), w) && fraction(t.mid(blank).trimmed(), n, d) && n > 0 &&
               d > 0;
    }
    // A leading minus is taken off first, or it would be found as the dash between the whole part
    // and the fraction.
    const QString u = t.startsWith(u'-') ? t.mid(1) : t;
    const qsizetype dash = u.indexOf(u'-');
    if (dash < 0)
        return false;
    if (!isInteger(u.left(dash).trimmed(), w) || w < 0)
        return false;
    const QString rest = u.mid(dash + 1).trimmed();
    int f = 0;
    if (isInteger(rest, f))
        return f >= 0;
    const qsizetype blank = rest.indexOf(u' ');
    return blank > 0 && isInteger(rest.left(blank), f) && f >= 0 &&
           fraction(rest.mid(blank).trimmed(), n, d) && n >= 0 && d > 0;
}

// Turns a bond text into a decimal value. In the dash form with denominator 32, "99-16 1/2" gives
// (16 + 0.5) / 32 + 99 = 99.515625; in style 1, "99 1/2" gives 99.5. A text without the separator
// is read as a plain number, with 0 for an unreadable one.
double TChinaAMSPriceFr::genBondValueByStr(const QString& text, int denominator) const {
    QString t = withoutCommas(text);
    double sign = 1;
    if (BondPriceStyle == 1) {
        const qsizetype blank = t.indexOf(u' ');
        if (blank < 0)
            return rt::StrToFloatDef(t, 0);
        // The sign is held apart and applied to the whole sum. Adding the fraction to a negative
        // whole part would turn "-99 1/2" into -98.5 instead of -99.5.
        if (t.startsWith(u'-')) {
            sign = -1;
            t = t.mid(1);
        }
        const qsizetype cut = t.indexOf(u' ');
        int w = 0, n = 0, d = 0;
        if (cut >= 0 && isInteger(t.left(cut), w) && fraction(t.mid(cut).trimmed(), n, d) &&
            n > 0 && d > 0)
            return sign * (w + double(n) / d);
        return 0;
    }
    if (t.startsWith(u'-')) {
        sign = -1;
        t = t.mid(1);
    }
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0)
        return sign * rt::StrToFloatDef(t, 0);
    int w = 0;
    if (!isInteger(t.left(dash).trimmed(), w))
        w = 0;
    const QString rest = t.mid(dash + 1).trimmed();
    QString f = rest;
    double e = 0;
    const qsizetype blank = rest.indexOf(u' ');
    if (blank >= 0) {
        f = rest.left(blank).trimmed();
        int n = 0, d = 0;
        if (fraction(rest.mid(blank).trimmed(), n, d) && d != 0)
            e = double(n) / d;
    }
    if (denominator == 0)
        return 0;
    const double value = sign * ((rt::StrToFloatDef(f, 0) + e) / denominator + w);
    // The trip through 15 significant digits drops the binary noise of the division, which could
    // otherwise push BondFormatFloat just below a whole unit.
    return QString::number(value, 'g', 15).toDouble();
}

// The reverse of the dash form: 99.515625 with denominator 32 leaves 0.515625 * 32 = 16.5, so the
// text is "99-16 1/2". The sign is written separately, because a value such as -0.5 has a whole
// part of 0 that could not carry it. Only quarters of a unit are written out; another remainder is
// left out of the text.
QString TChinaAMSPriceFr::BondFormatFloat(int denominator, double x) {
    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(x);
    double whole = 0;
    const double frac = std::modf(magnitude, &whole);
    const double b = denominator * frac;
    double c = 0;
    const double bFrac = std::modf(b, &c);
    const int q = int(bFrac * 100);
    const QString quarter = q == 25   ? QStringLiteral("1/4")
                            : q == 50 ? QStringLiteral("1/2")
                            : q == 75 ? QStringLiteral("3/4")
                                      : QString();
    return sign + QString::number(qint64(whole)) + u'-' + QString::number(qint64(c)) + u' ' +
           quarter;
}

// Formats a value in the way the symbol calls for, and decides m_denominatorKnown afresh on every
// call; reformat reads that flag afterwards. The denominator counts as known only if attribute
// 1500 of the live item is an integer, and PriceDenominator then overrides it unless it is -1.
QString TChinaAMSPriceFr::SetValue(const QString& symbol, double x) {
    m_denominatorKnown = false;
    TPriceSource* source = TPriceSource::last();
    const QString code = symbol.trimmed();
    TAttrObject* live = source && !code.isEmpty() ? source->symbolOf(code) : nullptr;
    int own = 0;
    if (live && rt::TryStrToInt(live->getValue(1500), own)) {
        m_denominatorKnown = true;
        m_denominator = PriceDenominator != -1 ? PriceDenominator : own;
    }
    if (m_denominatorKnown &&
        ((m_denominator != 0 && m_denominator != -1) || BondPriceStyle == 1)) {
        if (!code.isEmpty() && source && BondPriceStyle == 1)
            return DisplayFormat(code, x, -1, false, false, true, m_denominator).trimmed();
        return BondFormatFloat(m_denominator, x);
    }
    if (!code.isEmpty() && source) {
        // Builds the number pattern from the precision: 2 gives ",0.00", and below 1 the point is
        // chopped off again to leave ",0".
        QString pattern = QStringLiteral(",0.");
        if (PricePrecision >= 1)
            pattern += QString(PricePrecision, u'0');
        else
            pattern.chop(1);
        // The limits apply to the value before it is multiplied by attribute 1504, so the text
        // shown may lie outside them. An empty or unreadable multiplier leaves the value as it is.
        double value = CheckValue(x);
        const TAttrObject* image = source->symbolOfStatic(code);
        double m = 0;
        if (image && !image->getValue(1504).isEmpty() &&
            rt::TryStrToFloat(image->getValue(1504).trimmed(), m))
            value *= m;
        return rt::FormatFloat(pattern, value);
    }
    return rt::FloatToStr(CheckValue(x));
}

// Converts a formatted price to bond notation where the item has a denominator, and otherwise
// returns the text untouched, commas included. With denominator 32 in a dash style, "99.515625"
// comes out as "99-16 1/2".
QString TChinaAMSPriceFr::reformat(const QString& text) {
    if (text.isEmpty())
        return text;
    const QString t = withoutCommas(text);
    // A bond text is read in the instrument's own units, known or not from an earlier cell.
    int own = 0;
    // Has to be settled before genBondValueByStr divides by it; SetValue sets it too, but only
    // after the text has been read.
    if (PriceDenominator != -1)
        m_denominator = PriceDenominator;
    else if (m_item && rt::TryStrToInt(m_item->getValue(1500), own))
        m_denominator = own;
    QString result;
    double v = 0;
    if (isBondValueValid(t)) {
        result = SetValue(m_symbol, genBondValueByStr(t, m_denominator));
    } else if (rt::TryStrToFloat(t, v)) {
        result = SetValue(m_symbol, v);
    } else {
        // Not a number: nothing to show in the frame's own form.
        SetValue(m_symbol, 0);
        result.clear();
    }
    return m_denominatorKnown ? result : text;
}
