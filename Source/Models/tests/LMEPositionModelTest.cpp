#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "LMEPositionModel.h"
#include "PortfolioList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Portfolios made by the test, walked in the order they were added.
class LmePortfolios : public TRecordPortfolioList {
public:
    std::vector<TPortfolioClass*> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        for (TPortfolioClass* p : held)
            if (p->AccountID == account)
                return p;
        return nullptr;
    }
    int GetCount() const override { return int(held.size()); }
    TPortfolioClass* GetPortfolioAt(int index) const override { return held[size_t(index)]; }
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

class LMEPositionModelTest : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TAccountModel::SetInstance(&accounts);
        accounts.add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        accounts.add(QStringLiteral("A2"), QStringLiteral("U2"));
        portfolio->SetAccount(QStringLiteral("A1"));
        other.SetAccount(QStringLiteral("A2"));
        list.held = {portfolio.get(), &other};
        TPortfolioList::SetInstance(&list);
    }
    void TearDown() override {
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        PositionsTest::TearDown();
    }
    accounttest::TestAccountModel accounts;
    TPortfolioClass other;
    LmePortfolios list;
};

// A combined row with today's sides, and its BOD row.
struct Sides {
    double bought, boughtAmount, sold, soldAmount, bodQty, bodAvg;
};

TEST_F(LMEPositionModelTest, SidesAddTodaysTradesToTheBodRowAboveOneMillionth) {
    struct {
        const char* name;
        std::vector<Sides> accounts;
        double L, avgL, S, avgS;
    } cases[] = {
        {"BOD long under the BOD", {{10, 1000, 0, 0, 5, 90}}, 15, (450.0 + 1000) / 15, 0, 0},
        {"BOD of 5e-7 is none", {{10, 1000, 0, 0, 5e-7, 90}}, 10, 100, 0, 0},
        {"BOD of -5e-7 is none", {{0, 0, 2, 420, -5e-7, 200}}, 0, 0, 2, 210},
        {"BOD short", {{0, 0, 2, 420, -4, 200}}, 0, 0, 6, (800.0 + 420) / 6},
        {"flat today, no BOD", {{10, 87000, 10, 87200, 0, 0}}, 10, 8700, 10, 8720},
        {"two accounts", {{10, 1000, 0, 0, 0, 0}, {30, 3600, 5, 600, 0, 0}}, 40, 4600.0 / 40, 5, 120},
        {"nothing at all keeps averages 0", {{0, 0, 0, 0, 0, 0}}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDisplayData data;
        for (const Sides& s : c.accounts) {
            TPositionDataClass position, bod;
            position.BuyQty = s.bought;
            position.BuyAmount = s.boughtAmount;
            position.SellQty = s.sold;
            position.SellAmount = s.soldAmount;
            bod.Qty = s.bodQty;
            bod.AvgPrice = s.bodAvg;
            TLMEPositionModel::AddPosition(data, &position, &bod);
        }
        EXPECT_DOUBLE_EQ(data.LongQty, c.L) << c.name;
        EXPECT_NEAR(data.AvgLong, c.avgL, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(data.ShortQty, c.S) << c.name;
        EXPECT_NEAR(data.AvgShort, c.avgS, 1e-9) << c.name;
    }
    // P&L at the reference price, contract size 25: long 10 @ 8,700, short 10 @ 8,720.
    TDisplayData flat;
    flat.LongQty = flat.ShortQty = 10;
    flat.AvgLong = 8700;
    flat.AvgShort = 8720;
    EXPECT_DOUBLE_EQ(TLMEPositionModel::ProfitLoss(flat, 8710, 25), (10.0 * 10 + 10.0 * 10) * 25);
}

TEST_F(LMEPositionModelTest, PositionsComeFromThePortfoliosOfTheFilter) {
    price("CA270331", 8795, 8780, 2, "USD");
    fill(0, 5, 8750, QStringLiteral("CA270331"));
    TzubOrder* bought = order(QStringLiteral("OA2"), QStringLiteral("CA270331"), 0, 2, 8760, 3, 2,
                              QStringLiteral("U2"), QStringLiteral("A2"));
    TexchOrder* sent = exch(bought);
    other.AddOrder(bought);
    other.AddExchOrder(sent);
    other.AddTradeNoOrder(trade(QStringLiteral("TA2"), sent, 2, 8760, QStringLiteral("10:00:00")));
    TLMEPositionModel model(&list);

    const auto all = model.GetPositions(QStringLiteral("CA270331"), QString(), QString());
    ASSERT_EQ(all.size(), 2);
    TDisplayData sum;
    model.Aggregate(sum, all);
    EXPECT_DOUBLE_EQ(sum.LongQty, 7);
    EXPECT_NEAR(sum.AvgLong, (5 * 8750.0 + 2 * 8760) / 7, 1e-9);

    struct {
        const char* name;
        const char* user;
        const char* account;
        QStringList expected;
    } cases[] = {
        {"user filter", "DEALER", "", {QStringLiteral("A1")}},
        {"user compared case-sensitively", "dealer", "", {}},
        {"one account", "", "A2", {QStringLiteral("A2")}},
        {"account without a portfolio", "", "A9", {}},
        {"symbol nobody holds", "", "", {}},
    };
    for (const auto& c : cases) {
        const QString symbol = QString::fromLatin1(c.name) == QLatin1String("symbol nobody holds")
                                   ? QStringLiteral("CA270115")
                                   : QStringLiteral("CA270331");
        QStringList got;
        for (const auto& pair : model.GetPositions(symbol, QString::fromLatin1(c.user), QString::fromLatin1(c.account)))
            got << pair.first;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(LMEPositionModelTest, ABodChangeOfThePortfolioModelReachesTheListeners) {
    TLMEPositionModel model(&list);
    int told = 0;
    TNotifyHandle handle = model.RegisterCallback([&](TObjectRef, TObjectRef) { ++told; }, this);
    list.FireBODPortfolioChange();
    EXPECT_EQ(told, 1);
    handle = TNotifyHandle();
    list.FireBODPortfolioChange();
    EXPECT_EQ(told, 1) << "a removed listener is not called";
}

TEST(LMEPromptRules, DatesTypesAndReferencePrices) {
    struct {
        const char* symbol;
        const char* attr29;
        const char* date;
    } dates[] = {
        {"CA270115", "", "2027/01/15"},       {"CA270217", "2027/02/17", "2027/02/17"},
        {"CA-CASH", "", ""},                  {"CA2701", "", ""},
        {"CA27011X", "", ""},
    };
    for (const auto& d : dates)
        EXPECT_EQ(lme::PromptDate(QString::fromLatin1(d.symbol), QString::fromLatin1(d.attr29)),
                  QString::fromLatin1(d.date))
            << d.symbol;
    EXPECT_EQ(lme::PromptType(QStringLiteral(" 1 ")), TLMEPromptType::Tom);
    EXPECT_EQ(lme::PromptType(QStringLiteral("2")), TLMEPromptType::Cash);
    EXPECT_EQ(lme::PromptType(QStringLiteral("3")), TLMEPromptType::ThreeMonths);
    EXPECT_EQ(lme::PromptType(QStringLiteral("4")), TLMEPromptType::Ordinary);
    EXPECT_EQ(lme::PromptLabel(TLMEPromptType::ThreeMonths, QStringLiteral("2027/03/31")), QStringLiteral("3Months"));
    EXPECT_EQ(lme::PromptLabel(TLMEPromptType::Ordinary, QStringLiteral("2027/03/31")), QStringLiteral("2027/03/31"));
    for (const char* code : {"CAD3M", "cad3m", "AH3m"})
        EXPECT_TRUE(lme::IsThreeMonthCode(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(lme::IsThreeMonthCode(QStringLiteral("CA270331")));
    EXPECT_LT(lme::PromptDay(QString()), lme::PromptDay(QStringLiteral("2026/12/21")));
    EXPECT_EQ(lme::PromptDay(QStringLiteral("2027/01/15")), lme::PromptDay(QStringLiteral("01/15/2027")));
    EXPECT_LT(lme::PromptDay(QStringLiteral("2026/12/22")), lme::PromptDay(QStringLiteral("2027/01/15")));

    struct {
        const char* name;
        const char* last;
        const char* close;
        const char* bid;
        const char* ask;
        double reference;
    } prices[] = {
        {"last", "8795", "8780", "8790", "8800", 8795},
        {"last of 1e-9 is none", "0.000000001", "8780", "", "", 8780},
        {"mid without last and close", "", "0", "8790", "8800", 8795},
        {"one side only", "", "", "8790", "", 0},
        {"not a number", "n/a", "", "", "", 0},
        // The mid of two sides near the largest number stays a number.
        {"mid of huge sides", "", "", "1.7e308", "1.7e308", 1.7e308},
    };
    for (const auto& p : prices) {
        TsubItem item;
        item.setValue(3, QString::fromLatin1(p.last));
        item.setValue(31, QString::fromLatin1(p.close));
        item.setValue(1, QString::fromLatin1(p.bid));
        item.setValue(2, QString::fromLatin1(p.ask));
        EXPECT_DOUBLE_EQ(lme::GetSymbolReferencePrice(&item), p.reference) << p.name;
    }
    TsubItem sized;
    EXPECT_DOUBLE_EQ(lme::ContractSize(&sized), 1);
    sized.setValue(504, QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(lme::ContractSize(&sized), 25);
}

}  // namespace
