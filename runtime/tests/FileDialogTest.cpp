/*
 * Covers the translation of "label|pattern" filter strings into Qt's form, the choice of a default
 * extension, and the save and folder prompts, which are answered by an installed hook or,
 * offscreen without one, come back empty.
 */
#include "rtFileDialog.h"

#include <gtest/gtest.h>

TEST(FileDialog, FiltersAndDefaultExtensions) {
    EXPECT_EQ(rt::qtFilterOf("CSV(Comma delimited)(*.csv)|*.csv|PDF(*.PDF)|*.PDF"),
              "CSV(Comma delimited)(*.csv);;PDF(*.PDF)");
    // A label that already shows its pattern stays as it is; this one does not, so the patterns
    // are appended, with a space in place of the semicolon.
    EXPECT_EQ(rt::qtFilterOf("Layouts|*.mlt;*.dmlt"), "Layouts (*.mlt *.dmlt)");
    struct Case {
        const char* name;
        const char* chosenFilter;
        const char* expected;
    };
    // The chosen filter's extension wins, "All (*)" names none and leaves "csv", and an existing
    // extension or an empty name is left alone.
    const Case cases[] = {
        {"/t/report", "PDF(*.PDF)", "/t/report.PDF"},
        {"/t/report", "All (*)", "/t/report.csv"},
        {"/t/report.txt", "PDF(*.PDF)", "/t/report.txt"},
        {"", "PDF(*.PDF)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::withDefaultExtension(c.name, c.chosenFilter, "csv"), QString(c.expected))
            << c.name << " " << c.chosenFilter;
}

TEST(FileDialog, TheHookChoosesAndWithoutOneOffscreenIsACancel) {
    EXPECT_TRUE(rt::PromptSaveFile({nullptr, "Save", "a.csv", "csv", "CSV|*.csv", true}).isEmpty());
    QString seen;
    const rt::SaveDialogHook previous = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        seen = r.fileName;
        return QStringLiteral("/tmp/chosen.csv");
    });
    EXPECT_EQ(rt::PromptSaveFile({nullptr, "Save", "a.csv", "csv", "CSV|*.csv", true}),
              "/tmp/chosen.csv");
    EXPECT_EQ(seen, "a.csv");
    // The hook refers to the local variable seen, so it must be gone before the test returns.
    rt::setSaveDialogHook(previous);
    EXPECT_TRUE(rt::PromptFolder({nullptr, "Folder", QString()}).isEmpty());
    const rt::FolderDialogHook before = rt::setFolderDialogHook([](const rt::FolderDialogRequest&) {
        return QStringLiteral("/tmp/reports");
    });
    EXPECT_EQ(rt::PromptFolder({nullptr, "Folder", QString()}), "/tmp/reports");
    rt::setFolderDialogHook(before);
}
