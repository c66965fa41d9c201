// The condition text of tag 440: what the tickets write and what they read back.
#include "OrderCondition.h"

#include <gtest/gtest.h>

using namespace OrderCondition;

TEST(OrderConditionText, ParsesSectionsAndComposesThemBack) {
    const QString text = QStringLiteral(
        "BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=50,STOPLOSS=30,TOLER=10;OCO:OCOGroup=O,SEQ=1");
    const QList<TSection> sections = Parse(text);
    ASSERT_EQ(sections.size(), 2);
    // The prefix keeps its colon, and callers pass it that way to ValueOf.
    EXPECT_EQ(sections[0].prefix, "BBO:");
    // Key names ignore case: the text has TRIGGER.
    EXPECT_EQ(sections[0].value("trigger"), "0");
    EXPECT_EQ(sections[1].value("SEQ"), "1");
    EXPECT_FALSE(sections[1].has("STEP"));
    // Sections and keys keep their order, so composing gives back the identical text.
    EXPECT_EQ(Compose(sections), text);
    EXPECT_EQ(ValueOf(text, "OCO:", "OCOGroup"), "O");
    EXPECT_EQ(ValueOf(text, "TTS:", "ACTTIME"), "");
    EXPECT_TRUE(Parse(QString()).isEmpty());
}

TEST(OrderConditionText, WritesTheTicketsTexts) {
    struct Case {
        QString got, want;
    } cases[] = {
        {StopText(101.5, 100, 5, 10), "STOP:ACTUP=101.5,EXEUP=101.5,TOLER=5,TRAIL=TRUE,STEP=10"},
        {StopText(100, 100, 0, 0), "STOP:ACTUP=100,EXEUP=100"},
        {StopText(99, 100, 2, 0), "STOP:ACTDOWN=99,EXEDOWN=99,TOLER=2"},
        {TimeToSendText("20261218", "093000"), "TTS:ACTDATE=20261218,ACTTIME=093000"},
        {TimeToSendText({}, "093000"), "TTS:ACTTIME=093000"},
        {MarketLevelText(3), "MO:Level=3"},
        {BullBearParentText("G"), "BBO:BBOGroup=G,TRIGGER=1"},
        {BullBearLegText("G", 50, 30, 10, "O", 2),
         "BBO:BBOGroup=G,TRIGGER=0,STOPGAIN=50,STOPLOSS=30,TOLER=10;OCO:OCOGroup=O,SEQ=2"},
        {NumberText(0.0025), "0.0025"},
        {NumberText(0.1 + 0.2), "0.30000000000000004"},
        {NumberText(21500), "21500"},
    };
    // StopText picks its direction by comparing the first price with the second: 101.5 or 100
    // against 100 gives ACTUP, 99 gives ACTDOWN. A tolerance of 0 leaves out TOLER, and a step of
    // 0 leaves out both TRAIL and STEP.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    // Numbers are written with as many digits as it takes to read back the same double, hence the
    // 17 digits for 0.1 + 0.2.
    EXPECT_EQ(NumberText(0.0025).toDouble(), 0.0025);
}
