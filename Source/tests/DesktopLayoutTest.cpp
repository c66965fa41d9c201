#include "DesktopLayout.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "rtCodePage.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TDesktopLayout sample() {
    TDesktopLayout layout;
    layout.DockState = QByteArray("\x00\x01\xff state", 10);
    layout.CentreState = "centre";
    layout.Geometries = {{"FormChild1", "geo-1"}, {"FormChild2", "geo-2"}};
    layout.Panels = {{"FormChild1", 4}, {"FormChild2", 3}};
    layout.Items = {
        {"AMSPrice", "FormChild1", "AMSPrice 00005", QByteArray("C\0o\0d\0e\0", 8)},
        {"Server State", "FormChild2", "Server State", QByteArray()},
    };
    layout.Language = 2;
    layout.Mode = 0;
    return layout;
}

TEST(DesktopLayout, SaveRestoreSaveIsByteIdenticalAndKeepsEveryItem) {
    kx2test::TempDir dir;
    const QString first = dir.filePath("a.dmlt"), second = dir.filePath("b.dmlt");
    ASSERT_TRUE(sample().Save(first));

    TDesktopLayout read;
    ASSERT_TRUE(read.Load(first));
    ASSERT_EQ(read.Items.size(), 2);
    EXPECT_EQ(read.Items[0].FrameID, "AMSPrice");
    EXPECT_EQ(read.Items[0].Name, "FormChild1");
    EXPECT_EQ(read.Items[0].Caption, "AMSPrice 00005");
    EXPECT_EQ(read.Items[0].LayoutData, QByteArray("C\0o\0d\0e\0", 8));
    EXPECT_TRUE(read.Items[1].LayoutData.isEmpty());
    EXPECT_EQ(read.DockState, sample().DockState);
    EXPECT_EQ(read.CentreState, "centre");
    EXPECT_EQ(read.Geometries, sample().Geometries);
    EXPECT_EQ(read.Panels, sample().Panels);
    EXPECT_EQ(read.Language, 2);

    ASSERT_TRUE(read.Save(second));
    EXPECT_EQ(readAll(first), readAll(second));
    // The keys a reader of the file relies on, in their order.
    const QString text = QString::fromUtf8(readAll(first));
    EXPECT_TRUE(text.contains("[ExtraInfo\\Item0]\r\nFrameID=AMSPrice\r\nName=FormChild1\r\n"
                              "Caption=AMSPrice 00005\r\nSize=8\r\nLayoutData=43006F0064006500"
                              "\r\n") ||
                text.contains("[ExtraInfo\\Item0]\nFrameID=AMSPrice\nName=FormChild1\n"
                              "Caption=AMSPrice 00005\nSize=8\nLayoutData=43006F0064006500\n"))
        << text.toStdString();
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(DesktopLayout, ItemsWhoseBytesCannotBeReadAreSkipped) {
    kx2test::TempDir dir;
    const QString file = dir.write("x.dmlt",
                                   "[ExtraInfo\\Item0]\nFrameID=A\nSize=2\nLayoutData=ABC\n"
                                   "[ExtraInfo\\Item1]\nFrameID=B\nSize=4\nLayoutData=0102\n"
                                   "[ExtraInfo\\Item2]\nFrameID=C\nSize=0\nLayoutData=\n"
                                   "[ExtraInfo\\Item3]\nFrameID=D\nSize=1\nLayoutData=ZZ\n"
                                   "[ExtraInfo\\Item4]\nFrameID=E\nSize=-1\nLayoutData=00\n"
                                   "[ExtraInfo\\Item5]\nFrameID=F\nSize=99999999\nLayoutData=00\n"
                                   "[ExtraInfo\\Item6]\nFrameID=G\nSize=1\nLayoutData=0A0B\n"
                                   "[ExtraInfo]\nCount=7\n");
    TDesktopLayout layout;
    QList<int> skipped;
    ASSERT_TRUE(layout.Load(file, &skipped));
    EXPECT_EQ(skipped, (QList<int>{1, 3, 4, 5}));
    ASSERT_EQ(layout.Items.size(), 3);
    EXPECT_EQ(layout.Items[0].LayoutData, QByteArray("\x0a\xbc", 2));  // odd text: leading 0
    EXPECT_TRUE(layout.Items[1].LayoutData.isEmpty());
    EXPECT_EQ(layout.Items[2].LayoutData, QByteArray("\x0a", 1));  // at most Size bytes
}

TEST(DesktopLayout, CountZeroOrMissingFileGivesNoItems) {
    kx2test::TempDir dir;
    TDesktopLayout layout;
    EXPECT_FALSE(layout.Load(dir.filePath("none.dmlt")));
    const QString file = dir.write("empty.dmlt",
                                   "[DockTree]\nState=0A0B\n[ExtraInfo\\Item0]\nFrameID=A\n"
                                   "[ExtraInfo]\nCount=0\n");
    ASSERT_TRUE(layout.Load(file));
    EXPECT_TRUE(layout.Items.isEmpty());
    EXPECT_EQ(layout.DockState, QByteArray("\x0a\x0b", 2));
}

// The count is the file's word only: the items read are the sections present, each naming a
// view; the rest are skipped with a Warning, however many the count claims.
TEST(DesktopLayout, ItemsAreTheSectionsPresentWhateverTheCountSays) {
    kx2test::TempDir dir;
    kx2test::LogCapture log;
    const QString file = dir.write("big.dmlt",
                                   "[ExtraInfo\\Item0]\nFrameID=A\nSize=1\nLayoutData=01\n"
                                   "[ExtraInfo\\Item7]\nFrameID=B\nSize=0\nLayoutData=\n"
                                   "[ExtraInfo\\Item9]\nName=FormChild9\n"
                                   "[ExtraInfo\\Item20000001]\nFrameID=Z\n"
                                   "[ExtraInfo]\nCount=20000000\n");
    TDesktopLayout layout;
    QList<int> skipped;
    ASSERT_TRUE(layout.Load(file, &skipped));
    ASSERT_EQ(layout.Items.size(), 2);
    EXPECT_EQ(layout.Items[0].FrameID, "A");
    EXPECT_EQ(layout.Items[1].FrameID, "B");
    EXPECT_TRUE(skipped.isEmpty());
    EXPECT_TRUE(log.contains("19999997 of its 20000000 items are missing", zubLogWarning));
    EXPECT_TRUE(log.contains("item 9 names no view", zubLogWarning));
}

// Captions come back whatever the code page of the writer and of the reader; a caption the
// page holds is written as it stands, and old files read as they did.
TEST(DesktopLayout, EveryCaptionRoundTripsWhateverTheCodePage) {
    kx2test::TempDir dir;
    const int saved = rt::ansiCodePage();
    const QString captions[] = {QStringLiteral("交易員 00005"), QStringLiteral("价格 00700"),
                                QStringLiteral("Café"), QStringLiteral("=?UTF-8?B?x?="),
                                QStringLiteral("\uFEFFView")};  // a mark of byte order is text too
    for (const int writer : {950, 1252, 936, 65001}) {
        for (const int reader : {950, 1252, 65001}) {
            rt::setAnsiCodePage(writer);
            TDesktopLayout layout = sample();
            layout.Items.clear();
            for (const QString& caption : captions)
                layout.Items.append({"AMSPrice", "FormChild1", caption, QByteArray()});
            const QString file = dir.filePath(QStringLiteral("%1-%2.dmlt").arg(writer).arg(reader));
            ASSERT_TRUE(layout.Save(file));
            rt::setAnsiCodePage(reader);
            TDesktopLayout read;
            ASSERT_TRUE(read.Load(file));
            ASSERT_EQ(read.Items.size(), 5);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(read.Items[i].Caption, captions[i]) << writer << " " << reader;
        }
    }
    rt::setAnsiCodePage(950);
    const QString plain =
        dir.write("old.dmlt", rt::stringToAnsi("[ExtraInfo\\Item0]\nFrameID=A\n"
                                               "Caption=交易員\n[ExtraInfo]\nCount=1\n"));
    TDesktopLayout old;
    ASSERT_TRUE(old.Load(plain));
    ASSERT_EQ(old.Items.size(), 1);
    EXPECT_EQ(old.Items[0].Caption, QStringLiteral("交易員"));
    EXPECT_EQ(TDesktopLayout::EncodeCaption("AMS Price 00005"), "AMS Price 00005");
    rt::setAnsiCodePage(saved);
}

TEST(DesktopLayout, SupervisorOnDemandSwapsTheOrderBookAndQuickPad) {
    const struct {
        const char* saved;
        bool onDemand;
        const char* opened;
    } cases[] = {
        {"Order Book", true, "Order Book SA"}, {"Order Book SA", false, "Order Book"},
        {"Quick Pad", true, "Quick Pad SA"},   {"Quick Pad SA", false, "Quick Pad"},
        {"Order Book SA", true, "Order Book SA"}, {"AMSPrice", true, "AMSPrice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDesktopLayout::MapFrameID(c.saved, c.onDemand), c.opened) << c.saved;
}

TEST(DesktopLayout, AnOldFileThatCannotGoKeepsItselfAndTheNewOneBeside) {
    kx2test::TempDir dir;
    // A folder in place of the file: it cannot be deleted as a file.
    const QString target = dir.filePath("busy.dmlt");
    ASSERT_TRUE(QDir().mkpath(target + "/inner"));
    QString error;
    EXPECT_FALSE(sample().Save(target, &error));
    EXPECT_EQ(error, "Delete old file failed, save layout failed");
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList({"busy.dmlt2*"}, QDir::Files).size(), 1);
}

}  // namespace

namespace {

// The demo's default desktop is what the writer makes of it: the quote of 00005 in the
// centre panel (4) with the quick pad, A1's 3 in 1 workspace, the option calculator and the
// LME positions behind it; a futures and a stock ticket as tabs on the right (1) with the
// customisable ticket behind them; and in the top panel (2) the P & L monitor in front of
// A1's account information, A1's cash currency by currency and the server status. No bottom
// panel: the tickets' row is as tall as they need, and the rest of the screen's height goes to
// the monitor's rows.
TEST(DesktopLayout, DemoDefaultLayoutIsTheWritersOwn) {
    const auto utf16 = [](const char16_t* text, int bytes) {
        return QByteArray(reinterpret_cast<const char*>(text), bytes);
    };
    TDesktopLayout layout;
    // The views added later are docked first: each panel's window of old, docked last, stays
    // in front of its tab group. They are made after the quote: the first window made takes
    // the focus (the quote's code), where a view's button would take Alt and a letter from the
    // menu bar (Account Info's "&Close" from "A&ccount").
    layout.Panels = {{"FormChild7", 2},  {"FormChild8", 4},  {"FormChild9", 4},  {"FormChild10", 4},
                     {"FormChild11", 4}, {"FormChild12", 1}, {"FormChild1", 4},  {"FormChild2", 2},
                     {"FormChild3", 1},  {"FormChild4", 1},  {"FormChild5", 2},  {"FormChild6", 2}};
    layout.Items = {
        {"AMSPrice", "FormChild1", "AMS Price 00005", utf16(u"symbol=00005", 24)},
        {"svrStateWindow", "FormChild2", "Server Status", QByteArray()},
        {"FutureEntry", "FormChild3", "Enter Futures", QByteArray()},
        {"Order Entry", "FormChild4", "Enter Order", QByteArray()},
        {"Cash View", "FormChild5", "Cash View", utf16(u"acctId=A1", 18)},
        {"KX2PLMonitorView", "FormChild6", "P & L Monitor", QByteArray()},
        {"Quick Pad", "FormChild8", "Quick Pad", QByteArray()},
        // The workspace keeps its layout text in UTF-8.
        {"Pack Account Info", "FormChild9", "3 in 1 Account Info", QByteArray("acctId=A1")},
        {"Option Calculator", "FormChild10", "Option Calculator", QByteArray()},
        // Copper over every account, the demo desk's metal.
        {"LMEPosition", "FormChild11", "LME Position", utf16(u"Symbol=CA,allAcctChecked=1", 52)},
        // The customisable ticket with the twelve rows of a plain order, short enough for the
        // row of the tickets it shares (its twenty rows would cut the monitor's room above).
        {"CustomEntry", "FormChild12", "Customized Order Entry",
         utf16(u"\"ItemList=Account,AccountName,Symbol,SymbolName,Price,Qty,Side,Amount,"
               u"OrderType,Condition,Submit,Clear\"",
               2 * 103)},
        {"Account Info", "FormChild7", "Account Info", utf16(u"acctId=A1", 18)},
    };
    layout.Language = 1;
    const QString demoFile = QStringLiteral(KX2_REPO_DIR "/demo/DockLayout_Default.dmlt");
    kx2test::TempDir dir;
    ASSERT_TRUE(layout.Save(dir.filePath("default.dmlt")));
    EXPECT_EQ(readAll(dir.filePath("default.dmlt")), readAll(demoFile));
}

}  // namespace
