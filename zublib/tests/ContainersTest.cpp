#include "zubContainers.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

int a = 1, b = 2, c = 3;

}  // namespace

TEST(ElHashList, KeepsOrderAndFirstItemOfAKey) {
    TElHashList list;
    list.AddItem("x", &a);
    list.AddItem("y", &b);
    list.AddItem("x", &c);  // present: ignored
    list.InsertItem(0, "z", &c);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem("x"), &a);
    EXPECT_EQ(list.GetItem("X"), nullptr);  // case-sensitive by default
    EXPECT_EQ(list.GetByIndex(0), &c);
    EXPECT_EQ(list.GetIndex("y"), 2);
    EXPECT_EQ(list.GetIndex("nope"), -1);
    EXPECT_THROW(list.GetByIndex(3), EListError);
    EXPECT_THROW(list.InsertItem(5, "w", &a), EListError);
    EXPECT_EQ(list.GetItem("w"), nullptr);  // a refused position stores nothing
}

TEST(ElHashList, DeleteFollowsItemReferencesNotKeys) {
    TElHashList list;
    list.AddItem("first", &a);
    list.AddItem("other", &b);
    list.AddItem("second", &a);  // same reference under a second key
    list.DeleteItem("second");
    // The first position holding &a goes, so "other" moves to position 0.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetByIndex(0), &b);
    EXPECT_EQ(list.GetByIndex(1), &a);
    EXPECT_EQ(list.GetItem("first"), &a);

    try {
        list.DeleteItem("second");
        FAIL() << "deleting an absent key must raise";
    } catch (const EContainerError& e) {
        EXPECT_EQ(e.message(), "Hash table: Could not find key to delete");
    }
    EXPECT_EQ(list.Count(), 2);
}

TEST(ElHashList, TableOnlyDeleteAndIgnoreCase) {
    TElHashList list;
    list.AddItem("Abc", &a);
    list.AddItem("def", &b);
    list.Delete("def");
    EXPECT_EQ(list.GetItem("def"), nullptr);
    EXPECT_EQ(list.GetByIndex(1), &b);  // the order still holds it
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(list.Delete("def"), EContainerError);

    list.htlSetIgnoreCase(true);
    EXPECT_EQ(list.GetItem("ABC"), &a);
    EXPECT_EQ(list.GetIndex("abc"), 0);
    list.AddItem("aBC", &c);  // the same key now
    EXPECT_EQ(list.Count(), 1);
}

TEST(QuickHash, HashFunctions) {
    // h = h * 31 + c over UTF-16 code units.
    EXPECT_EQ(HashBKDR("abc"), quint32(('a' * 31 + 'b') * 31 + 'c'));
    EXPECT_EQ(HashBKDR(""), 0u);
    // Long keys exercise the high-nibble folding.
    const QString longKey = QStringLiteral("0123456789abcdefghij");
    EXPECT_LT(HashELF(longKey), 0x10000000u);  // the top nibble is folded away
    EXPECT_LT(HashPJW(longKey), 0x10000000u);
}

TEST(QuickHash, TableSizesArePrimesNeverBelowEleven) {
    const std::pair<int, int> cases[] = {
        {0, 11},  {5, 11},      {53, 53},     {106, 107},
        {54, 59}, {4098, 4099}, {4100, 4111}, {20000000, 20000001}};
    for (auto [requested, expected] : cases) {
        EXPECT_EQ(zubHashTableSize(requested), expected) << requested;
    }
}

TEST(QuickHash, GrowsAndShrinksWithTheLoad) {
    TQuickHash table;
    EXPECT_EQ(table.TableSize(), 53);
    int data[40];
    for (int i = 0; i < 36; ++i)
        ASSERT_TRUE(table.AddItem(QString("key%1").arg(i), &data[i]));
    EXPECT_EQ(table.TableSize(), 107);  // 36 * 3 > 53 * 2
    EXPECT_FALSE(table.AddItem("key5", &data[0]));
    for (int i = 35; i >= 17; --i)
        ASSERT_TRUE(table.DeleteItem(QString("key%1").arg(i)));
    EXPECT_EQ(table.Count(), 17);
    EXPECT_EQ(table.TableSize(), 53);  // 17 * 6 < 107
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(table.Examine(QString("key%1").arg(i)), &data[i]);
    EXPECT_FALSE(table.DeleteItem("key30"));

    void* found = &a;
    EXPECT_FALSE(table.Search("missing", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(table.UpdateItem("key1", &a));
    EXPECT_TRUE(table.UpdateItem("brand-new", &b));
    EXPECT_TRUE(table.Search("key1", found));
    EXPECT_EQ(found, &a);
    EXPECT_EQ(table.Examine("brand-new"), &b);
}

TEST(QuickHash, IntegerKeysSurviveGrowthShrinkingAndDeletedMarks) {
    TQuickHash table;
    int data[200];
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(table.AddItem(i * 7 - 300, &data[i]));
    for (int i = 0; i < 200; i += 2)
        ASSERT_TRUE(table.DeleteItem(i * 7 - 300));
    for (int i = 1; i < 200; i += 2)
        EXPECT_EQ(table.Examine(i * 7 - 300), &data[i]) << i;
    for (int i = 1; i < 200; i += 2)
        ASSERT_TRUE(table.DeleteItem(i * 7 - 300));
    EXPECT_EQ(table.Count(), 0);

    // An emptied table keeps no deleted marks: a new key lands in its home slot, which the
    // cursor walk shows as the only slot in use.
    TQuickHash small;
    small.AddItem(QStringLiteral("a"), &a);
    small.DeleteItem(QStringLiteral("a"));
    small.AddItem(QStringLiteral("a"), &b);
    void* item = nullptr;
    int cursor = 0;
    ASSERT_TRUE(small.NextItem(item, cursor));
    EXPECT_EQ(cursor, int(HashBKDR("a") % 53) + 1);
    EXPECT_FALSE(small.NextItem(item, cursor));
}

TEST(QuickHash, IgnoreCaseAndHashFunctionRebuildKeepEntries) {
    TQuickHash table;
    for (int i = 0; i < 20; ++i)
        table.AddItem(QString("Name%1").arg(i), &a);
    table.AddItem("ABC", &b);
    EXPECT_EQ(table.Examine("abc"), nullptr);
    table.htlSetIgnoreCase(true);
    EXPECT_EQ(table.Examine("abc"), &b);
    EXPECT_EQ(table.Examine("name7"), &a);
    table.htlSetHashFunction(HashELF);
    table.htlSetHashFunction(nullptr);  // ignored
    EXPECT_EQ(table.HashFunction(), &HashELF);
    EXPECT_EQ(table.Examine("aBc"), &b);
    EXPECT_EQ(table.Count(), 21);
    table.htlSetTableSize(2);  // never below what the entries need
    EXPECT_EQ(table.Examine("NAME19"), &a);
    EXPECT_GE(table.TableSize() * 2, table.Count() * 3);
}

TEST(QuickHash, DataOwnerDisposesOnClearAndCopies) {
    QStringList disposed;
    auto dispose = [&](void* p) {
        disposed << *static_cast<QString*>(p);
        delete static_cast<QString*>(p);
    };
    {
        TQuickHash owner(true);
        owner.DisposeData = dispose;
        owner.DupData = [](void* p) -> void* {
            return new QString(*static_cast<QString*>(p) + "'");
        };
        owner.AddItem("one", new QString("1"));
        owner.AddItem("two", new QString("2"));
        auto* kept = new QString("3");
        owner.AddItem("three", kept);
        owner.DeleteItem("three");  // never disposed by a delete
        delete kept;

        TQuickHash copy(owner, true);
        EXPECT_EQ(*static_cast<QString*>(copy.Examine("one")), "1'");
        copy.Clear();
        disposed.sort();
        EXPECT_EQ(disposed, QStringList({"1'", "2'"}));
        disposed.clear();
    }
    disposed.sort();
    EXPECT_EQ(disposed, QStringList({"1", "2"}));  // the owner's destruction

    TQuickHash noCallback(true);
    noCallback.AddItem("x", &a);
    try {
        noCallback.Clear();
        FAIL();
    } catch (const EContainerError& e) {
        EXPECT_EQ(e.message(), "No DisposeData function has been supplied");
    }
    noCallback.DeleteItem("x");

    struct OtherContainer : TAbstractContainer {};
    try {
        TQuickHash bad(OtherContainer{}, false);
        FAIL();
    } catch (const EContainerError& e) {
        EXPECT_EQ(e.message(), "Incompatible source for Clone operation");
    }
}

TEST(QuickHash, ThreadsafeVariantHandsOutItsTable) {
    TThreadsafeQuickHash locked;
    locked.AcquireAccess().AddItem(7, &a);
    locked.ReleaseAccess();
    EXPECT_EQ(locked.AcquireAccess().Examine(7), &a);
    locked.ReleaseAccess();
}

TEST(ElHashList, SwitchingIgnoreCaseOffFindsKeysInTheirOwnCaseAgain) {
    TElHashList list;
    list.AddItem("Abc", &a);
    list.AddItem("def", &b);
    list.htlSetIgnoreCase(true);
    list.AddItem("GHI", &c);
    list.htlSetIgnoreCase(false);
    EXPECT_EQ(list.GetItem("Abc"), &a);
    EXPECT_EQ(list.GetItem("def"), &b);
    EXPECT_EQ(list.GetItem("GHI"), &c);
    EXPECT_EQ(list.GetItem("ABC"), nullptr);
    EXPECT_EQ(list.GetIndex("def"), 1);
    list.DeleteItem("Abc");
    EXPECT_EQ(list.Count(), 2);

    // Keys that differ only in case: switching on keeps the first stored of them.
    TElHashList twins;
    twins.AddItem("k", &a);
    twins.AddItem("K", &b);
    twins.htlSetIgnoreCase(true);
    EXPECT_EQ(twins.GetItem("k"), &a);
    EXPECT_EQ(twins.Count(), 1);
}

TEST(QuickHash, AnOwningCopyWithoutDupDataIsRefused) {
    // Both tables would dispose of the same data.
    int disposed = 0;
    TQuickHash owner(true);
    owner.DisposeData = [&](void* p) {
        ++disposed;
        delete static_cast<QString*>(p);
    };
    owner.AddItem("one", new QString("1"));
    try {
        TQuickHash copy(owner, true);
        FAIL();
    } catch (const EContainerError& e) {
        EXPECT_EQ(e.message(), "No DupData function has been supplied");
    }
    EXPECT_EQ(disposed, 0);
    TQuickHash view(owner, false);  // a copy that owns nothing may share
    EXPECT_EQ(view.Examine("one"), owner.Examine("one"));
}

// Small tables search a short list and large ones a hash; both must behave alike, also as a
// table grows from one form into the other.
TEST(ElHashList, ShortAndLongTablesBehaveAlike) {
    for (int n : {3, 8, 9, 40}) {
        SCOPED_TRACE(n);
        TElHashList list;
        std::vector<int> items(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            list.AddItem(QStringLiteral("Key%1").arg(i), &items[size_t(i)]);
        list.AddItem(QStringLiteral("Key0"), &items[1]);  // a present key keeps its item
        EXPECT_THROW(list.InsertItem(n + 1, QStringLiteral("New"), &a), EListError);
        ASSERT_EQ(list.Count(), n);
        EXPECT_EQ(list.GetItem(QStringLiteral("New")), nullptr);  // nor a refused position
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(list.GetItem(QStringLiteral("Key%1").arg(i)), &items[size_t(i)]);
            EXPECT_EQ(list.GetIndex(QStringLiteral("Key%1").arg(i)), i);
            EXPECT_EQ(list.GetByIndex(i), &items[size_t(i)]);
        }
        EXPECT_EQ(list.GetItem(QStringLiteral("key1")), nullptr);
        list.htlSetIgnoreCase(true);
        EXPECT_EQ(list.GetItem(QStringLiteral("KEY1")), &items[1]);
        list.DeleteItem(QStringLiteral("key1"));
        EXPECT_EQ(list.Count(), n - 1);
        EXPECT_EQ(list.GetItem(QStringLiteral("Key1")), nullptr);
        EXPECT_EQ(list.GetIndex(QStringLiteral("Key2")), 1);
        EXPECT_THROW(list.Delete(QStringLiteral("Key1")), EContainerError);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.AddItem(QStringLiteral("Key5"), &items[0]);
        EXPECT_EQ(list.GetItem(QStringLiteral("key5")), &items[0]);
    }
}

// A large table moves entries when a key goes (probe runs close up, the last entry fills
// the gap), so after every removal each remaining key must still find its own item.
// A large table spreads its keys by their letters and keeps running numbers side by side;
// every shape of key must still be found through removals and refills: scattered numbers,
// numbers running on under a few prefixes and suffixes (runs of eight share their slots),
// the same number with its letters on either side or with leading zeros, digit runs longer
// than a number's nine digits, and keys without a digit.
TEST(ElHashList, LargeTableFindsEveryKeyThroughRemovalsAndRefills) {
    const std::vector<std::pair<const char*, std::function<QString(int)>>> shapes = {
        {"scattered", [](int i) { return QStringLiteral("R%1").arg(i * 7919 % 1000); }},
        {"running", [](int i) { return QStringLiteral("T%1%2").arg(i / 2).arg(i % 2 ? "b" : "a"); }},
        {"prefixes", [](int i) { return QStringLiteral("%1%2").arg(QChar(u'A' + i % 3)).arg(i / 3); }},
        {"letters around", [](int i) {
             const QString n = QString::number(i / 3);
             return i % 3 == 0 ? "A" + n + "B" : i % 3 == 1 ? "AB" + n : n + "AB";
         }},
        {"leading zeros", [](int i) { return "O" + QString(i % 4, u'0') + QString::number(i / 4); }},
        {"long digit runs", [](int i) { return QStringLiteral("2026123100000%1").arg(i, 4, 10, QChar(u'0')); }},
        {"no digits", [](int i) {
             QString k;
             for (int v = i + 1; v > 0; v /= 26)
                 k += QChar(u'a' + v % 26);
             return k;
         }},
    };
    constexpr int n = 300;
    for (const auto& [shape, key] : shapes) {
        SCOPED_TRACE(shape);
        TElHashList list;
        std::vector<int> items(static_cast<size_t>(n));
        QHash<QString, void*> expected;
        for (int i = 0; i < n; ++i) {
            list.AddItem(key(i), &items[size_t(i)]);
            expected.insert(key(i), &items[size_t(i)]);
        }
        ASSERT_EQ(list.Count(), int(expected.size()));
        for (int i = 0; i < n; i += 3) {
            if (!expected.contains(key(i)))
                continue;
            if (i % 2)
                list.DeleteItem(key(i));
            else
                list.Delete(key(i));  // the table only
            expected.remove(key(i));
            if (i % 10 == 0) {
                list.AddItem(key(i), &items[size_t(i)]);  // back again
                expected.insert(key(i), &items[size_t(i)]);
            }
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(list.GetItem(key(i)), expected.value(key(i))) << key(i).toStdString();
        EXPECT_EQ(list.GetItem(QStringLiteral("absent 1")), nullptr);
        list.Clear();
        EXPECT_EQ(list.GetItem(key(1)), nullptr);
        list.AddItem(key(1), &a);
        EXPECT_EQ(list.GetItem(key(1)), &a);
        EXPECT_EQ(list.Count(), 1);
    }
}

// A table keeps its order in its entries and makes its own list only when the two part (a
// place in the middle, a key taken off the table alone, one item under two keys, a key other
// than the last taken off an indexed table), and its first entries live in the table itself.
// Random operations on a few keys and items, across the inline, the short and the long form,
// must read exactly as the plain model of an ordered list beside a key table does.
static void readsAsAnOrderedListBesideAKeyTable(int keyCount, bool plainOnly) {
    struct Model {
        std::vector<void*> order;
        QHash<QString, void*> keys;
        int indexOf(void* item) const {
            const auto it = std::find(order.begin(), order.end(), item);
            return it == order.end() ? -1 : int(it - order.begin());
        }
    };
    int items[6] = {};
    QStringList pool;
    for (int i = 0; i < keyCount; ++i)
        pool << QStringLiteral("K%1").arg(i);
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        TElHashList list;
        Model model;
        for (int step = 0; step < 120; ++step) {
            const QString key = pool[int(next(quint32(pool.size())))];
            void* item = &items[next(6)];
            quint32 op = next(round % 4 == 0 ? 10 : 7);  // some rounds clear often
            if (plainOnly && (op == 3 || op == 6))
                --op;  // an add or a delete instead
            if (op <= 2) {
                if (op == 2) {
                    // Tells the item the key held, or nullptr once it stored this one.
                    ASSERT_EQ(list.AddItemOrGet(key, item), model.keys.value(key, nullptr));
                } else {
                    list.AddItem(key, item);
                }
                if (!model.keys.contains(key)) {
                    model.keys.insert(key, item);
                    model.order.push_back(item);
                }
            } else if (op == 3) {
                const int index = int(next(quint32(model.order.size() + 2)));
                if (model.keys.contains(key)) {
                    list.InsertItem(index, key, item);  // present: nothing happens
                } else if (index > int(model.order.size())) {
                    EXPECT_THROW(list.InsertItem(index, key, item), EListError);
                } else {
                    list.InsertItem(index, key, item);
                    model.keys.insert(key, item);
                    model.order.insert(model.order.begin() + index, item);
                }
            } else if (op == 4 || op == 5) {
                if (!model.keys.contains(key)) {
                    EXPECT_THROW(list.DeleteItem(key), EContainerError);
                    continue;
                }
                list.DeleteItem(key);
                const int pos = model.indexOf(model.keys.take(key));
                if (pos >= 0)
                    model.order.erase(model.order.begin() + pos);
            } else if (op == 6) {
                if (model.keys.remove(key) == 0) {
                    EXPECT_THROW(list.Delete(key), EContainerError);
                } else {
                    list.Delete(key);  // the order keeps the item
                }
            } else {
                list.Clear();
                model = Model();
            }
            ASSERT_EQ(list.Count(), int(model.keys.size()));
            for (int i = 0; i < int(model.order.size()); ++i)
                ASSERT_EQ(list.GetByIndex(i), model.order[size_t(i)]) << "step " << step;
            EXPECT_THROW(list.GetByIndex(int(model.order.size())), EListError);
            for (const QString& k : pool) {
                void* held = model.keys.value(k, nullptr);
                ASSERT_EQ(list.GetItem(k), held) << k.toStdString() << " step " << step;
                ASSERT_EQ(list.GetIndex(k), held ? model.indexOf(held) : -1)
                    << k.toStdString() << " step " << step;
            }
        }
    }
}

TEST(ElHashList, ReadsAsAnOrderedListBesideAKeyTable) {
    {
        SCOPED_TRACE("fourteen keys, every operation");
        readsAsAnOrderedListBesideAKeyTable(14, false);
    }
    {
        // Adds, deletes and clears over three keys: a table mostly stays inline, leaves it by
        // growing alone and is emptied and refilled at every size.
        SCOPED_TRACE("three keys, adds and deletes");
        readsAsAnOrderedListBesideAKeyTable(3, true);
    }
    {
        // The same over forty keys: an indexed table reads its order from its entries until a
        // key other than the last goes, and again once cleared.
        SCOPED_TRACE("forty keys, adds and deletes");
        readsAsAnOrderedListBesideAKeyTable(40, true);
    }
}

// While case does not count the keys as given are kept beside the entries, and they move with
// them when a key goes: switched off again, short and long tables find each remaining key in
// its own case only.
TEST(ElHashList, KeysKeepTheirCaseThroughRemovalsWhileCaseDoesNotCount) {
    for (int n : {5, 30}) {
        SCOPED_TRACE(n);
        TElHashList list;
        std::vector<int> items(size_t(n) + 1);
        const auto key = [](int i) {
            return (i % 2 ? QStringLiteral("Ab%1") : QStringLiteral("aB%1")).arg(i);
        };
        list.htlSetIgnoreCase(true);
        for (int i = 0; i < n; ++i)
            list.AddItem(key(i), &items[size_t(i)]);
        for (int i = 0; i < n; i += 3)
            list.DeleteItem(key(i).toUpper());
        list.AddItem(QStringLiteral("Late"), &items[size_t(n)]);
        list.htlSetIgnoreCase(false);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(list.GetItem(key(i)), i % 3 ? &items[size_t(i)] : nullptr) << i;
            EXPECT_EQ(list.GetItem(key(i).toUpper()), nullptr) << i;
        }
        EXPECT_EQ(list.GetItem(QStringLiteral("Late")), &items[size_t(n)]);
        EXPECT_EQ(list.GetItem(QStringLiteral("LATE")), nullptr);
    }
}
