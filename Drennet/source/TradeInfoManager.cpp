/*
 * Turns the five raw trade lines of an item into marked lines for display. The manager holds one
 * counted record per converted code; a record listens to its item through the price source,
 * compares each refresh with the snapshot before it, and fires its display through the notifier.
 * Marks rest on the quotes remembered from the previous update, so the order of steps in
 * processUpdate matters.
 */
#include "TradeInfoManager.h"

#include "CustomNotifier.h"
#include "PriceSource.h"
#include "rtSysUtils.h"
#include "zubFormat.h"

// A line without a blank leaves all three texts empty and width unchanged. One without a colon
// uses the width carried in; with 0 the time is empty and "400 50.5" splits into quantity and
// price.
void SplitTradeLine(const QString& line, int& width, QString& time, QString& qty, QString& price) {
    time.clear();
    qty.clear();
    price.clear();
    int blank = line.indexOf(u' ');
    if (line.isEmpty() || blank < 0)
        return;
    int colon = line.indexOf(u':');
    if (colon >= 0)
        width = line.mid(colon + 1, 3).contains(u':') ? 9 : 6;
    QString rest;
    // The first blank's position counted from 1, as the width is compared with it.
    if (width < blank + 1) {
        // The time field may end in a mark: "10:05:33A 400 50.5" has its blank at index 9, and 9 <
        // 10 cuts after the "A".
        time = line.left(width);
        rest = line.mid(width);
    } else {
        time = line.left(blank);
        // Pads an unmarked time to the same width: "10:05:33" becomes nine characters.
        if (!time.isEmpty() && time.back().isDigit())
            time += u' ';
        rest = line.mid(blank + 1);
    }
    rest = rt::Trim(rest);
    int sep = rest.indexOf(u' ');
    if (sep >= 0) {
        qty = rest.left(sep);
        price = rt::Trim(rest.mid(sep + 1));
    }
}

namespace {
TTradeInfoManager* g_instance = nullptr;
constexpr double kEpsilon = 0.00000001;

TPriceObj priceOf(const TAttrObject* item, int id) {
    TPriceObj p;
    p.valid = rt::TryStrToFloat(rt::Trim(item->getValue(id)), p.price);
    if (!p.valid)
        p.price = 0;
    return p;
}
}  // namespace

TSymbolRecord::TSymbolRecord(const QString& symbol) : code(symbol) {
    display.code = symbol;
    TPriceSource* source = TPriceSource::last();
    if (source) {
        item = source->symbolOf(code);
        if (item)
            source->AddOnData(item, this, [this](TAttrObject*) { processUpdate(); });
    }
    // Tells listeners of the code at once, with no lines yet; data may take a while to come.
    announce();
    if (item && source && source->stateOf(item) != 0) {
        processUpdate();
        // Lines of a static image are no baseline for new trades: the next update replaces them
        // whole instead of marking the difference.
        if (source->stateOf(item) == 3)
            initialised = false;
    }
}

TSymbolRecord::~TSymbolRecord() {
    // The source is looked up again because it may have gone since the constructor; the listener
    // captures this and must not outlive the record.
    if (item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(item, this);
}

void TSymbolRecord::announce() {
    // Listeners receive a pointer into this record, valid only as long as the record lives.
    TCustomNotifier::GetInstance().FireEvent(&display);
}

void TSymbolRecord::processUpdate() {
    TPriceSource* source = TPriceSource::last();
    if (!item || !source)
        return;
    int state = source->stateOf(item);
    QString exchange = item->getValue(20);
    if ((state != 1 && state != 3) || !(exchange == QLatin1String("SEHK") || exchange.isEmpty()))
        return;
    TPriceObj bid = priceOf(item, 1);
    TPriceObj ask = priceOf(item, 2);
    QStringList snapshot;
    for (int id = 110; id <= 114; ++id)
        snapshot << rt::Trim(item->getValue(id));

    if (prevSnapshot && initialised) {
        const QStringList& prev = prevSnapshot->lines;
        int p = 0;
        QString last;
        // Finds the newest non-empty line of the previous snapshot; when there is none, each
        // non-empty line below counts as new.
        for (int i = prev.size() - 1; i >= 0; --i) {
            if (!prev[i].isEmpty()) {
                last = prev[i];
                p = i;
                break;
            }
        }
        QStringList fresh;
        int width = 0;
        // Walks from newest to oldest. A line equal to the last known one is still new if the
        // lines before it differ: after a,b,c,d,e the refresh b,c,d,e,e has one new "e", because
        // the line before it is "e" where "d" stood. The next "e" matches all the way down and
        // ends the walk.
        for (int i = 4; i >= 0; --i) {
            if (snapshot[i].isEmpty())
                continue;
            bool isNew = snapshot[i] != last;
            if (!isNew && i > 0) {
                int a = i - 1, b = p - 1;
                while (a >= 0) {
                    if (b < 0 || snapshot[a] != prev[b]) {
                        isNew = true;
                        break;
                    }
                    --a;
                    --b;
                }
            }
            if (!isNew)
                break;
            QString time, qty, priceText;
            SplitTradeLine(snapshot[i], width, time, qty, priceText);
            double price = 0;
            QString mark;
            if (rt::TryStrToFloat(priceText, price)) {
                // The quote standing before the trade decides first; the current one only when
                // that gives no mark. With 50.0 bid and 50.5 ask before, a trade at 50.5 gets "A",
                // at 50.0 "B", and one at 50.25 is tried against the new quote. The epsilon
                // absorbs rounding.
                if (prevAsk.valid && price >= prevAsk.price - kEpsilon)
                    mark = QStringLiteral("A");
                else if (prevBid.valid && price <= prevBid.price + kEpsilon)
                    mark = QStringLiteral("B");
                else if (ask.valid && price >= ask.price - kEpsilon)
                    mark = QStringLiteral("A");
                else if (bid.valid && price <= bid.price + kEpsilon)
                    mark = QStringLiteral("B");
            }
            if (!time.isEmpty())
                time = (rt::Trim(time) + mark).left(width);
            fresh.prepend(rt::Format(QStringLiteral("%s %s %s"), {time, qty, priceText}));
        }
        if (!fresh.isEmpty()) {
            QStringList lines = fresh;
            for (int i = display.lines.size() - 1; i >= 0 && lines.size() < 5; --i)
                lines.prepend(rt::Trim(display.lines[i]));
            while (lines.size() < 5)
                lines.prepend(QString());
            display.lines = lines;
            announce();
            // Moves on only when something was new. A refresh of empty lines keeps the old
            // baseline, so the same trades coming back are not marked again.
            prevSnapshot->lines = snapshot;
        }
    } else {
        // The first data has nothing to be compared with and is shown as received, without added
        // marks.
        if (!prevSnapshot)
            prevSnapshot = std::make_unique<TTradeRecord>();
        prevSnapshot->code = code;
        prevSnapshot->lines = snapshot;
        display.lines = snapshot;
        announce();
        initialised = true;
    }
    // Remembered last, and also when no trade was new, so the next trade meets the latest earlier
    // quote.
    prevAsk = ask;
    prevBid = bid;
}

TTradeInfoManager::~TTradeInfoManager() {
    qDeleteAll(m_records);
    if (g_instance == this)
        g_instance = nullptr;
}

TTradeInfoManager* TTradeInfoManager::GetInstance() {
    if (!g_instance)
        g_instance = new TTradeInfoManager;
    return g_instance;
}

void TTradeInfoManager::setInstance(TTradeInfoManager* manager) {
    g_instance = manager;
}

void TTradeInfoManager::AddSymbol(const QString& code) {
    QString key = Convertsymbol(code);
    if (key.isEmpty())
        return;
    if (TSymbolRecord* record = m_records.value(key)) {
        ++record->useCount;
        // Fired again so that the new user gets the current lines without waiting for a trade.
        TCustomNotifier::GetInstance().FireEvent(&record->display);
        return;
    }
    m_records.insert(key, new TSymbolRecord(key));
}

void TTradeInfoManager::DeleteSymbol(const QString& code) {
    QString key = Convertsymbol(code);
    TSymbolRecord* record = key.isEmpty() ? nullptr : m_records.value(key);
    if (!record)
        return;
    // The count starts at 1, so two AddSymbol calls need two DeleteSymbol calls before the record
    // goes.
    if (--record->useCount <= 0) {
        m_records.remove(key);
        delete record;
    }
}

TSymbolRecord* TTradeInfoManager::GetTradeRecords(const QString& code) const {
    return m_records.value(code);
}

void TTradeInfoManager::HandleSymbolChanged(const QString& oldsymbol, const QString& newsymbol) {
    // Two spellings of one code are no change; the count stays as it is.
    if (Convertsymbol(oldsymbol) == Convertsymbol(newsymbol))
        return;
    if (!oldsymbol.isEmpty())
        DeleteSymbol(oldsymbol);
    if (!newsymbol.isEmpty())
        AddSymbol(newsymbol);
}
