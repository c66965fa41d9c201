#include "LotSizePriceRules.h"

#include "UserConfigMgr.h"

#include "EnvVar.h"
#include "TempDir.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "rtStringList.h"

namespace {

TEST(LotSizePriceRules, ParsesFiveFieldsAndWritesThemBack) {
    const TLotSizePriceRules rules =
        ParseLotSizePriceRules(QStringLiteral(" ;HSI,2,5,10,20;; HSI,,0,0,50 ;MHI,3"));
    ASSERT_EQ(rules.size(), 3);
    // Futures and all-types rules of one group stay apart under their own keys.
    EXPECT_EQ(rules[0].Key(), "HSI2");
    EXPECT_EQ(rules[1].Key(), "HSI");
    EXPECT_EQ(rules[0].DevRate, "5");
    EXPECT_EQ(rules[0].Absolute, "10");
    EXPECT_EQ(rules[0].MaxLots, "20");
    // A short rule keeps its missing fields empty, and so allows no lots figure.
    EXPECT_EQ(rules[2].MaxLots, "");
    EXPECT_EQ(rules[2].MaxLotsValue(), 0);
    EXPECT_EQ(LotSizePriceRulesText(rules), "HSI,2,5,10,20;HSI,,0,0,50;MHI,3,,,");
    EXPECT_TRUE(ParseLotSizePriceRules(QString()).isEmpty());
}

TEST(LotSizePriceRules, PicksTheTypesOwnRuleElseTheLastForAllTypes) {
    const TLotSizePriceRules rules = ParseLotSizePriceRules(
        QStringLiteral("HSI,,0,0,40;HSI,2,5,10,20;HSI,,0,0,50;HHI,3,0,0,7"));
    const struct {
        const char* group;
        const char* type;
        const char* maxLots;  // nullptr: no rule
    } cases[] = {
        {"HSI", "2", "20"}, {"HSI", "3", "50"}, {"HSI", "", "50"},
        {"HHI", "3", "7"},  {"HHI", "2", nullptr}, {"", "2", nullptr},
    };
    for (const auto& c : cases) {
        const TLotSizePriceRule* rule = FindLotSizePriceRule(rules, c.group, c.type);
        EXPECT_EQ(rule ? rule->MaxLots : QStringLiteral("none"),
                  c.maxLots ? QString::fromLatin1(c.maxLots) : QStringLiteral("none"))
            << c.group << "/" << c.type;
    }
}

TEST(LotSizePriceRules, TypeTextShownCodeStored) {
    for (const auto& [text, code] : {std::pair{"Futures", "2"}, {"Options", "3"}, {"For all", ""}}) {
        EXPECT_EQ(LotSizePriceTypeCode(text), code);
        EXPECT_EQ(LotSizePriceTypeText(code), text);
    }
}

// The store's maximum order quantity reads the same rules: 20 lots for an HSI future, 50 for
// an HSI option, the plain MaxLotSize for a group without a rule.
TEST(LotSizePriceRules, TheStoresMaximumQuantityReadsTheRules) {
    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    zubIniReset();
    dir.write("zub.ini", "[CLIENT APP]\n");
    dir.write("user/GlobalProfile.ini",
              "[Preference]\nMaxLotSize=9\nLotSizePrice_Warning=HSI,2,5,10,20;HSI,,0,0,50\n");
    {
        TUserConfigMgr store(dir.filePath("user"));
        EXPECT_EQ(store.GetMaxOrderQuantity("Preference", "HSI", "2"), 20);
        EXPECT_EQ(store.GetMaxOrderQuantity("Preference", "HSI", "3"), 50);
        EXPECT_EQ(store.GetMaxOrderQuantity("Preference", "MHI", "2"), 9);
    }
    QDir::setCurrent(old);
    zubIniReset();
}

// The desk's demo configuration limits HSI futures to 20 lots and names two broker groups.
TEST(LotSizePriceRules, TheDemoDeskLimitsHsiFutures) {
    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/zub.ini"), dir.filePath("zub.ini")));
    QDir::setCurrent(dir.path());
    zubIniReset();
    {
        TUserConfigMgr store(dir.filePath("user"));
        EXPECT_EQ(store.GetMaxOrderQuantity("Preference", "HSI", "2"), 20);
        EXPECT_EQ(rt::splitCommaText(store.GetStrValue("Preference", "DetailSpecialBroker")).size(), 2);
        EXPECT_TRUE(store.GetBooleanValue("Preference", "SpecBrokerChecked"));
    }
    QDir::setCurrent(old);
    zubIniReset();
}

}  // namespace
