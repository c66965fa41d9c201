/*
 * Shows the trades of one contract as they happen, chosen through exchange, series and contract
 * boxes. Each choice asks the price source for the next list: SetExch leads to fillSeries,
 * setSeries to fillContracts, and that to SetSymbol, which listens to the contract's item.
 * HandleUpdate turns each update into a line and stores it per contract in m_lines, and the list
 * widget mirrors the lines of m_current. A contract once chosen stays followed until the view is
 * destroyed, so returning to it shows what came in meanwhile. Pending series and symbol carry a
 * wanted choice through the chain until the lists arrive.
 */
#include "Kx2TickerView.h"
#include "NotLiveMark.h"

#include "AttrObject.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "zubFormat.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

struct RegisterTicker {
    RegisterTicker() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            6, [] { return static_cast<TFrameKx2Base*>(new TKx2TickerViewFrm); });
    }
} registerTicker;

// TradeLine writes this mark and the delegate searches for it, so both must use the same constant.
const QString kOwnMark = QStringLiteral("*a");

// Own trades carry "*a" in the stored line; it is drawn as a red star.
class TickerLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        const int mark = text.indexOf(kOwnMark);
        // Lines without the mark, including those with an ordinary "* " in front, take the normal
        // drawing path.
        if (mark < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // With the text emptied, the style draws just the background and the selection; the star
        // and the rest follow by hand in two colours.
        plain.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        painter->save();
        painter->setFont(option.font);
        const QRect r = option.rect.adjusted(1, 1, 0, 0);
        painter->setPen(QColor(255, 0, 0));
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("* "));
        // The rest of the line starts to the right of the star, by the star's width in the row's
        // font plus 2 pixels.
        const int skip = option.fontMetrics.horizontalAdvance(QStringLiteral("* ")) + 2;
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                                 ? QPalette::HighlightedText
                                                 : QPalette::Text));
        // Only the text behind the mark is drawn: of "*a 10:15:02" the part " 10:15:02" remains,
        // with its leading blank.
        painter->drawText(r.adjusted(skip, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text.mid(mark + kOwnMark.size()));
        painter->restore();
    }
};

}  // namespace

TKx2TickerViewFrm::TKx2TickerViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2TickerViewFrm"));
}

// The callbacks handed to the price source hold a pointer to this view, so every followed item and
// both list requests are withdrawn here. Nothing needs withdrawing when the source is already
// gone.
TKx2TickerViewFrm::~TKx2TickerViewFrm() {
    if (TPriceSource* source = TPriceSource::last()) {
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            source->DeleteOnData(it.key(), this);
        if (!m_exchange.isEmpty())
            source->cancelList(m_exchange, this);
        if (!m_seriesList.isEmpty())
            source->cancelList(m_seriesList, this);
    }
}

int TKx2TickerViewFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(4, 6);
}

int TKx2TickerViewFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(4, 0);
}

int TKx2TickerViewFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(16, 0);
}

QString TKx2TickerViewFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Ticker(Time and Trade)");
}

bool TKx2TickerViewFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2TickerViewFrm::Clone() {
    auto* view = new TKx2TickerViewFrm();
    view->build();
    return view;
}

// Until this has run, FMyView is null, which the colour, parameter and layout methods test for.
// The widgets and connections must be ready before the first SetExch near the end, which reads the
// boxes and the futures/options buttons.
void TKx2TickerViewFrm::build() {
    // Read once per view: all stored lines follow this direction, so changing it later would mix
    // two orders in m_lines.
    m_ascending = TUserConfigMgr::GetInstance()
                      .GetStrValue("CLIENT APP", "AscendInTicker")
                      .startsWith(u'Y', Qt::CaseInsensitive);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    // Places four label and box pairs in a grid of two columns. Index 3, for example, gives column
    // 1 with the label in row 2 and the box in row 3; indexes 0 and 1 use rows 0 and 1.
    const auto labelled = [&](int column, const char* name, const char* caption, QComboBox*& box,
                              const char* boxName) {
        auto* label = new QLabel(MarketViewSupport::caption(caption), Panel1);
        label->setObjectName(QLatin1String(name));
        box = new QComboBox(Panel1);
        box->setObjectName(QLatin1String(boxName));
        grid->addWidget(label, column < 2 ? 0 : 2, column % 2);
        grid->addWidget(box, column < 2 ? 1 : 3, column % 2);
    };
    labelled(0, "lbExchange", "Exchange", cmbExchange, "cmbExchange");
    labelled(1, "lbSeries", "Series", cmbSeries, "cmbSeries");
    labelled(2, "lbMonth", "Month", cmbMonth, "cmbMonth");
    labelled(3, "lbSymbol", "Symbol", eSymbol, "eSymbol");
    cmbMonth->hide();
    crbFuture = new QRadioButton(MarketViewSupport::caption("Futures"), Panel1);
    crbFuture->setObjectName(QStringLiteral("crbFuture"));
    crbOption = new QRadioButton(MarketViewSupport::caption("Options"), Panel1);
    crbOption->setObjectName(QStringLiteral("crbOption"));
    grid->addWidget(crbFuture, 4, 0);
    grid->addWidget(crbOption, 4, 1);
    crbFuture->setChecked(true);

    FMyView = new QListWidget(this);
    FMyView->setObjectName(QStringLiteral("FMyView"));
    FMyView->setItemDelegate(new TickerLineDelegate(FMyView));
    // Every line is one row of the same font: measuring one spares laying out thousands of
    // texts on each trade of a busy contract.
    FMyView->setUniformItemSizes(true);
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    FMyView->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(FMyView, 1);

    // The signals activated and clicked come from the user's actions only, so the many places that
    // set a box or button in code do not start the chain a second time.
    connect(cmbExchange, &QComboBox::activated, this, [this] { cmbExchangeChange(); });
    connect(cmbSeries, &QComboBox::activated, this, [this] { cmbSeriesChange(); });
    connect(crbFuture, &QRadioButton::clicked, this, [this] { cmbSeriesChange(); });
    connect(crbOption, &QRadioButton::clicked, this, [this] { cmbSeriesChange(); });
    connect(eSymbol, &QComboBox::activated, this, [this] { eSymbolChange(); });

    QStringList exchanges = MarketViewSupport::exchangeList();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // When no exchange list is at hand, the one gathered in the user configuration serves instead,
    // and the view listens for a later list. With a list at hand, no such listener is made.
    if (exchanges.isEmpty()) {
        if (const rt::TStringList* gathered = TUserConfigMgr::GetInstance().ExchangeList)
            for (int i = 0; i < gathered->Count(); ++i)
                exchanges << gathered->Strings(i);
        if (hub)
            m_exchangeList = hub->ListenChannel(
                kx2cid::EXCHANGELISTUPDATE,
                [this](TObjectRef list, TObjectRef) {
                    const auto* codes = list.as<QStringList>();
                    if (!codes || codes->isEmpty())
                        return;
                    // Clearing the box loses the selection, so the text is kept and put back when
                    // the new list still has it. The first exchange is opened only if none has
                    // been set yet, which spares the user a jump away from the current one.
                    const QString keep = cmbExchange->currentText();
                    cmbExchange->clear();
                    cmbExchange->addItems(*codes);
                    if (codes->contains(keep))
                        cmbExchange->setCurrentText(keep);
                    else if (m_exchange.isEmpty())
                        SetExch(codes->first());
                },
                this);
    }
    cmbExchange->addItems(exchanges);
    if (!exchanges.isEmpty())
        SetExch(exchanges.first());
    InitializeColor();
    if (hub)
        m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
}

// The base class sets the colour members first; the palette below is built from them.
void TKx2TickerViewFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!FMyView)
        return;
    applyBackColor(this, BackColor);
    applyBackColor(Panel1, BackColor);
    QPalette palette = FMyView->palette();
    palette.setColor(QPalette::Base, rt::toQColor(GridBackColor));
    palette.setColor(QPalette::Text, rt::toQColor(DataColor));
    palette.setColor(QPalette::Highlight, rt::toQColor(coSelectedBground));
    FMyView->setPalette(palette);
}

// Futures and options of a series are separate lists at the price source: "HSI" asks for the
// futures, "HSI*" for the options.
QString TKx2TickerViewFrm::seriesKey(const QString& series) const {
    return crbOption->isChecked() ? series + u'*' : series;
}

void TKx2TickerViewFrm::SetExch(const QString& exchange) {
    TPriceSource* source = TPriceSource::last();
    // The old request must be cancelled before m_exchange changes, as its name is the key for
    // cancelling.
    if (source && !m_exchange.isEmpty())
        source->cancelList(m_exchange, this);
    m_exchange = exchange;
    const int at = cmbExchange->findText(exchange);
    cmbExchange->setCurrentIndex(at >= 0 ? at : 0);
    eSymbol->clear();
    cmbSeries->clear();
    cmbMonth->clear();
    if (!source || exchange.isEmpty())
        return;
    // m_exchange is already set at this point, because fillSeries accepts an answer only if its
    // exchange matches it.
    source->listOf(exchange, this, [this, exchange](const QStringList& members) {
        fillSeries(exchange, members);
    });
}

void TKx2TickerViewFrm::fillSeries(const QString& exchange, const QStringList& members) {
    // An answer for an exchange the user has left in the meantime must not fill the boxes of the
    // current one.
    if (exchange != m_exchange)
        return;
    QStringList series = members;
    // Only this exchange's series are sorted; others stay in the order the source gives.
    if (exchange == QLatin1String("HKFE"))
        series.sort();
    cmbSeries->clear();
    cmbSeries->addItems(series);
    // HSI is preferred, then the first series, but a pending series in the list beats both: from
    // "HHI, HSI" the choice is HSI, or HHI if that was pending. An empty list gives an empty
    // choice and the chain stops.
    QString chosen = series.contains(QStringLiteral("HSI")) ? QStringLiteral("HSI") : series.value(0);
    if (!m_pendingSeries.isEmpty() && series.contains(m_pendingSeries))
        chosen = m_pendingSeries;
    // Cleared whether it was found or not, so that an old wish does not override a later choice.
    m_pendingSeries.clear();
    if (!chosen.isEmpty())
        setSeries(chosen);
}

// Takes the futures/options button into account through seriesKey, so the button must be set
// before this is called.
void TKx2TickerViewFrm::setSeries(const QString& series) {
    TPriceSource* source = TPriceSource::last();
    if (source && !m_seriesList.isEmpty())
        source->cancelList(m_seriesList, this);
    const int at = cmbSeries->findText(series);
    // A series not in the box falls back to the first entry. With an empty box that is an empty
    // text, and the method returns below before asking for a list.
    m_series = at >= 0 ? series : cmbSeries->itemText(0);
    cmbSeries->setCurrentIndex(std::max(at, 0));
    eSymbol->clear();
    m_seriesList = seriesKey(m_series);
    if (!source || m_series.isEmpty())
        return;
    // The key is copied into the callback, so fillContracts can compare the key asked for with the
    // one in force when the answer comes.
    const QString key = m_seriesList;
    source->listOf(key, this, [this, key](const QStringList& members) { fillContracts(key, members); });
}

void TKx2TickerViewFrm::fillContracts(const QString& key, const QStringList& members) {
    // Switching between futures and options changes the key too, so a late futures answer is
    // dropped once options are chosen.
    if (key != m_seriesList)
        return;
    QStringList contracts;
    // Empty names are left out, and with options chosen also names containing a slash; the futures
    // list keeps those.
    for (const QString& m : members)
        if (!m.isEmpty() && !(crbOption->isChecked() && m.contains(u'/')))
            contracts << m;
    eSymbol->clear();
    eSymbol->addItems(contracts);
    QString chosen = contracts.value(0);
    if (!m_pendingSymbol.isEmpty() && contracts.contains(m_pendingSymbol))
        chosen = m_pendingSymbol;
    m_pendingSymbol.clear();
    if (!chosen.isEmpty())
        SetSymbol(chosen);
}

// Makes a contract the current one. Earlier contracts are not dropped: their items stay in m_items
// and go on collecting lines, so this only adds a listener for a contract that has none.
void TKx2TickerViewFrm::SetSymbol(const QString& symbol) {
    m_current = Convertsymbol(symbol);
    const int at = eSymbol->findText(symbol);
    if (at >= 0)
        eSymbol->setCurrentIndex(at);
    TPriceSource* source = TPriceSource::last();
    if (m_shown != m_current) {
        if (!m_current.isEmpty() && !m_lines.contains(m_current) && source) {
            if (TAttrObject* item = source->symbolOf(m_current)) {
                // m_lines gets its entry only when HandleUpdate first runs for the contract. One
                // chosen again before that would get a second listener, which the search through
                // m_items prevents.
                bool known = false;
                for (const QString& s : std::as_const(m_items))
                    known |= s == m_current;
                if (!known) {
                    // Must come before HandleUpdate is called, because that finds the contract
                    // through m_items and ignores an item it does not know.
                    m_items.insert(item, m_current);
                    source->AddOnData(item, this, [this](TAttrObject* sender) { HandleUpdate(sender); });
                    // An item that already has data may not send it again soon, so its last trade
                    // is taken at once.
                    if (source->stateOf(item) != 0)
                        HandleUpdate(item);
                }
            }
        }
        m_shown = m_current;
    }
    // HandleUpdate above may have added a row while the widget still held the previous contract's
    // lines. Rebuilding it from m_lines puts that right.
    showLines();
    captionChanged();
}

// Builds a line from attribute 110, whose parts are split at blanks; fewer than five parts give an
// empty text, which callers take as no trade. "10:15:02 3 20150 77 A" has the key 77, and its line
// shows 10:15:02, then 3 in 4 places, the formatted price in 8 and A in 3. The key itself is not
// shown.
QString TKx2TickerViewFrm::TradeLine(const TAttrObject& item, QString* key) const {
    const QStringList fields = item.getValue(110).simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.size() < 5)
        return {};
    if (key)
        *key = fields[3];
    // The hash is keyed by non-const pointers; the cast serves the lookup only and the item is not
    // changed.
    const QString symbol = m_items.value(const_cast<TAttrObject*>(&item));
    const int denominator =
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "BondPriceDenominator", -1);
    const QString price =
        TFormatter::GetInstance().FormatSymbolPriceText(symbol, fields[2], -1, denominator, false);
    QString type = fields[4];
    // The code is replaced by its entry in the TickerMap settings; one without an entry is shown
    // as it came.
    const QString mapped = TUserConfigMgr::GetInstance().GetStrValue("TickerMap", type);
    if (!mapped.isEmpty())
        type = mapped;
    bool own = false;
    // Attribute 546 is a comma list of order numbers; one that the order list knows is enough to
    // make the trade an own one. Without an order list, no trade is marked.
    if (TZUBOrderList* orders = TZUBOrderList::getInstance())
        for (const QString& number : item.getValue(546).split(u',', Qt::SkipEmptyParts))
            own |= orders->getExchOrder(number.trimmed()) != nullptr;
    const QString body = QStringLiteral("%1 %2 %3").arg(fields[1].rightJustified(4), price.rightJustified(8),
                                                        type.rightJustified(3));
    // Tested before the flag below, so an own trade that is also flagged gets the own mark.
    if (own)
        return kOwnMark + u' ' + fields[0] + u' ' + body;
    // In mode 1 the flag is ignored and such a trade looks like any other.
    const bool flagged = TKx2ApplicationProfile::GetInstance().Mode != 1 &&
                         item.getValue(545).trimmed() == QLatin1String("1");
    if (flagged)
        return QStringLiteral("* ") + fields[0] + u' ' + body;
    // Two blanks take the place of the "* " so that the times stay in one column.
    return QStringLiteral("  ") + fields[0] + u' ' + body;
}

void TKx2TickerViewFrm::HandleUpdate(TAttrObject* item) {
    const QString symbol = m_items.value(item);
    if (symbol.isEmpty())
        return;
    // Creates the contract's entry on its first update, which tells SetSymbol that the contract is
    // being followed. The reference is used only within this call.
    QList<TTickerLine>& lines = m_lines[symbol];
    QString key;
    const QString text = TradeLine(*item, &key);
    if (text.isEmpty())
        return;
    // The newest line is at the end when ascending and at the front otherwise. Only that one is
    // compared, so a key seen further back does not stop a new line.
    const TTickerLine* newest = lines.isEmpty() ? nullptr : (m_ascending ? &lines.last() : &lines.first());
    if (newest && newest->key == key)
        return;  // the feed repeats the last trade
    if (m_ascending)
        lines.append({text, key});
    else
        lines.prepend({text, key});
    // A busy contract over a long day: the oldest lines go.
    const bool trimmed = lines.size() > kMaxLines;
    // One line goes in per call, so taking one out is enough to hold the list at kMaxLines.
    if (trimmed) {
        if (m_ascending)
            lines.removeFirst();
        else
            lines.removeLast();
    }
    // Lines of other contracts are only stored; showLines brings them up when their contract is
    // chosen.
    if (symbol != m_current)
        return;
    // The widget must repeat the change to m_lines row for row, the trimming included, or the two
    // would drift apart. takeItem hands the row over to the caller, so it is deleted here.
    if (m_ascending) {
        if (trimmed)
            delete FMyView->takeItem(0);
        FMyView->addItem(text);
        FMyView->setCurrentRow(FMyView->count() - 1);
    } else {
        if (trimmed)
            delete FMyView->takeItem(FMyView->count() - 1);
        FMyView->insertItem(0, text);
        FMyView->setCurrentRow(0);
    }
}

void TKx2TickerViewFrm::showLines() {
    FMyView->clear();
    // value() reads without creating an entry; an empty one would make SetSymbol believe the
    // contract is followed already.
    const QList<TTickerLine> lines = m_lines.value(m_current);
    for (const TTickerLine& line : lines)
        FMyView->addItem(line.text);
    if (FMyView->count() > 0)
        FMyView->setCurrentRow(m_ascending ? FMyView->count() - 1 : 0);
}

// Gives the stored texts, so own trades appear with "*a" and not with the star that is drawn.
QStringList TKx2TickerViewFrm::ShownLines() const {
    QStringList out;
    for (int i = 0; i < FMyView->count(); ++i)
        out << FMyView->item(i)->text();
    return out;
}

// With a contract chosen, its name comes before the menu caption, as in "ABC - Ticker".
QString TKx2TickerViewFrm::Caption() const {
    return m_current.isEmpty() ? GetMenuCaption()
                               : QStringLiteral("%1 - ").arg(m_current) + GetMenuCaption();
}

void TKx2TickerViewFrm::captionChanged() {
    if (OnCaptionChange)
        OnCaptionChange(this, Caption());
}

// The user's own choice of exchange drops any pending series and symbol, so fillSeries and
// fillContracts pick their defaults. Listeners and stored lines stay; only the display is emptied
// until the new lists arrive.
void TKx2TickerViewFrm::cmbExchangeChange() {
    m_current.clear();
    m_shown.clear();
    m_pendingSeries.clear();
    m_pendingSymbol.clear();
    FMyView->clear();
    const QString exchange = cmbExchange->currentText().trimmed();
    if (!exchange.isEmpty())
        SetExch(exchange);
    captionChanged();
}

// Serves the series box and both the futures and options buttons: the series may stay the same
// while its key changes, so the contracts are asked for again in each case.
void TKx2TickerViewFrm::cmbSeriesChange() {
    m_current.clear();
    m_shown.clear();
    m_pendingSymbol.clear();
    FMyView->clear();
    if (cmbSeries->count() > 0)
        setSeries(cmbSeries->currentText());
    captionChanged();
}

void TKx2TickerViewFrm::eSymbolChange() {
    // With an empty box nothing is found and the current contract stays.
    if (eSymbol->findText(eSymbol->currentText()) >= 0)
        SetSymbol(eSymbol->currentText());
}

// Opens the view on a contract given as comma text, such as "Symbol=ABC". The contract's own item
// supplies its exchange and series, so the caller needs to name only the symbol.
void TKx2TickerViewFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty() || !FMyView)
        return;
    rt::TStringList values;
    values.SetCommaText(params.first());
    const QString symbol = values.Values(QStringLiteral("Symbol")).trimmed();
    if (symbol.isEmpty())
        return;
    TPriceSource* source = TPriceSource::last();
    TAttrObject* item = source ? source->symbolOf(symbol) : nullptr;
    QString series;
    if (item)
        GetSeries(symbol, item, series);
    // Both wishes must be set before the calls below, since fillSeries and fillContracts read them
    // when the lists arrive.
    m_pendingSeries = series;
    m_pendingSymbol = symbol;
    const QString exchange = item ? item->getValue(20).trimmed() : QString();
    // Starts the chain as late as possible: a different exchange reloads everything, a series
    // already in the box reloads only the contracts, and otherwise the symbol is shown directly.
    if (!exchange.isEmpty() && exchange != m_exchange)
        SetExch(exchange);
    else if (!series.isEmpty() && cmbSeries->findText(series) >= 0)
        setSeries(series);
    else
        SetSymbol(symbol);
}

// Before build there are no widgets to read, so the layout data held so far is returned unchanged.
// The names written here are the ones SetLayoutData looks up, so the two must change together.
QByteArray TKx2TickerViewFrm::GetLayoutData() {
    if (!FMyView)
        return LayoutData;
    QStringList values;
    values << QStringLiteral("Lock=0") << QStringLiteral("ShowHideBtn=") + QString::number(Panel1->isVisible() ? 1 : 0);
    if (!m_exchange.isEmpty())
        values << QStringLiteral("Exch=") + cmbExchange->currentText();
    if (!m_series.isEmpty())
        values << QStringLiteral("Series=") + cmbSeries->currentText();
    // 2 stands for options and 1 for futures.
    values << QStringLiteral("Type=") + (crbOption->isChecked() ? u'2' : u'1');
    if (!m_current.isEmpty())
        values << QStringLiteral("Symbol=") + m_current;
    // The colours are joined into a comma text of their own first and then stored as a single
    // value of the outer one.
    values << QStringLiteral("Font=") + GetFontString(FMyView->font(), DataColor)
           << QStringLiteral("Colors=") +
                  rt::joinCommaText({QStringLiteral("DataColor=") + QString::number(DataColor)});
    LayoutData = GetBytes(rt::joinCommaText(values));
    return LayoutData;
}

void TKx2TickerViewFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!FMyView)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    // The lists are not there yet, so series and symbol wait as pending until SetExch at the end
    // has brought them in.
    m_pendingSeries = values.Values(QStringLiteral("Series"));
    m_pendingSymbol = values.Values(QStringLiteral("Symbol"));
    const QString type = values.Values(QStringLiteral("Type"));
    // The button must be set before SetExch, because setSeries builds its key from it. Setting it
    // in code emits no clicked signal, so no series change is started here. A missing type leaves
    // the button alone.
    if (type == QLatin1String("2"))
        crbOption->setChecked(true);
    else if (!type.isEmpty())
        crbFuture->setChecked(true);
    const QString font = values.Values(QStringLiteral("Font"));
    if (!font.isEmpty())
        FMyView->setFont(GetFontFromString(font));
    const QString panel = values.Values(QStringLiteral("ShowHideBtn"));
    if (!panel.isEmpty())
        Panel1->setVisible(panel == QLatin1String("1"));
    const QString exchange = values.Values(QStringLiteral("Exch"));
    if (exchange.isEmpty())
        cmbExchangeChange();
    else
        SetExch(cmbExchange->findText(exchange) >= 0 ? exchange : cmbExchange->itemText(0));
}
