/*
 * Exercises the string, font, shortcut and process helpers, mostly through tables of input and
 * expected output. Where a helper has an inverse, both directions are checked, so stored or sent
 * text must come back unchanged. Other cases fix what happens on empty, broken or unmappable
 * input. Two tests watch messages as well as results: one installs a Qt message handler, the other
 * captures the program's log.
 */
#include "Kx2Utils.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(Kx2UtilsTest, TextEncodingsRoundTrip) {
    struct Case {
        QString in, encoded;
    } http[] = {{"a|b||c", "a&#124;b&#124;&#124;c"},
                {"plain", "plain"},
                {"", ""},
                {"A & B #1", "A & B #1"},
                // Entities typed literally come back as typed.
                {"x&#44;y", "x&#38;#44;y"},
                {"x&#124;|", "x&#38;#124;&#124;"},
                {"&#38;", "&#38;#38;"}};
    // An ampersand is escaped just where it stands before "#", so "A & B #1" stays as it is while
    // "&#38;" becomes "&#38;#38;". Decoding must be a single pass: if "x&#38;#124;" were scanned
    // again after its first replacement, it would end as "x|" instead of "x&#124;".
    for (const Case& c : http) {
        EXPECT_EQ(ZUBHttpEncode(c.in), c.encoded);
        EXPECT_EQ(ZUBHttpDecode(c.encoded), c.in);
    }
    EXPECT_EQ(ZUBHttpDecode("x&#44;&#124;y"), "x,|y");

    EXPECT_EQ(EnCodeUniCode("A中"), "#65#20013");
    // Pieces between the # marks that are empty or no number are skipped, here "x" and the gap
    // before 20013.
    EXPECT_EQ(DeCodeUniCode("#65#x##20013"), "A中");

    const QString text = QString::fromUtf8("Kx2 報價");
    // Two bytes per character, low byte first. The explicit length 4 is needed because the literal
    // holds zero bytes.
    EXPECT_EQ(GetBytes("AB"), QByteArray("A\0B\0", 4));
    EXPECT_EQ(GetString(GetBytes(text)), text);
    EXPECT_EQ(GetString(QByteArray("A\0B", 3)), "A");  // odd last byte dropped

    EXPECT_EQ(DeCodeChinese(EnCodeChinese(text, 950), 950), text);
    // Code page 1252 has no Chinese characters, and the whole result is then empty; not even the
    // leading "Kx2 " survives.
    EXPECT_EQ(MapChinese(text, 1252), "");
}

TEST(Kx2UtilsTest, CaptionsCharactersAndGroups) {
    struct Case {
        const char* in;
        const char* out;
    } captions[] = {{"A&B", "A&&B"}, {"A&&B", "A&&B"}, {"AB&", "AB&"}, {"&", "&"}};
    // A single & is doubled, an existing pair is left alone, and an & at the very end stays
    // single.
    for (const Case& c : captions)
        EXPECT_EQ(CaptionEx(c.in), c.out) << c.in;

    EXPECT_TRUE(IsTraderGroup("[Desk A]"));
    // A closing bracket before the last position disqualifies the name, even though the text
    // starts and ends correctly.
    EXPECT_FALSE(IsTraderGroup("[Desk]A]"));
    EXPECT_FALSE(IsTraderGroup("x[Desk]"));
    EXPECT_FALSE(IsTraderGroup(""));
    EXPECT_TRUE(IsValidChar('/'));
    // Character 8 is backspace, which counts as a digit key; carriage return, 13, does not.
    EXPECT_TRUE(IsDigitChar(QChar(8)));
    EXPECT_FALSE(IsDigitChar(QChar(13)));
    EXPECT_FALSE(IsValidChar('a'));
    EXPECT_EQ(GetNextGUID().size(), 32);
    // The eight characters of the fifth field become three stars, so the mask does not show their
    // number.
    EXPECT_EQ(PasswordMasker("login|13|u|510|abcdefgh|21|x|"), "login|13|u|510|***|21|x|");
}

// Order references are these ids: each a random UUID in upper-case hex, none repeated,
// also where one read of the random source ends and the next begins.
TEST(Kx2UtilsTest, GuidsAreDistinctRandomUuidsInUpperHex) {
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = GetNextGUID();
        // An assertion, since the slices taken below need exactly 32 characters.
        ASSERT_EQ(id.size(), 32) << id.toStdString();
        for (QChar c : id)
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << id.toStdString();
        // Puts back the dashes of the 8-4-4-4-12 form so that QUuid can parse the id. A failed
        // parse gives a null UUID, which the version check then rejects.
        const QUuid uuid = QUuid::fromString(QStringLiteral("{%1-%2-%3-%4-%5}")
                                                 .arg(id.mid(0, 8), id.mid(8, 4), id.mid(12, 4),
                                                      id.mid(16, 4), id.mid(20)));
        ASSERT_EQ(uuid.version(), QUuid::Random) << id.toStdString();
        ASSERT_EQ(uuid.variant(), QUuid::DCE) << id.toStdString();
        ASSERT_EQ(uuid.toString(QUuid::Id128).toUpper(), id);
        seen.insert(id);
    }
    // A set drops duplicates, so a repeated id would leave fewer than 1000.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(Kx2UtilsTest, FontStringRestoresFaceSizeAndStyleButNotColour) {
    QFont font("Courier New");
    font.setPointSize(14);
    font.setBold(true);
    font.setUnderline(true);
    const QString text = GetFontString(font, rt::clRed);
    // The name item is quoted because it contains a space. FontStyle 5 is 1 for bold plus 4 for
    // underline, and 255 is red held in the lowest byte.
    EXPECT_EQ(text, "\"FontName=Courier New\",FontSize=14,FontStyle=5,FontColor=255");
    const QFont back = GetFontFromString(text);
    EXPECT_EQ(back.family(), "Courier New");
    EXPECT_EQ(back.pointSize(), 14);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.underline());
    EXPECT_FALSE(back.italic());
    EXPECT_EQ(GetFontFromString("").family(), "Lucida Console");
}

// A font sized in pixels (a view's own default) is kept with a size in points, and a layout
// that holds none or a negative one (as older ones do) is read at the default size, quietly.
TEST(Kx2UtilsTest, FontStringKeepsAPixelFontsSizeAndReadsNoSizeAsTheDefault) {
    // Static because a message handler is a plain function pointer: its lambda can capture
    // nothing. The list outlives one run, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg)
                warnings << message;
        });
    QFont pixels(QStringLiteral("Tahoma"));
    // After this call Qt reports a point size of -1, which must not end up in the text.
    pixels.setPixelSize(11);
    const QFont back = GetFontFromString(GetFontString(pixels, rt::clBlack));
    EXPECT_GT(back.pointSize(), 0);
    // Rounding to whole points can cost up to a pixel. At 96 dpi, 11 pixels are 8.25 points, kept
    // as 8, or about 10.7 pixels.
    EXPECT_LE(std::abs(QFontInfo(back).pixelSize() - 11), 1);
    for (const char* size : {"-1", "0", "x"}) {
        SCOPED_TRACE(size);
        const QFont read = GetFontFromString(QStringLiteral("FontName=Tahoma,FontSize=") +
                                             QString::fromLatin1(size));
        EXPECT_EQ(read.pointSize(), 10);
    }
    // Restored before the final check; the checks above are EXPECTs, which do not leave the test
    // early.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.join(u'\n').toStdString(), "");
}

TEST(Kx2UtilsTest, ShortCutTexts) {
    struct Case {
        const char* text;
        rt::TShortCut shortCut;
    } cases[] = {{"Numb7", 103},
                 {"Numb0", 96},
                 {"Ctrl+A", rt::scCtrl | 'A'},
                 {"Shift+F5", rt::scShift | 0x74},
                 {"Ctrl+Num 7", rt::scCtrl | 103}};
    // Each row is tried both ways. Keypad codes are 96 plus the digit, so Numb7 is 103. With a
    // modifier the same key is written "Num 7", not "Numb7".
    for (const Case& c : cases) {
        EXPECT_EQ(TextToShortCutEx(c.text), c.shortCut) << c.text;
        EXPECT_EQ(ShortCutToTextEx(c.shortCut), c.text) << c.text;
    }
    // The prefix without a digit gives 0, which means no shortcut.
    EXPECT_EQ(TextToShortCutEx("Numb"), 0);

    kx2test::LogCapture log;
    EXPECT_EQ(TextToShortCutEx("NumbX"), 0);  // a broken map entry, not a thrown error
    EXPECT_TRUE(log.contains("NumbX", zubLogWarning));
}

TEST(Kx2UtilsTest, ExternalAddressReplyParsing) {
    struct Case {
        const char* reply;
        const char* first;
        const char* second;
    } cases[] = {{"ip [1.2.3.4] and more text [5.6.7.8]", "1.2.3.4", "5.6.7.8"},
                 {"[1.2.3.4] short", "1.2.3.4", ""},
                 {"nothing", "", ""}};
    for (const Case& c : cases) {
        QString first, second;
        // The second address comes before the first in the argument list.
        ParseExternalIPReply(c.reply, second, first);
        EXPECT_EQ(first, c.first) << c.reply;
        EXPECT_EQ(second, c.second) << c.reply;
    }
}

TEST(Kx2UtilsTest, ProcessLookupFindsThisProgram) {
    const QString self = GetProcessPath(QCoreApplication::applicationPid());
    ASSERT_FALSE(self.isEmpty());
    EXPECT_EQ(self, self.toUpper());
    // At least one, since other copies of the program may be running. The next line searches by
    // the bare file name, cut after the last slash.
    EXPECT_GE(FindProcessBy(self), 1);
    EXPECT_GE(FindProcessBy(self.mid(self.lastIndexOf('/') + 1)), 1);
    // An empty name matches no process, rather than all of them.
    EXPECT_EQ(FindProcessBy(""), 0);
    EXPECT_EQ(GetProcessPath(0), "");
}

}  // namespace
