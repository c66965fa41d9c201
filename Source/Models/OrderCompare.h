#pragma once

#include <QString>

class TexchOrder;
class TzubOrder;
class TzubTrade;

// An order property resolved once, for comparing many pairs by it (a sort).
struct TOrderSortKey {
    QString Property;
    int Attribute = -1;  // -1: compared through the property
};

// A record's value for a sort key, read once before a sort. A text is a view of the
// record's own field, not a copy: the value lives only as long as a sort run over records
// that do not change meanwhile.
struct TSortValue {
    QStringView Text;
    double Number = 0;
    bool IsNumber = false;
    bool Exact = false;
};

// The comparison rules of order, exchange-order and trade rows, by attribute id or by
// order property name: negative when the first sorts first, 0 when equal. Texts compare
// ordinally and case-sensitively; quantities with a tolerance of 1e-7, prices exactly.
// The one setting, CompletedForFilled, belongs to the instance: each view sorts with its
// own, so two books with different settings never see each other's.
class TOrderCompare {
public:
    TOrderCompare() = default;

    int CompareByAttribute(TexchOrder* a, TexchOrder* b, int attributeId) const;
    int CompareRemainOrSource(TzubOrder* a, TzubOrder* b, int id) const;
    int CompareOrders(TzubOrder* a, TzubOrder* b, const QString& propertyName) const;
    // The same comparison with the property looked up beforehand.
    TOrderSortKey ResolveOrderProperty(const QString& propertyName) const;
    int CompareOrders(TzubOrder* a, TzubOrder* b, const TOrderSortKey& key) const;
    // The value of a plain field the key compares by; false when the key compares otherwise
    // (then CompareOrders decides). Two values of one key compare as their records would.
    bool ReadSortValue(TexchOrder* record, const TOrderSortKey& key, TSortValue& value) const;
    static int CompareSortValues(const TSortValue& a, const TSortValue& b);
    // Where in the record the value a key reads lies, so that a sort can ask for the rows
    // ahead of their turn; the record itself for a value made when asked.
    static const void* SortValueAddress(const TexchOrder* record, const TOrderSortKey& key);
    int CompareRecords(TexchOrder* a, TexchOrder* b, const QString& propertyName) const;
    int CompareAccountNames(TexchOrder* a, TexchOrder* b) const;
    int CompareUserNames(TexchOrder* a, TexchOrder* b) const;
    int CompareTradesByAttribute(TzubTrade* a, TzubTrade* b, int attributeId) const;
    int CompareTradesByProperty(TzubTrade* a, TzubTrade* b, const QString& propertyName) const;
    int CompareTrades(TzubTrade* a, TzubTrade* b, const QString& propertyName) const;

    // The sign of the difference; and with tolerance: 0 within 1e-7 either way.
    static int CompareExact(double a, double b);
    static int CompareTolerant(double a, double b);
    static int CompareText(QStringView a, QStringView b);

    bool CompletedForFilled = false;
};
