/*
 * Feeds text records through a fake price source and checks what the news frame puts in its
 * headline box and article memo. The clock is frozen on 5 March 2024 because the time text depends
 * on today's date. Articles are subscribed one at a time, so listener counts show when the frame
 * lets go of one.
 */
#include "newsfeedFr.h"

#include "FakePriceSource.h"
#include "FennickSet.h"
#include "FrozenClock.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

TEST(Newsfeed, TimeTextDropsTodaysDate) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    const QString shortMonth = QLocale().monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(newsTimeText("05Mar24 10:15:02"), "10:15:02");
    EXPECT_EQ(newsTimeText("05MAR24 10:15:02 extra"), "10:15:02");
    // Another day's date stays, but the blank before the time is dropped.
    EXPECT_EQ(newsTimeText("04Mar24 10:15:02"), "04Mar2410:15:02");
    EXPECT_EQ(newsTimeText("10:15"), "10:15");
    EXPECT_EQ(QLocale().monthName(3, QLocale::ShortFormat), shortMonth);  // no global change
}

TEST(Newsfeed, HeadlinesStackNewestOnTopAndArticlesFollowTheChoice) {
    kx2test::FrozenClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    FakePriceSource source;
    const auto previous = TnewsfeedFr::LocaleSource;
    TnewsfeedFr::LocaleSource = [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); };
    source.addRow("NEWSLIST", "image|NEWSLIST_1|0|N1|25|Results|33|05Mar24 10:15:02|151|EN|");
    TnewsfeedFr fr;
    EXPECT_FALSE(TnewsfeedFr::isTraditionalLocale);
    fr.setSymbol("NEWSLIST");
    source.addRow("NEWSLIST", "image|NEWSLIST_2|0|N2|25|Buy-back|");
    source.addRow("NEWSLIST", "image|NEWSLIST_3|0|N3|25|Chinese|151|CN|");
    // Four rows leave two entries: the CN row is left out under an English locale, and this one
    // repeats N2's headline in capitals.
    source.addRow("NEWSLIST", "image|NEWSLIST_4|0|N4|25|BUY-BACK|");
    ASSERT_EQ(fr.ComboBox1->count(), 2);
    EXPECT_EQ(fr.ComboBox1->itemText(0), "Buy-back");
    EXPECT_EQ(fr.ComboBox1->itemText(1), "10:15:02 Results");
    // The newest headline shows its article; choosing another in the box shows that one.
    source.feed("N2", "image|N2|200|Up to ten million shares|");
    EXPECT_EQ(fr.newsMemo->toPlainText(), "Up to ten million shares");
    source.feed("N1", "image|N1|200|First|202|Third|");
    fr.ComboBox1->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, so setCurrentIndex alone would not signal it.
    emit fr.ComboBox1->activated(1);
    EXPECT_EQ(source.listeners("N2"), 0);
    // Field 201 has not come yet, so its line stays blank until the update fills it.
    EXPECT_EQ(fr.newsMemo->toPlainText(), "First\n\nThird");
    source.feed("N1", "update|N1|201|Second|");
    EXPECT_EQ(fr.newsMemo->toPlainText(), "First\nSecond\nThird");
    // An empty id ends the subscription but keeps the text.
    fr.setNews("");
    EXPECT_EQ(source.listeners("N1"), 0);
    EXPECT_EQ(fr.newsMemo->toPlainText(), "First\nSecond\nThird");

    TnewsfeedFr::LocaleSource = [] { return QLocale(QLocale::Chinese, QLocale::HongKong); };
    TnewsfeedFr traditional;
    EXPECT_TRUE(TnewsfeedFr::isTraditionalLocale);
    traditional.setSymbol("NEWSLIST");
    EXPECT_EQ(traditional.ComboBox1->count(), 3);
    // LocaleSource is static and would otherwise carry over into later tests.
    TnewsfeedFr::LocaleSource = previous;
}
