#include "colList.h"

#include "LogCapture.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

void expectSame(const Tcolinfo& a, const Tcolinfo& b) {
    EXPECT_EQ(a.attr, b.attr);
    EXPECT_EQ(a.showLabel, b.showLabel);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.precision, b.precision);
    EXPECT_EQ(a.ColStyle, b.ColStyle);
    EXPECT_EQ(a.CustomColumn, b.CustomColumn);
    EXPECT_EQ(a.IsVisible, b.IsVisible);
}

TEST(ColList, TextFormRoundTripsEveryPropertyAndLabelsWithSeparators) {
    TcolList list;
    EXPECT_EQ(list.WriteObjectsToString(), QString());
    list.AddColumn(1, "Bid", rt::alRight, 60, -1, csNormal);
    auto odd = list.AddColumn(3, "Last: a,b \\ c", rt::alCenter, 70, 2, csButton);
    odd->CustomColumn = true;
    odd->IsVisible = false;
    QString text = list.WriteObjectsToString();
    EXPECT_TRUE(text.startsWith("Bid:1:0:60:-1:0:0:-1,"));

    TcolList back;
    back.ReadObjectsFromString(text);
    ASSERT_EQ(back.getCount(), 2);
    for (int i = 0; i < 2; ++i) {
        expectSame(*back.getColInfo(i), *list.getColInfo(i));
        EXPECT_EQ(back.keyAt(i), list.keyAt(i));
    }
    back.ReadObjectsFromString(QString());
    EXPECT_EQ(back.getCount(), 2);
}

TEST(ColList, ReadingSkipsBadPiecesAndDefaultsMissingFields) {
    kx2test::LogCapture log;
    TcolList list;
    list.ReadObjectsFromString("A:x:0:1:2,Four:1:0:1,Old:3:0:70:2,New:5:1:8:0:1:True:0");
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_TRUE(log.contains("reading column info error"));
    EXPECT_EQ(log.count("reading column info error"), 1);
    auto old = list.getColInfo(0);
    EXPECT_EQ(old->showLabel, "Old");
    EXPECT_EQ(old->precision, 2);
    EXPECT_EQ(old->ColStyle, csNormal);
    EXPECT_FALSE(old->CustomColumn);
    EXPECT_TRUE(old->IsVisible);
    auto fresh = list.getColInfo(1);
    EXPECT_EQ(fresh->ColStyle, csCheckBox);
    EXPECT_TRUE(fresh->CustomColumn);
    EXPECT_FALSE(fresh->IsVisible);
    EXPECT_EQ(list.getColInfo(2), nullptr);
    EXPECT_THROW(list.getColInfo(-1), EColListError);
}

TEST(ColList, DuplicatesAssignSharingAndColStyleKeptByAssign) {
    TcolList a;
    a.AddColumn(1, "Bid", rt::alRight, 60, -1, csNormal);
    a.AddColumn(1, "Bid again", rt::alRight, 60, -1, csNormal);
    EXPECT_EQ(a.indexOf("1"), 0);
    EXPECT_EQ(a.indexOf("2"), -1);
    TcolList b;
    b.Assign(a);
    b.getColInfo(1)->showLabel = "changed";
    EXPECT_EQ(a.getColInfo(1)->showLabel, "changed");

    Tcolinfo target;
    target.ColStyle = csButton;
    Tcolinfo source;
    source.attr = 9;
    source.ColStyle = csCheckBox;
    target.Assign(source);
    EXPECT_EQ(target.attr, 9);
    EXPECT_EQ(target.ColStyle, csButton);

    a.setColInfo(2, std::make_shared<Tcolinfo>(source));
    EXPECT_EQ(a.indexOf("9"), 2);
    EXPECT_THROW(a.setColInfo(5, nullptr), EColListError);
}

TEST(ColList, StreamRoundTripsAndReadsOlderShorterColumns) {
    TcolList list;
    auto c = list.AddColumn(3, "Last", rt::alLeft, 70, 2, csButton);
    c->CustomColumn = true;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        list.WriteObjects(out);
    }
    TcolList back;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        back.ReadObjects(in);
    }
    ASSERT_EQ(back.getCount(), 1);
    expectSame(*back.getColInfo(0), *c);

    // An older stream: four values per column only.
    QByteArray old;
    {
        QBuffer buffer(&old);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out << qint8(1) << qint8(1) << qint8(2) << qint32(16) << qint8(3) << QString("Q")
            << qint8(2) << qint32(1) << qint8(2) << qint32(40) << qint8(0) << qint8(0);
    }
    TcolList short_;
    QBuffer buffer(&old);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    short_.ReadObjects(in);
    ASSERT_EQ(short_.getCount(), 1);
    EXPECT_EQ(short_.getColInfo(0)->precision, -1);
    EXPECT_TRUE(short_.getColInfo(0)->IsVisible);

    QByteArray wrong;
    QBuffer wb(&wrong);
    wb.open(QIODevice::WriteOnly);
    QDataStream wout(&wb);
    wout << qint8(1) << qint8(1) << qint8(3) << QString("not an int");
    wb.close();
    wb.open(QIODevice::ReadOnly);
    QDataStream win(&wb);
    TcolList bad;
    EXPECT_THROW(bad.ReadObjects(win), EFilerError);
}

}  // namespace
