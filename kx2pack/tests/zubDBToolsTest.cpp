/*
 * Exercises the message layouts, the plug-in loader and the ini helpers with small files written
 * to a temporary folder. Layout tests go from splitting a layout text, through naming the values
 * of a line, to choosing a layout by section and key with a cache in between. Layout cache and
 * plug-in lists outlive a single test, so the fixtures clear them.
 */
#include "zubDBTools.h"

#include "TempDir.h"
#include "TestDatabase.h"
#include "rtDatabase.h"
#include "rtLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace {

using kx2test::TempDir;

TEST(MessageLayout, SplitsFixedAndGroupNames) {
    struct Case {
        const char* layout;
        QStringList fixed;
        // A layout without brackets gives one empty name rather than an empty list, and a "|" just
        // before the closing bracket adds an empty name at the end.
        QStringList group;
    } cases[] = {
        {"a|b|[g1|g2]", {"action", "a", "b"}, {"g1", "g2"}},
        // "b" ends at "[" without a "|": it is no name.
        {"a|b[g1]", {"action", "a"}, {"g1"}},
        {"a|[g1|g2|]", {"action", "a"}, {"g1", "g2", ""}},
        {"a|b", {"action", "a", "b"}, {""}},
    };
    for (const Case& c : cases) {
        QStringList fixed, group;
        ParseMessageFormat(QLatin1String(c.layout), fixed, group);
        EXPECT_EQ(fixed, c.fixed) << c.layout;
        EXPECT_EQ(group, c.group) << c.layout;
    }
}

TEST(MessageLayout, NamesTheValuesOfALineWithTheGroupRepeating) {
    QStringList fixed, group, lines;
    ParseMessageFormat(QStringLiteral("a|b|[g1|g2]"), fixed, group);
    // The first three values go to action, a and b. The remaining four run through g1 and g2
    // twice, giving x and y, then z and w.
    EXPECT_TRUE(PrepareMessage(QStringLiteral("A|1|2|x|y|z|w|"), fixed, group, lines));
    EXPECT_EQ(lines, (QStringList{"action=A", "a=1", "b=2", "g1=x", "g2=y", "g1=z", "g2=w"}));

    // Text after the last "|" is no value; a line without any gives nothing.
    lines.clear();
    // Only "A" and "1" are closed by a "|", so b gets no line at all instead of an empty one.
    EXPECT_TRUE(PrepareMessage(QStringLiteral("A|1|tail"), fixed, group, lines));
    EXPECT_EQ(lines, (QStringList{"action=A", "a=1"}));
    lines.clear();
    EXPECT_FALSE(PrepareMessage(QStringLiteral("nothing"), fixed, group, lines));
}

// ZUBMESS.INI in the folder of alias ZUBINI.
class LayoutFile : public ::testing::Test {
protected:
    // The cache is cleared first, since a layout remembered from an earlier test would hide the
    // file written here.
    void SetUp() override {
        ClearLayoutCache();
        aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        testpeer::TestDatabase::writeFolderAlias(aliasFile, "ZUBINI", dir.path());
        writeLayouts("[ORDER]\nADD=acc|sym|[px|qty]\n");
    }
    void TearDown() override {
        ClearLayoutCache();
        rt::TSession::Default().setConfigFile(QString());
    }
    void writeLayouts(const QByteArray& text) { dir.write("ZUBMESS.INI", text); }

    TempDir dir;
    QString aliasFile;
};

TEST_F(LayoutFile, SelectsTheLayoutOfTheKeyAndKeepsWhatItRead) {
    // The key's part before "|" names the layout.
    ASSERT_TRUE(PrepareLayout(QStringLiteral("ORDER"), QStringLiteral("ADD|12345")));
    EXPECT_EQ(CurrentFixedNames(), (QStringList{"action", "acc", "sym"}));
    EXPECT_EQ(CurrentGroupNames(), (QStringList{"px", "qty"}));

    EXPECT_FALSE(PrepareLayout(QStringLiteral("ORDER"), QStringLiteral("CHANGE")));
    // A failed lookup empties the current names, so the layout of the previous key cannot be taken
    // for this one.
    EXPECT_TRUE(CurrentFixedNames().isEmpty());

    // A later file is not read again for keys asked before.
    writeLayouts("[ORDER]\nADD=other|[x]\nCHANGE=acc|[px]\n");
    // The failure is remembered as well: CHANGE is in the new file, yet the earlier answer stands.
    EXPECT_FALSE(PrepareLayout(QStringLiteral("ORDER"), QStringLiteral("CHANGE")));
    // The section in lower case still finds the layout cached under "ORDER", and with it the names
    // from the first file.
    ASSERT_TRUE(PrepareLayout(QStringLiteral("order"), QStringLiteral("ADD")));
    EXPECT_EQ(CurrentFixedNames(), (QStringList{"action", "acc", "sym"}));
}

class IniTools : public ::testing::Test {
protected:
    // Handles and routines live outside the fixture, so they are released even when a test stops
    // early at an ASSERT.
    void TearDown() override { FreeAllHandle(); }
    TempDir dir;
};

TEST_F(IniTools, PluginLinesFillOneRoutineSlotPerNameInOrder) {
    const QString testLib =
        QDir(QCoreApplication::applicationDirPath()).filePath("librtTestLib.so");
    ASSERT_TRUE(QFile::exists(testLib));
    // A file that exists but is no library, so that the failure comes from loading and not from a
    // missing path.
    dir.write("Broken.so", "not a library");
    const QString ini = dir.write(
        "plugin.ini", "[PLUGIN]\n"
                      "1=" + testLib.toUtf8() + ",rtTestLibAdd,rtTestLibName\n"
                      "2=" + dir.filePath("Broken.so").toUtf8() + ",rtTestLibAdd,rtTestLibName\n"
                      "3=NoComma\n"
                      "4=" + testLib.toUtf8() + ",NoSuchRoutine,rtTestLibAdd\n");
    // The call succeeds although two of the lines yield no library; callers have to check the
    // single handles and routines for null.
    EXPECT_TRUE(DLLPlugin(ini, "PLUGIN"));

    const QList<rt::TLibrary*>& handles = PluginHandles();
    ASSERT_EQ(handles.size(), 4);
    EXPECT_NE(handles[0], nullptr);
    EXPECT_EQ(handles[1], nullptr) << "a library that does not load";
    EXPECT_EQ(handles[2], nullptr);
    EXPECT_NE(handles[3], nullptr);

    const QList<void*>& routines = PluginRoutines();
    ASSERT_EQ(routines.size(), 7);
    auto add = reinterpret_cast<int (*)(int, int)>(routines[0]);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    auto name = reinterpret_cast<const char* (*)()>(routines[1]);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "rtTestLib");
    EXPECT_EQ(routines[2], nullptr);
    EXPECT_EQ(routines[3], nullptr);
    EXPECT_EQ(routines[4], nullptr) << "the line without a library reserves one empty slot";
    EXPECT_EQ(routines[5], nullptr) << "a missing routine";
    // Both slots name the same routine of the same library, so the addresses agree.
    EXPECT_EQ(routines[6], routines[0]);

    FreeAllHandle();
    EXPECT_TRUE(PluginHandles().isEmpty());
    EXPECT_TRUE(PluginRoutines().isEmpty());
}

TEST_F(IniTools, CountsAndTypedValues) {
    const QString ini = dir.write("tools.ini", "[A]\nLimit=250\nOn=1\nName=desk\nBad=x\n[B]\nk=v\n[C]\n");
    // The section C counts although it has no keys.
    EXPECT_EQ(ININoOfSectionCount(ini), 3);
    EXPECT_EQ(INISectionCount(ini, "A"), 4);
    EXPECT_EQ(INISectionCount(ini, "C"), 0);
    EXPECT_EQ(INISectionCount(ini, "Missing"), 0);

    struct Case {
        const char* key;
        // The type of the default decides how the text is read: "1" becomes true for a bool
        // default, and "x" falls back to 7 for an integer one.
        QVariant def;
        QVariant expected;
    } cases[] = {
        {"Limit", QVariant(7), QVariant(250)},
        {"Bad", QVariant(7), QVariant(7)},
        {"Missing", QVariant(7), QVariant(7)},
        {"On", QVariant(false), QVariant(true)},
        {"Missing", QVariant(true), QVariant(true)},
        {"Name", QVariant(QStringLiteral("none")), QVariant(QStringLiteral("desk"))},
        // A default of another type leaves the result as it was.
        {"Limit", QVariant(1.5), QVariant(QStringLiteral("untouched"))},
    };
    for (const Case& c : cases) {
        // Starts with a value that no successful read produces, so a result left alone can be told
        // from one that was written.
        QVariant result(QStringLiteral("untouched"));
        GetINIValue(ini, "A", c.key, result, c.def);
        EXPECT_EQ(result, c.expected) << c.key;
        // QVariant equality can convert between numeric types, so the type is compared separately.
        EXPECT_EQ(result.typeId(), c.expected.typeId()) << c.key;
    }
}

}  // namespace
