/*
 * Loads message tables from XML and looks texts up by group, id and language. A sample file and
 * small files written on the spot cover lookup, fallback, repeated keys and broken input. The last
 * test loads the shipped file and compares it with a list of ids, looking at the stored items
 * directly because the normal lookups hide gaps by falling back. Errors during loading are
 * observed through a log capture, which must exist before the table is constructed.
 */
#include "ResourceMan.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// KX2_TEST_DATA_DIR must be a string literal set by the build, since it is joined to the rest of
// the path at compile time.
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
    // Language 1 is English, 2 traditional and 3 simplified Chinese. Group and id match whatever
    // their case, so "STATUS" and "PEND" find entries written differently. An empty translation
    // yields the English text, but an unknown id yields an empty string.
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetString(c.group, c.id, c.language), c.expected)
            << c.group.toStdString() << "_" << c.id.toStdString() << " lang " << c.language;
    }
    // The number is turned into the id SSMITSERR_10, the one looked up in the first row of the
    // table.
    EXPECT_EQ(table.GetSSMITSString(10, 1), "Login failed (server)");
    EXPECT_EQ(table.GetStatusString("Pend", "", 1), "Pending");
    // Naming an exchange selects that exchange's own status texts; with an empty one, as above,
    // the general STATUS group is used.
    EXPECT_EQ(table.GetStatusString("Pend", "SEHK", 1), "Pending (SEHK)");
    EXPECT_EQ(table.GetStatusString("Done", "SEHK", 1), "");  // no fallback to STATUS
    EXPECT_EQ(table.GetResourceString("Res_eDDA", 1), "eDDA");
    // An unknown resource id comes back as its own text, where GetString would return an empty
    // string. Callers can therefore show the result directly, but cannot tell from it that the
    // entry is missing.
    EXPECT_EQ(table.GetResourceString("Res_Unknown", 1), "Res_Unknown");
}

TEST(ResourceManTest, BookTypesAreListedOnceInFileOrder) {
    TResourceMan table(kSample);
    EXPECT_TRUE(table.BookTypeAvailable());
    // A occurs twice in the sample yet is listed once, at its first position, while the check
    // below shows that its text comes from the later entry.
    EXPECT_EQ(table.BookTypes, QStringList({"A", "M"}));
    EXPECT_EQ(table.GetBookType("A", 1), "Auto again");  // a key met again overwrites

    kx2test::TempDir dir;
    // A file with messages but no book types is still valid; it just leaves the feature
    // unavailable.
    TResourceMan noBooks(dir.write("m.xml",
                                   "<R><Messages><ErrorCode><I id=\"1\"><ENG>x</ENG></I>"
                                   "</ErrorCode></Messages></R>"));
    EXPECT_FALSE(noBooks.BookTypeAvailable());
}

TEST(ResourceManTest, BrokenFileLogsTwoErrorsAndKeepsWhatWasRead) {
    kx2test::TempDir dir;
    // The text stops in the middle of the second item, after the first one has been closed, so
    // there is one complete entry to keep.
    const QString path = dir.write(
        "bad.xml", "<R><Messages><ErrorCode><I id=\"1\"><ENG>kept</ENG></I><I id=\"2\"><ENG>x");
    kx2test::LogCapture log;
    TResourceMan table(path);
    const QStringList errors = log.texts(zubLogError);
    // An assertion, because errors[0] is read next. Of the two messages only the first has its
    // text checked, and it must name the file.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], "Error while loading resource: " + path);
    // Entries read before the fault stay usable: a damaged file does not empty the table.
    EXPECT_EQ(table.GetErrorString("1", 1), "kept");

    // Clears the two errors above, so that the next check sees just what the second file logs.
    log.clear();
    // Well-formed XML without a Messages element is no error: nothing is logged at any level.
    TResourceMan noMessages(dir.write("none.xml", "<R><Other/></R>"));
    EXPECT_TRUE(log.texts().isEmpty());
}

// Every id the program asks the table for, with the English text where the program's own
// wording is fixed. The shipped file must hold each in all three languages, with the same
// place holders in each, or a Chinese user meets a raw id or a text that cannot be filled.
TEST(ResourceManTest, ShippedFileHoldsEveryIdTheProgramAsksForInAllThreeLanguages) {
    // An empty english means that the wording is free: the entry must exist and be filled in all
    // three languages, but its English text is not compared.
    struct Wanted {
        QString group, id, english;
    };
    // When the program starts asking for a new id, add it here, or a gap in the shipped file goes
    // unnoticed. Many ids are the English sentence itself, so id and text must agree to the
    // letter, including odd spacing such as the blank before "!".
    QList<Wanted> wanted = {
        {"ResourceStrings", "iTessaline", ""},
        {"ResourceStrings", "Logon", "Logon"},
        {"ResourceStrings", "User ID", "User ID"},
        {"ResourceStrings", "Direct", "Direct"},
        {"ResourceStrings", "Tunnel", "Tunnel"},
        {"ResourceStrings", "Security", "Security"},
        {"ResourceStrings", "Network Test", "Network Test"},
        {"ResourceStrings", "Reset password?", "Reset password?"},
        {"ResourceStrings", "Reset Password", "Reset Password"},
        {"ResourceStrings", "You have login for more than max times,the Application will exit!",
         "You have login for more than max times,the Application will exit!"},
        {"ResourceStrings",
         "You cannot use TUNNEL without proxy server. Please configure your proxy setting and "
         "try again!",
         "You cannot use TUNNEL without proxy server. Please configure your proxy setting and "
         "try again!"},
        {"ResourceStrings", "The server did not answer the login. Please try again.",
         "The server did not answer the login. Please try again."},
        {"ResourceStrings", "Res_InvalidPIN", ""},
        {"ResourceStrings", "Res_InvalidTokenCode", ""},
        {"ResourceStrings", "PIN", "PIN"},
        {"ResourceStrings", "OTP", "OTP"},
        {"ResourceStrings", "Token", "Token"},
        {"ResourceStrings", "Resend OTP", "Resend OTP"},
        {"ResourceStrings", "Res_RequestOTP", "Request OTP"},
        {"ResourceStrings", "Res_RememberDevice", "Remember Device"},
        {"ResourceStrings", "Res_AvailableResendTimes", ""},
        {"ResourceStrings", "Res_MessageIdHint", ""},
        {"ResourceStrings", "Res_SendTimeHint", ""},
        {"ResourceStrings", "Res_NoReceiveTokenHint", ""},
        {"ResourceStrings", "Res_UserPasswordHints", ""},
        {"ResourceStrings", "Res_AcctPasswordHints", ""},
        {"ResourceStrings", "Res_Server", ""},
        {"ResourceStrings", "Res_Automation", ""},
        {"ResourceStrings", "Res_selected", ""},
        {"ResourceStrings", "Can not connect to Server !", "Can not connect to Server !"},
        {"ResourceStrings", "Server is busy , please try later .",
         "Server is busy , please try later ."},
        {"ResourceStrings", "Hide", "Hide"},
        {"ResourceStrings", "Show", "Show"},
        {"ResourceStrings", "Index Info", "Index Info"},
        {"ResourceStrings", "Res_MktDataStream", ""},
        {"ResourceStrings", "Res_MktDataPerclick", ""},
        {"ResourceStrings", "Res_MktDataDelay", ""},
        {"ResourceStrings", "Res_MktDataDisclaimer", ""},
        {"ResourceStrings", "Res_MktDataQuota", ""},
        {"ResourceStrings", "Res_SwitchVendorDDS", ""},
        {"ResourceStrings", "Res_DualCounterSellOrder", ""},
        {"ResourceStrings", "Res_CancelAllBuyOrders", ""},
        {"ResourceStrings", "Res_CancelAllSellOrders", ""},
        {"ResourceStrings", "Res_NoOrderCancell", ""},
        {"ResourceStrings", "Res_NoLastOrder", ""},
        {"ResourceStrings", "Res_OrderCantChange", ""},
        {"ResourceStrings", "Res_FractionalTradeConfReminder", ""},
        {"ResourceStrings", "Res_LastLogonApp", ""},
        {"ResourceStrings", "Res_LastLogonTime", ""},
        {"ResourceStrings", "Res_eDDA", ""},
        {"ResourceStrings", "Day", "Day"},
        {"ResourceStrings", "Night", "Night"},
        {"ResourceStrings", "Lock", "Lock"},
        {"ResourceStrings", "Last Logon Info", "Last Logon Info"},
        {"ResourceStrings", "Docking", "Docking"},
        {"ResourceStrings", "Floating", "Floating"},
        {"ResourceStrings", "Load Desktop", "Load Desktop"},
        {"ResourceStrings", "Save Desktop", "Save Desktop"},
        {"ResourceStrings", "Load Client Default Layout", "Load Client Default Layout"},
        {"ResourceStrings", "Save As Client Default Layout", "Save As Client Default Layout"},
        {"ResourceStrings", "Load Default Layout", "Load Default Layout"},
        {"ResourceStrings", "Load Default Keyboard", "Load Default Keyboard"},
        {"ResourceStrings", "Load Default Joystick", "Load Default Joystick"},
        {"ResourceStrings", "Support Upload", "Support Upload"},
        {"ResourceStrings", "Customer Trade Report", "Customer Trade Report"},
        {"ResourceStrings", "Customer Order Report", "Customer Order Report"},
        {"ResourceStrings", "Member Trade Report", "Member Trade Report"},
        {"ResourceStrings", "Member Order Report", "Member Order Report"},
        {"ResourceStrings", "Aggregated Order Report", "Aggregated Order Report"},
        {"ResourceStrings", "Approved/Rejected Order Report", "Approved/Rejected Order Report"},
        {"ResourceStrings", "Modified Orders Journal Report", "Modified Orders Journal Report"},
        {"ResourceStrings", "Account Daily Summary Report", "Account Daily Summary Report"},
        {"ResourceStrings", "Account Daily Order/Trade Report", "Account Daily Order/Trade Report"},
        {"ResourceStrings", "Vorn Client Trade Report", "Vorn Client Trade Report"},
    };
    // The second-factor texts are asked for by kind.
    for (int kind = 1; kind <= 5; ++kind) {
        // Three prefixes for each of five kinds add 15 ids, from Res_TokenTips_1 to
        // Res_RequestOTPHint_5.
        for (const char* prefix :
             {"Res_TokenTips_", "Res_SecondaryTokenHint_", "Res_RequestOTPHint_"})
            wanted.append({"ResourceStrings", prefix + QString::number(kind), ""});
    }
    // The session manager's refusals that have a text of their own.
    for (int code : {10, 11, 12, 13, 14, 15, 20, 30, 40, 41, 50, 51, 52, 53, 54})
        wanted.append({"ErrorCode", QStringLiteral("SSMITSERR_%1").arg(code), ""});

    // Matches %d and %s only; a place holder of another form would not be compared.
    const QRegularExpression placeHolder(QStringLiteral("%[ds]"));
    // Returns the place holders in the order in which they occur. Comparing lists also catches a
    // swap: "%s ... %d" against "%d ... %s" fails, as it must where arguments are filled in by
    // position.
    auto placeHolders = [&](const QString& text) {
        QStringList found;
        for (const QRegularExpressionMatch& m : placeHolder.globalMatch(text))
            found << m.captured();
        return found;
    };
    // Set up before the table is constructed, since loading takes place in the constructor.
    kx2test::LogCapture log;
    TResourceMan shipped(TResourceMan::ShippedFileName());
    // Checked first, because a file that breaks off halfway would otherwise show up only as a
    // missing id further down.
    EXPECT_TRUE(log.texts(zubLogError).isEmpty()) << log.texts().join("\n").toStdString();
    for (const Wanted& w : wanted) {
        const std::string where = (w.group + "_" + w.id).toStdString();
        // Find returns the stored item, or null when there is none. GetResourceString would not do
        // here: it answers an unknown id with the id and an empty translation with English, so
        // both kinds of gap would pass.
        const TResourceItem* item = shipped.Find(w.group, w.id);
        // Has to stop the test, as item is dereferenced below; the remaining checks are EXPECTs,
        // so one run can report several faulty entries.
        ASSERT_NE(item, nullptr) << where;
        EXPECT_FALSE(item->english.isEmpty()) << where;
        EXPECT_FALSE(item->traditional.isEmpty()) << where;
        EXPECT_FALSE(item->simplified.isEmpty()) << where;
        if (!w.english.isEmpty()) {
            EXPECT_EQ(item->english, w.english) << where;
        }
        // English is the reference for both translations. Two texts without place holders give two
        // empty lists, which are equal.
        EXPECT_EQ(placeHolders(item->traditional), placeHolders(item->english)) << where;
        EXPECT_EQ(placeHolders(item->simplified), placeHolders(item->english)) << where;
    }
    // Languages reach their own column.
    EXPECT_EQ(shipped.GetResourceString("Logon", 2), QStringLiteral("登入"));
    // The two translations of Logon differ in their second character, so swapped columns would
    // fail here.
    EXPECT_EQ(shipped.GetResourceString("Logon", 3), QStringLiteral("登录"));
}

}  // namespace
