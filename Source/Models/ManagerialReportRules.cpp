/*
 * Answers which fills belong to an instruction and which parent an order refers to. The
 * constructor walks the orders once and fills three hash tables, and the lookups then read those
 * instead of the list. The ByScan functions work out the same answers directly from a list, so a
 * change to a matching rule has to be made in both.
 */
#include "ManagerialReportRules.h"

#include "zubOrder.h"


namespace {

// Keys are built from views, without copying text. A stored key relies on the order's strings
// staying alive and unchanged.
TManagerialReportIndex::TKey mrKey(const QString& a, const QString& b) {
    return {QStringView(a), QStringView(b), QStringView()};
}

TManagerialReportIndex::TKey mrKey(const QString& a, const QString& b, const QString& c) {
    return {QStringView(a), QStringView(b), QStringView(c)};
}

bool mrIsTemplate(const TzubOrder& o) {
    return o.waveId() == QLatin1String(TManagerialReportIndex::TemplateWave);
}

}  // namespace

TManagerialReportIndex::TManagerialReportIndex(const std::vector<std::unique_ptr<TzubOrder>>& orders) {
    // Each order adds at most one entry to either table, so this size is enough.
    m_children.reserve(qsizetype(orders.size()));
    m_orderUser.reserve(qsizetype(orders.size()));
    for (const auto& owned : orders) {
        const TzubOrder& o = *owned;
        if (mrIsTemplate(o)) {
            const TKey key = mrKey(o.basketId(), o.orderDate());
            // The first template of a basket and day wins, even when its "FM" is empty, just as
            // the scan stops at its first match.
            if (!m_templateFM.contains(key))
                m_templateFM.insert(key, o.ExtraAttr(QStringLiteral("FM")));
        } else {
            // Orders of one symbol, day and basket share a sum. Fills of 100 at 10 and 300 at 12
            // give quantity 400 and amount 4600, from which SumChildFills gets the price 11.5.
            TSum& sum = m_children[mrKey(o.symbol, o.orderDate(), o.basketId())];
            sum.qty += o.fillQty;
            sum.amount += o.avgPrice * o.fillQty;
        }
        // The first order of that number and day names the user: one lookup a row.
        TFirst& first = m_orderUser[mrKey(o.zubOrderNo, o.orderDate())];
        // The flag, not an empty user, marks a new entry; otherwise a later order could replace a
        // first one whose user is empty.
        if (!first.set) {
            first.set = true;
            first.user = o.user;
        }
    }
}

TManagerialReportIndex::TFill TManagerialReportIndex::SumChildFills(const TzubOrder& instruction) const {
    const TSum sum = m_children.value(mrKey(instruction.symbol, instruction.orderDate(), instruction.basketId()));
    TFill fill;
    fill.qty = sum.qty;
    // Without any filled quantity the price keeps its initial value, which avoids a division by
    // zero.
    if (sum.qty != 0)
        fill.price = sum.amount / sum.qty;
    return fill;
}

QString TManagerialReportIndex::ParentRefViaTemplate(const TzubOrder& order) const {
    return m_templateFM.value(mrKey(order.basketId(), order.orderDate()));
}

QString TManagerialReportIndex::ParentRefDirect(const TzubOrder& order) const {
    // The order's basket id is looked up as the number of its parent order on the same day.
    const auto it = m_orderUser.constFind(mrKey(order.basketId(), order.orderDate()));
    return it == m_orderUser.cend() ? QString() : it->user;
}

TManagerialReportIndex::TFill TManagerialReportIndex::SumChildFillsByScan(
    const std::vector<std::unique_ptr<TzubOrder>>& orders, const TzubOrder& instruction) {
    double qty = 0, amount = 0;
    // Templates are left out here as they are in the constructor.
    for (const auto& c : orders)
        if (c->symbol == instruction.symbol && c->orderDate() == instruction.orderDate() &&
            c->basketId() == instruction.basketId() && !mrIsTemplate(*c)) {
            qty += c->fillQty;
            amount += c->avgPrice * c->fillQty;
        }
    TFill fill;
    fill.qty = qty;
    if (qty != 0)
        fill.price = amount / qty;
    return fill;
}

QString TManagerialReportIndex::ParentRefViaTemplateByScan(const std::vector<std::unique_ptr<TzubOrder>>& orders,
                                                           const TzubOrder& order) {
    for (const auto& p : orders)
        if (p->basketId() == order.basketId() && mrIsTemplate(*p) && p->orderDate() == order.orderDate())
            return p->ExtraAttr(QStringLiteral("FM"));
    return {};
}

QString TManagerialReportIndex::ParentRefDirectByScan(const std::vector<std::unique_ptr<TzubOrder>>& orders,
                                                      const TzubOrder& order) {
    // List order decides between duplicates: the first order with that number and day gives the
    // user.
    for (const auto& p : orders)
        if (p->zubOrderNo == order.basketId() && p->orderDate() == order.orderDate())
            return p->user;
    return {};
}
