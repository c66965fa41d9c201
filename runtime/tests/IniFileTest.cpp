/*
 * Runs the two INI classes over real files in a temporary folder and compares results down to the
 * byte. TIniFile puts a change on disk at once, while TMemIniFile holds it in memory until
 * UpdateFile. Reading follows the profile rules: names match without regard to case and the first
 * of several equal keys or sections counts. The fixture sets the ANSI code page to 950, Big5,
 * which decides how files without a byte order mark are decoded and encoded.
 */
#include "rtCodePage.h"
#include "rtIniFile.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected bytes fails in both cases.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString iniU8(const char* text) {
    return QString::fromUtf8(text);
}

// The code page is process-wide state. The member initializer saves it while the fixture is being
// constructed, before SetUp changes it, and TearDown restores it for the tests that follow.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { rt::setAnsiCodePage(950); }
    void TearDown() override { rt::setAnsiCodePage(m_savedPage); }

    kx2test::TempDir dir;

private:
    int m_savedPage = rt::ansiCodePage();
};

// One file with every reading rule in it; 買入 is in Big5.
const QByteArray kReadFixture =
    "orphan=before any section\r\n"
    "; a comment=with an equals sign\r\n"
    "[ Server ]\r\n"
    "  Host = 10.0.0.1  \r\n"
    "host=second occurrence\r\n"
    "this line is not a key\r\n"
    "Port=8080\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Inner=a\"b\"\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "Hex=$1F\r\n"
    "Hex0x=0x10\r\n"
    "Neg=-42\r\n"
    "Big=99999999999\r\n"
    "Bad=12abc\r\n"
    "Float=3.25\r\n"
    "Comma=3,25\r\n"
    "Chinese=\xB6\x52\xA4\x4A\r\n"
    "[server]\r\n"
    "Host=duplicate section\r\n"
    "Extra=hidden\r\n"
    "[Other]\n"
    "Key=lf line\n";

TEST_F(IniFileTest, ReadsWithProfileRules) {
    const QString path = dir.write("read.ini", kReadFixture);
    rt::TIniFile file(path);
    const rt::TMemIniFile mem(path);
    const struct {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        {"SERVER", "HOST", "10.0.0.1"},      // case, blanks, first key wins
        {"server", "Extra", "<def>"},        // a repeated section is not read
        {"Server", "Quoted", "  padded  "},  // quotes removed, blanks inside kept
        {"Server", "Single", "x"},
        {"Server", "Inner", "a\"b\""},  // only a pair around the whole value
        {"Server", "Half", "\"open"},
        {"Server", "Empty", ""},
        {"Server", "this line is not a key", "<def>"},
        {"Server", "orphan", "<def>"},
        {"", "orphan", "<def>"},
        {"Server", "Chinese", iniU8("買入")},
        {"Other", "key", "lf line"},
        {"Missing", "Host", "<def>"},
    };
    // Both classes get the same file and must agree on every row; "<def>" can only come from the
    // default argument, since the file does not hold that text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(file.ReadString(c.section, c.key, "<def>"), c.expected);
        EXPECT_EQ(mem.ReadString(c.section, c.key, "<def>"), c.expected);
    }
    // An empty value still counts as existing, which ReadString with an empty default could not
    // tell from a missing key.
    EXPECT_TRUE(file.ValueExists("server", "empty"));
    EXPECT_FALSE(file.ValueExists("server", "nothing"));
}

TEST_F(IniFileTest, TypedReadsFallBackToTheDefaultOnBadText) {
    rt::TIniFile file(dir.write("typed.ini", kReadFixture));
    // The default -7 occurs nowhere in the file, so it marks a fallback. "$1F" and "0x10" are read
    // as hexadecimal, 31 and 16; 99999999999 does not fit a 32-bit int and "12abc" has trailing
    // letters, so both fall back.
    const struct {
        const char* key;
        int integer;
        bool boolean;
    } ints[] = {
        {"Port", 8080, true}, {"Hex", 31, true},     {"Hex0x", 16, true},
        {"Neg", -42, true},   {"Big", -7, true},     {"Bad", -7, true},
        {"Empty", -7, true},  {"Missing", -7, true}, {"Host", -7, true},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(file.ReadInteger("Server", c.key, -7), c.integer);
        EXPECT_EQ(file.ReadBool("Server", c.key, true), c.boolean);
    }
    // The table uses true as the default, which a nonzero number gives too; the opposite default
    // here shows that bad text really returns the default.
    EXPECT_FALSE(file.ReadBool("Server", "Bad", false));

    // Built without a path and filled from lines in memory: zero is false and any other number,
    // here 2, is true, against the opposite default.
    rt::TMemIniFile zero;
    zero.SetStrings({"[S]", "Off=0", "On=2"});
    EXPECT_FALSE(zero.ReadBool("S", "Off", true));
    EXPECT_TRUE(zero.ReadBool("S", "On", false));

    EXPECT_DOUBLE_EQ(file.ReadFloat("Server", "Float", 0), 3.25);
    // The decimal separator is a point; "3,25" is bad text and gives the default, not 3.
    EXPECT_DOUBLE_EQ(file.ReadFloat("Server", "Comma", -1), -1);
    EXPECT_DOUBLE_EQ(file.ReadFloat("Server", "Host", -1), -1);
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder) {
    rt::TIniFile file(dir.write("list.ini", kReadFixture));
    EXPECT_EQ(file.ReadSections(), QStringList({"Server", "Other"}));
    // The second "host" line, the line without an equals sign and the keys of the repeated section
    // are not listed.
    const QStringList keys = file.ReadSection("server");
    EXPECT_EQ(keys.mid(0, 4), QStringList({"Host", "Port", "Quoted", "Single"}));
    EXPECT_EQ(keys.filter("host", Qt::CaseInsensitive).size(), 1);
    EXPECT_FALSE(keys.contains("Extra"));
    const QStringList values = file.ReadSectionValues("SERVER");
    // The pairs are rebuilt from the parsed values, so blanks around the equals sign and the
    // enclosing quotes are gone.
    EXPECT_EQ(values.mid(0, 3), QStringList({"Host=10.0.0.1", "Port=8080", "Quoted=  padded  "}));
    EXPECT_TRUE(file.ReadSectionValues("Missing").isEmpty());
    EXPECT_TRUE(file.SectionExists("other"));
    EXPECT_FALSE(file.SectionExists("Missing"));
}

TEST_F(IniFileTest, WritesThroughKeepingEveryOtherLineAsItWas) {
    // The comment holds a byte Big5 does not define: it must survive unchanged.
    const QByteArray original =
        "; keep \xFF me\r\n"
        "[A]\r\n"
        "One=1\r\n"
        "Two = 2 ; not a comment\r\n"
        "\r\n"
        "; about B\r\n"
        "[B]\r\n"
        "X=old\r\n";
    const QString path = dir.write("write.ini", original);
    rt::TIniFile file(path);

    // A semicolon after a value does not start a comment, so "2 ; not a comment" is the whole old
    // value and is replaced entirely.
    file.WriteString("a", "two", "22");           // in place, the file's spelling kept
    // The new line goes directly below "Two", ahead of the blank line and the comment that lead on
    // to [B].
    file.WriteInteger("A", "Three", 3);           // appended after the last key of A
    file.WriteString("New", "Name", iniU8("買入"));  // new section at the end, in Big5
    // [New] already follows [B] at this point, so the two keys must be inserted in the middle of
    // the file, not appended at its end.
    file.WriteBool("B", "Flag", true);
    file.WriteFloat("B", "Rate", 0.1);
    EXPECT_EQ(readAll(path), QByteArray("; keep \xFF me\r\n"
                                        "[A]\r\n"
                                        "One=1\r\n"
                                        "Two=22\r\n"
                                        "Three=3\r\n"
                                        "\r\n"
                                        "; about B\r\n"
                                        "[B]\r\n"
                                        "X=old\r\n"
                                        "Flag=1\r\n"
                                        "Rate=0.1\r\n"
                                        "\r\n"
                                        "[New]\r\n"
                                        "Name=\xB6\x52\xA4\x4A\r\n"));

    file.DeleteKey("A", "one");
    // Erasing takes the header and everything up to the next one, including the blank line before
    // [New]. The comment "; about B" stands above the header, so it belongs to [A] and stays.
    file.EraseSection("b");
    EXPECT_EQ(readAll(path), QByteArray("; keep \xFF me\r\n"
                                        "[A]\r\n"
                                        "Two=22\r\n"
                                        "Three=3\r\n"
                                        "\r\n"
                                        "; about B\r\n"
                                        "[New]\r\n"
                                        "Name=\xB6\x52\xA4\x4A\r\n"));
}

TEST_F(IniFileTest, WriteThroughIsSeenByOtherObjectsOnTheFile) {
    const QString path = dir.filePath("shared.ini");
    rt::TIniFile reader(path);
    EXPECT_TRUE(reader.ReadSections().isEmpty());  // missing file reads as empty
    rt::TIniFile writer(path);
    writer.WriteString("S", "K", "v1");
    // The reader has already seen the file as missing and must now pick up the new content; the
    // second write repeats this with a value it has just read.
    EXPECT_EQ(reader.ReadString("S", "K", ""), "v1");
    writer.WriteString("S", "K", "v2");
    EXPECT_EQ(reader.ReadString("s", "k", ""), "v2");
    EXPECT_EQ(readAll(path), QByteArray("[S]\r\nK=v2\r\n"));
}

TEST_F(IniFileTest, LineBreaksInWrittenTextCannotAddKeysOrSections) {
    const QString path = dir.filePath("inject.ini");
    rt::TIniFile file(path);
    file.WriteString("S", "Name", "a\r\n[Admin]\r\nRole=all");
    EXPECT_EQ(file.ReadSections(), QStringList({"S"}));
    // The carriage return and the line feed become one space apiece, hence two spaces at both
    // former breaks, and the text stays a single value.
    EXPECT_EQ(file.ReadString("S", "Name", ""), "a  [Admin]  Role=all");
}

TEST_F(IniFileTest, Utf8FileWithBomIsReadAndWrittenAsUtf8) {
    // The mark at the start selects UTF-8 in place of the ANSI code page, and must still be there
    // after a write.
    const QByteArray bom("\xEF\xBB\xBF");
    const QString path = dir.write("utf8.ini", bom + "[S]\nName=" + iniU8("简体").toUtf8() + "\n");
    rt::TIniFile file(path);
    EXPECT_EQ(file.ReadString("S", "Name", ""), iniU8("简体"));  // not representable in Big5
    file.WriteString("S", "Other", iniU8("买"));
    // The added line ends in a bare line feed like the rest of this file, not in the CR LF used
    // for a new one.
    EXPECT_EQ(readAll(path),
              bom + "[S]\nName=" + iniU8("简体").toUtf8() + "\nOther=" + iniU8("买").toUtf8() + "\n");
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile) {
    const QString path = dir.write("mem.ini", "; header\r\n[S]\r\nA=1\r\n");
    rt::TMemIniFile mem(path);
    mem.WriteString("S", "B", "2");
    mem.DeleteKey("S", "A");
    EXPECT_EQ(mem.ReadString("S", "B", ""), "2");
    // Both changes are visible through the object by now, but the file still has its old bytes.
    EXPECT_EQ(readAll(path), QByteArray("; header\r\n[S]\r\nA=1\r\n"));
    mem.UpdateFile();
    EXPECT_EQ(readAll(path), QByteArray("; header\r\n[S]\r\nB=2\r\n"));
    EXPECT_EQ(mem.GetStrings(), QStringList({"; header", "[S]", "B=2"}));

    // Replaces the whole content, header comment included; the blanks in "C = 3" survive the
    // update because only a written key has its line rebuilt.
    mem.SetStrings({"[T]", "C = 3"});
    EXPECT_EQ(mem.ReadSections(), QStringList({"T"}));
    EXPECT_EQ(mem.ReadInteger("T", "c", 0), 3);
    mem.UpdateFile();
    EXPECT_EQ(readAll(path), QByteArray("[T]\r\nC = 3\r\n"));
}

// The folder is not created on demand. TIniFile fails in the write call itself, whereas
// TMemIniFile accepts the write and fails in UpdateFile, so callers must expect the exception at
// different places.
TEST_F(IniFileTest, WriteIntoMissingFolderFails) {
    const QString path = dir.filePath("no/such/folder/x.ini");
    rt::TIniFile file(path);
    try {
        file.WriteString("S", "K", "v");
        FAIL() << "no exception";
    } catch (const rt::EIniFileException& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + path);
    }
    rt::TMemIniFile mem(path);
    mem.WriteString("S", "K", "v");
    EXPECT_THROW(mem.UpdateFile(), rt::Exception);
}

}  // namespace
