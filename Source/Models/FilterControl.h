#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TexchOrder;
class TzubOrder;
class TzubTrade;

// The filter of one order-book view: a status layer (the view's status boxes as a mask of
// status categories), a simple filter of one order property with a value list and an
// operator plus the ticked order sources, and a multi-filter of property=value conditions
// that replaces the simple filter while it is on. The whole state has a text form that the
// view keeps with its layout.
class TFilterControl {
public:
    TFilterControl();
    virtual ~TFilterControl() = default;

    // The text form: a head of quoted name=value entries up to the first ";" outside
    // quotes, then the status words.
    void SetFilterText(const QString& text);
    QString GetFilterText() const;
    void SetFilter(quint16 mask, const QString& field, const QString& sourceFilter,
                   const QString& op, const QString& value);
    void SetMultiFilter(const QString& commaText);
    QString GetMultiFilter() const;

    // Whether an order, exchange order or trade is shown.
    bool Matches(TexchOrder* item);
    bool Matches(TzubTrade* trade);
    // The InstructFilter line a stored instruct condition came from: its index and name,
    // or -1 and an empty name.
    int FindInstructEntry(const QString& conditionValue, QString* name = nullptr) const;

    // The status category of an order (display status number plus one, with the special
    // cases of part-cancelled, part-rejected, queued and split orders).
    int OrderCategory(const TzubOrder* order) const;

    // A status code that no other box stands for (status 0 aside) counts as "other".
    static constexpr quint16 kOtherBit = 0x8000;
    static constexpr int kOtherCategory = 18;
    bool IsOtherStatus(const TexchOrder* item) const;

    static const char* const kDefaultFilterText;
    // The status words of the text form and their bits, in the order they are written.
    static const QList<QPair<QString, quint16>>& StatusWords();
    // 1 sell, 0 buy, 255 for a word that names no side.
    static int ParseSideWord(const QString& word);

    QSet<int> FStatusSet;
    QString FField;
    QString FValue;
    QString FOperator;
    QString FMultiOperator;
    bool FEquals = true;
    quint16 FStatusMask = 0;
    QString FFilterText;
    QString FSourceFilter;
    double FApprovalLimitUp = -1;
    double FApprovalLimitDown = -1;
    bool FApprovalCategory = false;
    QStringList FConditions;
    bool FCompletedForFilled = false;
    bool FReadSourceFromText = false;
    bool FMultiFilterOn = false;
    QStringList FInstructFilters;

private:
    bool statusPasses(TexchOrder* item) const;
    bool sourcePasses(const TzubOrder* order) const;
    bool MatchOrderField(TzubOrder* order);
    bool MatchOrderConditions(TzubOrder* order);
    bool MatchExchOrderField(TexchOrder* exch);
    bool MatchTradeField(TzubTrade* trade);
    bool matchOrderFieldWith(TzubOrder* order, const QString& value);
    bool instructMatches(const TzubOrder* order, const QString& value) const;
    bool approvalMatches(TzubOrder* order, const QString& value) const;
    QString sourceAdjusted(const QString& value, bool add) const;

    bool InList(const QString& x, const QString& v);
    bool AtOrAfter(const QString& x, const QString& v);
    bool SymbolPrefixMatch(const QString& symbol, const QString& v);
    bool SideMatch(int side, const QString& v);
    bool ContainsAny(const QString& x, const QString& v);

    bool allConditions(const std::function<bool()>& test);
    void loadCondition(const QString& condition);
    bool anyEntry(const QString& v, const std::function<bool(const QString&)>& test);

    QStringList m_scratch;  // the list tests share it: Matches runs for every row
};
