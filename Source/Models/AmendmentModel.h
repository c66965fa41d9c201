#pragma once

#include <QString>

#include <memory>
#include <vector>

class TexchOrder;

// One audit-trail row of an order.
struct TAmendmentData {
    QString Seq;
    QString Action;
    QString TimeStamp;
    QString UserNo;
    double Quantity = 0;
    double LimitPrice = 0;
    double Price1 = 0;  // the stop price; 0 when the row has none
};

// The rows in arrival order, under their sequence texts (duplicates kept); owns the rows.
class TAmendmentList {
public:
    void Clear() { m_rows.clear(); }
    void Add(std::unique_ptr<TAmendmentData> row) { m_rows.push_back(std::move(row)); }
    int Count() const { return int(m_rows.size()); }
    TAmendmentData* GetItem(int index) const { return m_rows.at(size_t(index)).get(); }
    // The first row of the sequence text (any case), or nullptr.
    TAmendmentData* Find(const QString& seq) const;

private:
    std::vector<std::unique_ptr<TAmendmentData>> m_rows;
};

// How an order was amended; the base loads nothing.
class TAmendmentHistory {
public:
    virtual ~TAmendmentHistory() = default;
    TAmendmentData* Find(const QString& seq) const { return Amendments.Find(seq); }
    virtual void Load(TexchOrder* order);

    TAmendmentList Amendments;
};
