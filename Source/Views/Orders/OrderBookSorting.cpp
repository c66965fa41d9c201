// Sorting of the order book's rows by a clicked title (with the secondary column when the
// user asked for one), the saved sort layout, and the four buttons that open the tree to
// a level. One convention for every path: "Ascend" puts the smaller values first.

#include "OrderBookFlyTreeView.h"

#include "MultiSortForm.h"
#include "OrderCompare.h"
#include "rtStringList.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

using namespace obk;

namespace {

// The tick and acknowledge columns sort by the text of their cells.
const QStringList kCellSorted = {"XCXL", "RCCANCEL", "XINAC", "RCINVACTIVATE", "XACT",
                                 "RCACTIVATE", "XREVS", "RCREVS", "X+1S", "RCC/R+1S",
                                 "X-1S", "RCC/R-1S", "ACKNOWLEDGE", "RACK"};

QString sortDirection(bool ascending) {
    return ascending ? QStringLiteral("Ascend") : QStringLiteral("Decend");
}

}  // namespace

void TOrderBookFlyTreeView::buildLevelButtons(QWidget* panel5) {
    auto* row = new QHBoxLayout(panel5);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    SearchBtn = new QPushButton(BookText("OrderBook", "Search"), panel5);
    SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    SearchBtn->setToolTip(BookText("OrderBook", "Search"));
    SearchBtn->setFocusPolicy(Qt::NoFocus);
    fitButtonToText(SearchBtn);
    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    row->addWidget(SearchBtn);
    struct Level {
        const char* name;
        const char* caption;
        const char* hint;
        int level;
        std::function<void()> show;
        QPushButton** button;
    };
    const Level levels[] = {
        {"ShowParentOrderBtn", "Parent", "Parent Order", 1, [this] { ShowParentOrderLevel(); }, &ShowParentOrderBtn},
        {"ShowOrderBtn", "Order", "Order", 1, [this] { ShowOrderLevel(); }, &ShowOrderBtn},
        {"ShowExchBtn", "Exch", "Exchange", 2, [this] { ShowExchangeLevel(); }, &ShowExchBtn},
        {"ShowTradeBtn", "Trade", "Trade", 3, [this] { ShowTradeLevel(); }, &ShowTradeBtn},
    };
    for (const Level& l : levels) {
        auto* b = new QPushButton(BookText("OrderBook", l.caption), panel5);
        b->setObjectName(QString::fromLatin1(l.name));
        b->setToolTip(BookText("OrderBook", l.hint));
        b->setFocusPolicy(Qt::NoFocus);
        fitButtonToText(b);
        connect(b, &QPushButton::clicked, this, [this, level = l.level, show = l.show] {
            FShowLevel = level;
            show();
        });
        row->addWidget(b);
        *l.button = b;
    }
}

// ---- tree levels ------------------------------------------------------------------------

void TOrderBookFlyTreeView::keepCurrentRow(const std::function<void()>& change) {
    rt::TTreeGridNode* current = OrderGrid->Selected();
    change();
    OrderGrid->NodesChanged();
    if (current && OrderGrid->GetRow(current) >= 0)
        OrderGrid->SetRow(OrderGrid->GetRow(current));
}

void TOrderBookFlyTreeView::ShowOrderLevel(const QString& orderNo) {
    keepCurrentRow([&] {
        std::function<void(TOrderBookNode*)> walk = [&](TOrderBookNode* n) {
            for (auto& c : n->Children) {
                // Groups and parent work orders open, so that every order has a row.
                const bool group = c->NodeKind == TOrderBookNode::nkGroup1 ||
                                   c->NodeKind == TOrderBookNode::nkGroup2;
                const bool parent = c->Order() && isParentWorkOrder(c->Order());
                c->Expanded = group || parent;
                walk(c.get());
            }
        };
        if (orderNo.isEmpty() || !FOrderRequestMode) {
            walk(m_root.get());
        }
        if (TOrderBookNode* node = orderNo.isEmpty() ? nullptr : FOrderNodes.value(orderNo))
            for (TOrderBookNode* p = node->Parent; p; p = p->Parent)
                p->Expanded = true;
    });
}

void TOrderBookFlyTreeView::ShowExchangeLevel() {
    keepCurrentRow([&] {
        std::function<void(TOrderBookNode*)> walk = [&](TOrderBookNode* n) {
            for (auto& c : n->Children) {
                c->Expanded = c->NodeKind != TOrderBookNode::nkExch;
                walk(c.get());
            }
        };
        walk(m_root.get());
    });
}

void TOrderBookFlyTreeView::ShowTradeLevel() {
    keepCurrentRow([&] {
        std::function<void(TOrderBookNode*)> walk = [&](TOrderBookNode* n) {
            for (auto& c : n->Children) {
                c->Expanded = true;
                walk(c.get());
            }
        };
        walk(m_root.get());
    });
}

void TOrderBookFlyTreeView::ExpandToTrade(const QString& tradeNo) {
    TOrderBookNode* trade = FindTradeNode(tradeNo);
    if (!trade)
        return;
    keepCurrentRow([&] {
        for (TOrderBookNode* p = trade->Parent; p; p = p->Parent)
            p->Expanded = true;
    });
}

void TOrderBookFlyTreeView::ToggleSelectedNode() {
    auto* node = static_cast<TOrderBookNode*>(OrderGrid->Selected());
    if (node && (node->NodeKind == TOrderBookNode::nkOrder || node->NodeKind == TOrderBookNode::nkExch))
        OrderGrid->Expand(node, !node->Expanded);
}

void TOrderBookFlyTreeView::GotoRow(const QString& key, int kind) {
    TOrderBookNode* node = nullptr;
    if (kind == 1) {
        if (FShowLevel == 0)
            ShowOrderLevel(key);
        node = FOrderNodes.value(key);
    } else if (kind == 3) {
        if (FShowLevel < 3)
            ExpandToTrade(key);
        node = FindTradeNode(key);
    }
    OrderGrid->ClearSelection();
    if (node && !node->Hidden && OrderGrid->GetRow(node) >= 0) {
        SelectNode(node);
        OrderGrid->SetRow(OrderGrid->GetRow(node));
    }
}

// ---- sorting ----------------------------------------------------------------------------

namespace {

struct SortEntry {
    TOrderBookNode* node;
    TzubOrder* order;
    size_t index;
};

// Sorts siblings through a list of their orders read out once, then puts the rows in
// that order: the comparisons touch no row and no std::function.
template <class Compare>
void sortSiblings(std::vector<std::unique_ptr<TOrderBookNode>>& children, std::vector<int>& order,
                  Compare compare) {
    std::vector<SortEntry> entries;
    entries.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        entries.push_back({children[i].get(), children[i]->Order(), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const SortEntry& x, const SortEntry& y) { return compare(x, y) < 0; });
    std::vector<std::unique_ptr<TOrderBookNode>> sorted;
    sorted.reserve(children.size());
    order.clear();
    order.reserve(children.size());
    for (const SortEntry& e : entries) {
        sorted.push_back(std::move(children[e.index]));
        order.push_back(int(e.index));
    }
    children.swap(sorted);
}

// How one key compares, the same for every row of a title click: a text, a number exactly
// (prices) or a number within 1e-7 (quantities), as TOrderCompare::CompareSortValues has it.
enum class KeyKind : unsigned char { Text, Exact, Tolerant };

// Texts in the order of QString::compare (case-sensitive): code unit by code unit, then the
// shorter first. In line: the book's keys are short (symbols, accounts), and a call across
// the library for each comparison cost more than the comparison.
inline int compareCodeUnits(const char16_t* a, quint32 na, const char16_t* b, quint32 nb) {
    const quint32 n = std::min(na, nb);
    for (quint32 i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// One key's value as an entry carries it: a number in 8 bytes; a text in 16, its first four
// code units (zeros past its end) as one number, which orders two texts as their code units
// do wherever the two differ, and where its characters lie with its length in the top 16
// bits. Most comparisons of a sort end at the first four units and read no characters.
template <KeyKind Kind>
struct KeySlot {
    static constexpr KeyKind kKind = Kind;
    double number;
};
template <>
struct KeySlot<KeyKind::Text> {
    static constexpr KeyKind kKind = KeyKind::Text;
    quint64 head;
    quint64 place;

    static constexpr quint64 kPointerBits = 48;
    const char16_t* chars() const {
        return reinterpret_cast<const char16_t*>(place & ((quint64(1) << kPointerBits) - 1));
    }
    quint32 size() const { return quint32(place >> kPointerBits); }
    // False for a text too long for the 16 bits, or characters beyond the 48 bits (then the
    // click sorts the general way).
    bool set(QStringView text) {
        const quint64 at = quint64(reinterpret_cast<quintptr>(text.utf16()));
        if (text.size() > 0xFFFF || (at >> kPointerBits) != 0)
            return false;
        head = 0;
        for (qsizetype i = 0; i < 4; ++i)
            head = head << 16 | (i < text.size() ? quint64(text.utf16()[i]) : 0);
        place = at | quint64(text.size()) << kPointerBits;
        return true;
    }
};

inline int compareSlots(const KeySlot<KeyKind::Text>& a, const KeySlot<KeyKind::Text>& b) {
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // The first units agree as far as both texts go: the rest decides.
    const quint32 m = std::min({4u, a.size(), b.size()});
    return compareCodeUnits(a.chars() + m, a.size() - m, b.chars() + m, b.size() - m);
}
inline int compareSlots(const KeySlot<KeyKind::Exact>& a, const KeySlot<KeyKind::Exact>& b) {
    return a.number > b.number ? 1 : (a.number < b.number ? -1 : 0);
}
inline int compareSlots(const KeySlot<KeyKind::Tolerant>& a, const KeySlot<KeyKind::Tolerant>& b) {
    const double d = a.number - b.number;
    return d >= -1e-7 && d <= 1e-7 ? 0 : (d > 0 ? 1 : -1);
}

// The keys' values and the row's place: 32 bytes for a number and a text.
template <KeyKind... Kinds>
struct KeyedEntry {
    std::tuple<KeySlot<Kinds>...> keys;
    unsigned index;
};

// How many rows ahead of the one read the sort asks for the next rows' values: the rows, their
// orders and the orders' texts lie scattered, and reading them one by one waited on memory
// for each.
constexpr size_t kReadAhead = 16;

// The entries of the last sort of their kinds and the rows' spare vector, kept for the next:
// a click over 25,000 rows needs 800 kB of entries, which made and cleared anew each click
// cost as much as a merge pass. Not in line: in line, the thread's storage was looked up
// again (a call into the loader) several times a row in the loops below.
template <class Entry>
[[gnu::noinline]] std::vector<Entry>& keptEntries() {
    thread_local std::vector<Entry> kept;
    return kept;
}
[[gnu::noinline]] std::vector<std::unique_ptr<TOrderBookNode>>& spareRows() {
    thread_local std::vector<std::unique_ptr<TOrderBookNode>> spare;
    return spare;
}

KeyKind kindOf(const TSortValue& v) {
    return !v.IsNumber ? KeyKind::Text : v.Exact ? KeyKind::Exact : KeyKind::Tolerant;
}

// The click's sort with its keys' kinds fixed at compile time: an entry holds only the values
// and a comparison tests no kind. The values travel with their rows through the sort, as a
// plain sort of the keys would have them, so a comparison reads nothing outside the two
// entries it compares (but the rest of two texts whose first units agree). The values are
// read (read(row, key, value)) straight into the entries. False, with the rows untouched,
// when a value cannot be read or is not of its key's kind.
template <KeyKind... Kinds, class Read, class Ahead>
bool sortAs(std::vector<std::unique_ptr<TOrderBookNode>>& children, Read read, Ahead ahead,
            bool ascending, std::vector<int>& order) {
    using Entry = KeyedEntry<Kinds...>;
    std::vector<Entry>& entries = keptEntries<Entry>();
    entries.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kReadAhead < children.size())
            ahead(i + kReadAhead);
        const auto readSlot = [&](auto& slot, size_t j) {
            TSortValue v;
            constexpr KeyKind kind = std::remove_reference_t<decltype(slot)>::kKind;
            if (!read(i, j, v) || kindOf(v) != kind)
                return false;
            if constexpr (kind == KeyKind::Text) {
                __builtin_prefetch(v.Text.utf16());  // the rest of a tie is read
                return slot.set(v.Text);
            } else {
                slot.number = v.Number;
                return true;
            }
        };
        bool read_ = true;
        std::apply(
            [&](auto&... values) {
                size_t j = 0;
                ((read_ = read_ && readSlot(values, j++)), ...);
            },
            entries[i].keys);
        if (!read_)
            return false;
        entries[i].index = unsigned(i);
    }
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry& x, const Entry& y) {
        const int r = std::apply(
            [&](const auto&... a) {
                return std::apply(
                    [&](const auto&... b) {
                        int c = 0;
                        (void)(((c = compareSlots(a, b)) != 0) || ...);
                        return c;
                    },
                    y.keys);
            },
            x.keys);
        return ascending ? r < 0 : r > 0;
    });
    std::vector<std::unique_ptr<TOrderBookNode>>& sorted = spareRows();
    sorted.clear();  // the rows' vector before the last sort, every row moved out
    sorted.reserve(children.size());
    order.clear();
    order.reserve(children.size());
    for (const Entry& e : entries) {
        sorted.push_back(std::move(children[e.index]));
        order.push_back(int(e.index));
    }
    children.swap(sorted);
    return true;
}

// One or two keys (a title click, with or without the secondary column): the first row's
// values give the keys' kinds, and the sort made for them runs.
template <size_t K, KeyKind... Known, class Read, class Ahead>
bool sortByValues(std::vector<std::unique_ptr<TOrderBookNode>>& children, Read read, Ahead ahead,
                  bool ascending, std::vector<int>& order) {
    if constexpr (sizeof...(Known) == K) {
        return sortAs<Known...>(children, read, ahead, ascending, order);
    } else {
        if (children.empty())
            return false;
        TSortValue v;
        if (!read(0, sizeof...(Known), v))
            return false;
        switch (kindOf(v)) {
            case KeyKind::Text:
                return sortByValues<K, Known..., KeyKind::Text>(children, read, ahead, ascending,
                                                                order);
            case KeyKind::Exact:
                return sortByValues<K, Known..., KeyKind::Exact>(children, read, ahead, ascending,
                                                                 order);
            case KeyKind::Tolerant:
                return sortByValues<K, Known..., KeyKind::Tolerant>(children, read, ahead,
                                                                    ascending, order);
        }
        return false;
    }
}

}  // namespace

// DR and CR compare by the order's statistic, an amount, not by a field.
int TOrderBookFlyTreeView::compareByKey(TzubOrder* a, TzubOrder* b, const TOrderSortKey& key) {
    if (key.Property == QLatin1String("RDebit") || key.Property == QLatin1String("RCredit"))
        return TOrderCompare::CompareSortValues({{}, GetStatValue(a, key.Property), true, false},
                                                {{}, GetStatValue(b, key.Property), true, false});
    return m_compare->CompareOrders(a, b, key);
}

void TOrderBookFlyTreeView::sortByKeys(std::vector<std::unique_ptr<TOrderBookNode>>& children,
                                       const QVector<TOrderSortKey>& keys, bool ascending,
                                       std::vector<int>& order) {
    // The keys' values are read once a row when every one is a plain field; otherwise the
    // orders are compared as they stand.
    // DR and CR sort by the order's statistic, an amount, not by its text.
    const auto isStat = [](const TOrderSortKey& key) {
        return key.Property == QLatin1String("RDebit") || key.Property == QLatin1String("RCredit");
    };
    const size_t k = size_t(keys.size());
    // One or two keys: read straight into the sorted entries.
    const std::array<bool, 2> stat = {k > 0 && isStat(keys[0]), k > 1 && isStat(keys[1])};
    const auto read = [&](size_t i, size_t j, TSortValue& v) {
        TzubOrder* order = children[i]->Order();
        if (!order)
            return false;  // other rows compare equal to every row: not keys
        if (stat[j]) {
            v.Number = GetStatValue(order, keys[int(j)].Property);
            v.IsNumber = true;
            v.Exact = false;
            return true;
        }
        return m_compare->ReadSortValue(order, keys[int(j)], v);
    };
    // The row after next, and the values of the next row's order.
    const auto ahead = [&](size_t i) {
        if (i + kReadAhead < children.size()) {
            const TOrderBookNode* next = children[i + kReadAhead].get();
            __builtin_prefetch(&next->NodeKind);
            __builtin_prefetch(&next->Record);
        }
        if (TzubOrder* order = children[i]->Order())
            for (size_t j = 0; j < k; ++j)
                __builtin_prefetch(TOrderCompare::SortValueAddress(order, keys[int(j)]));
    };
    if (k == 1 && sortByValues<1>(children, read, ahead, ascending, order))
        return;
    if (k == 2 && sortByValues<2>(children, read, ahead, ascending, order))
        return;
    std::vector<TSortValue> values(children.size() * k);
    bool preRead = true;
    for (size_t i = 0; i < children.size() && preRead; ++i) {
        TzubOrder* order = children[i]->Order();
        preRead = order != nullptr;  // other rows compare equal to every row: not keys
        if (order)
            for (size_t j = 0; j < k && preRead; ++j) {
                TSortValue& v = values[i * k + j];
                if (isStat(keys[int(j)])) {
                    v.Number = GetStatValue(order, keys[int(j)].Property);
                    v.IsNumber = true;
                    v.Exact = false;
                    continue;
                }
                preRead = m_compare->ReadSortValue(order, keys[int(j)], v);
            }
    }
    if (preRead) {
        sortSiblings(children, order, [&](const SortEntry& x, const SortEntry& y) {
            if (!x.order || !y.order)
                return 0;
            for (size_t j = 0; j < k; ++j)
                if (const int r = TOrderCompare::CompareSortValues(values[x.index * k + j], values[y.index * k + j]))
                    return ascending ? r : -r;
            return 0;
        });
        return;
    }
    sortSiblings(children, order, [&](const SortEntry& x, const SortEntry& y) {
        if (!x.order || !y.order)
            return 0;
        for (const TOrderSortKey& key : keys) {
            if (const int r = compareByKey(x.order, y.order, key))
                return ascending ? r : -r;
        }
        return 0;
    });
}

void TOrderBookFlyTreeView::sortRows(int kind) {
    m_sortKey = kCellSorted.contains(FSortColumn) ? TOrderSortKey() : m_compare->ResolveOrderProperty(FSortColumn);
    const int col = CellIndexOfColumn(FSortColumnIndex);
    // The rows follow the permutation the sort made, as blocks of the children as they stood.
    std::vector<rt::TTreeGridNode*> before;
    std::vector<int> order;
    auto run = [&](std::vector<std::unique_ptr<TOrderBookNode>>& children) {
        before.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            before[i] = children[i].get();
        order.clear();
        if (kind == 0) {
            sortSiblings(children, order, [&](const SortEntry& x, const SortEntry& y) {
                const int r = QString::compare(x.node->Cells.value(col), y.node->Cells.value(col));
                return FSortAscending ? r : -r;
            });
        } else {
            const QVector<TOrderSortKey> keys = kind == 1 ? QVector<TOrderSortKey>{m_sortKey} : m_multiKeys;
            if (kind == 1 && m_sortKey.Property.isEmpty())
                return;
            sortByKeys(children, keys, kind == 1 ? FSortAscending : FMultiSortAscending, order);
        }
    };
    // The sort only reorders siblings: the grid moves their rows rather than rebuilding all.
    // The current row stays on its order wherever the order goes.
    rt::TTreeGridNode* current = OrderGrid->Selected();
    OrderGrid->BeginUpdate();
    if (FGroupProperty1.isEmpty()) {
        run(m_root->Children);
        if (order.size() == before.size())
            OrderGrid->ChildrenPermuted(m_root.get(), before, order);
    } else {
        for (auto& first : m_root->Children)
            for (auto& second : first->Children) {
                run(second->Children);
                if (order.size() == before.size())
                    OrderGrid->ChildrenPermuted(second.get(), before, order);
            }
    }
    OrderGrid->EndUpdate();
    if (current && OrderGrid->GetRow(current) >= 0)
        OrderGrid->SetRow(OrderGrid->GetRow(current));
}

void TOrderBookFlyTreeView::SetMultiSortColumns(const QStringList& ids) {
    FMultiSortList.clear();
    m_multiKeys.clear();
    for (const QString& id : ids) {
        FMultiSortList.append(GetColumnProperty(id));
        // Tick columns compare equal here: the next property decides.
        if (!kCellSorted.contains(FMultiSortList.last()))
            m_multiKeys.append(m_compare->ResolveOrderProperty(FMultiSortList.last()));
    }
}

void TOrderBookFlyTreeView::SortByColumn(int column) {
    if (FUseSavedSort) {
        FUseSavedSort = false;
    } else {
        const QString id = FColumnOrder.value(column);
        const QString property = GetColumnProperty(id);
        if (property.isEmpty())
            return;
        if (property == FSortColumn)
            FSortAscending = !FSortAscending;
        FSortColumn = property;
        FSortColumnIndex = column;
    }
    const QString id = FColumnOrder.value(FSortColumnIndex);
    if (kCellSorted.contains(id) || kCellSorted.contains(FSortColumn)) {
        // Tick and acknowledge cells: the cell texts decide.
        sortRows(0);
    } else {
        sortRows(1);
    }
    FocusAfterAction();
}

void TOrderBookFlyTreeView::OrderGridTitleClick(int column) {
    if (FMultiSort || !FSortEnabled)
        return;
    FColumnSortedByClick = true;
    if (FSecondarySort) {
        FSortKind = 2;
        FSortColumnIndex = column;
        const QString id = FColumnOrder.value(column);
        const QString property = GetColumnProperty(id);
        if (property == FSortColumn)
            FSortAscending = !FSortAscending;
        FSortColumn = property;
        const QString secondary = FSecondarySortField;
        FMultiSortNames = id.compare(secondary, Qt::CaseInsensitive) == 0 || secondary.isEmpty()
                              ? QStringList{id}
                              : QStringList{id, secondary};
        FMultiSortAscending = FSortAscending;
        SetMultiSortColumns(FMultiSortNames);
        sortRows(2);
    } else {
        FSortKind = 1;
        SortByColumn(column);
    }
    zubLogMsg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                  QStringLiteral("  Sort Order Book(") +
                  (FTreeView ? QStringLiteral("Tree View") : QStringLiteral("Grid View")) +
                  QStringLiteral(")") + QStringLiteral(" by ") + FSortColumn + QLatin1Char(' ') +
                  sortDirection(FSortAscending),
              zubLogInfo);
}

void TOrderBookFlyTreeView::ShowMultiSort() {
    TMultiSortView dialog;
    bool chosen = false;
    dialog.MultiSortCaseEvent = [this, &chosen](bool multi, bool ascending, const QString& sorted,
                                                const QString& shown) {
        MultiSortChosen(multi, ascending, sorted, shown);
        chosen = true;
    };
    QStringList offered = FMultiShowNames.isEmpty() ? FColumnOrder : FMultiShowNames;
    for (const QString& id : std::as_const(FMultiSortNames))
        offered.removeAll(id);
    dialog.Execute(FMultiSort, FMultiSortAscending,
                   rt::joinCommaText(ColumnIdsToCaptions(FMultiSortNames)),
                   rt::joinCommaText(ColumnIdsToCaptions(offered)));
    if (FMultiSort && chosen) {
        FSortKind = 2;
        SetMultiSortColumns(FMultiSortNames);
        sortRows(2);
        keepCurrentRow([this] { SortChildRows(); });
    }
}

void TOrderBookFlyTreeView::MultiSortChosen(bool multiSort, bool ascending,
                                            const QString& sortCaptions,
                                            const QString& shownCaptions) {
    FMultiSort = multiSort;
    FMultiSortAscending = ascending;
    FMultiSortNames = CaptionsToColumnIds(rt::splitCommaText(sortCaptions));
    FMultiShowNames = CaptionsToColumnIds(rt::splitCommaText(shownCaptions));
    if (FMultiSort)
        zubLogMsg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                      QStringLiteral(" Multi-Sort Order Book(") +
                      (FTreeView ? QStringLiteral("Tree View") : QStringLiteral("Grid View")) +
                      QStringLiteral(") by ") + FMultiSortNames.join(QLatin1Char(',')) +
                      (FMultiSortAscending ? QStringLiteral(" Ascend") : QStringLiteral(" Descend")),
                  zubLogInfo);
}

QStringList TOrderBookFlyTreeView::GetSortOrder() const {
    if (FMultiSort) {
        QStringList lines{QStringLiteral("MultiSortCase=1")};
        if (FMultiSortAscending)
            lines << QStringLiteral("MultiSortAsc=1");
        lines << QStringLiteral("MultiShowNameList=") + rt::joinCommaText(FMultiShowNames)
              << QStringLiteral("MultiSortNameList=") + rt::joinCommaText(FMultiSortNames);
        return lines;
    }
    return {FSortColumn + (FSortAscending ? QStringLiteral(";ASC") : QStringLiteral(";DES"))};
}

void TOrderBookFlyTreeView::SetSortOrder(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    rt::TStringList values;
    values.SetText(lines.join(QLatin1Char('\n')));
    const QString view = FTreeView ? QStringLiteral("Tree View") : QStringLiteral("Grid View");
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (values.Values(QStringLiteral("MultiSortCase")) != QLatin1String("1")) {
        const QString first = lines.first();
        const int semi = first.indexOf(QLatin1Char(';'));
        FSortColumn = semi < 0 ? first : first.left(semi);
        FSortKind = 1;
        const QString id = FindColumnByProperty(FSortColumn);
        FSortColumnIndex = id.isEmpty() ? -1 : FColumnOrder.indexOf(id);
        FSortAscending = semi >= 0 && first.mid(semi + 1) == QLatin1String("ASC");
        if (FColumnSortedByClick)
            zubLogMsg(now + QStringLiteral(" (Loaddesktop)Sort Order Book(") + view + QStringLiteral(") by ") +
                          FSortColumn + QLatin1Char(' ') + sortDirection(FSortAscending),
                      zubLogInfo);
    } else {
        FMultiSort = true;
        if (values.Values(QStringLiteral("MultiSortAsc")) == QLatin1String("1"))
            FMultiSortAscending = true;
        FSortKind = 2;
        FMultiShowNames = FColumnIds;
        FMultiSortNames = rt::splitCommaText(values.Values(QStringLiteral("MultiSortNameList")));
        SetMultiSortColumns(FMultiSortNames);
        zubLogMsg(now + QStringLiteral(" (Loaddesktop)Multi-Sort Order Book(") + view + QStringLiteral(") by ") +
                      FMultiSortNames.join(QLatin1Char(',')) + QLatin1Char(' ') + sortDirection(FMultiSortAscending),
                  zubLogInfo);
    }
    ApplySort();
    if (FLoaded)
        keepCurrentRow([this] { SortChildRows(); });
}

void TOrderBookFlyTreeView::InsertSorted(TOrderBookNode* node) {
    TOrderBookNode* parent = node ? node->Parent : nullptr;
    TzubOrder* order = node ? node->Order() : nullptr;
    // Only the rows a sort run orders: the book's orders, not a parent's child orders.
    if (!parent || !order || (parent != m_root.get() && parent->NodeKind != TOrderBookNode::nkGroup2))
        return;
    const bool multi = FMultiSort || (FColumnSortedByClick && FSecondarySort);
    if (!multi && !FColumnSortedByClick)
        return;
    std::function<int(TOrderBookNode*)> compare;  // the new row against a sibling
    if (multi) {
        if (m_multiKeys.isEmpty())
            return;
        compare = [&](TOrderBookNode* other) {
            TzubOrder* o = other->Order();
            if (!o)
                return 0;
            for (const TOrderSortKey& key : m_multiKeys)
                if (const int r = compareByKey(order, o, key))
                    return FMultiSortAscending ? r : -r;
            return 0;
        };
    } else if (kCellSorted.contains(FSortColumn) || kCellSorted.contains(FColumnOrder.value(FSortColumnIndex))) {
        const int col = CellIndexOfColumn(FSortColumnIndex);
        compare = [&, col](TOrderBookNode* other) {
            const int r = QString::compare(node->Cells.value(col), other->Cells.value(col));
            return FSortAscending ? r : -r;
        };
    } else {
        const TOrderSortKey key = m_compare->ResolveOrderProperty(FSortColumn);
        if (key.Property.isEmpty())
            return;
        compare = [&, key](TOrderBookNode* other) {
            TzubOrder* o = other->Order();
            if (!o)
                return 0;
            const int r = compareByKey(order, o, key);
            return FSortAscending ? r : -r;
        };
    }
    std::unique_ptr<TOrderBookNode> taken = parent->Take(node);
    auto& siblings = parent->Children;
    // The siblings are in sort order. The halving search below is the book's own rule for
    // ties, which users see: a new order equal to a probed row goes before it, except at
    // the last position left in the range, where it goes after it (an order equal to the
    // only row of a one-row book comes second). `before` is positive when the new order
    // belongs in front of the probed row.
    std::size_t at = siblings.size();
    if (!siblings.empty()) {
        std::size_t low = 0;
        std::size_t high = siblings.size() - 1;
        for (;;) {
            const std::size_t m = (low + high) / 2;
            const int before = -compare(siblings[m].get());
            if (m == high) {
                at = before > 0 ? m : m + 1;
                break;
            }
            if (m == low && before != 0) {
                if (before > 0)
                    --high;
                else
                    ++low;
            } else if (before < 0) {
                low = m;
            } else if (before > 0) {
                high = m;
            } else {
                at = m;
                break;
            }
        }
    }
    taken->Parent = parent;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(taken));
}

void TOrderBookFlyTreeView::ApplySort() {
    if (!FLoaded)
        return;
    if (FMultiSort || (FColumnSortedByClick && FSecondarySort)) {
        if (!FMultiSort) {
            FSortKind = 2;
            const QString id = FColumnOrder.value(FSortColumnIndex);
            const QString secondary = FSecondarySortField;
            FMultiSortNames = id.compare(secondary, Qt::CaseInsensitive) == 0 || secondary.isEmpty()
                                  ? QStringList{id}
                                  : QStringList{id, secondary};
            FMultiSortAscending = FSortAscending;
            SetMultiSortColumns(FMultiSortNames);
        }
        sortRows(2);
    } else if (FColumnSortedByClick) {
        sortRows(1);
    }
}
