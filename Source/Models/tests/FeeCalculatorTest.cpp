#include "DatabaseAccess.h"
#include "MarketStatusControl.h"
#include "PriceClass.h"
#include "StatData.h"
#include "comfeeCalculator.h"
#include "dbZubCharge.h"
#include "rtDatabase.h"
#include "zubCharge.h"
#include "zubOrder.h"

#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Fee figures worked by hand from the broker's rules, never taken from the code's output.
class FeeCalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        zubCharge::SetInstance(&charge);
        charge.UseOperatorFlag = true;
        feed.staticImage("00005", "22|1|23|HKD|");
        feed.staticImage("FUT1", "22|2|23|HKD|");
        feed.staticImage("OPT1", "22|3|23|HKD|");
        feed.staticImage("ETF1", "22|4|23|HKD|");
        feed.staticImage("STAMPN", "22|1|23|HKD|403|N|");
        feed.staticImage("STAMPY", "22|4|23|HKD|403|y|");
    }
    void TearDown() override {
        TPriceClass::ClearRegistry();
        TMarketStatusControl::ResetInstance();
        zubCharge::SetInstance(nullptr);
    }

    std::unique_ptr<TzubOrder> order(const char* symbol, const char* account = "ACC1",
                                     const char* flag = "D") {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = symbol;
        o->account = account;
        o->orderSource = flag;
        o->exchange = "SEHK";
        o->status = 3;
        return o;
    }
    zubAcctFee& ratesOf(const char* account) { return *charge.GetAcctFee(account); }

    ordertest::OrderEnvironment env;
    OfflineMarketFeed feed;
    zubCharge charge;
};

TEST_F(FeeCalculatorTest, CommissionRowsAndTheMinimum) {
    struct Case {
        double value, rate, minimum;
        bool applyMinimum;
        double commission;
    } cases[] = {
        {10000, 0.0025, 100, true, 100},   // 25 raised to the minimum
        {10000, 0.0025, 100, false, 25},   // the minimum not asked for
        {100000, 0.0025, 100, true, 250},  // above the minimum
    };
    TcomfeeCalculator calculator;
    for (const Case& c : cases) {
        charge.PutCommission({"ACC1", "D", c.rate, c.minimum, 0});
        zubFee fee;
        calculator.CalcOrderFee(*order("00005"), fee, c.value, -1, -1, c.applyMinimum);
        EXPECT_DOUBLE_EQ(fee.Commission, c.commission) << c.value << " " << c.applyMinimum;
    }
    // The account's own row wins over the "***" row; without either a zero row is added.
    charge.PutCommission({"***", "D", 0.001, 0, 0});
    zubFee fee;
    calculator.CalcOrderFee(*order("00005", "ACC2"), fee, 10000, -1, -1, true);
    EXPECT_DOUBLE_EQ(fee.Commission, 10);
    calculator.CalcOrderFee(*order("00005", "ACC3", "X"), fee, 10000, -1, -1, true);
    EXPECT_DOUBLE_EQ(fee.Commission, 0);
    EXPECT_NE(charge.FindCommission("ACC3", "X"), nullptr);
    // An override is the one order's: the shared row keeps its rate.
    calculator.CalcOrderFee(*order("00005", "ACC2"), fee, 10000, 0.01, 500, true);
    EXPECT_DOUBLE_EQ(fee.Commission, 500);
    EXPECT_DOUBLE_EQ(charge.FindCommission("***", "D")->Rate, 0.001);
    EXPECT_DOUBLE_EQ(charge.FindCommission("***", "D")->Minimum, 0);
}

TEST_F(FeeCalculatorTest, ChargesRoundAsTheExchangeRulesSay) {
    struct Case {
        const char* name;
        double value;
        double stampRate, levyRate, ccassRate, ccassMin, ccassMax;
        double stamp, levy, ccass, netFee;
    } cases[] = {
        // value x rate = 13.000000004: a hair above a whole dollar is not raised.
        {"stamp 13.000000004", 13000.000004, 0.001, 0, 0, 0, 0, 13, 0, 0, 13},
        // 13.0001 is raised to the next dollar.
        {"stamp 13.0001", 13000.1, 0.001, 0, 0, 0, 0, 14, 0, 0, 14},
        // 12.5 cents of levy: halves go to the even cent, 0.125 -> 0.12.
        {"levy 0.125", 1250, 0, 0.0001, 0, 0, 0, 0, 0.12, 0, 0.12},
        {"levy 0.375", 3750, 0, 0.0001, 0, 0, 0, 0, 0.38, 0, 0.38},
        // CCASS 0.002% within 2 and 100.
        {"ccass minimum", 50000, 0, 0, 0.00002, 2, 100, 0, 0, 2, 2},
        {"ccass rate", 500000, 0, 0, 0.00002, 2, 100, 0, 0, 10, 10},
        {"ccass maximum", 10000000, 0, 0, 0.00002, 2, 100, 0, 0, 100, 100},
        {"ccass no minimum", 50000, 0, 0, 0.00002, 0, 100, 0, 0, 1, 1},
        // 100000 x (0.1% stamp, 0.0027% levy, 0.002% CCASS): 100 + 2.70 + 2 = 104.70.
        {"all three", 100000, 0.001, 0.000027, 0.00002, 2, 100, 100, 2.7, 2, 104.7},
    };
    TcomfeeCalculator calculator;
    for (const Case& c : cases) {
        zubAcctFee& rates = ratesOf("ACC1");
        rates.StampDuty.Rate = c.stampRate;
        rates.Levy.Rate = c.levyRate;
        rates.CCASS = {c.ccassRate, c.ccassMin, c.ccassMax};
        zubFee fee;
        calculator.CalcOrderFee(*order("00005"), fee, c.value, -1, -1, true);
        EXPECT_DOUBLE_EQ(fee.StampDuty, c.stamp) << c.name;
        EXPECT_DOUBLE_EQ(fee.Levy, c.levy) << c.name;
        EXPECT_DOUBLE_EQ(fee.CCASS, c.ccass) << c.name;
        EXPECT_NEAR(fee.NetFee, c.netFee, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(fee.Value, c.value) << c.name;
        EXPECT_FALSE(fee.Unconverted) << c.name;
    }
}

TEST_F(FeeCalculatorTest, WhichOrdersAndProductsAreCharged) {
    zubAcctFee& rates = ratesOf("ACC1");
    rates.StampDuty.Rate = 0.001;
    rates.Levy.Rate = 0.0001;
    charge.PutCommission({"ACC1", "D", 0.001, 0, 0});
    TcomfeeCalculator calculator;
    struct Case {
        const char* name;
        const char* symbol;
        const char* flag;
        const char* exchange;
        int status;
        double value;
        double commission, netFee;
    } cases[] = {
        {"MEHK", "00005", "D", "MEHK", 3, 10000, 0, 0},
        {"operator flag S", "00005", "S", "SEHK", 3, 10000, 0, 0},
        {"rejected, nothing traded", "00005", "D", "SEHK", -1, 0, 0, 0},
        {"cancelled with trades", "00005", "D", "SEHK", 4, 10000, 10, 11},
        {"futures", "FUT1", "D", "SEHK", 3, 10000, 0, 0},
        {"options", "OPT1", "D", "SEHK", 3, 10000, 0, 0},
        // Stamp duty counts for product type 1 without a flag and for a "Y" flag; not for
        // type 4 without a flag or for an "N" flag (the levy of 1 always counts).
        {"stock", "00005", "D", "SEHK", 3, 10000, 10, 11},
        {"type 4 without flag", "ETF1", "D", "SEHK", 3, 10000, 10, 1},
        {"flag N", "STAMPN", "D", "SEHK", 3, 10000, 10, 1},
        {"flag y", "STAMPY", "D", "SEHK", 3, 10000, 10, 11},
    };
    for (const Case& c : cases) {
        auto o = order(c.symbol, "ACC1", c.flag);
        o->exchange = c.exchange;
        o->status = c.status;
        zubFee fee;
        fee.Value = -1;
        calculator.CalcOrderFee(*o, fee, c.value, -1, -1, true);
        EXPECT_DOUBLE_EQ(fee.Commission, c.commission) << c.name;
        EXPECT_NEAR(fee.NetFee, c.netFee, 1e-9) << c.name;
        if (c.commission == 0 && c.netFee == 0) {
            EXPECT_DOUBLE_EQ(fee.Value, -1) << c.name << ": the value stays untouched";
        }
    }
}

TEST_F(FeeCalculatorTest, ServerFeesComeFromTheOrder) {
    TcomfeeCalculator calculator;
    calculator.UseServerFees = true;
    auto o = order("00005");
    o->extraAttrs = QStringList{"402=12.5", "netFee=3.2"};
    zubFee fee;
    calculator.CalcOrderFee(*o, fee, 10000, -1, -1, true);
    EXPECT_DOUBLE_EQ(fee.Commission, 12.5);
    EXPECT_DOUBLE_EQ(fee.NetFee, 3.2);
    o->extraAttrs = QStringList{"402=abc"};
    calculator.CalcOrderFee(*o, fee, 10000, -1, -1, true);
    EXPECT_DOUBLE_EQ(fee.Commission, 0);
    EXPECT_DOUBLE_EQ(fee.NetFee, 0);
}

// A trade-statistics row grouping two orders, 100 @ 300 and 100 @ 400, is charged on its own
// value of 70,000 (0.25 %: 175), whichever order was loaded last.
TEST_F(FeeCalculatorTest, AGroupedStatisticsRowIsChargedOnItsOwnValue) {
    charge.PutCommission({"ACC1", "D", 0.0025, 100, 0});
    TcomfeeCalculator calculator;
    TcomfeeCalculator::SetInstance(&calculator);
    for (double last : {300.0, 400.0}) {
        auto o = order("00005");
        o->side = 0;
        o->fillQty = 100;
        o->price2 = last;
        TOrderStatData row;
        row.LoadFromOrder(*o);
        EXPECT_DOUBLE_EQ(row.TotalCommission, 100) << last;  // 0.25 % of one order, at the minimum
        row.TotalQuantity = 200;
        row.TotalValue = 70000;
        row.RecalcTotals();
        EXPECT_DOUBLE_EQ(row.TotalCommission, 175) << last;
    }
    TcomfeeCalculator::SetInstance(nullptr);
}

TEST(FeeRounding, RoundCentAndRoundUpDollar) {
    EXPECT_DOUBLE_EQ(TcomfeeCalculator::RoundCent(0.125), 0.12);
    EXPECT_DOUBLE_EQ(TcomfeeCalculator::RoundCent(0.375), 0.38);
    EXPECT_DOUBLE_EQ(TcomfeeCalculator::RoundUpDollar(0.00000001, 13.000000004), 13);
    EXPECT_DOUBLE_EQ(TcomfeeCalculator::RoundUpDollar(0.00000001, 13.0001), 14);
    EXPECT_DOUBLE_EQ(TcomfeeCalculator::RoundUpDollar(0.00000001, -2.5), -2);
}

}  // namespace

// The demo desk's fee table: every account's rows, read through the broker's procedure, give
// the charges worked by hand from the rates the demo's order server charges (no investor
// levy), so the desk shows the charges its accounts paid.
TEST_F(FeeCalculatorTest, TheDemoDesksFeeTableGivesThePublishedCharges) {
    const QString aliasFile = env.dir.filePath("dbalias.ini");
    rt::TSession::Default().setConfigFile(aliasFile);
    {
        testpeer::TestDatabase db(env.dir.filePath("zub.db"));
        QStringList problems;
        ASSERT_GT(db.loadTableFolder(QStringLiteral(KX2_REPO_DIR "/demo/zubdata"),
                                     &problems),
                  0);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
        db.writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        dbZubCharge fees(QStringLiteral("ZUBDATA"));
        fees.UseOperatorFlag = true;
        zubCharge::SetInstance(&fees);
        fees.LoadUserFees(QStringLiteral("DEMO,DEALER1,DEALER2"));
        const struct {
            const char* account;
            const char* flag;
            double value, commission, stamp, levy, ccass, tradingFee, afrcLevy, netFee;
        } cases[] = {
            // 1,000 x 61.20: 0.25%; 61.20 stamp up to 62; 1.6524 levy; CCASS 1.224 up to 2;
            // trading fee 3.4578; no investor levy.
            {"A1", "D", 61200, 153, 62, 1.65, 2, 3.46, 0, 69.11},
            // 100 x 61.20: the HK$100 minimum commission.
            {"D1001", "I", 6120, 100, 7, 0.17, 2, 0.35, 0, 9.52},
            // HK$10,000,000: CCASS stops at HK$100.
            {"D2001", "D", 10000000, 25000, 10000, 270, 100, 565, 0, 10935},
        };
        TcomfeeCalculator calculator;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.account);
            ASSERT_NE(fees.FindCommission(c.account, c.flag), nullptr);
            zubFee fee;
            calculator.CalcOrderFee(*order("00005", c.account, c.flag), fee, c.value, -1, -1, true);
            EXPECT_NEAR(fee.Commission, c.commission, 1e-6);
            EXPECT_DOUBLE_EQ(fee.StampDuty, c.stamp);
            EXPECT_DOUBLE_EQ(fee.Levy, c.levy);
            EXPECT_DOUBLE_EQ(fee.CCASS, c.ccass);
            EXPECT_DOUBLE_EQ(fee.TradingFee, c.tradingFee);
            EXPECT_DOUBLE_EQ(fee.InvestorLevy, c.afrcLevy);
            EXPECT_NEAR(fee.NetFee, c.netFee, 1e-9);
        }
        zubCharge::SetInstance(nullptr);
        TZubDM::ResetInstance();
    }
    rt::TSession::Default().setConfigFile(QString());
}
