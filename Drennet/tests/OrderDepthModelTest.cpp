#include "OrderDepthInfo.h"

#include "rtSysUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ModelRecord {
    const char *id, *qty, *price, *level;
    int type;
};

struct ModelSums {
    const char* price;
    int orders, qty, combo;
    const char* level;
    int levelOrders, levelQty, levelCombo;
};

struct ModelCase {
    const char* name;
    std::vector<ModelRecord> records;
    std::vector<ModelSums> expected;  // in the order of the model
};

class OrderDepthModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(OrderDepthModel, SumsByPriceAndBucket) {
    TOrderDepthInfo side;
    for (const ModelRecord& r : GetParam().records)
        side.addPriceEnty(r.id, r.qty, r.price, r.level, r.type);
    const auto& prices = side.PriceEntry();
    ASSERT_EQ(prices.Count(), int(GetParam().expected.size()));
    for (int i = 0; i < prices.Count(); ++i) {
        const ModelSums& e = GetParam().expected[size_t(i)];
        const TPriceEntry* p = prices.GetByIndex(i);
        SCOPED_TRACE(e.price);
        EXPECT_EQ(p->Price(), e.price);
        EXPECT_EQ(p->OrderSum(), e.orders);
        EXPECT_EQ(p->QtySum(), e.qty);
        EXPECT_EQ(p->ComboSum(), e.combo);
        const TQtyEntry* b = p->QtyLevelHashList().find(e.level);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->OrderSum(), e.levelOrders);
        EXPECT_EQ(b->QtySum(), e.levelQty);
        EXPECT_EQ(b->ComboSum(), e.levelCombo);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderDepthModel,
    ::testing::Values(ModelCase{"ComboQuantityCountsApart",
                                {{"A1", "5", "100", "8", 0}, {"A2", "7", "100", "8", 3}},
                                {{"100", 2, 12, 7, "8", 2, 12, 7}}},
                      // A repeated order id counts once in its bucket and every time in its price.
                      ModelCase{"RepeatedOrderId",
                                {{"A1", "5", "100", "8", 0}, {"A1", "5", "100", "8", 0}},
                                {{"100", 2, 10, 0, "8", 1, 5, 0}}},
                      // First arrival decides the order; prices are texts, so 100 and 100.0 differ.
                      ModelCase{"OrderOfArrivalAndTextPrices",
                                {{"1", "1", "101", "8", 0},
                                 {"2", "2", "100", "8", 0},
                                 {"3", "3", "102", "9", 0},
                                 {"4", "4", "100.0", "8", 0}},
                                {{"101", 1, 1, 0, "8", 1, 1, 0},
                                 {"100", 1, 2, 0, "8", 1, 2, 0},
                                 {"102", 1, 3, 0, "9", 1, 3, 0},
                                 {"100.0", 1, 4, 0, "8", 1, 4, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Books of one side as the order-depth server sends them, one after another, applied to one
// kept side by difference: after each, the side holds what a side built from that book alone
// holds, and its price sums are the test's own ledger of the book.
struct BookRecord {
    const char *id, *qty, *price;
    int type;
};
using SideBook = std::vector<BookRecord>;

struct BookStepsCase {
    const char* name;
    std::vector<SideBook> books;
};

// The bucket of a quantity, as the enhanced frame picks it for a bid.
QString bucketOf(int q) {
    return q < 0     ? QString()
           : q <= 5  ? QStringLiteral("8")
           : q <= 50 ? QStringLiteral("9")
                     : QStringLiteral("10");
}

// Everything the side shows, in its order: prices, their buckets and the buckets' orders.
std::string describe(const TOrderDepthInfo& side) {
    std::ostringstream out;
    for (int i = 0; i < side.PriceEntry().Count(); ++i) {
        const TPriceEntry* p = side.PriceEntry().GetByIndex(i);
        out << p->Price().toStdString() << ' ' << p->OrderSum() << '/' << p->QtySum() << '/'
            << p->ComboSum() << " [";
        for (int l = 0; l < p->QtyLevelHashList().Count(); ++l) {
            const TQtyEntry* b = p->QtyLevelHashList().GetByIndex(l);
            out << " " << b->Level().toStdString() << ':' << b->OrderSum() << '/' << b->QtySum()
                << '/' << b->ComboSum() << " {";
            for (int o = 0; o < b->SpreadInfoHashList().Count(); ++o) {
                const TSpreadInfo* s = b->SpreadInfoHashList().GetByIndex(o);
                out << ' ' << s->OrderID().toStdString() << '=' << s->Qty().toStdString() << '@'
                    << s->Price().toStdString() << '#' << s->OrderType();
            }
            out << " }";
        }
        out << " ]\n";
    }
    return out.str();
}

std::string priceSums(const TOrderDepthInfo& side) {
    std::ostringstream out;
    for (int i = 0; i < side.PriceEntry().Count(); ++i) {
        const TPriceEntry* p = side.PriceEntry().GetByIndex(i);
        out << p->Price().toStdString() << ' ' << p->OrderSum() << '/' << p->QtySum() << '/'
            << p->ComboSum() << '\n';
    }
    return out.str();
}

// The ledger: each price in the order it first comes, every record counted.
std::string ledgerOf(const SideBook& book) {
    std::vector<std::string> order;
    std::map<std::string, std::array<int, 3>> sums;
    for (const BookRecord& r : book) {
        if (!sums.count(r.price))
            order.push_back(r.price);
        auto& s = sums[r.price];
        const int q = std::stoi(r.qty);
        s[0] += 1;
        s[1] += q;
        s[2] += r.type != 0 ? q : 0;
    }
    std::ostringstream out;
    for (const std::string& p : order)
        out << p << ' ' << sums[p][0] << '/' << sums[p][1] << '/' << sums[p][2] << '\n';
    return out.str();
}

class OrderDepthDifference : public ::testing::TestWithParam<BookStepsCase> {};

TEST_P(OrderDepthDifference, KeptSideMatchesOneBuiltFromTheBookAlone) {
    TOrderDepthInfo kept;
    for (size_t step = 0; step < GetParam().books.size(); ++step) {
        SCOPED_TRACE("book " + std::to_string(step));
        const SideBook& book = GetParam().books[step];
        // The texts the records' views point into, as a line's would be.
        std::vector<QString> texts;
        texts.reserve(book.size() * 4);
        std::vector<TDepthOrder> records;
        TOrderDepthInfo rebuilt;
        for (const BookRecord& r : book) {
            const int q = rt::StrToInt(r.qty);
            texts.push_back(r.id);
            texts.push_back(r.qty);
            texts.push_back(r.price);
            texts.push_back(bucketOf(q));
            const size_t at = texts.size() - 4;
            records.push_back(
                TDepthOrder{texts[at], texts[at + 1], texts[at + 2], texts[at + 3], q, r.type});
            rebuilt.addPriceEnty(r.id, r.qty, r.price, bucketOf(q), r.type);
        }
        kept.applyBook(records);
        EXPECT_EQ(describe(kept), describe(rebuilt));
        EXPECT_EQ(priceSums(kept), ledgerOf(book));
    }
}

const SideBook kBase = {{"1", "5", "100", 0},
                        {"2", "3", "100", 0},
                        {"3", "20", "99", 2},
                        {"4", "60", "99", 0},
                        {"5", "2", "98", 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderDepthDifference,
    ::testing::Values(
        BookStepsCase{
            "FilledCancelledAndAdded",
            {kBase,
             // The best order partly filled, then filled; one cancelled; one joins
             // the back of its price; a better price comes in front.
             {{"1", "2", "100", 0},
              {"2", "3", "100", 0},
              {"3", "20", "99", 2},
              {"4", "60", "99", 0},
              {"5", "2", "98", 0}},
             {{"2", "3", "100", 0},
              {"3", "20", "99", 2},
              {"4", "60", "99", 0},
              {"5", "2", "98", 0}},
             {{"2", "3", "100", 0}, {"4", "60", "99", 0}, {"5", "2", "98", 0}, {"6", "4", "98", 0}},
             {{"7", "1", "101", 0},
              {"2", "3", "100", 0},
              {"4", "60", "99", 0},
              {"5", "2", "98", 0},
              {"6", "4", "98", 0}}}},
        BookStepsCase{"MovedBetweenPricesBucketsAndTypes",
                      {kBase,
                       // Order 2 moves to 99, order 4 shrinks into the small bucket, order 5
                       // becomes part of a combination; 100 keeps order 1 alone.
                       {{"1", "5", "100", 0},
                        {"3", "20", "99", 2},
                        {"4", "5", "99", 0},
                        {"2", "3", "99", 0},
                        {"5", "2", "98", 1}},
                       // The last order of 100 moves away: the price goes, and comes back
                       // behind 99 with a new order, so the prices arrive in another order.
                       {{"3", "20", "99", 2},
                        {"4", "5", "99", 0},
                        {"2", "3", "99", 0},
                        {"1", "5", "98", 0},
                        {"8", "7", "100", 0}},
                       // The buckets of 99 arrive in another order; a negative quantity has
                       // a bucket of its own.
                       {{"4", "5", "99", 0},
                        {"3", "20", "99", 2},
                        {"2", "-3", "99", 0},
                        {"1", "5", "98", 0},
                        {"8", "7", "100", 0}},
                       // The same quantity written another way is another record's text.
                       {{"4", "05", "99", 0},
                        {"3", "20", "99", 2},
                        {"2", "-3", "99", 0},
                        {"1", "5", "98", 0},
                        {"8", "7", "100", 0}}}},
        BookStepsCase{"RepeatedIdsAndWholeImagesAgain",
                      {kBase,
                       kBase,
                       // An id twice counts twice at its price and once in its bucket.
                       {{"1", "5", "100", 0}, {"1", "5", "100", 0}, {"3", "20", "99", 2}},
                       {{"1", "5", "100", 0}, {"1", "9", "99", 0}, {"3", "20", "99", 2}},
                       kBase,
                       {},
                       kBase,
                       {{"5", "2", "98", 0},
                        {"4", "60", "99", 0},
                        {"3", "20", "99", 2},
                        {"2", "3", "100", 0},
                        {"1", "5", "100", 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrderDepthModelErrors, AQuantityThatIsNoIntegerRaisesAndStoresNothing) {
    TOrderDepthInfo side;
    side.addPriceEnty("A1", "5", "100", "8", 0);
    for (const char* bad : {"x", "1.5", ""})
        EXPECT_THROW(side.addPriceEnty("A2", bad, "100", "8", 0), rt::EConvertError) << bad;
    const TPriceEntry* p = side.PriceEntry().GetByIndex(0);
    EXPECT_EQ(p->QtySum(), 5);
    EXPECT_EQ(p->QtyLevelHashList().find("8")->SpreadInfoHashList().Count(), 1);
}

}  // namespace
