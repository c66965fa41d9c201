// Exchange Ratio: every currency's rate to the base currency, a row per currency, kept live.
#include "Kx2ExchangeRatio.h"

#include "CurrencyProcessor.h"
#include "Kx2EventMgr.h"
#include "OrderEnvironment.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExchangeRatio : public ::testing::Test {
protected:
    void SetUp() override {
        TKx2ExchangeRatio::ForgetCategoryStyle();
        TCurrencyProcessor::ResetInstance();
    }
    void TearDown() override {
        view.reset();
        TCurrencyProcessor::ResetInstance();
        TKx2ExchangeRatio::ForgetCategoryStyle();
    }
    static void set(const char* section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QLatin1String(section), QLatin1String(key), value);
    }
    TKx2ExchangeRatio* open() {
        view.reset(static_cast<TKx2ExchangeRatio*>(TKx2ExchangeRatio().Clone()));
        return view.get();
    }
    QStringList row(int r) const { return {view->grid->Cells(0, r), view->grid->Cells(1, r)}; }
    // The rate arriving as the feed gives it: on the record the model keeps, then announced.
    static void rate(const QString& code, double value) {
        TCurrencyData& record = TCurrencyProcessor::GetInstance().GetCurrencyData(code);
        record.Rate = value;
        TCurrencyProcessor::GetInstance().FireRatioUpdate(&record);
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    std::unique_ptr<TKx2ExchangeRatio> view;
};

TEST_F(ExchangeRatio, MenuPlaceFollowsTheCategoryStyle) {
    struct Case {
        const char* style;
        int category, group, item;
    } cases[] = {{"N", 4, 3, 12}, {"Y", 9, 2, 5}};
    for (const Case& c : cases) {
        set("Preference", "NewCategoryStyle", QLatin1String(c.style));
        TKx2ExchangeRatio::ForgetCategoryStyle();
        TKx2ExchangeRatio frame;
        EXPECT_EQ(frame.GetFrameCategory(), c.category) << c.style;
        EXPECT_EQ(frame.GetFrameGroupIndex(), c.group) << c.style;
        EXPECT_EQ(frame.GetFrameMenuItemIndex(), c.item) << c.style;
        EXPECT_EQ(frame.GetFrameName(), "Exchange Ratio");
        EXPECT_TRUE(frame.GetIsSingleInstance());
        EXPECT_TRUE(frame.GetRequireEntitlement().isEmpty());
    }
    set("Preference", "NewCategoryStyle", QString());
}

// The model's list in its order at opening (a code the model never rated shows 1), then live
// updates: a rate item's name keeps no "=", and its later update rewrites the same row.
TEST_F(ExchangeRatio, ListsTheModelsCurrenciesAndAnUpdateRewritesItsOwnRow) {
    TCurrencyProcessor& model = TCurrencyProcessor::GetInstance();
    model.SetRate(QStringLiteral("USD"), 7.8);
    model.SetRate(QStringLiteral("JPY"), 0.0532);
    model.CurrencyList = {QStringLiteral("HKD"), QStringLiteral("USD"), QStringLiteral("JPY")};
    open();
    ASSERT_EQ(view->grid->RowCount(), 4);
    EXPECT_EQ(row(0), (QStringList{"Currency", "Ratio"}));
    EXPECT_EQ(row(1), (QStringList{"HKD", "1.000000"}));
    EXPECT_EQ(row(2), (QStringList{"USD", "7.800000"}));
    EXPECT_EQ(row(3), (QStringList{"JPY", "0.053200"}));

    rate(QStringLiteral("EUR="), 8.4567891);
    rate(QStringLiteral("USD"), 7.81);
    rate(QStringLiteral("EUR"), 8.5);
    ASSERT_EQ(view->grid->RowCount(), 5);
    EXPECT_EQ(row(2), (QStringList{"USD", "7.810000"}));
    EXPECT_EQ(row(4), (QStringList{"EUR", "8.500000"}));
    EXPECT_EQ(view->RowOf(QStringLiteral("EUR=")), 4);
    // A rate cell never clips: its column is as wide as its widest figure.
    EXPECT_GE(view->grid->ColWidths(1), view->grid->TextWidth(QStringLiteral("8.500000")));

    // A missing record changes nothing; a colour change refills without duplicating rows.
    view->UpdateCurrencyRow(nullptr);
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    EXPECT_EQ(view->grid->RowCount(), 5);
}

// The first currency takes the empty row the grid starts with.
TEST_F(ExchangeRatio, AnEmptyModelLeavesOneEmptyRowTheFirstCodeFills) {
    open();
    EXPECT_EQ(view->grid->RowCount(), 2);
    EXPECT_EQ(row(1), (QStringList{"", ""}));
    rate(QStringLiteral("CNY="), 1.08);
    EXPECT_EQ(view->grid->RowCount(), 2);
    EXPECT_EQ(row(1), (QStringList{"CNY", "1.080000"}));
}

TEST_F(ExchangeRatio, DefaultHeightFollowsTheRowsUpToHalfTheScreen) {
    open();
    const int rowHeight = view->grid->RowHeights(0);
    EXPECT_EQ(view->GetDefaultSize().width(), 250);
    EXPECT_EQ(view->GetDefaultSize().height(), rowHeight * 2 + 35 + 24);
    for (int i = 0; i < 200; ++i)
        rate(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), 1 + i);
    const int half = QGuiApplication::primaryScreen()->geometry().height() / 2;
    ASSERT_LT(half, rowHeight * 201 + 35);
    EXPECT_EQ(view->GetDefaultSize().height(), half + 24);
}

}  // namespace
