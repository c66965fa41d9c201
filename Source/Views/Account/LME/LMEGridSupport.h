#pragma once

#include "colList.h"
#include "rtTreeGrid.h"

#include <QString>

#include <vector>

// The column sets of the LME and forward grids: the default table of a view, the current
// columns built from it or from a stored layout, and the grid columns made from those.
struct TLMEColumn {
    int id;
    const char* caption;
    int width;
    int align;  // 0 right, 1 left, 2 centred
};

class TLMEColumnSet {
public:
    explicit TLMEColumnSet(std::vector<TLMEColumn> defaults) : m_defaults(std::move(defaults)) {}

    // The default column set.
    void Reset();
    // The stored columns in their order, by id, with the table's captions and each stored
    // width, alignment and style; ids the table does not know are dropped. The required
    // column is added when missing. False (nothing changed) when the text holds no column.
    bool Restore(const QString& stored, const TLMEColumn& required);
    // The definitions with the widths the grid shows now.
    QString Write(const rt::TTreeGrid* grid) const;
    // Grid columns of the current set; the field of each is its place in the default table.
    // leftOnNonZero: any non-zero alignment value draws left (else 0 right, 1 left, 2 centred).
    void Apply(rt::TTreeGrid* grid, bool leftOnNonZero, const QString& treeColumnCaption = {}) const;
    // Follows a column the user dragged.
    void Move(int from, int to);

    int FieldOf(int id) const;
    int ColumnOf(int id) const;  // place among the current columns, -1 when not shown
    int IdAt(int column) const;
    int Count() const { return m_current.getCount(); }
    int DefaultCount() const { return int(m_defaults.size()); }
    const TcolList& Current() const { return m_current; }
    void SetCaption(int id, const QString& caption);

private:
    std::vector<TLMEColumn> m_defaults;
    TcolList m_current;
};

// A change opens one grid update and a view timer's tick closes it, so a busy grid repaints
// at most once a tick.
class TBatchedGridUpdate {
public:
    explicit TBatchedGridUpdate(rt::TTreeGrid* grid = nullptr) : m_grid(grid) {}
    void SetGrid(rt::TTreeGrid* grid) { m_grid = grid; }
    void Touch();
    // Ends the open update; true when one was open.
    bool Tick();
    bool Pending() const { return m_pending; }

private:
    rt::TTreeGrid* m_grid;
    bool m_pending = false;
};

// Preference defaultprecision and AmountPrecision read again; true when either changed.
bool ReadLMEPrecisions(int& precision, int& amountPrecision);
// Whether a trade of an account passes a view's filters: the account when one is set, else
// the account's user when one is set.
bool LMETradePasses(const QString& tradeAccount, const QString& accountFilter, const QString& userFilter);

// Quantities as aligned numbers without their padding.
QString LMEQtyText(double value);
// Empty within 1e-6 of zero.
QString LMEQtyTextOrEmpty(double value);
QString LMEPriceText(int precision, double value);
