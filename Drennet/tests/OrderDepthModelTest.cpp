#include "OrderDepthInfo.h"

#include "rtSysUtils.h"

#include <gtest/gtest.h>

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
