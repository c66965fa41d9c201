/*
 * Checks how a message table read from XML answers lookups, and what it does with files that are
 * incomplete or hold no messages. The first two tests read the sample file in the test data
 * folder, where language 1 gives English, 2 Traditional and 3 Simplified Chinese. The other inputs
 * are small files written to a temporary folder. The constructor does the loading, so whatever a
 * file causes to be logged is there as soon as the table exists.
 */
#include "ResourceMan.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

const QString kSample = QStringLiteral(KX2_TEST_DATA_DIR "/data/KX2Messages.xml");

TEST(ResourceManTest, LooksUpByGroupIdAndLanguageWithEnglishFallback) {
    TResourceMan table(kSample);
    struct Case {
        QString group, id;
        int language;
        QString expected;
    } cases[] = {
        {"ErrorCode", "SSMITSERR_10", 1, "Login failed (server)"},
        {"ErrorCode", "SSMITSERR_10", 3, "登录失败"},
        {"ErrorCode", "SSMITSERR_10", 2, "登入失敗"},
        {"ERRORCODE", "1001", 3, "Two\r\nlines"},  // empty CHS falls back; keys ignore case
        {"ErrorCode", "1001", 2, "兩行"},
        {"STATUS", "PEND", 1, "Pending"},  // group written in small letters
        {"ErrorCode", "missing", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetString(c.group, c.id, c.language), c.expected)
            << c.group.toStdString() << "_" << c.id.toStdString() << " lang " << c.language;
    }
    // The number alone finds the entry stored under ErrorCode as SSMITSERR_10, the one the first
    // case above reads by its full id.
    EXPECT_EQ(table.GetSSMITSString(10, 1), "Login failed (server)");
    EXPECT_EQ(table.GetStatusString("Pend", "", 1), "Pending");
    EXPECT_EQ(table.GetStatusString("Pend", "SEHK", 1), "Pending (SEHK)");
    EXPECT_EQ(table.GetStatusString("Done", "SEHK", 1), "");  // no fallback to STATUS
    EXPECT_EQ(table.GetResourceString("Res_eDDA", 1), "eDDA");
    // An unknown resource name comes back as itself, while GetString answers a missing id with an
    // empty text.
    EXPECT_EQ(table.GetResourceString("Res_Unknown", 1), "Res_Unknown");
}

TEST(ResourceManTest, BookTypesAreListedOnceInFileOrder) {
    TResourceMan table(kSample);
    EXPECT_TRUE(table.BookTypeAvailable());
    EXPECT_EQ(table.BookTypes, QStringList({"A", "M"}));
    EXPECT_EQ(table.GetBookType("A", 1), "Auto again");  // a key met again overwrites

    kx2test::TempDir dir;
    TResourceMan noBooks(dir.write("m.xml",
                                   "<R><Messages><ErrorCode><I id=\"1\"><ENG>x</ENG></I>"
                                   "</ErrorCode></Messages></R>"));
    EXPECT_FALSE(noBooks.BookTypeAvailable());
}

TEST(ResourceManTest, BrokenFileLogsTwoErrorsAndKeepsWhatWasRead) {
    kx2test::TempDir dir;
    // The text breaks off inside the second entry: entry 1 is closed and must survive, entry 2
    // never ends.
    const QString path = dir.write(
        "bad.xml", "<R><Messages><ErrorCode><I id=\"1\"><ENG>kept</ENG></I><I id=\"2\"><ENG>x");
    // The capture has to start before the table is built, since loading happens in the
    // constructor.
    kx2test::LogCapture log;
    TResourceMan table(path);
    const QStringList errors = log.texts(zubLogError);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], "Error while loading resource: " + path);
    EXPECT_EQ(table.GetErrorString("1", 1), "kept");

    // Drops the two errors above, so that the check below speaks for the second file alone. That
    // file is well formed, and lacking a Messages element is not logged.
    log.clear();
    TResourceMan noMessages(dir.write("none.xml", "<R><Other/></R>"));
    EXPECT_TRUE(log.texts().isEmpty());
}

}  // namespace
