#pragma once

#include <QHash>
#include <QStringView>
#include <QString>

#include <memory>
#include <vector>

class TzubOrder;


// The links between the rows of the managerial report: a basket's instruction record (wave
// id "TEMPLATE") and the orders worked for it, an order and the instruction it was split
// from. Built once over a result list, each answer is a lookup, so a report of many orders
// costs one pass and not a scan per row.
class TManagerialReportIndex {
public:
    static constexpr const char* TemplateWave = "TEMPLATE";

    struct TFill {
        double qty = 0;
        double price = 0;  // fill-weighted average; 0 when nothing was filled
    };

    explicit TManagerialReportIndex(const std::vector<std::unique_ptr<TzubOrder>>& orders);

    // The fills of the orders worked for an instruction record: same symbol, day and basket,
    // any wave id but "TEMPLATE".
    TFill SumChildFills(const TzubOrder& instruction) const;
    // The "FM" reference of the basket's first instruction record of that day.
    QString ParentRefViaTemplate(const TzubOrder& order) const;
    // The user of the first order of that day whose number is the order's basket id.
    QString ParentRefDirect(const TzubOrder& order) const;

    // The same answers by scanning the list, kept to measure the index against.
    static TFill SumChildFillsByScan(const std::vector<std::unique_ptr<TzubOrder>>& orders,
                                     const TzubOrder& instruction);
    static QString ParentRefViaTemplateByScan(const std::vector<std::unique_ptr<TzubOrder>>& orders,
                                              const TzubOrder& order);
    static QString ParentRefDirectByScan(const std::vector<std::unique_ptr<TzubOrder>>& orders,
                                         const TzubOrder& order);

    // Up to three fields of a row, compared and hashed where they stand: no key text is built
    // and nothing is copied. The index lives no longer than the list it was built over.
    struct TKey {
        QStringView a, b, c;
        bool operator==(const TKey& other) const { return a == other.a && b == other.b && c == other.c; }
    };

private:
    struct TSum {
        double qty = 0;
        double amount = 0;
    };
    QHash<TKey, TSum> m_children;      // symbol, day, basket
    QHash<TKey, QString> m_templateFM;  // basket, day
    struct TFirst {
        QString user;
        bool set = false;
    };
    QHash<TKey, TFirst> m_orderUser;    // order number, day
};

inline size_t qHash(const TManagerialReportIndex::TKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.a, key.b, key.c);
}
