// The shared grid view, the grid export helpers, colour arithmetic and the small shared
// forms.
#include "ColorMgr.h"
#include "FakeSessionModel.h"
#include "FlyNodes.h"
#include "KX2WarningBox.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2ColorManager.h"
#include "Kx2OrderEventHistory.h"
#include "LastLogonInfo.h"
#include "PopupMsgForm.h"
#include "StringAlignGridTool.h"
#include "UserConfigMgr.h"
#include "eColorManager.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"
#include "rtDialogs.h"
#include "rtRegistry.h"
#include "rtUrlOpener.h"
#include "zubOrder.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <array>
#include <numeric>
#include <QTest>

namespace {

class SharedViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The store lives in this test's own directory, so settings written by one test do not
        // reach the next.
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }
    void TearDown() override {
        // Clears the session for the tests that follow; the order history test relies on starting
        // without one.
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TUserConfigMgr::SetInstance(nullptr);
    }
    kx2test::TempDir dir;
};

// Builds a column list from pairs of attribute and label, in the order given. Sorting and button
// clicks refer to a column by its attribute, the grid by its position, so the two numbers differ:
// the first column here usually has attribute 1 and index 0.
TcolList columns(std::initializer_list<std::pair<int, const char*>> list) {
    TcolList cols;
    for (const auto& [attr, label] : list)
        cols.AddColumn(attr, label, rt::alRight, 60, -1, csNormal);
    return cols;
}

// Reads the nodes in their own order, not the rows the grid has laid out, so it shows a sort even
// on a grid that was never shown.
QStringList columnTexts(TKx2BaseFlyGridView& view, int col) {
    QStringList texts;
    for (int i = 0; i < view.Nodes()->GetCount(); ++i)
        texts << view.Nodes()->GetNode(i)->NodeText(col);
    return texts;
}

// The text given to AddNode is column 0 and SetCells fills from column 1 on. The grid is not told
// about the new node; a test that needs its row calls NodesChanged.
TFlyNodes* addRow(TKx2BaseFlyGridView& view, const QString& first, const QString& second) {
    TFlyNodes* node = view.Nodes()->AddNode(first);
    node->SetCells({second});
    return node;
}

}  // namespace

// Suffixes multiply in either case, so "1.5K" is 1.5 x 1000 = 1500, and separators and outer
// blanks are dropped. Text that is no number gives 0 instead of failing, which lets a sort handle
// mixed cells.
TEST(GridComparer, AmountsParseWithSuffixesAndSeparators) {
    const std::pair<const char*, double> cases[] = {
        {"1.5K", 1500}, {"2,300", 2300}, {"3M", 3000000}, {"1B", 1e9},
        {"abc", 0},     {"", 0},         {"1.2k", 1200},  {"-4", -4},
        {"2m", 2000000}, {"7b", 7e9},    {"1e3", 1000},   {" +5 ", 5},
        // Letters beyond ASCII are no suffix, though some have an ASCII capital.
        {"\u0131", 0},   {"5\u017f", 0},  {"\uff15", 0},  {"5\u212a", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(TFlyGridComparer::GetDoubleValue(text), value) << text;
    EXPECT_EQ(TFlyGridComparer::StripColorTag("<Color=$00FF0000>12"), "12");
}

TEST_F(SharedViews, SortPutsEmptyCellsFirstAscendingAndBreaksTiesOnOrderNumbers) {
    TKx2BaseFlyGridView view;
    const TcolList cols = columns({{1, "Name"}, {2, "Qty"}});
    // The first list is the catalogue of columns, the second the ones shown.
    view.SetColList(&cols, &cols);
    for (const char* qty :
         {"2M", "", "<Color=$000000FF>1.8K", "1,500", "1.2K", "<Color=$000000FF>abc"})
        addRow(view, qty, qty);
    // The attribute of "Name", at index 0. Both cells of a row hold the same text, so reading
    // column 0 shows the result.
    view.SortAttr = 1;
    view.SortNumberic = true;
    view.SortAsc = true;
    view.SortGrid();
    // The tag is ignored when comparing. "abc" counts as 0 and so follows the blank, then come
    // 1200, 1500, 1800 and 2000000.
    EXPECT_EQ(columnTexts(view, 0), (QStringList{"", "<Color=$000000FF>abc", "1.2K", "1,500",
                                                 "<Color=$000000FF>1.8K", "2M"}));
    view.SortAsc = false;
    view.SortGrid();
    // Descending also moves the blank, from the first place to the last.
    EXPECT_EQ(columnTexts(view, 0).last(), "");

    // Equal texts of two orders: by order number, whichever way they were added.
    view.Nodes()->Clear();
    TzubOrder a, b;
    a.zubOrderNo = "B2";
    b.zubOrderNo = "A1";
    // Added first but with the higher order number: A1 sorts before B2, so the row tagged "y" has
    // to come out on top.
    view.SetNodeRecord(addRow(view, "same", "x"), &a);
    view.SetNodeRecord(addRow(view, "same", "y"), &b);
    view.SortNumberic = false;
    view.SortAsc = true;
    view.SortGrid();
    EXPECT_EQ(columnTexts(view, 1), (QStringList{"y", "x"}));
    // Each grid keeps its own sort.
    TKx2BaseFlyGridView other;
    EXPECT_EQ(other.Comparer.SortColIndex, -1);
}

// Amounts with suffixes, separators, colour tags, blanks, negatives and ties, sorted on a
// shown grid: the order is worked out here (blanks first, then by amount, equal amounts in
// the order they were added), and the grid's rows follow the nodes, both when the grid had
// laid out its rows before the sort and when rows were added since without telling it.
TEST_F(SharedViews, AmountSortKeepsTiesInOrderAndTheShownRowsFollow) {
    TKx2BaseFlyGridView view;
    const TcolList cols = columns({{1, "Amount"}, {2, "Tag"}});
    view.SetColList(&cols, &cols);
    view.resize(300, 400);
    view.show();
    // The amount each text stands for; blank for an empty text or a tag with nothing after it.
    struct Amount {
        const char* text;
        double value;
        // Keeps blanks apart from zeros: "0" and "abc" also have the value 0 but sort among the
        // amounts.
        bool blank;
    };
    const Amount amounts[] = {
        {"2M", 2e6, false},   {"", 0, true},          {"-1.5K", -1500, false},
        {"1,500", 1500, false}, {"1.5K", 1500, false}, {"<Color=$000000FF>-3", -3, false},
        {"0", 0, false},      {"abc", 0, false},      {"", 0, true},
        {"-2M", -2e6, false}, {"1.5k", 1500, false},  {"7b", 7e9, false},
        {"<Color=$000000FF>", 0, true}, {"-0.5", -0.5, false},
    };
    const int count = int(std::size(amounts));
    const struct {
        bool ascending;
        bool laidOut;  // the grid laid out its rows after they were added
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& k : cases) {
        // Holds indexes into amounts, in the order the rows should end up.
        std::vector<int> want(static_cast<size_t>(count));
        std::iota(want.begin(), want.end(), 0);
        // Descending swaps the operands instead of reversing the result, so ties keep the order
        // they were added in both ways. Ascending gives 1 8 12 9 2 5 13 6 7 3 4 10 0 11;
        // descending starts 11 0 3 4 10, with the three 1500s still as 3 4 10, and ends with the
        // blanks 1 8 12.
        std::stable_sort(want.begin(), want.end(), [&](int i, int j) {
            const Amount& x = amounts[k.ascending ? i : j];
            const Amount& y = amounts[k.ascending ? j : i];
            if (x.blank != y.blank)
                return x.blank;
            // Two blanks are neither before the other, so they count as a tie and stay as added.
            return !x.blank && x.value < y.value;
        });
        view.Nodes()->Clear();
        // Brings the grid down to no rows, so that without the later NodesChanged its layout
        // really is out of date when the sort runs.
        view.DataGrid->NodesChanged();
        // Column 1 carries the index into amounts, which tells rows with equal texts or equal
        // amounts apart.
        for (int i = 0; i < count; ++i)
            addRow(view, amounts[i].text, QString::number(i));
        if (k.laidOut) {
            view.DataGrid->NodesChanged();
            // Stops the test here if the layout did not happen, as the case would then check the
            // wrong situation.
            ASSERT_EQ(view.DataGrid->RowCount() - view.DataGrid->FixedRows(), count);
        }
        view.SortAttr = 1;
        view.SortNumberic = true;
        view.SortAsc = k.ascending;
        view.SortGrid();
        QStringList wanted, rows;
        for (int i : want)
            wanted << QString::number(i);
        // Goes through the grid's rows rather than the nodes, skipping the title rows, so a grid
        // that kept its old rows after the sort is noticed.
        for (int r = view.DataGrid->FixedRows(); r < view.DataGrid->RowCount(); ++r)
            rows << view.DataGrid->GetNodeAtRow(r)->NodeText(1);
        const std::string what = std::string(k.ascending ? "ascending" : "descending") +
                                 (k.laidOut ? ", rows laid out" : ", rows added since");
        // Joined into one string so that a failure prints both orders in full.
        EXPECT_EQ(columnTexts(view, 1).join(' ').toStdString(), wanted.join(' ').toStdString()) << what;
        EXPECT_EQ(rows.join(' ').toStdString(), wanted.join(' ').toStdString()) << what;
        // A node is found at the row the sort moved it to.
        for (int i : {0, count / 2, count - 1})
            EXPECT_EQ(view.DataGrid->GetRow(view.Nodes()->GetNode(i)), view.DataGrid->FixedRows() + i) << what;
    }
}

TEST_F(SharedViews, TitleClicksToggleTheCurrentColumnAndStartOthersAscending) {
    TKx2BaseFlyGridView view;
    const TcolList cols = columns({{1, "Name"}, {2, "Qty"}});
    view.SetColList(&cols, &cols);
    view.AllowSort = true;
    int sorts = 0;
    view.OnAfterSort = [&](QObject*) { ++sorts; };
    // Takes the column's index; SortAttr receives its attribute, so index 0 becomes 1.
    view.DataGridSort(0);
    EXPECT_EQ(view.SortAttr, 1);
    EXPECT_TRUE(view.SortAsc);
    view.DataGridSort(0);
    EXPECT_FALSE(view.SortAsc);
    // The last sort was descending, but a change of column starts ascending again rather than
    // carrying the direction over.
    view.DataGridSort(1);
    EXPECT_EQ(view.SortAttr, 2);
    EXPECT_TRUE(view.SortAsc);
    // Each of the three clicks sorts once and reports it once.
    EXPECT_EQ(sorts, 3);
}

TEST_F(SharedViews, GridLayoutRoundTripsAndRefusesOtherColumnCounts) {
    TKx2BaseFlyGridView view;
    const TcolList cols = columns({{1, "Name"}, {2, "Qty"}, {3, "Price"}});
    view.SetColList(&cols, &cols);
    QFont title("DejaVu Sans");
    title.setPointSize(9);
    title.setBold(true);
    view.SetTitleFont(title);
    // 9 x 1.8 is 16.2; rounding down would give 16.
    EXPECT_EQ(view.DataGrid->TitleRowHeight(), 17);  // ceiling of 9 x 1.8
    view.DataGrid->SetColWidths(1, 123);
    view.SortAttr = 2;
    view.NeedSort = true;
    view.SortAsc = false;
    // One string carries the column widths, the title font and the sort, which are the parts
    // checked on the restored grid.
    const QString layout = view.GetDesktopData();

    TKx2BaseFlyGridView restored;
    // The columns go in before the layout, because the saved widths are compared with the grid's
    // column count and the sort column is looked up among those shown.
    restored.SetColList(&cols, &cols);
    restored.SetDesktopData(layout);
    EXPECT_EQ(restored.DataGrid->GetColWidths(1), 123);
    EXPECT_EQ(restored.SortAttr, 2);
    EXPECT_FALSE(restored.SortAsc);
    EXPECT_TRUE(restored.TitleFont.bold());
    EXPECT_EQ(restored.TitleFont.pointSize(), 9);

    // A sort column that is not shown: fonts and widths apply, the sort does not.
    TKx2BaseFlyGridView narrow;
    // Lacks attribute 2, the saved sort column, and has two columns against three saved widths.
    const TcolList two = columns({{1, "Name"}, {3, "Price"}});
    narrow.SetColList(&two, &two);
    kx2test::LogCapture log;
    narrow.SetDesktopData(layout);
    // Still without a sort column: the saved attribute is dropped rather than kept for a column
    // the user cannot see.
    EXPECT_EQ(narrow.SortAttr, -1);
    EXPECT_TRUE(narrow.TitleFont.bold());
    // The differing column count is logged, not thrown, and the title font from the same layout
    // still takes effect.
    EXPECT_TRUE(log.texts().join("\n").contains(
        "Error found when applying Kx2BaseFlyGrid column width: The count of columns is not the same."));
}

TEST_F(SharedViews, CustomisedColumnsFollowTheChosenLabelsAndButtonsClick) {
    TKx2BaseFlyGridView view;
    TcolList all = columns({{1, "Name"}, {2, "Qty"}});
    // A button column. Its attribute is what the click handler gets to tell which button was
    // pressed.
    all.AddColumn(5001, "Change", rt::alLeft, 40, -1, csButton);
    const TcolList shown = columns({{1, "Name"}});
    view.SetColList(&all, &shown);
    QStringList offeredHidden;
    // Stands in for the dialog: it is handed the labels not shown and answers with the chosen
    // ones, separated by commas.
    view.OnCustomColumnDialog = [&](const QStringList& hidden, const QStringList&, const QString&) {
        offeredHidden = hidden;
        // Labels match whatever their case, and the order of the answer becomes the order of the
        // columns, so Change moves in front of Name.
        return QString("change,Name");
    };
    int after = 0;
    view.OnAfterCustomColumn = [&](QObject*) { ++after; };
    view.CustomColumn();
    // The hidden labels are offered in catalogue order.
    EXPECT_EQ(offeredHidden, (QStringList{"Qty", "Change"}));
    ASSERT_EQ(view.DataGrid->ColCount(), 2);
    EXPECT_EQ(view.DataGrid->Column(0).Caption, "Change");
    EXPECT_EQ(after, 1);

    TFlyNodes* row = addRow(view, "CHG", "700");
    // Without this the grid has no row for the new node and the click below would have nothing to
    // hit.
    view.DataGrid->NodesChanged();
    TFlyNodes* clicked = nullptr;
    int attr = 0;
    view.OnGridButtonClick = [&](TFlyNodes* node, const Tcolinfo& column) {
        clicked = node;
        attr = column.attr;
    };
    // Column 0 is Change since the customising, and row 1 is the first data row, below the title.
    view.OrderGridButtonClick(0, 1);
    EXPECT_EQ(clicked, row);
    EXPECT_EQ(attr, 5001);

    // An empty shown list shows the whole catalogue.
    TKx2BaseFlyGridView full;
    const TcolList none;
    full.SetColList(&all, &none);
    EXPECT_EQ(full.DataGrid->ColCount(), 3);
}

TEST_F(SharedViews, ColourTagsAndSchemeColoursByName) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Names the section that holds the scheme's colours; the colours themselves are stored under
    // "MyScheme".
    store.StoreIniValue("Preference", "Color", QString("MyScheme"));
    store.StoreIniValue("MyScheme", "coAlerterBground", QString("clRed"));
    store.StoreIniValue("MyScheme", "SBColor", QString("$00FF0000"));
    store.StoreIniValue("MyScheme", "DataColor", QString("$00123456"));
    // Created after the colours are stored, since nothing here asks the view to read them again.
    TKx2BaseFlyGridView view;
    // Colour values hold blue in the high byte and red in the low one, so clRed is 0x0000FF and
    // "$00FF0000" is blue.
    EXPECT_EQ(view.RowColor1, rt::TColor(0x0000FF));
    EXPECT_EQ(view.RowColor2, rt::TColor(0xFF0000));
    EXPECT_EQ(view.GetColorString(false), "<Color=$00123456>");
}

TEST(ColorArithmetic, HslRoundTripsAndRefusesOutOfRange) {
    TColorMgr& colors = TColorMgr::GetInstance();
    int h, s, l, r, g, b;
    colors.RGBtoHSL(255, 0, 0, h, s, l);
    EXPECT_EQ((std::array{h, s, l}), (std::array{0, 100, 50}));
    colors.RGBtoHSL(128, 128, 128, h, s, l);
    // Grey has no hue or saturation, so both come back as 0; 128 of 255 is 50.2 percent, given as
    // 50.
    EXPECT_EQ((std::array{h, s, l}), (std::array{0, 0, 50}));
    // Each case is hue, saturation and lightness, then the expected red, green and blue. A value
    // out of range gives black: hue 360 is refused, not wrapped round to 0, and so are -1 and
    // percentages over 100.
    const std::array<int, 6> cases[] = {
        {0, 100, 50, 255, 0, 0}, {0, 0, 50, 128, 128, 128}, {360, 50, 50, 0, 0, 0},
        {-1, 50, 50, 0, 0, 0},   {10, 101, 50, 0, 0, 0},    {10, 50, 101, 0, 0, 0},
    };
    for (const auto& c : cases) {
        colors.HSLtoRGB(c[0], c[1], c[2], r, g, b);
        EXPECT_EQ((std::array{r, g, b}), (std::array{c[3], c[4], c[5]})) << c[0] << "," << c[1] << "," << c[2];
    }
    // Red goes into the low byte, so the bytes appear reversed in the number.
    EXPECT_EQ(colors.RGBToColor(0x12, 0x34, 0x56), rt::TColor(0x563412));
    colors.ColorToRGB(0x563412, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{0x12, 0x34, 0x56}));
    // Lightening never goes past 100.
    colors.RGBtoHSL(250, 240, 230, h, s, l);
    // The lightness of this colour is 94, and 94 + 20 = 114 would be refused and turn it black.
    // Capped at 100 it becomes white instead.
    colors.HSLtoRGB(h, s, std::min(l + 20, 100), r, g, b);
    colors.RGBtoHSL(r, g, b, h, s, l);
    EXPECT_LE(l, 100);
}

TEST_F(SharedViews, ColourBridgeFillsTheComponentTable) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", QString("Bridge"));
    store.StoreIniValue("Bridge", "ButtonBackColor", QString("clRed"));
    store.StoreIniValue("Bridge", "ButtonFontColor", QString("clBlue"));
    // Copies the scheme into the component table. The table does not follow the store by itself,
    // so this is called again after each change below.
    TKx2ColorManager::GetInstance().InitializeColor();
    Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    // The scheme has no colour of its own for embedded buttons yet, so the general button colours
    // are used.
    EXPECT_EQ(table.coEmbeddedBtnBackColor, rt::TColor(0x0000FF));
    EXPECT_EQ(table.coEmbeddedBtnFontColor, rt::TColor(0xFF0000));
    store.StoreIniValue("Bridge", "coEmbeddedBtnBackColor", QString("clLime"));
    TKx2ColorManager::GetInstance().InitializeColor();
    // The component's own key wins over ButtonBackColor, which is still stored as clRed.
    EXPECT_EQ(table.coEmbeddedBtnBackColor, rt::TColor(0x00FF00));
    // Entry fields of a scheme without entry colours stay readable: window colour under the
    // (black) data colour, not black.
    EXPECT_EQ(table.EntryBackColor, rt::clWindow);
    EXPECT_EQ(table.coEntryActiveBground, rt::clWindow);
    store.StoreIniValue("Bridge", "coEntryInactiveBground", QString("clYellow"));
    TKx2ColorManager::GetInstance().InitializeColor();
    // EntryBackColor takes the inactive entry colour once the scheme has one; clYellow is red plus
    // green, hence 0x00FFFF.
    EXPECT_EQ(table.EntryBackColor, rt::TColor(0x00FFFF));
}

TEST(GridExport, HtmlAndCsvEscapeTheirTextAndSkipHiddenColumns) {
    rt::TStringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(2);
    // A width of 0 hides column 1, and both exports have to leave it out. Cells are addressed by
    // column, then row.
    grid.setColWidths(1, 0);
    grid.setCells(0, 0, "A&B");
    grid.setCells(2, 0, "<b>");
    grid.setCells(0, 1, "say \"hi\"");
    grid.setCells(2, 1, "x");
    grid.setCellAlignment(2, 0, rt::alRight);
    grid.setCellAlignment(2, 1, rt::alCenter);
    QStringList html;
    ExportGridToHTMLTable(grid, html);
    // Row 0 is written in bold as the title. The alignment of each cell comes from the grid, with
    // left for those not set.
    EXPECT_EQ(html, (QStringList{"<table width=100% border=1 cellspacing=0>", "<tr>",
                                 "<td align=left no wrap><b>A&amp;B</b></td>",
                                 "<td align=right no wrap><b>&lt;b&gt;</b></td>", "</tr>", "<tr>",
                                 "<td align=left no wrap>say &quot;hi&quot;</td>",
                                 "<td align=center no wrap>x</td>", "</tr>", "</table>"}));
    QStringList csv;
    ExportGridToCSV(grid, csv);
    // Quotes inside a cell are doubled, and each cell begins with a tab inside its quotes.
    EXPECT_EQ(csv, (QStringList{"\"\tA&B\",\"\t<b>\"", "\"\tsay \"\"hi\"\"\",\"\tx\""}));

    rt::TStringGrid hidden;
    hidden.setColCount(2);
    hidden.setRowCount(1);
    hidden.setColWidths(0, 0);
    hidden.setColWidths(1, 0);
    QStringList empty;
    ExportGridToCSV(hidden, empty);
    EXPECT_EQ(empty, QStringList{"\""});
}

TEST(GridExport, ColumnWidthsFromTextDifferBetweenTheGridKinds) {
    rt::TStringGrid grid;
    grid.setColCount(3);
    for (int i = 0; i < 3; ++i)
        grid.setColWidths(i, 50);
    QString error;
    // In this grid a width of 0 and a text that is no number both leave the column as it was, and
    // the call still succeeds.
    EXPECT_TRUE(ColWidthFromString(grid, "100,0,abc", error));
    EXPECT_EQ((std::array{grid.ColWidths(0), grid.ColWidths(1), grid.ColWidths(2)}),
              (std::array{100, 50, 50}));
    EXPECT_FALSE(ColWidthFromString(grid, "1,2", error));
    EXPECT_EQ(error, "The count of columns is not the same.");
    QString text;
    ColWidthToString(grid, text);
    // Also shows that the refused "1,2" changed no width.
    EXPECT_EQ(text, "100,50,50");

    rt::TTreeGrid tree;
    tree.SetColCount(3);
    for (int i = 0; i < 3; ++i)
        tree.SetColWidths(i, 50);
    error.clear();
    // The tree grid takes 0 as a width and reports the unreadable one as an error, yet keeps the
    // widths it had already applied: 100 and 0 stay, and only the last column keeps its 50.
    EXPECT_FALSE(ColWidthFromStringEx(tree, "100,0,abc", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ((std::array{tree.GetColWidths(0), tree.GetColWidths(1), tree.GetColWidths(2)}),
              (std::array{100, 0, 50}));
}

TEST(GridExport, BrowseUrlNeedsARegisteredBrowserAndCaptionCellsSkipEmptyValues) {
    kx2test::TempDir registryDir;
    // Set before the first registry access, so that the keys are read and written in the temporary
    // directory.
    qputenv("KX2_REGISTRY_DIR", registryDir.path().toUtf8());
    QStringList opened;
    // Collects the addresses instead of starting a browser.
    rt::SetUrlOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    // With no program registered the call fails before it reaches the opener.
    EXPECT_FALSE(BrowseURL("http://127.0.0.1/statement"));
    EXPECT_TRUE(opened.isEmpty());
    {
        rt::TRegistry registry;
        registry.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
        registry.OpenKey("\\Software\\Classes\\htmlfile\\shell\\open\\command", true);
        // An empty name writes the key's default value, which is where the command is looked up.
        registry.WriteString(QString(), "browser.exe --new %1");
    }
    EXPECT_EQ(rt::RegisteredBrowserProgram(), "browser.exe");  // unquoted: the first word
    EXPECT_TRUE(BrowseURL("http://127.0.0.1/statement"));
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1/statement"});
    // The opener refers to the local list opened, so it has to be removed before the test ends.
    rt::SetUrlOpener(nullptr);
    qunsetenv("KX2_REGISTRY_DIR");

    QStringList lines;
    AddTableCaption(lines, QString(), "U1");
    // Two lines before the cells, one for each of the three cells, and two after; the empty first
    // argument adds no cell.
    EXPECT_EQ(lines.size(), 2 + 3 + 2);  // user, date and time cells only
    EXPECT_EQ(lines[2], "<td align=center no wrap><b>User: U1</b></td>");
}

TEST_F(SharedViews, WarningBoxWritesItsKeyOnEveryClickAndEscCancels) {
    TKX2WarningBox box;
    box.PreferenceKey = "QuitConfirm";
    // Ticking the box stores N, meaning do not ask again, and clearing it stores Y. The value is
    // written on the click itself, while the box has not even been shown.
    box.cbNoPopup->click();
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "QuitConfirm"), "N");
    box.cbNoPopup->click();
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "QuitConfirm"), "Y");
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(box.result(), rt::mrCancel);
}

TEST_F(SharedViews, LastLogonAndPopupMessageTexts) {
    TfrmLastLogonInfo info;
    // Empty values appear as a dash, so the labels are never blank.
    info.UpdateLastLogonInfo(QString(), QString());
    EXPECT_EQ(info.lbl_LastLogonAppValue->text(), "-");
    EXPECT_EQ(info.lbl_LastLogonTimeValue->text(), "-");
    info.UpdateLastLogonInfo("NoSuchApp", "2026-12-17 09:00");
    // A name that is not known is shown as it is.
    EXPECT_EQ(info.lbl_LastLogonAppValue->text(), "NoSuchApp");

    TPopupMsgForm popup(nullptr, "one");
    popup.AddMessage("two");
    popup.AddMessage("three");
    // The constructor's text counts as the first message, and each added one gets a line of its
    // own.
    EXPECT_EQ(popup.Text().split('\n').size(), 3);
}

TEST_F(SharedViews, OrderEventHistoryLoadsOnlyForTheEntitledUser) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "OrderhistoryURL", QString("http://127.0.0.1:1/hist"));
    store.StoreIniValue("Preference", "Language", 2);
    TKx2OrderEventHistory prototype;
    // No session is set yet, so the clone is made but loads no address.
    std::unique_ptr<TFrameKx2Base> refused(prototype.Clone());
    EXPECT_TRUE(static_cast<TKx2OrderEventHistory*>(refused.get())->LoadedUrl().isEmpty());
    EXPECT_FALSE(prototype.GetIsVisible());

    auto* session = new FakeSessionModel;
    TKx2BaseSessionModel::SetInstance(session);
    // Granted before cloning, because the clone decides at its creation whether to load the page.
    session->grant({"OEOrderEventHistory"});
    std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
    auto* history = static_cast<TKx2OrderEventHistory*>(view.get());
    // The language setting 2 is appended to the stored address. Only the address is compared, so
    // no server has to answer.
    EXPECT_EQ(history->LoadedUrl(), "http://127.0.0.1:1/hist?LangID=2");
    history->SetupParam({"http://127.0.0.1:1/hist?OrderNum=7&LangID=2"});
    // An address passed in is used as given, without a second LangID.
    EXPECT_EQ(history->LoadedUrl(), "http://127.0.0.1:1/hist?OrderNum=7&LangID=2");
    EXPECT_EQ(prototype.GetDefaultSize(), QRect(0, 0, 800, 600));
}
