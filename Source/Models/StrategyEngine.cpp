/*
 * Decides on a price update whether the linked orders of a strategy can be sent together, and
 * builds and parses the group marks that go with them. Evaluate takes the orders of the changed
 * symbol, passes the price such an order defines to its group and the groups above as a variable,
 * and checks the orders there against their own market prices. Orders that hold collect in
 * sendList with the price to send, which TriggeredSendList turns into marked orders. BeginUpdate
 * and EndUpdate bracket a batch of evaluations so that they share parsed figures.
 */
#include "StrategyEngine.h"

#include "SpreadTable.h"
#include "subItem.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QLocale>
#include <QUuid>

#include <array>
#include <limits>
#include <chrono>
#include <cmath>

namespace strategy {

namespace {

// Empty or unreadable text, infinity and NaN all count as 0, so callers cannot tell a missing
// figure from a zero.
double parse(const TAttrObject* item, int id) {
    bool ok = false;
    const double v = QStringView(item->getValue(id)).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Runs on every price update for every watched order: the figures of an item are read once
// per change of the item, not once per order that looks at them.
thread_local quint64 g_numbersEpoch = 1;

// Parsed figures of one item. They hold only while the epoch and the item's change count both
// match: the address alone is not enough, since a new item can be created where a deleted one was.
struct TItemNumbers {
    const TAttrObject* item = nullptr;
    quint64 epoch = 0;
    quint64 changes = 0;
    std::array<std::pair<int, double>, 8> values{};
    int count = 0;
};

// Looks in four slots per thread, reused in turn, for up to eight figures of an item. A ninth
// attribute is still answered, but parsed again on each call until the item changes.
double num(const TAttrObject* item, int id) {
    if (!item)
        return 0;
    thread_local std::array<TItemNumbers, 4> cache;
    thread_local unsigned next = 0;
    TItemNumbers* slot = nullptr;
    for (TItemNumbers& c : cache)
        if (c.item == item && c.epoch == g_numbersEpoch) {
            slot = &c;
            break;
        }
    if (!slot) {
        slot = &cache[next++ % cache.size()];
        slot->item = item;
        slot->epoch = g_numbersEpoch;
        // Differs from the current count on purpose, so that the check below empties the figures
        // left by the slot's former item.
        slot->changes = item->changeCount() - 1;
    }
    if (slot->changes != item->changeCount()) {
        slot->changes = item->changeCount();
        slot->count = 0;
    }
    for (int i = 0; i < slot->count; ++i)
        if (slot->values[size_t(i)].first == id)
            return slot->values[size_t(i)].second;
    const double v = parse(item, id);
    if (slot->count < int(slot->values.size()))
        slot->values[size_t(slot->count++)] = {id, v};
    return v;
}

// The length test comes first so that the index is in range. Testing for the equals sign right
// after the name keeps "A" from matching "AB=5".
bool named(const QString& entry, QStringView name) {
    return entry.size() > name.size() && entry[name.size()] == u'=' && entry.startsWith(name);
}

// The value of a name=value entry, as a view into the list (valid while the entry stays).
QStringView valueView(const QStringList& list, QStringView name) {
    for (const QString& e : list)
        if (named(e, name))
            return QStringView(e).mid(name.size() + 1);
    return {};
}

QString valueOf(const QStringList& list, QStringView name) {
    return valueView(list, name).toString();
}

// Tells a name with an empty value from an absent one, which valueOf cannot do.
bool hasName(const QStringList& list, QStringView name) {
    for (const QString& e : list)
        if (named(e, name))
            return true;
    return false;
}

// Replaces the first entry of that name or appends one, so a list built through here has one entry
// per name. The text is built completely before it is stored, and an equal value is left
// untouched.
void setValue(QStringList& list, QStringView name, QStringView value) {
    for (QString& e : list)
        if (named(e, name)) {
            if (QStringView(e).mid(name.size() + 1) != value) {
                QString entry;
                entry.reserve(name.size() + 1 + value.size());
                entry.append(name).append(u'=').append(value);
                e = entry;
            }
            return;
        }
    QString entry;
    entry.reserve(name.size() + 1 + value.size());
    list << entry.append(name).append(u'=').append(value);
}

// The shortest text that reads back as the same number. Many strategies watch one price:
// the text of the last number is kept.
QString general(double v) {
    thread_local double last = std::numeric_limits<double>::quiet_NaN();
    thread_local QString text;
    // NaN compares unequal to itself, so the first call always formats.
    if (!(v == last) || text.isEmpty()) {
        last = v;
        text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    return text;
}

// The name of a name=value entry, without a copy.
QStringView nameOf(const QString& entry) {
    // An entry without an equals sign is a name as a whole.
    const qsizetype eq = entry.indexOf(u'=');
    return QStringView(entry).left(eq < 0 ? entry.size() : eq);
}

QString firstVariable(const TGroupOrderInfo& o) {
    return o.parameterList.isEmpty() ? QString() : nameOf(o.parameterList.first()).toString();
}

// Depth levels 2 to 10: price and quantity attributes of each side.
struct TLevel {
    int bidPrice, bidQty, askPrice, askQty;
};
// The rows must stay in order from level 2 outwards, because AdjustPrice adds up the quantities as
// it goes through them.
constexpr TLevel kLevels[9] = {
    {81, 51, 91, 61},         {82, 52, 92, 62},         {83, 53, 93, 63},
    {84, 54, 94, 64},         {3180, 3155, 3190, 3165}, {3181, 3156, 3191, 3166},
    {3182, 3157, 3192, 3167}, {3183, 3158, 3193, 3168}, {3184, 3159, 3194, 3169},
};

}  // namespace

// --- strategy orders ---

TStrategyOrderInfo::TStrategyOrderInfo() : rootGroup(std::make_unique<TStrategyGroupInfo>()) {}

// Works on its own copy of the tree, so prices and variables set during evaluation do not reach
// the strategy it came from. groupList holds plain pointers into that copy, parents before their
// children, and is valid until the next call.
void TStrategyOrderInfo::TakeTree(const TStrategyInfo& info) {
    rootGroup = info.rootGroup->clone();
    // Forces orders() to build its list again even if the new root happens to get the old root's
    // address.
    m_ordersOf = nullptr;
    groupList.clear();
    std::function<void(TStrategyGroupInfo*)> walk = [&](TStrategyGroupInfo* g) {
        groupList << g;
        for (const auto& c : g->childGroups)
            walk(c.get());
    };
    walk(rootGroup.get());
}

TStrategyGroupInfo* TStrategyOrderInfo::group(const QString& groupKey) const {
    for (TStrategyGroupInfo* g : groupList)
        if (g->key == groupKey)
            return g;
    return nullptr;
}

TGroupOrderInfo* TStrategyOrderInfo::order(const QString& orderKey) const {
    for (TStrategyGroupInfo* g : groupList)
        if (g->orderInfo && g->orderInfo->key == orderKey)
            return g->orderInfo.get();
    return nullptr;
}

// Returns the cached list by reference, in the order of groupList; the pointers belong to the
// tree.
const QList<TGroupOrderInfo*>& TStrategyOrderInfo::orders() const {
    // The tree is fixed once taken; a list made before it was taken is made again.
    if (m_ordersOf != rootGroup.get() || m_groupCount != groupList.size()) {
        m_orders.clear();
        for (TStrategyGroupInfo* g : groupList)
            if (g->orderInfo)
                m_orders << g->orderInfo.get();
        m_ordersOf = rootGroup.get();
        m_groupCount = groupList.size();
    }
    return m_orders;
}

// --- evaluation ---

bool TStrategyEngine::IsReady(const TsubItem* item) {
    return item && (item->state == 1 || item->state == 3);
}

// Multiplier that brings an item's prices to the scale of the formulas. A missing, zero or
// fractional value, or one of 2147483648 and beyond, gives 1 and leaves the prices as they are.
double TStrategyEngine::factorOf(const TAttrObject* item) const {
    // A whole number only: a factor such as 2.5 counts as none.
    const double f = num(item, 1504);
    return f != 0 && f == std::floor(f) && std::fabs(f) < 2147483648.0 ? f : 1;
}

// Text for the remarks, without sign and without trailing zeros: with precision 3, -0.25 becomes
// "0.250" and then "0.25", and 2 becomes "2". Zeros are cut only after a decimal point, so 100
// with precision 0 stays "100".
QString TStrategyEngine::distanceText(double d) const {
    thread_local double last = std::numeric_limits<double>::quiet_NaN();
    thread_local int lastPrecision = -1;
    thread_local QString lastText;
    if (std::fabs(d) == last && settings.precision == lastPrecision)
        return lastText;
    QString t = QString::number(std::fabs(d), 'f', std::max(0, settings.precision));
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    last = std::fabs(d);
    lastPrecision = settings.precision;
    lastText = t;
    return t;
}

// Works only for an order that defines a variable, which means one parameter and a formula that is
// nothing but its name. The variable gets the best opposite price times the factor. Returns false
// and leaves the old value in place for other orders, for an item that is not ready, and when the
// spread table throws.
bool TStrategyEngine::getParameterValue(TGroupOrderInfo& o, const TsubItem* item, int tick) {
    if (o.parameterList.size() != 1)
        return false;
    const QStringView name = nameOf(o.parameterList.first());
    if (QStringView(o.aFormula).trimmed() != name || !IsReady(item))
        return false;
    double p = 0;
    if (o.orderType == 0)
        p = num(item, 2) * factorOf(item);
    else if (o.orderType == 1)
        p = num(item, 1) * factorOf(item);
    else
        return false;
    // Tick -1 stands for the best price itself. Tick 0 asks the table for step 1, tick 1 for step
    // 2, with a negative step for a sell. Without a table the price does not move, which is one
    // way the walk in validatePriceByBestTrigger ends.
    if (tick >= 0 && spreadOf) {
        if (TSpreadTable* table = spreadOf(item->getValue(73).trimmed())) {
            try {
                p = table->GetNextPrice(o.orderType == 0 ? tick + 1 : -(tick + 1), p);
            } catch (const std::exception&) {
                return false;
            }
        }
    }
    setValue(o.parameterValues, name, general(p));
    return true;
}

// Rounds to a whole tick without going past the limit: down for a buy, up for a sell. With a tick
// of 0.05, 10.07 becomes 10.05 for a buy and 10.10 for a sell. Without a table or a positive tick
// the price stays.
double TStrategyEngine::roundToSpread(int side, double price, const TAttrObject* item) const {
    TSpreadTable* table = spreadOf ? spreadOf(item->getValue(73).trimmed()) : nullptr;
    if (!table)
        return price;
    if (side == 0) {
        // The small addition keeps a quotient such as 200.9999999999, which stands for 201, from
        // losing a whole tick.
        const double tick = table->GetUpSpread(price);
        return tick > 0 ? tick * std::floor(price / tick + 1e-9) : price;
    }
    const double tick = table->GetDownSpread(price);
    if (tick <= 0)
        return price;
    const double r = tick * std::floor(price / tick + 1e-9);
    return std::fabs(r - price) > 0.000001 ? r + tick : r;
}

// Checks that the order's quantity can be filled within the limit p and sets p to the price to
// send. With useBest it may go through the deeper levels; without it the best level alone must
// hold the full quantity.
bool TStrategyEngine::AdjustPrice(const TGroupOrderInfo& o, double& p, bool useBest,
                                  const TsubItem* item) {
    const bool buy = o.orderType == 0;
    const double factor = factorOf(item);
    const double best = (buy ? num(item, 2) : num(item, 1)) * factor;
    double qty = buy ? num(item, 19) : num(item, 16);
    const bool marketable = buy ? p >= best - 1e-9 : p <= best + 1e-9;
    if (marketable && qty >= o.quantity) {
        if (useBest)
            p = best;
        else if (QStringView(o.aFormula).trimmed().size() > 1)
            p = roundToSpread(o.orderType, p, item);
        return true;
    }
    if (!useBest)
        return false;
    const QString exchange = item->getValue(20).section(u'_', 0, 0).trimmed();
    TSpreadTable* table = spreadOf ? spreadOf(item->getValue(73).trimmed()) : nullptr;
    // With byField the level prices come from the item. Otherwise they are stepped from the best
    // price through the spread table, so that way needs a table. byField wins if both apply.
    const bool byField = exchange == QLatin1String("HKFE") || settings.byField.contains(exchange);
    const bool bySpread =
        (exchange == QLatin1String("SEHK") || settings.bySpread.contains(exchange)) && table;
    if (!byField && !bySpread) {
        zubLogMsg(QStringLiteral("Not get the symbol %1 spread!").arg(item->key), zubLogError);
        return false;
    }
    double level = best;
    // Adds up quantity level by level until it covers the order, and that level becomes the price.
    // A buy of 500 at up to 10.10 against 200 each at 10.00, 10.05 and 10.10 sums to 200, 400, 600
    // and gets 10.10; with a limit of 10.05 it fails at the third level.
    for (const TLevel& l : kLevels) {
        if (byField)
            level = num(item, buy ? l.askPrice : l.bidPrice) * factor;
        else
            level = buy ? table->GetNearestUpPrice(level) : table->GetNearestDownPrice(level);
        qty += num(item, buy ? l.askQty : l.bidQty);
        if (buy ? p < level - 1e-9 : p > level + 1e-9)
            return false;
        if (qty >= o.quantity) {
            p = level;
            return true;
        }
    }
    return false;
}

// Checks a group's own order and then its child groups, adding the orders that hold to sendList.
// The caller must clear sendList and use a fresh outcome before trying again, since entries added
// before a failure stay in it. A missing variable or a formula error ends the whole check.
bool TStrategyEngine::validateChildOrderPrice(TStrategyOrderInfo& so, TStrategyGroupInfo* g,
                                              TOutcome& out) {
    bool result = false;
    if (TGroupOrderInfo* o = g->orderInfo.get()) {
        const TsubItem* item = itemOf ? itemOf(o->symbol.trimmed()) : nullptr;
        if (!IsReady(item)) {
            out.remark = o->symbol + QStringLiteral(": NA");
        } else {
            double p = o->price;
            const QStringView formula = QStringView(o->aFormula).trimmed();
            if (o->hasVariables() && !formula.isEmpty()) {
                for (const QString& entry : o->parameterList) {
                    const QStringView name = nameOf(entry);
                    // The variable's defining order has not been priced yet. Evaluate turns the
                    // name into a remark about that order's symbol.
                    if (!hasName(g->parameterValues, name)) {
                        out.missing = name.toString();
                        return false;
                    }
                    setValue(o->parameterValues, name, valueView(g->parameterValues, name));
                }
                // A single character is the variable itself, so its value is read directly and no
                // expression tree is needed.
                if (formula.size() == 1) {
                    if (!hasName(o->parameterValues, formula)) {
                        out.error = QStringLiteral("Formula is invalid!");
                    } else {
                        bool ok = false;
                        p = valueView(o->parameterValues, formula).toDouble(&ok);
                        if (!ok || !std::isfinite(p))
                            p = 0;
                    }
                } else {
                    const TMathExprCalculator& calc = TMathExprCalculator::GetInstance();
                    // The tree is parsed once and kept on the order; later updates only evaluate
                    // it with new values.
                    if (!o->formulaTree)
                        calc.generateBitTree(formula.toString(), o->formulaTree, out.error);
                    if (out.error.isEmpty()) {
                        measure("StartTOCalculateBitTree");
                        p = calc.CalculateBitTree(o->formulaTree.get(), &o->parameterValues,
                                                  out.error);
                        measure("EndCalculateBitTree");
                    }
                }
            }
            if (!out.error.isEmpty())
                return false;
            const double factor = factorOf(item);
            if (o->orderType == 0) {
                // A buy needs a limit at or above the best ask. With 9.95 against 10.00 the
                // distance is -0.05 and the remark shows 0.05 after the symbol, given enough
                // precision.
                const double d = p - num(item, 2) * factor;
                if (d >= -1e-9) {
                    // The trigger order has to fit into the best level, while the others may use
                    // the depth.
                    result = AdjustPrice(*o, p, !o->isTriggerOrder, item);
                    if (!result)
                        out.remark = QStringLiteral("%1 qty can not fill!").arg(o->symbol);
                } else {
                    out.remark = o->symbol + QStringLiteral(": ") + distanceText(d);
                }
            } else if (o->orderType == 1) {
                const double d = p - num(item, 1) * factor;
                if (d > 1e-9) {
                    out.remark = o->symbol + QStringLiteral(": ") + distanceText(d);
                } else {
                    result = AdjustPrice(*o, p, !o->isTriggerOrder, item);
                    if (!result)
                        out.remark = QStringLiteral("%1 qty can not fill!").arg(o->symbol);
                }
            }
            // An order is listed once, and its price is only overwritten when it is added.
            if (result && !so.sendList.contains(o)) {
                so.sendList << o;
                o->price = p;
            }
        }
    }
    const bool ownHolds = result;
    // An OCO group whose own order holds needs none of its children; an OAO group whose own order
    // fails has no use for them. Otherwise the children decide the result, and the first one that
    // fails ends the loop.
    const bool skipChildren = (g->strategyType == KindOCO && g->orderInfo && ownHolds) ||
                              (g->strategyType == KindOAO && g->orderInfo && !ownHolds);
    if (!skipChildren) {
        for (const auto& c : g->childGroups) {
            // Must come before the child's check, which looks for variables only in its own group.
            c->parameterValues = g->parameterValues;
            result = validateChildOrderPrice(so, c.get(), out);
            if (!result)
                break;
            if (!out.missing.isEmpty() || !out.error.isEmpty())
                return false;
        }
    }
    return result;
}

// Prices the variable defined by the group's order, checks the group if it is an OAO, then goes up
// through its parents and checks each OAO on the way. The first OAO that fails ends the climb. The
// tick is passed on to getParameterValue, where -1 means the best price.
bool TStrategyEngine::validatePrice(TStrategyOrderInfo& so, TStrategyGroupInfo* g, int tick,
                                    TOutcome& out) {
    bool result = false;
    QString variable, value;
    if (TGroupOrderInfo* o = g->orderInfo.get()) {
        if (o->hasVariables() && getParameterValue(*o, itemOf ? itemOf(o->symbol.trimmed()) : nullptr, tick)) {
            variable = firstVariable(*o);
            // The value was written in the general form already.
            value = valueOf(o->parameterValues, variable);
            setValue(g->parameterValues, variable, value);
        }
    }
    if (g->strategyType == KindOAO)
        result = validateChildOrderPrice(so, g, out);
    // A plain order group never holds by itself here, and a failed OAO makes its parents
    // irrelevant.
    if (g->strategyType == KindOrder || (g->strategyType == KindOAO && !result))
        return result;
    result = true;
    TStrategyGroupInfo* current = g;
    // Bounds the climb in case the parent keys form a loop.
    int guard = 0;
    while (result && !current->parentGroupKey.isEmpty() && guard++ < 1000) {
        TStrategyGroupInfo* parent = so.group(current->parentGroupKey);
        if (!parent)
            break;
        current = parent;
        // The parent needs the new value before its check, which copies its variables down to the
        // children. Values stay in the groups between evaluations, so orders whose symbols update
        // at different times can still be checked together.
        if (!variable.isEmpty())
            setValue(current->parameterValues, variable, value);
        if (current->strategyType == KindOAO)
            result = validateChildOrderPrice(so, current, out);
    }
    return result;
}

// Finds how far the trigger order's price can move while the group still holds. Without an OAO
// group above, or without a one-character trigger formula, it falls back to a single check at the
// best price.
bool TStrategyEngine::validatePriceByBestTrigger(TStrategyOrderInfo& so, TStrategyGroupInfo* g,
                                                 TOutcome& out) {
    TStrategyGroupInfo* oao = g;
    while (oao && !oao->key.contains(QLatin1String("OAO")))
        oao = oao->parentGroupKey.isEmpty() ? nullptr : so.group(oao->parentGroupKey);
    if (!oao)
        return validatePrice(so, g, -1, out);
    // The trigger is the OAO group itself if it has an order, else its first child with an order.
    TStrategyGroupInfo* trigger = oao;
    if (!oao->orderInfo && !oao->childGroups.empty()) {
        trigger = oao->childGroups.back().get();
        for (const auto& c : oao->childGroups)
            if (c->orderInfo) {
                trigger = c.get();
                break;
            }
    }
    if (trigger->orderInfo)
        trigger->orderInfo->isTriggerOrder = true;
    if (!trigger->orderInfo || rt::Trim(trigger->orderInfo->aFormula).size() != 1)
        return validatePrice(so, g, -1, out);
    // Each extra tick makes the trigger order more aggressive; stop where the group no
    // longer holds, at the configured count, or when the price stops moving (the top of
    // the tick table), so the walk always ends.
    const int limit = settings.maxLoop >= 0 ? settings.maxLoop : 1000;
    QString lastValue;
    int i = -1;
    for (;;) {
        const bool ok = validatePrice(so, trigger, i, out);
        if (!ok) {
            if (i == -1)
                return false;
            // The failed try has already overwritten variables and prices, so the last good tick
            // is evaluated again: holding at 1 and failing at 2 runs tick 1 once more.
            so.sendList.clear();
            out = TOutcome();
            return validatePrice(so, trigger, i - 1, out);
        }
        const QString v = valueOf(trigger->orderInfo->parameterValues,
                                  firstVariable(*trigger->orderInfo));
        // lastValue starts empty, so a trigger that yields no value also stops in the first round.
        if (limit < 1 || i + 1 >= limit || v == lastValue)
            return true;
        lastValue = v;
        so.sendList.clear();
        out = TOutcome();
        ++i;
    }
}

// The measuring lines around a formula's evaluation: the high-resolution counter, its
// frequency and their quotient. Written only while measuring is switched on: they would
// otherwise fill the log on every price.
void TStrategyEngine::measure(const char* what) const {
    if (!settings.logPerformance)
        return;
    const qint64 now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Clock ticks per second, derived from the clock's period, so that count divided by frequency
    // is in seconds.
    constexpr qint64 frequency =
        std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    zubLogMsg(QStringLiteral("===performance testing[CounterLog]==%1 ; StrgEntry startToSendTime: %2; "
                             "CPUFre: %3; startToSend CUPSeconds: %4")
                  .arg(QLatin1String(what))
                  .arg(now)
                  .arg(frequency)
                  .arg(QString::number(double(now) / double(frequency), 'f', 6)),
              zubLogDump);
}

// Updates may be nested; only the outermost one discards the figures read earlier. The epoch is
// kept per thread, so the evaluations belong on the thread that began the update. Items must stay
// alive until the update ends.
void TStrategyEngine::BeginUpdate() {
    if (m_updates++ == 0)
        ++g_numbersEpoch;
}

void TStrategyEngine::EndUpdate() {
    if (m_updates > 0)
        --m_updates;
}

// Tries the orders of the symbol in turn and returns at the first one whose group holds, with
// sendList filled for the caller. If none holds, sendList is empty and the remarks are joined by
// semicolons. A formula error returns at once. The symbol must arrive trimmed, as only the order's
// side is trimmed here.
TOutcome TStrategyEngine::Evaluate(TStrategyOrderInfo& so, const QString& symbol) {
    // Outside an update the figures read before may belong to an item that is gone.
    if (m_updates == 0)
        ++g_numbersEpoch;
    TOutcome total;
    QString remark;
    for (TGroupOrderInfo* o : so.orders()) {
        if (QStringView(o->symbol).trimmed() != symbol)
            continue;
        TStrategyGroupInfo* g = so.group(o->GroupKey);
        if (!g)
            continue;
        so.sendList.clear();
        TOutcome out;
        const bool holds = settings.bestTrigger ? validatePriceByBestTrigger(so, g, out)
                                                : validatePrice(so, g, -1, out);
        if (holds && out.error.isEmpty() && out.missing.isEmpty()) {
            out.holds = true;
            return out;
        }
        so.sendList.clear();
        if (!out.error.isEmpty())
            return out;
        if (!out.missing.isEmpty()) {
            // The order whose formula is just the missing name is the one that lacks a price, so
            // its symbol goes into the remark.
            QString defining;
            for (TGroupOrderInfo* d : so.orders())
                if (rt::Trim(d->aFormula) == out.missing) {
                    defining = d->symbol;
                    break;
                }
            const QString text = QStringLiteral("%1 NA").arg(defining);
            remark = remark.isEmpty() ? text : remark + u';' + text;
        } else if (!out.remark.isEmpty()) {
            remark = remark.isEmpty() ? out.remark : remark + u';' + out.remark;
        }
    }
    total.remark = remark;
    return total;
}

// Checks before use that the variables can link orders: a variable must occur in more than one
// branch of the nearest OAO group, and exactly one order must define it.
bool TStrategyEngine::checkParameterIsValid(const TStrategyOrderInfo& so) {
    const QList<TGroupOrderInfo*> orders = so.orders();
    for (const TGroupOrderInfo* o : orders) {
        if (!o->hasVariables())
            continue;
        TStrategyGroupInfo* g = so.group(o->GroupKey);
        if (!g)
            return false;
        TStrategyGroupInfo* s = (g->key.contains(QLatin1String("OAO")) ||
                                 g->key.contains(QLatin1String("OCO")))
                                    ? g
                                    : so.group(o->parentGroupKey);
        // Climbs to the nearest OAO group s, while c stays on the branch just below it. If the
        // order sits in the OAO group itself, both are the same group.
        TStrategyGroupInfo* c = g;
        while (s && s->strategyType != KindOAO) {
            c = s;
            s = s->parentGroupKey.isEmpty() ? nullptr : so.group(s->parentGroupKey);
        }
        if (!s)
            return false;
        for (const QString& entry : o->parameterList) {
            const QString v = entry.section(u'=', 0, 0);
            // Counts 1 in the branch and 1 in the OAO group mean nothing outside the branch uses
            // the variable, so the strategy is rejected; 2 in the OAO group passes. Directly in
            // the OAO group, the order itself counts as the one use.
            const int n = c == s ? 1 : valueOf(c->parameterCounts, v).toInt();
            if (n != 0 && valueOf(s->parameterCounts, v).toInt() <= n)
                return false;
        }
    }
    for (const QString& entry : so.rootGroup->parameterCounts) {
        const QString v = entry.section(u'=', 0, 0);
        int defining = 0;
        for (const TGroupOrderInfo* o : orders)
            defining += rt::Trim(o->aFormula) == v ? 1 : 0;
        if (defining != 1)
            return false;
    }
    return true;
}

// An empty formula is refused without an error text, and one character passes as a variable name.
// Longer ones are parsed, and the tree is thrown away.
bool TStrategyEngine::validFormula(const QString& formula, QString& errorText) {
    const QString f = rt::Trim(formula);
    if (f.isEmpty())
        return false;
    if (f.size() == 1)
        return true;
    std::unique_ptr<TBitNode> tree;
    return TMathExprCalculator::GetInstance().generateBitTree(f, tree, errorText);
}

// --- marks ---

QString GetGroupId() {
    // The Id128 form has 32 hexadecimal digits without braces or dashes, so it holds none of the
    // separators that ParseGroupMark splits on.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

namespace {

// Writes the marks from the top down. An OAO group with id G1 gives its own order
// "OAO:OAOGroup=G1,SEQ=1", and two KindOther children with orders get SEQ=2 and SEQ=3 under the
// same id. A nested OCO group G2 is appended after a semicolon: "OAO:OAOGroup=G1;OCO:OCOGroup=G2".
void directList(const TStrategyGroupInfo& g, const QString& prefix, QList<TGroupMarkedOrder>& list,
                int& counter, const std::function<QString()>& nextId) {
    const QString id = nextId();
    QString mark = g.strategyType == KindOAO   ? QStringLiteral("OAO:OAOGroup=") + id
                   : g.strategyType == KindOCO ? QStringLiteral("OCO:OCOGroup=") + id
                                               : id;
    if (!rt::Trim(prefix).isEmpty() && g.strategyType != KindOther)
        mark = prefix + u';' + mark;
    // Passed by reference to all children, so that siblings continue one numbering.
    int childCounter = counter;
    if (g.orderInfo) {
        if (g.strategyType != KindOther) {
            list << TGroupMarkedOrder{g.orderInfo.get(), mark + QStringLiteral(",SEQ=1")};
            childCounter = 1;
        } else if (!rt::Trim(prefix).isEmpty()) {
            ++counter;
            childCounter = counter;
            list << TGroupMarkedOrder{g.orderInfo.get(), prefix + QStringLiteral(",SEQ=") +
                                                        QString::number(counter)};
        }
    }
    for (const auto& c : g.childGroups)
        directList(*c, mark, list, childCounter, nextId);
}

}  // namespace

QList<TGroupMarkedOrder> DirectSendList(const TStrategyGroupInfo& top,
                                   const std::function<QString()>& nextId) {
    QList<TGroupMarkedOrder> list;
    int counter = 1;
    directList(top, QString(), list, counter, nextId);
    return list;
}

// Marks the orders left in sendList by a successful Evaluate. With bestTrigger, the list a,
// trigger, b gets the numbers 2, 1, 3 and comes out as trigger, a, b. Without it the number is the
// position in the list. Orders outside OAO and OCO groups get no mark but still take up a
// position.
QList<TGroupMarkedOrder> TriggeredSendList(const TStrategyOrderInfo& so, const QString& groupId,
                                      bool bestTrigger) {
    QList<TGroupMarkedOrder> list;
    int position = 0, others = 1;
    for (TGroupOrderInfo* q : so.sendList) {
        ++position;
        TGroupMarkedOrder m{q, QString()};
        int seq = position;
        if (q->parentGroupType == KindOAO || q->parentGroupType == KindOCO) {
            if (bestTrigger)
                seq = q->isTriggerOrder ? 1 : ++others;
            // An OCO group's orders are marked as such so the server cancels the rest.
            m.mark = (q->parentGroupType == KindOCO ? QStringLiteral("OCO:OCOGroup=")
                                                    : QStringLiteral("OAO:OAOGroup=")) +
                     groupId + QStringLiteral(",SEQ=") + QString::number(seq);
        }
        // The order marked SEQ=1 goes to the front so that it is sent first.
        if (!m.mark.isEmpty() && seq == 1)
            list.prepend(m);
        else
            list << m;
    }
    return list;
}

// Reads only the part before the first semicolon, so a nested mark yields its outer group.
// "OAO:OAOGroup=G1,SEQ=2" gives G1 and 2; a missing number gives -1 and an unreadable one 0. The
// result depends on the id alone.
bool ParseGroupMark(const QString& algoCommand, QString& groupId, int& sequence) {
    const QString first = algoCommand.section(u';', 0, 0);
    const QString groupPart = first.section(u',', 0, 0);
    const QString seqPart = first.section(u',', 1);
    groupId = groupPart.section(u'=', 1).trimmed();
    const QString seqText = seqPart.section(u'=', 1).trimmed();
    sequence = seqText.isEmpty() ? -1 : rt::StrToIntDef(seqText, 0);
    return !groupId.isEmpty();
}

}  // namespace strategy
