// The futures and options frames over the price server on loopback: series lists, the
// option ladder, the underlyer map and the matrix's columns and actions.

#include "DBusOrderSender.h"
#include "DialogAnswerer.h"
#include "ElidedLineEdit.h"
#include "FakePriceSource.h"
#include "FennickSet.h"
#include "HttpServer.h"
#include "InFolder.h"
#include "LiveMdsFeed.h"
#include "MapManager.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "SelectAttr.h"
#include "WaitUntil.h"
#include "futureFr.h"
#include "multiPriceFr.h"
#include "orderDepthFr.h"
#include "zubBodData.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Texts come back in box order, so comparing the result with a list checks the order as well as
// the entries.
QStringList boxItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Symbols come back top to bottom, so a comparison also fixes the sort order. An empty list gives
// an empty result.
QStringList rows(const TmultiPriceFr* list) {
    QStringList symbols;
    for (int i = 0; i < list->getCount(); ++i)
        symbols << list->getSymbol(i);
    return symbols;
}

// The centre of a grid cell, for real clicks.
QPoint cellCentre(const rt::TStringGrid* grid, int col, int row) {
    // The rectangle is in the grid's own coordinates, so the point fits a mouse click sent to the
    // grid itself and to no parent of it.
    return grid->CellRect(col, row).center();
}

// What the frames announce on the package's selection channel.
struct SelectionSpy {
    QString symbol;
    int attr = -1;
    int count = 0;
    // The spy registers itself as the key and captures its own address, so it has to stay where it
    // was built for as long as it is registered.
    SelectionSpy() {
        defaultSelection.AddOnSelect(
            this,
            [this](TAttrObject* item, int a, bool) {
                // A selection may come without an item. The symbol is then emptied, while the
                // attribute and the count still change.
                symbol = item ? item->key : QString();
                attr = a;
                ++count;
            },
            this);
    }
    // Removal passes the same pair of pointers as the registration. The channel lives longer than
    // the spy, and a listener left behind would write into a dead object.
    ~SelectionSpy() { defaultSelection.DeleteOnSelect(this, this); }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Series list

TEST(FuturesSeriesList, FollowsExchangeUnderlyerTypeMonthAndSide) {
    InFolder folder;
    LiveMdsFeed feed;
    TfutureFr fr;
    QStringList ready;
    // The listener is set before the exchange is chosen, so the first list of underlyers cannot
    // pass unheard.
    fr.OnUnderlyerReady = [&](const QStringList& list) { ready = list; };
    fr.setExch("HKFE");
    // The list is filled from the server after the call returns. The assertion ends the test if no
    // row comes, since the checks below depend on the rows.
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.prices->getCount() > 0; }));
    // The futures exchange keeps the server's order of underlyers.
    EXPECT_EQ(boxItems(fr.symbolBox), QStringList({"HHI", "TCH"}));
    EXPECT_EQ(ready, QStringList({"HHI", "TCH"}));
    EXPECT_EQ(fr.windowTitle(), "HKFE");
    // With the type untouched the list holds all seven series, the four single months first and
    // then the three spreads between neighbouring months.
    EXPECT_EQ(rows(fr.prices), QStringList({"HHIZ6", "HHIF7", "HHIG7", "HHIH7", "HHIZ6/F7",
                                            "HHIF7/G7", "HHIG7/H7"}));

    // A click on the label of a type chooses it.
    fr.show();
    QTest::mouseClick(fr.lFuturespread, Qt::LeftButton);
    EXPECT_EQ(fr.GetTypeIndex(), 2);
    // Waiting for the symbol in row 0 tells the new list from the old one. A wait for any rows
    // would pass at once on the seven that are still there.
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.prices->getSymbol(0) == "HHIZ6/F7"; }));
    EXPECT_EQ(fr.prices->getCount(), 3);

    QStringList months;
    // Set before the click for the same reason as above. The month codes are empty until the
    // option series have arrived.
    fr.OnMonthCodeReady = [&](const QStringList& list) { months = list; };
    QTest::mouseClick(fr.rbOptions, Qt::LeftButton);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !months.isEmpty(); }));
    // Choosing options adds the star to the underlyer's name, so HHI turns into the group name
    // HHI*.
    EXPECT_EQ(fr.underlyer(), "HHI*");
    EXPECT_EQ(months, QStringList({"2026-12", "2027-01"}));
    EXPECT_TRUE(fr.MonthCombox->isVisible());
    EXPECT_EQ(fr.prices->getColList(), fr.optionsColumns());
    // Side "Call" (index 0) at first: the calls of the first month.
    EXPECT_EQ(rows(fr.prices),
              QStringList({"HHI6700L6", "HHI6800L6", "HHI6900L6", "HHI7000L6", "HHI7100L6"}));
    // Month and side are box indexes, and count is the number of rows expected. Side 0 lists
    // calls, 1 puts and 2 both, so the first month gives 5, 5 and 10 rows. An empty first symbol
    // skips the check of row 0.
    struct Case {
        int month, side;
        int count;
        QString first;
    } cases[] = {{0, 1, 5, "HHI6700X6"}, {0, 2, 10, ""}, {1, 0, 6, "HHI6600A7"}};
    for (const Case& c : cases) {
        fr.MonthCombox->setCurrentIndex(c.month);
        fr.SideComboBox->setCurrentIndex(c.side);
        // The handler is called by hand once both boxes are set. The rows are counted right after
        // it with no wait, so the filter has to work on series that are already loaded.
        fr.SideComboBoxChange();
        EXPECT_EQ(fr.prices->getCount(), c.count) << c.month << "/" << c.side;
        if (!c.first.isEmpty()) {
            EXPECT_EQ(fr.prices->getSymbol(0), c.first);
        }
    }
    // Quotes stream into the rows.
    const int last = fr.prices->getColList()->indexOf("3");
    // Grid row 0 is the heading and row 1 the first series. The column is looked up by its
    // attribute, so the check does not depend on where the option columns place it.
    EXPECT_TRUE(kx2test::waitUntil(
        [&] { return !fr.prices->MultiPricing->Cells(last, 1).trimmed().isEmpty(); }));
}

TEST(FuturesSeriesList, FormDataRoundTripAndOlderForms) {
    InFolder folder;
    LiveMdsFeed feed;
    TfutureFr fr;
    fr.setExch("HKFE");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.prices->getCount() > 0; }));
    fr.SetTypeIndex(1);
    // Setting the type is followed by the underlyer handler, which brings in the option series.
    // The month box has to hold both months before index 1 can be chosen.
    fr.undChange();
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr.MonthCombox->count() == 2; }));
    fr.MonthCombox->setCurrentIndex(1);
    fr.SideComboBox->setCurrentIndex(1);
    fr.SideComboBoxChange();
    const QString data = fr.getFormData();
    // One string spans five lines, so the check covers the order of the keys as well as their
    // values. The underlyer is saved with its star.
    EXPECT_TRUE(data.contains("Exch=HKFE\nUnderlyer=HHI*\nType=1\nMonthCode=2027-01\nSide=1\n"))
        << data.toStdString();

    TfutureFr restored;
    restored.setFormData(data);
    // Six rows can only be the puts of the second month: the first month has five on each side,
    // and both sides of the second together would exceed six.
    ASSERT_TRUE(kx2test::waitUntil([&] { return restored.prices->getCount() == 6; }));
    EXPECT_EQ(restored.MonthCombox->currentText(), "2027-01");
    EXPECT_EQ(restored.prices->getSymbol(0), "HHI6600M7");

    // The type and side are those expected from the text alone. In the older form the star decides
    // the type: HHI* gives 1 and HHI gives 0. The last text has keys separated by commas where the
    // saved form uses line breaks.
    struct Case {
        const char* text;
        int type;
        int side;
    } cases[] = {
        // The older form starts with the exchange and the underlyer.
        {"HKFE,HHI*", 1, 0},
        {"HKFE,HHI", 0, 0},
        // A month key of 9 characters is not remembered, but the side still applies.
        {"Exch=HKFE,Underlyer=HHI*,Type=1,MonthCode=2027-01-X,Side=2", 1, 2},
    };
    for (const Case& c : cases) {
        TfutureFr fresh;
        // The checks follow without a wait, so type and side must be set from the text itself,
        // before any series arrive.
        fresh.setFormData(c.text);
        EXPECT_EQ(fresh.GetTypeIndex(), c.type) << c.text;
        EXPECT_EQ(fresh.SideComboBox->currentIndex(), c.side) << c.text;
    }
}

TEST(FuturesSeriesList, ExchangeBoxUnderlyerPendingAndCodeMap) {
    InFolder folder;
    FakePriceSource source;
    TfutureFr fr;
    // ZZ is not in the list of exchanges, so the frame falls back to the first entry, A.
    fr.SetExchangeList({"A", "B"});
    fr.setExch("ZZ");
    EXPECT_EQ(fr.exch(), "A");
    // Another exchange sorts its underlyers.
    source.completeGroup("A", {"ZED", "ALPHA"});
    EXPECT_EQ(boxItems(fr.symbolBox), QStringList({"ALPHA", "ZED"}));

    // An underlyer set before its exchange's list is kept until the list names it.
    fr.setExch("B");
    // The star is kept while the name waits. Once the list is there the box shows plain MID,
    // although LOW comes before it and would be the entry at index 0.
    fr.setUnderlyer("MID*");
    EXPECT_EQ(fr.underlyer(), "MID*");
    source.completeGroup("B", {"LOW", "MID"});
    EXPECT_EQ(fr.symbolBox->currentText(), "MID");

    // Each entry is a name, an equals sign and a code. In the first, only the part before the
    // comma is the code, and blanks around 11 are dropped. An entry without a name, such as the
    // one for 9, maps to nothing.
    fr.SetOptionMapString({"TCH=700,A", "EMPTY=", "=9", "HSB= 11 "});
    EXPECT_EQ(fr.mappedUnderlyer("700"), "TCH");
    EXPECT_EQ(fr.mappedUnderlyer("11"), "HSB");
    EXPECT_EQ(fr.mappedUnderlyer("9"), "");

    // The group box starts at the width it has without the spread button, so hiding the button
    // first must change nothing. Showing it then has to widen the box.
    const int narrow = fr.gbType->width();
    EXPECT_GE(narrow, 270);
    fr.ShowOptionSpread(false);
    EXPECT_EQ(fr.gbType->width(), narrow);
    // Visibility is asked relative to the frame, because the frame itself is never shown here and
    // a plain visibility test would be false in both states.
    EXPECT_FALSE(fr.rbOptionSpread->isVisibleTo(&fr));
    fr.ShowOptionSpread(true);
    EXPECT_GE(fr.gbType->width(), 340);
    EXPECT_GT(fr.gbType->width(), narrow);
    EXPECT_TRUE(fr.rbOptionSpread->isVisibleTo(&fr));
}

TEST(FuturesSeriesList, DepthFramesDockIntoTheHostsSitesElseFloat) {
    InFolder folder;
    LiveMdsFeed feed;
    QWidget host;
    // The host owns the frame and deletes it. The host is declared after the feed, so the frame is
    // gone before the feed is.
    TfutureFr* fr = new TfutureFr(&host);
    fr->setExch("HKFE");
    ASSERT_TRUE(kx2test::waitUntil([&] { return fr->prices->getCount() > 0; }));
    // The depth frame takes its symbol from the selected row. Row 1 is the first series, HHIZ6.
    fr->prices->MultiPricing->SelectCell(0, 1);
    fr->StartPriceDepth();
    auto* floating = host.findChild<TpriceDepthFr*>();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isWindow());
    EXPECT_EQ(floating->pos(), QPoint(100, 100));
    EXPECT_EQ(floating->symbol(), "HHIZ6");
    // The floating frame is deleted before the sites are tried, so the two parts of the test do
    // not share a depth frame.
    delete floating;

    // The docked frames become children of these widgets and are deleted with them at the end of
    // the test.
    QWidget priceSite, orderSite;
    TfutureFr::priceDepthDockSite = &priceSite;
    TfutureFr::orderDepthDockSite = &orderSite;
    fr->StartPriceDepth();
    fr->StartOrderDepth();
    // The site pointers are static and the sites are locals. They are cleared before the checks,
    // so that no later test can dock into a widget that no longer exists.
    TfutureFr::priceDepthDockSite = nullptr;
    TfutureFr::orderDepthDockSite = nullptr;
    EXPECT_NE(priceSite.findChild<TpriceDepthFr*>(), nullptr);
    EXPECT_NE(orderSite.findChild<TorderDepthFr*>(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Option chain list

namespace {

// A two-sided list with the matrix's default columns, fed by hand.
struct ChainFixture {
    // Members are destroyed from the last to the first, so the list goes before the column set and
    // the price source it was working with.
    InFolder folder;
    FakePriceSource source;
    TcolList set;
    TOptionsPriceFr list;
    ChainFixture() {
        // Both loops use the same order, which gives nine columns: 0 to 3 are the call side, 4 is
        // the strike, and 5 to 8 the put side. Attribute 1 thus stands in columns 1 and 6.
        for (int a : {16, 1, 2, 3})
            set.AddColumn(a, QString::number(a), 0, 0, -1, csNormal);
        set.AddColumn(2050, "Strike", 2, 0, -1, csNormal);
        for (int a : {16, 1, 2, 3})
            set.AddColumn(a, QString::number(a), 0, 0, -1, csNormal);
        list.setColList(&set);
        list.resize(600, 300);
    }
};

}  // namespace

TEST(OptionChainList, SideRuleAndHolesKeepSeriesOnTheirStrike) {
    ChainFixture f;
    TOptionsPriceFr& list = f.list;
    // Strike rows 0..2; the call of row 1 is missing.
    f.source.feed("C0", "image|C0|0|C0|28|1|1|12.5|173|0.234|");
    // After the heading fields the image is a run of attribute and value pairs. Here attribute 28
    // is 1 for a call and 2 for a put, and attribute 1 is 3, the text expected later in the cell.
    f.source.feed("C2", "image|C2|0|C2|28|1|1|3|");
    f.source.feed("P0", "image|P0|0|P0|28|2|1|1|");
    f.source.feed("P1", "image|P1|0|P1|28|2|1|2|");
    f.source.feed("P2", "image|P2|0|P2|28|2|1|3|");
    list.setOptionsSymbol(0, true, "C0");
    list.setOptionsSymbol(2, true, "C2");
    for (int i = 0; i < 3; ++i)
        list.setOptionsSymbol(i, false, QStringLiteral("P%1").arg(i));
    EXPECT_EQ(list.getOptionsSymbol(2, true), "C2");
    // A gap and an index past the end of the ladder both give an empty symbol.
    EXPECT_EQ(list.getOptionsSymbol(1, true), "");
    EXPECT_EQ(list.getOptionsSymbol(5, true), "");
    // The call after the gap paints on its own strike row.
    EXPECT_EQ(list.MultiPricing->Cells(1, 4), "3");
    // Strike index i is drawn in grid row i + 2, because two rows stand above the ladder. The
    // missing call of index 1 leaves row 3 blank, and C2 stays in row 4 next to P2.
    EXPECT_EQ(list.MultiPricing->Cells(1, 3), "");
    // The cell joins two attributes: the price 12.5 from attribute 1 and the 0.234 from attribute
    // 173, shown as a percentage, 0.234 × 100 = 23.4.
    EXPECT_EQ(list.MultiPricing->Cells(1, 2), "12.5 (23.4%)");

    // Side 1 is left of the strike and side 2 right of it. The strike column itself, column 4,
    // counts as the right side.
    struct Case {
        int col, row;
        int side;
    } cases[] = {{0, 2, 1}, {3, 4, 1}, {4, 2, 2}, {4, 4, 2}, {7, 3, 2}, {0, 1, 0}};
    for (const Case& c : cases) {
        list.MultiPricing->SelectCell(c.col, c.row);
        // The ladder starts at grid row 2, so the side is compared only from there on. The last
        // case just moves the selection to row 1.
        if (c.row >= 2) {
            EXPECT_EQ(list.SelectedItemLeftOrRight(), c.side) << c.col << "," << c.row;
        }
    }

    // A real click on the put after the gap dispatches that put.
    SelectionSpy spy;
    list.show();
    // Column 6 is attribute 1 on the put side and row 3 is strike index 1, which has no call. The
    // symbol must be P1 and not a neighbour moved up into the gap.
    QTest::mouseClick(list.MultiPricing, Qt::LeftButton, {}, cellCentre(list.MultiPricing, 6, 3));
    EXPECT_EQ(spy.symbol, "P1");
    EXPECT_EQ(spy.attr, 1);
    QTest::mouseClick(list.MultiPricing, Qt::LeftButton, {}, cellCentre(list.MultiPricing, 1, 4));
    EXPECT_EQ(spy.symbol, "C2");
}

TEST(OptionChainList, ColumnEditsKeepTheSidesApart) {
    ChainFixture f;
    QStringList messages;
    // Every dialog is answered with OK and its text is kept, so a message box cannot hold up the
    // test waiting for a user.
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& r) {
        messages << r.text;
        return int(rt::mrOk);
    });
    TOptionsPriceFr& list = f.list;
    // The columns are read from the list itself at each call, so the result shows the order after
    // the latest edit.
    auto attrs = [&] {
        QList<int> a;
        for (int i = 0; i < list.getColList()->getCount(); ++i)
            a << list.getColList()->getColInfo(i)->attr;
        return a;
    };
    f.source.feed("C0", "image|C0|0|C0|28|1|");
    list.setOptionsSymbol(0, true, "C0");
    const QList<int> before = attrs();
    // A move across the strike column is undone; one within a side moves the column.
    list.MultiPricingColMove(1, 6);
    EXPECT_EQ(attrs(), before);
    // Attribute 16 goes from index 0 to index 2 on the call side. The put side keeps its order, so
    // a move is not mirrored, unlike the removal below.
    list.MultiPricingColMove(0, 2);
    EXPECT_EQ(attrs(), QList<int>({1, 2, 16, 3, 2050, 16, 1, 2, 3}));
    // Removing a call column takes its twin on the put side; the strike stays.
    list.MultiPricing->SelectCell(3, 2);
    // Column 3 is attribute 3. Its twin is found by attribute and not by position: it stands last
    // on the put side, and nine columns become seven.
    list.RemoveColExecute();
    EXPECT_EQ(attrs(), QList<int>({1, 2, 16, 2050, 16, 1, 2}));
    // With a call column gone the strike has moved from index 4 to index 3, so the same cell now
    // names the strike column, and removing it is refused.
    list.MultiPricing->SelectCell(3, 2);
    list.RemoveColExecute();
    // Exactly one message over the whole test also shows that the undone move and the accepted
    // removal passed without a dialog.
    EXPECT_EQ(messages, QStringList({"Cannot delete column"}));
}

// ---------------------------------------------------------------------------------------
// Underlyer and series mapping

TEST(UnderlyerMap, ConfigurationLinesUpdatesAndSeriesFiles) {
    InFolder folder("[OPTIONUNDMAP]\ntch=700\nempty=\nhsb=11,b\ndup=700\n");
    // The map is a shared instance. Dropping the old one makes the next call build a map from this
    // folder's configuration.
    TMapManager::resetInstance();
    TMapManager* map = TMapManager::GetInstance();
    // Names come back in capitals whatever the file uses. When two lines share a code the earlier
    // one wins, so 700 gives TCH and not DUP. An unknown or empty code gives an empty name.
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"700", "TCH"}, {"11", "HSB"}, {"", ""}, {"12", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(map->OptionUnderlyerMapFromCode(c.code), c.name) << c.code;
    // The name moves to its new code: 701 now finds TCH, and 700 finds nothing, not even the other
    // line that once held it.
    map->UpdateUnderlyerMap("TCH", "701");
    EXPECT_EQ(map->OptionUnderlyerMapFromCode("701"), "TCH");
    EXPECT_EQ(map->OptionUnderlyerMapFromCode("700"), "");

    // Without a mapping file the symbol comes back unchanged. The file is written only afterwards
    // and still has to be found, so its absence must not be remembered.
    EXPECT_EQ(map->SymbolMap("HSI24", "k1", smSeriesMap), "HSI24");
    // A line holds the new name and then the old one, in either case. The second line has no comma
    // and must do no harm.
    folder.dir.write("mapFile/underlyerMapping_k1.csv", "new,hsi\nshort\n");
    folder.dir.write("underlyerMapping_x.csv", "NEW,HSI\n");
    // A match replaces the leading underlyer and keeps the rest: HSI24 with the line new,hsi gives
    // NEW24. A symbol too short to hold an underlyer, an empty key, another underlyer and a key
    // with path parts all return the symbol as it was.
    struct Mapping {
        const char* symbol;
        const char* key;
        const char* result;
    } mappings[] = {{"HSI24", "k1", "NEW24"},
                    {"H", "k1", "H"},
                    {"HSI24", "", "HSI24"},
                    {"HHI24", "k1", "HHI24"},
                    {"HSI24", "../x", "HSI24"}};
    for (const Mapping& m : mappings)
        EXPECT_EQ(map->SymbolMap(m.symbol, m.key, smSeriesMap), m.result) << m.key;
    // The shared map holds this folder's lines, so it is dropped before another test can ask it
    // anything.
    TMapManager::resetInstance();
}

TEST(UnderlyerMap, ExchangeRecordsCorrectTheMapLive) {
    InFolder folder("[OPTIONUNDMAP]\nTCH=700\n");
    LiveMdsFeed feed;
    TMapManager::resetInstance();
    TMapManager* map = TMapManager::GetInstance();
    // The record gives 702 in attribute 26, while the configuration says 700. It is in place
    // before the map asks for it.
    feed.mds.setImage("HKFE_TCH", "21|TCH|26|702|");
    map->UnderlyerMapMaintenace("HKFE", "TCH");
    ASSERT_TRUE(
        kx2test::waitUntil([&] { return map->OptionUnderlyerMapFromCode("702") == "TCH"; }));
    EXPECT_EQ(map->OptionUnderlyerMapFromCode("700"), "");
    // The update carries attribute 26 alone, so the map has to know from the record's symbol which
    // underlyer the new code belongs to.
    feed.mds.pushUpdate("HKFE_TCH", "26|703|");
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return map->OptionUnderlyerMapFromCode("703") == "TCH"; }));
    TMapManager::resetInstance();
}

// ---------------------------------------------------------------------------------------
// Option series matrix

namespace {

struct MatrixFixture {
    InFolder folder{"[OPTIONUNDMAP]\nTCH=700\n"};
    LiveMdsFeed feed;
    // A pointer is used so that the frame can be built after the shared map is reset, and
    // destroyed before the map goes.
    std::unique_ptr<TMultiPriceOptionsFrame> frame;
    MatrixFixture() {
        TMapManager::resetInstance();
        frame = std::make_unique<TMultiPriceOptionsFrame>();
        frame->SetSequenceCol(true);
        frame->resize(1100, 260);
    }
    // The frame is released by hand. As a plain member it would be destroyed only after this body,
    // when the map has already been reset.
    ~MatrixFixture() {
        frame.reset();
        TMapManager::resetInstance();
    }
    TOptionsPriceFr* list() const { return frame->OptionsPriceFr; }
    QString cell(int col, int row) const { return list()->MultiPricing->Cells(col, row).trimmed(); }
    // The index is asked for each time, since it depends on the columns currently set.
    int strikeCol() const { return list()->getStrikeColIndex(); }
};

}  // namespace

TEST(OptionMatrix, NamesFromCodes) {
    InFolder folder;
    TMultiPriceOptionsFrame frame;
    EXPECT_EQ(frame.optionsListName("HSI"), "HSI*");
    // A name that already ends in a star gets no second one.
    EXPECT_EQ(frame.optionsListName("HSI*"), "HSI*");
    // The rule gives the exchange a category, and CAT from it becomes the ending of the option
    // class name. It is set before the exchange, which then switches the frame to category mode.
    frame.MarketRuleList = QStringList{"HKFE=HKFE_CAT"};
    FakePriceSource source;
    frame.setExch("HKFE");
    EXPECT_TRUE(frame.categoryMode());
    EXPECT_EQ(frame.optionsListName("HSI"), "HSI_O_CAT");
    // The key is the year, the month padded to two digits, a blank, and the strike with three
    // decimals.
    EXPECT_EQ(TMultiPriceOptionsFrame::strikeKey(2024, 3, 21400), "202403 21400.000");
    // Month numbers outside 1 to 12 give an empty code.
    struct Month {
        int month;
        const char* code;
    } months[] = {{1, "F"}, {6, "M"}, {12, "Z"}, {13, ""}, {0, ""}};
    for (const Month& m : months)
        EXPECT_EQ(TMultiPriceOptionsFrame::GetMonthCode(m.month), m.code) << m.month;
}

// A caption wider than the underlyer box is drawn from its code, cut with an ellipsis inside
// the box, whole in its tool tip; the box keeps its width, and the user edits the whole text.
TEST(OptionMatrix, TheUnderlyerBoxDrawsALongCaptionFromItsCodeInsideTheBox) {
    MatrixFixture f;
    f.frame->show();
    f.frame->setExch("HKFE");
    const QString caption = QStringLiteral("HHI(HANG SENG CHINA ENT)");
    // The entries arrive first and their longer names later, so the wait asks for both the count
    // and the caption.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        return f.frame->ComboSymbol->count() == 2 && f.frame->ComboSymbol->itemText(0) == caption;
    }));
    // Choosing it selects the whole text, which used to scroll the box to the caption's end.
    f.frame->setSymbol("HHI");
    auto* edit = dynamic_cast<TElidedLineEdit*>(f.frame->ComboSymbol->lineEdit());
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), caption);
    EXPECT_EQ(f.frame->ComboSymbol->width(), 145);
    const QFontMetrics fm = edit->fontMetrics();
    // This is a precondition: with a font narrow enough for the caption to fit, nothing would be
    // cut and the checks below would prove nothing.
    ASSERT_GT(fm.horizontalAdvance(caption), edit->width()) << "the caption must not fit";
    const QString shown = edit->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("HHI(HANG"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(fm.horizontalAdvance(shown), edit->contentsRect().width());
    EXPECT_EQ(edit->toolTip(), caption);

    // Drawn: ink starts near the left edge and stops before the box's right edge.
    const QImage image = edit->grab().toImage();
    // The middle of the right edge serves as the background colour. Every pixel that differs from
    // it counts as ink.
    const QColor back = image.pixelColor(image.width() - 1, image.height() / 2);
    int first = -1, last = -1;
    // The image is read column by column. One differing pixel is enough for a column, hence the
    // break, so first and last end as the leftmost and rightmost columns with ink.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != back) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    // A value of -1 here would mean that nothing at all was drawn.
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 6);
    EXPECT_LT(last, image.width() - 2);

    // Between the edit's end and the arrow the box shows no text of its own.
    const QImage box = f.frame->ComboSymbol->grab().toImage();
    const int arrow = box.width() - 16 - 2;
    // One pixel just right of the edit gives the reference colour. The scan leaves out the top and
    // bottom pixel rows and stops before the arrow.
    const QColor face = box.pixelColor(edit->geometry().right() + 1, 2);
    for (int x = edit->geometry().right() + 1; x < arrow; ++x)
        for (int y = 1; y < box.height() - 1; ++y)
            ASSERT_EQ(box.pixelColor(x, y), face) << x << "," << y;

    // A short caption fits and has no tool tip.
    edit->setText(QStringLiteral("HSI"));
    EXPECT_EQ(edit->shownText(), "HSI");
    EXPECT_TRUE(edit->toolTip().isEmpty());
}

TEST(OptionMatrix, LaddersTheMonthUnderItsFuturesAndFollowsTheMonth) {
    MatrixFixture f;
    f.frame->setExch("HKFE");
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->ComboSymbol->count() == 2; }));
    // The box entries take the names of the underlyers' name items.
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return f.frame->ComboSymbol->itemText(0) == "HHI(HANG SENG CHINA ENT)"; }));
    f.frame->setSymbol("HHI");
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->MonthCombo->count() == 2; }));
    EXPECT_EQ(boxItems(f.frame->MonthCombo), QStringList({"2026-12", "2027-01"}));
    EXPECT_EQ(f.frame->monthFilter(), "2026-12");
    EXPECT_EQ(f.frame->strikeKeys().size(), 5);
    // Calls and puts of one strike share one row; the strike sits between them.
    const int s = f.strikeCol();
    EXPECT_EQ(f.cell(s, 2), "6700");
    EXPECT_EQ(f.list()->getOptionsSymbol(0, true), "HHI6700L6");
    EXPECT_EQ(f.list()->getOptionsSymbol(0, false), "HHI6700X6");
    // The December options of 2026 stand under the future of the same month, HHIZ6. Grid row 1,
    // just above the ladder, shows it in the strike column.
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.frame->underlyingSymbol() == "HHIZ6"; }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.cell(s, 1) == "HHIZ6"; }));
    // The lookup gives the first column with this attribute, which is the one on the call side.
    // The closing percent sign shows that the volatility has been joined to the price.
    const int bid = f.list()->getColList()->indexOf("1");
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.cell(bid, 2).contains("%)"); }))
        << f.cell(bid, 2).toStdString();

    // Another month; then every month in one ladder, each strike naming its month.
    f.frame->MonthCombo->setCurrentIndex(1);
    // The box was set in code, so the handler is called directly, and the ladder must be rebuilt
    // by the time it returns.
    f.frame->monthChange();
    EXPECT_EQ(f.frame->strikeKeys().size(), 6);
    EXPECT_EQ(f.list()->getOptionsSymbol(0, true), "HHI6600A7");
    // An empty filter means every month: 5 strikes and 6 strikes give 11 keys. The second month
    // starts at index 5, which is grid row 5 + 2 = 7.
    f.frame->setMonthFilter(QString());
    EXPECT_EQ(f.frame->strikeKeys().size(), 11);
    EXPECT_EQ(f.cell(s, 2), "2026-12 6700");
    EXPECT_EQ(f.cell(s, 7), "2027-01 6600");
    EXPECT_EQ(f.list()->getOptionsSymbol(5, false), "HHI6600M7");

    // Form data brings the month back.
    f.frame->setMonthFilter("2027-01");
    const QString data = f.frame->getFormData();
    TMultiPriceOptionsFrame restored;
    restored.setFormData(data);
    // Six keys show that the saved month was applied. The first month alone would give five, and
    // no filter eleven.
    EXPECT_TRUE(kx2test::waitUntil([&] { return restored.strikeKeys().size() == 6; }))
        << data.toStdString();
    EXPECT_EQ(restored.monthFilter(), "2027-01");
}

TEST(OptionMatrix, CategoryExchangeAndStockOptionUnderlying) {
    MatrixFixture f;
    // The rule has to be in place before the exchange is set, because the exchange decides which
    // group names are asked for.
    f.frame->MarketRuleList = QStringList{"HKFE=HKFE_CAT"};
    f.frame->setExch("HKFE");
    // HHI_O_CAT and TCH_O_CAT name option classes; HHI_F_CAT names none.
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->ComboSymbol->count() == 2; }));
    f.frame->setSymbol("TCH");
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->strikeKeys().size() == 4; }));
    // A stock option's underlying row shows the stock its series name.
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.frame->underlyingSymbol() == "00700"; }));
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.cell(f.strikeCol(), 1) == "00700"; }));
    // The feed's record of requests is turned into text once, after the ladder has loaded. The two
    // checks show that the class name was asked for and the starred name was not.
    const QStringList requests = [&] {
        QStringList lines;
        for (const QByteArray& r : f.feed.mds.requests())
            lines << QString::fromLatin1(r);
        return lines;
    }();
    EXPECT_TRUE(requests.join('\n').contains("TCH_O_CAT"));
    EXPECT_FALSE(requests.join('\n').contains("TCH*"));
}

TEST(OptionMatrix, PlacesTheLadderByTheUnderlyersStartOfDayRecord) {
    MatrixFixture f;
    // The start-of-day data is shared by the whole program, so it is emptied before the test and
    // again at its end.
    resetBodData();
    testpeer::HttpServer http;
    http.setRouteFile("/bod.txt", KX2_TEST_DATA_DIR "/../../testpeer/fixtures/bod.txt");
    ASSERT_TRUE(http.listen());
    // Loading goes through a local HTTP server and ends in the callback. The flag must be true
    // before the frame is used, so that the records are there when the ladder is placed.
    bool loaded = false;
    setupBodDataMap(QStringLiteral("http://127.0.0.1:%1/bod.txt").arg(http.port()),
                    [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(kx2test::waitUntil([&] { return loaded; }));
    UnderlyerSymbolList().clear();

    // Strikes 21200, 21400 and 21600 around an underlying at 21380.
    f.feed.mds.setImage("GAP", "0|GAP|3|21380|");
    QStringList series;
    // Eight strikes with two sides each make 16 series, such as GAP21000L6 and GAP21000X6.
    // Attribute 27 holds the strike and 26 the underlyer.
    for (int k : {21000, 21200, 21400, 21600, 21800, 22000, 22200, 22400})
        for (const char* side : {"L", "X"}) {
            const QString sym = QStringLiteral("GAP%1%2%3").arg(k).arg(side).arg(6);
            series << sym;
            f.feed.mds.setImage(sym, QByteArray("0|") + sym.toLatin1() + "|27|" +
                                         QByteArray::number(k) + "|28|1|26|GAP|1|5|3|5|");
        }
    f.feed.mds.setGroup("GAP*", series);
    // The server's order is kept, so GAP is index 0 in the box and HHI index 1.
    f.feed.mds.setGroup("HKFE", {"GAP", "HHI"});
    f.frame->resize(1100, 120);
    f.frame->setExch("HKFE");
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->ComboSymbol->count() == 2; }));
    f.frame->setSymbol("HHI");
    ASSERT_TRUE(kx2test::waitUntil([&] { return !f.frame->strikeKeys().isEmpty(); }));
    EXPECT_EQ(f.frame->nearestPriceSymbol(), "HHIZ6");
    f.frame->ComboSymbol->setCurrentIndex(0);
    f.frame->setSymbol("GAP");
    // The eight strikes run from 21000 at index 0. The price 21380 is 20 away from 21400 and 180
    // away from 21200, so index 2 is nearest, in grid row 2 + 2 = 4.
    ASSERT_TRUE(kx2test::waitUntil([&] { return f.frame->strikeKeys().size() == 8; }));
    // The underlying's first price moves the selection to the nearest strike's row.
    EXPECT_TRUE(kx2test::waitUntil([&] { return f.list()->MultiPricing->Row() == 4; }))
        << f.list()->MultiPricing->Row();
    EXPECT_EQ(f.list()->MultiPricing->Col(), f.strikeCol());
    resetBodData();
}

// ---------------------------------------------------------------------------------------
// Matrix layout, columns and actions

namespace {

// Lists hidden columns too. Used together with the next helper, it tells a column that is missing
// from one that is only hidden.
QList<int> attrsOf(const TcolList* set) {
    QList<int> a;
    for (int i = 0; i < set->getCount(); ++i)
        a << set->getColInfo(i)->attr;
    return a;
}

QList<int> visibleOf(const TcolList* set) {
    QList<int> a;
    for (int i = 0; i < set->getCount(); ++i)
        if (set->getColInfo(i)->IsVisible)
            a << set->getColInfo(i)->attr;
    return a;
}

}  // namespace

TEST(OptionMatrixLayout, ColumnSetsAndExtraColumns) {
    InFolder folder;
    FakePriceSource source;
    TMultiPriceOptionsFrame frame;
    const QList<int> sequence = {16, 1, 2, 19, 3, 511, 18, 17};
    // With sequence on, both sides have the same order, 8 + 1 + 8 columns. With it off, the outer
    // four columns of the call side are mirrored, while the block 16, 1, 2, 19 keeps its order.
    // Positions add attribute 9999 just inside the outermost column of each side.
    struct Case {
        bool sequence, position;
        QList<int> attrs;
    } cases[] = {
        {false, false, {17, 18, 511, 3, 16, 1, 2, 19, 2050, 16, 1, 2, 19, 3, 511, 18, 17}},
        {true, false, sequence + QList<int>{2050} + sequence},
        {false,
         true,
         {17, 9999, 18, 511, 3, 16, 1, 2, 19, 2050, 16, 1, 2, 19, 3, 511, 18, 9999, 17}},
    };
    for (const Case& c : cases) {
        // The flag is set first, because the call after it builds the columns and reads the flag
        // then.
        frame.EnablePosCol = c.position;
        frame.SetSequenceCol(c.sequence);
        EXPECT_EQ(attrsOf(frame.ColList()), c.attrs) << c.sequence << c.position;
    }
    // These are the indexes left by the last case: with 19 columns, numbered 0 to 18, the added
    // ones stand second from each end.
    EXPECT_EQ(frame.CallPositionColIndex, 1);
    EXPECT_EQ(frame.PutPositionColIndex, 17);

    frame.EnablePosCol = false;
    frame.SetSequenceCol(true);
    // The three extra columns are added to each side but start hidden, so the full list grows
    // while the visible one stays as it was.
    frame.SetShowExtraColumn(true);
    const QList<int> withGreeks = {16, 1, 2, 19, 3, 515, 517, 516, 511, 18, 17};
    EXPECT_EQ(attrsOf(frame.ColList()), withGreeks + QList<int>{2050} + withGreeks);
    EXPECT_EQ(visibleOf(frame.ColList()), sequence + QList<int>{2050} + sequence);
    // Showing the extra columns also changes the price headings to name the volatility. Hiding
    // them restores both the headings and the visible columns.
    frame.ResetExtraColumn(true);
    EXPECT_EQ(visibleOf(frame.ColList()), withGreeks + QList<int>{2050} + withGreeks);
    EXPECT_EQ(frame.ColList()->getColInfo(1)->showLabel, "Bid (Vol)");
    frame.ResetExtraColumn(false);
    EXPECT_EQ(frame.ColList()->getColInfo(1)->showLabel, "Bid");
    EXPECT_EQ(frame.ColList()->getColInfo(2)->showLabel, "Ask");
    EXPECT_EQ(visibleOf(frame.ColList()), sequence + QList<int>{2050} + sequence);
}

TEST(OptionMatrixLayout, ColourSchemeKeysPaintTheirOwnLabels) {
    InFolder folder;
    folder.dir.write("zubProfile.ini", "[Sell]\ncoSellColorBground=clRed\n");
    TMultiPriceOptionsFrame frame;
    // The call and strike colours are taken before the scheme is applied. The section names only
    // the sell ground, so these two must come out the same.
    const QColor call = frame.LabelCall->palette().color(QPalette::Window);
    const QColor strike = frame.LabelMonthStrike->palette().color(QPalette::Window);
    frame.setColorScheme("Sell");
    EXPECT_EQ(frame.LabelPut->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(frame.LabelCall->palette().color(QPalette::Window), call);
    EXPECT_EQ(frame.LabelMonthStrike->palette().color(QPalette::Window), strike);
}

// The PUT caption stands right-aligned over the put side the window shows: at the shown edge
// when the ladder runs on past it, over the last put column when the whole ladder fits.
TEST(OptionMatrixLayout, ThePutCaptionStandsOverThePutSideTheWindowShows) {
    InFolder folder;
    FakePriceSource source;
    // The narrow window cuts the ladder off, and the wide one shows all of it with room to spare.
    for (const int width : {600, 2400}) {
        TMultiPriceOptionsFrame frame;
        // The ground is red, whose lightness is about 127, so the dark letters can be told from it
        // by the limit of 60 used in the scan.
        frame.setSellColor(rt::clRed);
        frame.resize(width, 300);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        rt::TStringGrid* grid = frame.OptionsPriceFr->MultiPricing;
        const QRect last = grid->CellRect(grid->ColCount() - 1, 0);
        // This confirms that each width really gives its case: the grid is wider than the window
        // at 600 and not at 2400.
        ASSERT_EQ(grid->GridWidth() > width, width == 600);
        // Cells end at the grid's right edge, or at the left edge of the vertical scroll bar when
        // one is visible.
        int cellsRight = grid->width();
        for (QScrollBar* bar : grid->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == Qt::Vertical && bar->isVisible())
                cellsRight = bar->x();
        // The end of the last column counts, but no further than the cells are visible, and if
        // that column has no valid rectangle the visible edge is used. The point is then converted
        // to the header panel's coordinates, the ones the scan uses.
        const int shownEnd = grid->mapTo(frame.Panel2, QPoint(last.isValid() ? qMin(last.right() + 1, cellsRight) : cellsRight, 0)).x() -
                             frame.Panel3->x();
        // The caption's ink: the pixels of the header's row that are neither the put label's
        // red ground nor any other label's, right of the strike label.
        const QImage drawn = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint top = frame.Panel3->mapTo(&frame, QPoint(0, 0));
        const int from = frame.LabelMonthStrike->geometry().right() + 1;
        int inkLeft = -1, inkRight = -1;
        // Scanned in panel coordinates and shifted by the panel's place in the frame. Two pixel
        // rows at the top and bottom are left out, so that a border does not count as ink.
        for (int x = from; x < frame.Panel3->width() && top.x() + x < drawn.width(); ++x)
            for (int y = 2; y < frame.Panel3->height() - 2; ++y)
                if (drawn.pixelColor(top.x() + x, top.y() + y).lightness() < 60) {
                    inkLeft = inkLeft < 0 ? x : inkLeft;
                    inkRight = x;
                }
        ASSERT_GE(inkLeft, 0) << "no PUT drawn at width " << width;
        EXPECT_LE(inkRight, shownEnd + 1) << width;  // the label takes in the last grid line
        // The letters may end at most a few pixels short of the edge, which tells right alignment
        // from a caption that is centred or on the left.
        EXPECT_GT(inkRight, shownEnd - 12) << width << " ends at " << inkRight;
    }
}

namespace {

// The order-entry program as the tests see it: calls, and a scripted failure count.
struct FakeSender : TOrderSender {
    // The members are static because a retry builds a new sender, and the calls have to be counted
    // across both.
    static inline QStringList calls;
    static inline int failures = 0;
    static inline int created = 0;
    void selectOrder(const QString& symbol, double price, int quantity, Done done) override {
        calls << QStringLiteral("%1 %2 %3").arg(symbol).arg(price).arg(quantity);
        // The counter is compared before it is lowered. Starting at 2, two calls fail and the
        // third succeeds. Starting at 0, the call succeeds and leaves -1, so a test sets the
        // counter again before each step.
        done(failures-- <= 0);
    }
};

}  // namespace

TEST(OptionMatrixLayout, SendOrderHandsTheSeriesOverAndRetriesOnce) {
    InFolder folder("[MarketMon]\nsendOptionOrder=org.example.OptionOrder\n");
    FakePriceSource source;
    // The sender is shared by all frames. An old one has to go before the factory is replaced, or
    // the frame would keep using it.
    TMultiPriceOptionsFrame::resetSharedSender();
    FakeSender::calls.clear();
    FakeSender::created = 0;
    // The factory answers only to the configured name, so getting a sender also proves that the
    // name was read from the configuration.
    TMultiPriceOptionsFrame::orderSenderFactory() = [](const QString& name) {
        ++FakeSender::created;
        return name == "org.example.OptionOrder" ? std::make_unique<FakeSender>() : nullptr;
    };
    {
        TMultiPriceOptionsFrame frame;
        ASSERT_NE(TMultiPriceOptionsFrame::sharedSender(), nullptr);
        EXPECT_TRUE(frame.OptionsPriceFr->PricePopup->actions().contains(frame.sendOrderAction));
        // Nothing selected: nothing sent.
        frame.SendOrderExecute();
        EXPECT_TRUE(FakeSender::calls.isEmpty());

        // Three columns are enough: call, strike and put. The click below goes to column 2, the
        // put side, and row 2, the first strike.
        TcolList set;
        set.AddColumn(1, "1", 0, 0, -1, csNormal);
        set.AddColumn(2050, "S", 2, 0, -1, csNormal);
        set.AddColumn(1, "1", 0, 0, -1, csNormal);
        frame.setColList(&set);
        source.feed("P1", "image|P1|0|P1|28|2|171|-0.5|");
        frame.OptionsPriceFr->setOptionsSymbol(0, false, "P1");
        frame.resize(800, 300);
        frame.show();
        QTest::mouseClick(frame.OptionsPriceFr->MultiPricing, Qt::LeftButton, {},
                          cellCentre(frame.OptionsPriceFr->MultiPricing, 2, 2));
        ASSERT_NE(frame.selectedItem(), nullptr);
        FakeSender::failures = 0;
        frame.SendOrderExecute();
        // The image has no value for attribute 1, and the call carries price 0 and quantity 1.
        EXPECT_EQ(FakeSender::calls, QStringList({"P1 0 1"}));
        // A failed call is repeated once over a new sender; a second failure drops it.
        FakeSender::failures = 2;
        frame.SendOrderExecute();
        EXPECT_EQ(FakeSender::calls.size(), 3);
        EXPECT_EQ(TMultiPriceOptionsFrame::sharedSender(), nullptr);
        EXPECT_EQ(FakeSender::created, 2);
    }
    // The factory and the sender are static and would otherwise hand the fake on to later tests.
    TMultiPriceOptionsFrame::orderSenderFactory() = nullptr;
    TMultiPriceOptionsFrame::resetSharedSender();
}

namespace {

// The order-entry program's object on the bus: it answers selectOrder and records the call.
struct OrderEntryObject : QDBusVirtualObject {
    QStringList calls;
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves the message unhandled, and the caller then gets an error reply
        // from the bus library.
        if (message.member() != QLatin1String("selectOrder"))
            return false;
        const QVariantList args = message.arguments();
        // Reading by value gives an empty string or 0 for an argument that was not sent, so a
        // short message shows up as a wrong record and not as a crash.
        calls << QStringLiteral("%1 %2 %3")
                     .arg(args.value(0).toString())
                     .arg(args.value(1).toDouble())
                     .arg(args.value(2).toInt());
        // The sender learns of success only from a reply, so the empty answer is needed as well.
        connection.send(message.createReply());
        return true;
    }
};

}  // namespace

TEST(OrderSenderBus, SelectOrderReachesTheServiceOnAPrivateBus) {
    kx2test::TempDir dir;
    // The bus listens on a socket inside the temporary folder, so the test does not touch the
    // user's session bus. The policy allows everyone to own names, send and receive, which a bus
    // denies unless told otherwise.
    const QString config =
        dir.write("bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                  "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                  "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                      dir.path().toUtf8() +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                      "send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
                      "own=\"*\"/></policy></busconfig>\n");
    QProcess daemon;
    // The daemon prints the address to connect to on its output. Without forking it stays this
    // process's child, so the kill at the end reaches it.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                  QStringLiteral("--nofork")});
    // A machine without the daemon skips the test and does not fail it. Waiting for a full line
    // makes sure the address can be read whole.
    if (!daemon.waitForStarted(5000) || !kx2test::waitUntil([&] { return daemon.canReadLine(); }))
        GTEST_SKIP() << "dbus-daemon cannot start: " << daemon.errorString().toStdString();
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // Two named connections stand for two programs. The block ends them and the sender before
        // the names are disconnected below.
        QDBusConnection program = QDBusConnection::connectToBus(address, "kx2-order-entry");
        QDBusConnection frames = QDBusConnection::connectToBus(address, "kx2-frames");
        ASSERT_TRUE(program.isConnected() && frames.isConnected());
        OrderEntryObject entry;
        ASSERT_TRUE(program.registerVirtualObject("/", &entry));
        ASSERT_TRUE(program.registerService("org.kx2test.OptionOrder"));

        // Names that are no well-known bus name, and one nobody holds, give no sender.
        for (const char* name :
             {"", "single", ":1.7", "org..x", "org.kx2test.Missing", "org.kx2test/OptionOrder"})
            EXPECT_EQ(TDBusOrderSender::create(name, "kx2-frames"), nullptr) << name;
        std::unique_ptr<TOrderSender> sender =
            TDBusOrderSender::create("org.kx2test.OptionOrder", "kx2-frames");
        ASSERT_NE(sender, nullptr);
        int answers = 0;
        bool ok = false;
        // The answer comes later through the event loop. The callback writes to locals by
        // reference, so the test waits for it inside the same block.
        sender->selectOrder("HHI6800L6", 0.215, 1, [&](bool result) {
            ok = result;
            ++answers;
        });
        // The wait is on the count and not on the result, so a failed call ends it as well and is
        // reported by the next check.
        ASSERT_TRUE(kx2test::waitUntil([&] { return answers == 1; }));
        EXPECT_TRUE(ok);
        EXPECT_EQ(entry.calls, QStringList({"HHI6800L6 0.215 1"}));

        // The program leaves the bus: the call fails, as the frame's retry expects.
        program.unregisterService("org.kx2test.OptionOrder");
        sender->selectOrder("HHI6800L6", 0, 1, [&](bool result) {
            ok = result;
            ++answers;
        });
        ASSERT_TRUE(kx2test::waitUntil([&] { return answers == 2; }));
        EXPECT_FALSE(ok);
        // The object is a local, so its path is released before it is destroyed.
        program.unregisterObject("/");
    }
    QDBusConnection::disconnectFromBus("kx2-order-entry");
    QDBusConnection::disconnectFromBus("kx2-frames");
    daemon.kill();
    // Waiting lets the daemon end before its process object and the folder with its socket are
    // removed.
    daemon.waitForFinished(5000);
}
