// Who a broadcast is for, the record of a sent notification and the daily message history.

#include "AlertControl.h"
#include "BroadcastMsgObj.h"
#include "Kx2OrderUtils.h"
#include "LogCapture.h"
#include "TempDir.h"

#include "rtDateUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Days are the whole part and the time of day is the fraction, so the two can simply be added.
rt::TDateTime at(int y, int m, int d, int h, int n, int s) {
    rt::TDateTime date = 0, time = 0;
    rt::TryEncodeDate(y, m, d, date);
    rt::TryEncodeTime(h, n, s, 0, time);
    return date + time;
}

// A file that cannot be opened gives the same empty result as an empty one; a caller that needs
// the difference has to test for existence.
QByteArray fileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// For a desk, own is matched against the user list; for an internet client it is matched against
// the account list, and accountUser against the users. Blanks and case are ignored, so "U2, u1"
// reaches U1. A desk is not reached through the account list even when its own id stands there, as
// the C1 case shows.
TEST(BroadcastAddress, TheListsDecideWhichProgramShowsAMessage) {
    const std::optional<QString> none;
    struct {
        const char* accounts;
        const char* users;
        bool iMode;
        const char* own;
        // Empty when the keeper of the account is not known. That hides a message limited to named
        // users, but does not matter when no users are named.
        std::optional<QString> accountUser;
        bool shown;
    } cases[] = {
        // users only: the desks and the executives, never an internet client
        {"", "***", false, "U1", none, true},
        {"", "U2, u1", false, "U1", none, true},
        {"", "U2", false, "U1", none, false},
        {"", "***", true, "C1", QString("U1"), false},
        // every account, no users: every internet client, no desk
        {"***", "", true, "C1", none, true},
        {"***", "", false, "U1", none, false},
        // every account of the named users: the internet clients whose account they keep
        {"***", "U1,U2", true, "C1", QString("U2"), true},
        {"***", "U1,U2", true, "C1", QString("U3"), false},
        {"***", "U1,U2", true, "C1", none, false},
        {"***", "U1", false, "U1", none, false},
        // named accounts
        {"C1,C2", "", true, "C2", none, true},
        {"C1,C2", "", true, "C3", none, false},
        {"C1", "", false, "C1", none, false},
        {"C1", "U1", true, "C1", QString("U1"), true},
        {"C1", "U1", true, "C1", QString("U2"), false},
        // nobody
        {"", "", false, "U1", none, false},
        {"", "", true, "C1", QString("U1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBroadcastForMe(c.accounts, c.users, c.iMode, c.own, c.accountUser), c.shown)
            << c.accounts << " / " << c.users << " / " << c.iMode << " / " << c.own;
}

TEST(BroadcastText, CharacterCodesCarryAnyTextThroughALine) {
    // Each character becomes "#" and its decimal code, so separators, quotes and line breaks
    // cannot break up the line that carries them.
    EXPECT_EQ(EncodeCharCodes("AB"), QByteArray("#65#66"));
    const QString text = QString::fromUtf8("a|b\r\nc,\"d\" 中");
    EXPECT_FALSE(EncodeCharCodes(text).contains('|'));
    EXPECT_EQ(DecodeCharCodes(EncodeCharCodes(text)), text);
    // Pieces that are no whole number are dropped.
    EXPECT_EQ(DecodeCharCodes("#72#x#105##"), QString("Hi"));
}

TEST(BroadcastRecord, TheTextFormRoundTripsAndReadsOnlyWhatItMust) {
    TBroadcastMsgObj sent;
    sent.User = "DEALER1";
    sent.AcctID = "A1";
    sent.SendTime = at(2026, 3, 4, 9, 5, 7);
    // The message is itself quoted, comma-separated text with doubled quotes, so writing it as one
    // field quotes it a second time, and reading must undo just that one layer.
    sent.MsgInfo = "\"Margin call, today\",\"Line \"\"two\"\"\"";
    sent.MsgID = "M7";
    const QString line = sent.ToString();
    EXPECT_TRUE(line.contains("SendTime=\"2026/03/04 09:05:07\"") || line.contains("\"SendTime=2026/03/04 09:05:07\""))
        << qPrintable(line);
    // The flag is written only when set, so a line without it has to read back as false.
    EXPECT_FALSE(line.contains("isSendEMail"));
    TBroadcastMsgObj read;
    // Gives the record a known state first, since the line need not mention every field.
    read.Clear();
    ASSERT_TRUE(read.LoadFromText(line));
    EXPECT_EQ(read.User, sent.User);
    EXPECT_EQ(read.AcctID, sent.AcctID);
    EXPECT_EQ(read.MsgInfo, sent.MsgInfo);
    EXPECT_EQ(read.MsgID, sent.MsgID);
    EXPECT_DOUBLE_EQ(read.SendTime, sent.SendTime);
    EXPECT_FALSE(read.isSendEMail);

    struct {
        const char* line;
        bool email;
        const char* msgId;
        bool parses;
    } cases[] = {
        {"User=U1,AcctID=A1,isSendEMail=1", true, "", true},
        {"User=U1,AcctID=A1,isSendEMail=Y", false, "", true},
        {"User=U1,AcctID=A1,MsgID=,\"isSendEMail= 1 \"", true, "", true},
        {"User=U1,AcctID=A1,SendTime=2026-13-45", false, "", false},
        {"User=U1,AcctID=A1,SendTime=noon", false, "", false},
    };
    for (const auto& c : cases) {
        TBroadcastMsgObj r;
        r.Clear();
        EXPECT_EQ(r.LoadFromText(c.line), c.parses) << c.line;
        EXPECT_EQ(r.isSendEMail, c.email) << c.line;
        EXPECT_EQ(r.MsgID, QString(c.msgId)) << c.line;
    }
}

TEST(BroadcastHistory, SendsOfADayShareAFileAndReadBackPerAccount) {
    kx2test::TempDir dir;
    kx2test::LogCapture log;
    TBroadcastMsgObj a1, a2, b1;
    for (auto [r, acct, text] : {std::tuple{&a1, "A1", "first, \"quoted\""}, {&a2, "A2", "second"},
                                 {&b1, "A1", "third\r\nline"}}) {
        r->User = "U1";
        r->AcctID = acct;
        r->MsgInfo = text;
        r->SendTime = at(2026, 3, 4, 10, 0, 0);
    }
    const rt::TDateTime day = at(2026, 3, 4, 0, 0, 0);
    ASSERT_TRUE(AppendBroadcastHistory(dir.path(), "U1", day, {&a1, &a2}));
    // Half a day later is noon of the same date, so the record joins the same file.
    ASSERT_TRUE(AppendBroadcastHistory(dir.path(), "U1", day + 0.5, {&b1}));
    // After midnight a new file; another user's history is not this user's.
    ASSERT_TRUE(AppendBroadcastHistory(dir.path(), "U1", day + 1, {&a2}));
    // U1X starts with U1 and holds a record for A1, so a loose match on the file name would bring
    // a fourth record into the result below.
    ASSERT_TRUE(AppendBroadcastHistory(dir.path(), "U1X", day, {&a1}));
    const QString file = BroadcastHistoryFile(dir.path(), "U1", day);
    EXPECT_TRUE(file.endsWith("/BroadcastMsgfile/MessageHistory_U1_20260304.txt")) << qPrintable(file);
    const QByteArray bytes = fileBytes(file);
    EXPECT_EQ(bytes.count("\r\n"), 4);  // three records, one line break inside a message
    EXPECT_TRUE(QFile::exists(BroadcastHistoryFile(dir.path(), "U1", day + 1)));

    // A damaged line costs only itself.
    QFile damaged(file);
    // Closed again before the next append, so the bad line is on disk and a good record follows
    // it.
    ASSERT_TRUE(damaged.open(QIODevice::Append));
    damaged.write("User=U1,AcctID=A1,SendTime=yesterday,MsgInfo=lost\r\n\r\n");
    damaged.close();
    ASSERT_TRUE(AppendBroadcastHistory(dir.path(), "U1", day, {&b1}));

    QList<TBroadcastMsgObj> found;
    // Still true with an unreadable line in the file; the failure goes to the log instead.
    EXPECT_TRUE(ReadBroadcastHistory(dir.path(), "U1", "A1", found));
    // The first record and the third one twice, in the order written; the record for A2 is
    // filtered out. The line break inside the message does not split its record.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).MsgInfo, "first, \"quoted\"");
    EXPECT_EQ(found.at(1).MsgInfo, "third\r\nline");
    EXPECT_EQ(found.at(2).MsgInfo, "third\r\nline");
    EXPECT_TRUE(log.contains("The account A1 read BroadcastMsgfile failed"));
}
