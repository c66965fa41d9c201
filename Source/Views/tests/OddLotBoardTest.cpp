// The odd-lot board: reading the board item into entries, booking against one, sorting, the
// saved columns, and one picture per request.

#include "FakeSessionModel.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "Kx2OddLotView.h"
#include "Kx2Utils.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "OddLotParser.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "rtTreeGrid.h"
#include "subPriceSource.h"
#include "zubOrder.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The board view under test is a clone fed by an offline feed. Instead of opening a ticket, the
// BookOddLot hook writes each order as one line of text: side, symbol, quantity@price,
// counterparty, reference and instruction.
struct OddLotBoard : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TKx2OddLotFrm> view;
    QStringList booked;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        feed = std::make_unique<OfflineMarketFeed>();
        TKx2OddLotFrm prototype;
        view.reset(static_cast<TKx2OddLotFrm*>(prototype.Clone()));
        view->BookOddLot = [this](TzubOrder* o) {
            booked << QStringLiteral("%1 %2 %3@%4 %5 %6 %7")
                          .arg(o->RSide(), o->symbol)
                          .arg(double(o->qty))
                          .arg(double(o->price))
                          .arg(o->counterParty(), o->refNo())
                          .arg(o->instruction);
        };
    }
    void TearDown() override {
        view.reset();
        feed.reset();
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    // Setting the text alone asks for nothing; the Return key sends the request, as it would for a
    // user.
    void ask(const char* typed) {
        view->FSymbol->setEditText(QLatin1String(typed));
        QTest::keyClick(view->FSymbol->lineEdit(), Qt::Key_Return);
    }
    // Reads the references from top to bottom by column name, so the result follows the sorting
    // but not the order of the columns.
    QStringList refs() const {
        QStringList out;
        for (int r = 0; r < view->RowCount(); ++r)
            out << view->TextAt(r, "Rref_no");
        return out;
    }
};

TEST_F(OddLotBoard, EntriesShowLastFirstAndBookAgainstTheirSide) {
    // The typed 5 is filled up to 00005, and the board is then read from the item ODDSEHK00005.
    ask("5");
    EXPECT_EQ(view->CurrentSymbol, "00005");
    feed->image("ODDSEHK00005",
                "200|B 1,234.5 2,000 R1 B01|201|A  1.2 300 R2 B02 |202|X 1 100 R3 B03|"
                "203|B 1.1 R4|204|B abc 100 R5 B05|205|A 1.3 1.5 R6 B06|");
    // Two of the six entries remain. R3 has an unknown side, R4 lacks a field, R5 has no numeric
    // price and R6 has a quantity that is not whole. The extra blanks around R2 and the commas in
    // R1 do no harm.
    EXPECT_EQ(refs(), (QStringList{"R2", "R1"}));
    EXPECT_EQ(view->TextAt(1, "RQty"), "2,000");
    EXPECT_EQ(view->TextAt(1, "RPrice"), "1234.5");

    // A double click on a row books against it: an offer is bought, a bid sold.
    rt::TTreeGrid* grid = view->Grid;
    view->resize(728, 320);
    view->show();
    for (int row : {0, 1}) {
        // The point lies in the middle of column 1, past the width of column 0, and five pixels
        // into the row: for row 1 that is the title height plus one row height plus 5.
        const QPoint at(grid->GetColWidths(1) / 2 + grid->GetColWidths(0),
                        grid->TitleRowHeight() + row * grid->DefaultRowHeight() + 5);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(booked, (QStringList{"BUY 00005 300@1.2 B02 R2 131075",
                                   "SELL 00005 2000@1234.5 B01 R1 131075"}));
}

TEST_F(OddLotBoard, MalformedEntriesAreLeftOutAndLogged) {
    struct Case {
        const char* line;
        bool kept;
    };
    OfflineMarketFeed& own = *feed;
    // The parser is run directly on a feed item, without the view, so that each entry can be
    // judged alone.
    TOddLotParser parser;
    for (const Case& c : {Case{"B 10 100 R1 B01", true}, Case{"A 10 100 R1 B01 ", true},
                          Case{"B 10 100 R1", false}, Case{"Q 10 100 R1 B01", false},
                          Case{"B x 100 R1 B01", false}, Case{"B 10 1.5 R1 B01", false},
                          Case{"B 0 0 R1 B01", false}}) {
        // A new capture for each case starts the count of warnings at zero.
        kx2test::LogCapture log;
        TsubItem* item = own.manager.symbolOf("ODDSEHK00700");
        item->AddOnData(QByteArray("test"), this, [](void*) {});  // an item is kept while heard
        own.image("ODDSEHK00700", "200|" + QByteArray(c.line) + "|");
        QList<TzubOrder*> records;
        parser.FormatOddLot(item, records);
        EXPECT_EQ(records.size(), c.kept ? 1 : 0) << c.line;
        EXPECT_EQ(log.texts(zubLogWarning).size(), c.kept ? 0 : 1) << c.line;
        // FormatOddLot fills the list with raw pointers that the caller has to delete.
        qDeleteAll(records);
    }
    // An empty first entry ends the board.
    TsubItem* item = own.manager.symbolOf("ODDSEHK00939");
    item->AddOnData(QByteArray("test"), this, [](void*) {});
    own.image("ODDSEHK00939", "200||201|B 10 100 R1 B01|");
    QList<TzubOrder*> records;
    // The entry at 201 is well formed, so an empty result shows that reading stops at 200 and does
    // not just skip it.
    EXPECT_TRUE(parser.FormatOddLot(item, records).isEmpty());
}

TEST_F(OddLotBoard, SortsByTitleClicksAndKeepsItsColumnsInTheLayout) {
    ask("00005");
    feed->image("ODDSEHK00005", "200|B 1.0 300 R1 B01|201|A 3.0 100 R2 B02|202|B 2.0 200 R3 B03|");
    // The first click on Quantity of a fresh board sorts descending, the next ascending; a
    // click on Price then keeps the direction.
    view->FieldSort(2);
    // Quantities 300, 200 and 100 from the top; the second click turns them round.
    EXPECT_EQ(refs(), (QStringList{"R1", "R3", "R2"}));
    view->FieldSort(2);
    EXPECT_EQ(refs(), (QStringList{"R2", "R3", "R1"}));
    // Still ascending, now by price: 1.0, 2.0, 3.0.
    view->FieldSort(3);
    EXPECT_EQ(refs(), (QStringList{"R1", "R3", "R2"}));

    // A second request reads the board again; an update in between is not shown.
    feed->deliver("update|ODDSEHK00005|203|A 4.0 400 R4 B04|");
    EXPECT_EQ(view->RowCount(), 3);

    // Each saved column is its name, a backtick, its width and a closing mark. Rinviable is not in
    // the text, yet it stays in front, so RPrice is grid column 1.
    view->SetLayoutData(GetBytes("FSymbol=00005,OddLotView=RPrice`90%&%Rref_no`150%&%"));
    EXPECT_EQ(view->DisplayOrder(), (QStringList{"Rinviable", "RPrice", "Rref_no"}));
    EXPECT_EQ(view->Grid->GetColWidths(1), 90);
    // The restored symbol is asked for afresh.
    feed->image("ODDSEHK00005", "200|B 1.0 300 R1 B01|201|A 4.0 400 R4 B04|");
    // The price sort would put R1 first; after the restore the board again shows the last entry
    // first.
    EXPECT_EQ(refs(), (QStringList{"R4", "R1"}));
    const QString saved = GetString(view->GetLayoutData());
    EXPECT_EQ(saved, "FSymbol=00005,OddLotView=RPrice`90%&%Rref_no`150%&%");
}

}  // namespace
