/*
 * Tests two preference editors by working their widgets with keys and clicks and comparing the
 * stored text before and after. A fixture gives each test its own config store in a temporary
 * folder, so nothing stored by one test reaches the next. The editors load in their constructors,
 * so a test must write the Preference section before it builds one. Text comes back through the
 * same store once an editor has saved.
 */
#include "ColorBtn.h"
#include "Kx2DetailSpecialColor.h"
#include "Kx2LotSizePriceWarningFr.h"
#include "UserConfigMgr.h"

#include "DialogAnswerer.h"
#include "rtStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct PreferenceEditors : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }
    // Runs before the fixture's members are destroyed, so the store is dropped while its folder
    // still exists.
    void TearDown() override { TUserConfigMgr::SetInstance(nullptr); }
    TUserConfigMgr& store() { return TUserConfigMgr::GetInstance(); }
    QString pref(const char* key) { return store().GetStrValue("Preference", key); }
    void setPref(const char* key, const QString& value) {
        store().StoreIniValue("Preference", key, value);
    }
    // Replaces the text through key events, so the edit's input handling runs as it does for a
    // user; an empty text just clears the edit.
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
};

TEST_F(PreferenceEditors, LotSizeRulesLoadAllFieldsAndConfirmWritesThemBack) {
    // Rules are split by semicolons and fields by commas. The second rule's empty type field is
    // the one shown as "For all".
    setPref("LotSizePrice_Warning", "HSI,2,5,10,20;HSI,,0,0,50");
    TKx2LotSizePriceWarningFr editor;
    ASSERT_EQ(editor.Rules().size(), 2);
    // The type shows as its text; the two HSI rules stay apart.
    const struct {
        int row;
        const char* cells[6];
    } rows[] = {{1, {"HSI", "Futures", "Warning", "5", "10", "20"}},
                {2, {"HSI", "For all", "Warning", "0", "0", "50"}}};
    // Grid row 0 holds the captions, so rule n sits in row n + 1. The "Warning" cell has no
    // counterpart in the five stored fields.
    for (const auto& r : rows)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(editor.gGrid->Cells(c, r.row), r.cells[c]) << r.row << "/" << c;
    EXPECT_EQ(editor.gGrid->Cells(0, 0), "Product");
    if (const QString out = qEnvironmentVariable("KX2_RENDER_DIR"); !out.isEmpty()) {
        editor.resize(editor.GetDefaultSize().size());
        editor.grab().save(out + "/LotSizePriceWarning.png");
    }

    // A changed futures rule keeps its key; a new options rule is appended, stored by code.
    editor.cmbProductGroup->setEditText("HSI");
    editor.cmbProductType->setCurrentText("Futures");
    type(editor.eMaxLots, "15");
    QTest::mouseClick(editor.btnAddChange, Qt::LeftButton);
    editor.cmbProductType->setCurrentText("Options");
    type(editor.eMaxLots, "7");
    QTest::mouseClick(editor.btnAddChange, Qt::LeftButton);
    QTest::mouseClick(editor.btnConfirm, Qt::LeftButton);
    // The group and type together pick the rule to change. The whole entry replaces it: 5,10,20
    // became 0,0,15 because no deviation was entered.
    EXPECT_EQ(pref("LotSizePrice_Warning"), "HSI,2,0,0,15;HSI,,0,0,50;HSI,3,0,0,7");

    // Selecting a row brings it into the entry; Delete removes the selected rows.
    editor.gGridSelectCell(2);
    EXPECT_EQ(editor.cmbProductType->currentText(), "For all");
    EXPECT_EQ(editor.eMaxLots->text(), "50");
    // Row 2 was only loaded into the entry, not marked, so deleting rows 1 and 3 leaves it as the
    // one rule.
    editor.gGrid->setRowSelected(1, true);
    editor.gGrid->setRowSelected(3, true);
    QTest::mouseClick(editor.btnDelete, Qt::LeftButton);
    ASSERT_EQ(editor.Rules().size(), 1);
    EXPECT_EQ(editor.Rules()[0].Type, "For all");
}

TEST_F(PreferenceEditors, LotSizeEntryChecks) {
    TKx2LotSizePriceWarningFr editor;
    // No stored rules: one blank row, and Confirm writes nothing.
    EXPECT_EQ(editor.gGrid->RowCount(), 2);
    EXPECT_EQ(editor.gGrid->Cells(0, 1), "");
    editor.SaveRules();
    EXPECT_FALSE(store().GetStrValue("Preference", "LotSizePrice_Warning").size());

    const struct {
        QLineEdit* edit;
        const char* text;
        const char* message;
    } cases[] = {
        {editor.eMaxLots, "-1", "Max lot size should not be negative!"},
        {editor.eMaxLots, "1.5", "Invalid max lot size!"},
        {editor.eDevRate, "x", "Invalid deviation rate!"},
        {editor.eDevRate, "-0.5", "Deviation rate should not be negative!"},
        {editor.eAbsolute, "-3", "Deviation price should not be negative!"},
        {editor.eAbsolute, "abc", "Invalid absolute value!"},
    };
    editor.cmbProductGroup->setEditText("HSI");
    for (const auto& c : cases) {
        // A new answerer for each case closes the message box and keeps lastText from returning
        // the previous case's message.
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        type(c.edit, c.text);
        QTest::mouseClick(editor.btnAddChange, Qt::LeftButton);
        EXPECT_EQ(dialogs.lastText(), c.message) << c.text;
        EXPECT_TRUE(editor.Rules().isEmpty());
        // Puts a valid number back, otherwise this field's error would hide the one the next case
        // expects.
        type(c.edit, "0");
    }
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    editor.cmbProductGroup->setEditText("");
    QTest::mouseClick(editor.btnAddChange, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Product group cannot be null!");
}

TEST_F(PreferenceEditors, SpecialBrokerRowsLoadDeleteAndSave) {
    // No maximum stored: three rows at most.
    {
        TKx2DetailSpecialColor editor;
        EXPECT_EQ(editor.RowCount(), 1);  // one empty row to type into
        // Three clicks on top of the first row would make four rows; the limit stops at three.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(editor.AddBtn, Qt::LeftButton);
        EXPECT_EQ(editor.RowCount(), 3);
    }
    // Three ids, two colours: every row takes the scheme's default colour (kept while
    // highlighting is on; off, the old colour key is emptied).
    setPref("SpecBrokerChecked", "Y");
    store().StoreIniValue("Preference", "Color", "Night");
    store().StoreIniValue("Night", "coSpecialBrokerColor", "$000000FF");
    // The quotes keep the comma inside the second id, so this is three ids and not four.
    setPref("DetailSpecialBroker", "1234,\"5678,9012\",3333");
    setPref("DetailSpecialBrokerColor", "$0000ff00,$00ff0000");
    TKx2DetailSpecialColor editor;
    ASSERT_EQ(editor.RowCount(), 3);
    EXPECT_EQ(editor.m_edits[1]->text(), "5678,9012");
    for (TColorBtn* b : editor.m_colors)
        EXPECT_EQ(b->CurrentColor(), rt::TColor(0xFF));
    // Nothing has been saved explicitly yet: loading alone writes the replaced colours back, one
    // for each id.
    EXPECT_EQ(pref("DetailSpecialBrokerColor"), "$000000ff,$000000ff,$000000ff");
    if (const QString out = qEnvironmentVariable("KX2_RENDER_DIR"); !out.isEmpty()) {
        editor.resize(editor.GetDefaultSize().size());
        editor.grab().save(out + "/DetailSpecialColor.png");
    }

    // Delete with nothing checked drops only the empty row; a checked row goes too.
    editor.m_edits[1]->clear();
    QTest::mouseClick(editor.deletebtn, Qt::LeftButton);
    ASSERT_EQ(editor.RowCount(), 2);
    EXPECT_EQ(editor.m_edits[1]->text(), "3333");
    editor.m_checks[0]->setChecked(true);
    QTest::mouseClick(editor.deletebtn, Qt::LeftButton);
    ASSERT_EQ(editor.RowCount(), 1);
    EXPECT_EQ(editor.m_edits[0]->text(), "3333");

    // An empty middle row is not saved; the others keep their order and colours.
    const TColorBtn::Picker oldPick = TColorBtn::SetPicker([](QWidget*, rt::TColor& color) {
        // Replaces the colour choice with a fixed answer; returning true accepts it, so the click
        // below needs no dialog.
        color = rt::TColor(0x00FF00);
        return true;
    });
    QTest::mouseClick(editor.AddBtn, Qt::LeftButton);
    QTest::mouseClick(editor.AddBtn, Qt::LeftButton);
    editor.m_edits[2]->setText("4444");
    QTest::mouseClick(editor.m_colors[2], Qt::LeftButton);
    // The picker is static and shared by the colour buttons, so it must be restored for later
    // tests.
    TColorBtn::SetPicker(oldPick);
    editor.SaveRows();
    EXPECT_EQ(pref("DetailSpecialBroker"), "3333,4444");
    // The empty row's colour is left out along with its id, which keeps the two lists the same
    // length and matched by position.
    EXPECT_EQ(pref("DetailSpecialBrokerColor"), "$000000ff,$0000ff00");
    editor.ClearSettings();
    EXPECT_EQ(pref("DetailSpecialBroker"), "");
    EXPECT_EQ(pref("DetailSpecialBrokerColor"), "");
}

TEST_F(PreferenceEditors, TheOldSingleBrokerMigratesOnFirstLoad) {
    store().StoreIniValue("Preference", "MaxDetailSpecialBroker", "x");
    setPref("SpecBrokerChecked", "Y");
    setPref("SpecialBroker", "1111,2222");
    TKx2DetailSpecialColor editor;
    EXPECT_EQ(editor.MaxRows(), 3);  // not a number: the default
    ASSERT_EQ(editor.RowCount(), 1);
    EXPECT_EQ(editor.m_edits[0]->text(), "1111,2222");
    EXPECT_EQ(pref("SpecialBroker"), "");
    // The old value moves over as a single id, quoted because it contains a comma, and the old key
    // is emptied.
    EXPECT_EQ(pref("DetailSpecialBroker"), "\"1111,2222\"");
    EXPECT_EQ(pref("DetailSpecialBrokerColor"), "$00000000");
}

}  // namespace
