// The unavailable stock window over the DB-Mode portfolio model and its SQLite table.
#include "AccountTestSupport.h"
#include "Kx2Unavailablestock.h"
#include "PortfolioClass.h"
#include "PositionDataClass.h"
#include "PriceClass.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "dbPortfolioList.h"
#include "iPortfolioList.h"
#include "OrderServerSimulator.h"
#include "orderITS.h"
#include "zubServiceClient.h"

#include "TempDir.h"
#include "WaitUntil.h"

#include "rtDatabase.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace unavailablestock {

// The positions' price records listen on the feed's items: they go when the test's
// portfolios have gone, not with a later test.
struct PricesGoAtExit {
    ~PricesGoAtExit() { TPriceClass::ClearRegistry(); }
};

// Gives the rows below the header as "code|quantity". A grid with no stock keeps one empty row,
// which appears here as "|" and not as an empty list.
QStringList rows(const TUnavailableStock& dialog) {
    QStringList out;
    for (int r = 1; r < dialog.StringAlignGrid1->RowCount(); ++r)
        out << dialog.StringAlignGrid1->Cells(0, r) + "|" + dialog.StringAlignGrid1->Cells(1, r);
    return out;
}

TEST(UnavailableStock, ListsTheAccountsRowsAndFollowsEveryChange) {
    accounttest::AccountEnvironment env;
    // The default session is shared by the whole process, while this file lies in the test's own
    // directory; the last line of the test therefore takes the setting back.
    const QString aliasFile = env.env.dir.filePath("dbalias.ini");
    rt::TSession::Default().setConfigFile(aliasFile);
    {
        // Declared first in the block and so destroyed last, after the portfolios whose positions
        // use the price records.
        PricesGoAtExit prices;
        testpeer::TestDatabase db(env.env.dir.filePath("zub.db"));
        // The portfolio list is handed no database object; it gets to this one by the alias.
        db.writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        db.addCustomer("A1", "U1");
        // 00700 is added before 00005, and the window is expected to keep that order and not sort
        // by code.
        db.addRow("unavailablestock", {{"Account", "A1"}, {"Stock_code", "00700"}, {"Stock_Qty", 1500}});
        db.addRow("unavailablestock", {{"Account", "A1"}, {"Stock_code", "00005"}, {"Stock_Qty", 100}});
        TDBPortfolioList portfolios;
        TPortfolioList::SetInstance(&portfolios);
        {
            TUnavailableStock dialog;
            EXPECT_EQ(dialog.windowTitle(), "Unavailable Stock");
            EXPECT_EQ(dialog.size(), QSize(264, 374));
            EXPECT_EQ(dialog.StringAlignGrid1->Cells(0, 0), "Stock Code");
            // The blanks around the account are deliberate: the first list is passed in directly,
            // but a later change looks the account up by this caption, which must work with the
            // blanks.
            dialog.nAccount->setText(" A1 ");
            dialog.PrintGrid(portfolios.GetUnavailableStockList("A1"));
            EXPECT_EQ(rows(dialog), (QStringList{"00700|1,500", "00005|100"}));

            // A change replaces every row, also with a shorter list.
            portfolios.GetUnavailableStockList("A1")->Remove("00005");
            // Removing an entry only alters the list; this call is what makes the open window
            // print it again.
            portfolios.FireUnavailableStockChange();
            EXPECT_EQ(rows(dialog), (QStringList{"00700|1,500"}));
            portfolios.GetUnavailableStockList("A1")->Remove("00700");
            portfolios.FireUnavailableStockChange();
            // With the last stock gone the old text must be cleared too, leaving the one empty
            // row.
            EXPECT_EQ(rows(dialog), (QStringList{"|"}));

            // A blank caption asks for the empty account: a header and one empty row.
            dialog.nAccount->setText("");
            portfolios.FireUnavailableStockChange();
            EXPECT_EQ(rows(dialog), (QStringList{"|"}));
        }
        portfolios.FireUnavailableStockChange();  // the closed window no longer listens
        // The global pointer refers to a local object, so it is cleared before the block ends.
        TPortfolioList::SetInstance(nullptr);
        TZubDM::ResetInstance();
    }
    rt::TSession::Default().setConfigFile(QString());
}

// i-Mode asks the order server: the window opens empty and fills when the answer is in.
// The scheme's selected-cell colours and, for the two schemes that draw their own, the line
// colours reach the grid.
TEST(UnavailableStock, TakesTheSchemesSelectionAndLineColours) {
    accounttest::AccountEnvironment env;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (const char* scheme : {"DayStyleColor", "MyColors"}) {
        // The scheme is stored before the dialog is built, and each round builds a new dialog to
        // pick it up.
        store.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QLatin1String(scheme));
        for (const auto& [key, value] : {std::pair{"coSelectedBground", "$00FFE0C0"}, {"coSelectedFground", "$00000080"},
                                         {"coHorzLineColor", "$00123456"}, {"coVertLineColor", "$00654321"}})
            store.StoreIniValue(QLatin1String(scheme), QLatin1String(key), QLatin1String(value));
        TUnavailableStock dialog;
        rt::TStringGrid* grid = dialog.StringAlignGrid1;
        EXPECT_EQ(grid->SelectedColor(), rt::TColor(0xFFE0C0)) << scheme;
        EXPECT_EQ(grid->SelectedCellFontColor(), rt::TColor(0x000080)) << scheme;
        const bool own = QLatin1String(scheme) == QLatin1String("DayStyleColor");
        // Both schemes store the line colours, but only DayStyleColor may pass them on. Comparing
        // with own checks both ways: for MyColors the grid must not have the stored colour.
        EXPECT_EQ(grid->HorzLineColor() == rt::TColor(0x123456), own) << scheme;
    }
}

TEST(UnavailableStock, TheOrderServersAnswerRefreshesTheOpenWindow) {
    accounttest::AccountEnvironment env;
    kx2test::TempDir dir;
    // The server also holds a row for B1, which must not show up among the rows of A1.
    dir.write("its.txt", "query     LoadUnavailableStock 10|A1|0|00700|4|100|\n"
                         "query     LoadUnavailableStock 10|A1|0|00005|4|2500|\n"
                         "query     LoadUnavailableStock 10|B1|0|00001|4|9|\n");
    testpeer::OrderServerSimulator server{dir.filePath("its.txt")};
    // Accepts any session, so that the connection can reach the verified state awaited below.
    server.sessionValid = [](const QString&, const QString&) { return true; };
    ASSERT_TRUE(server.listen());
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    its.attachClient(&client, true);
    orderITS::SetInstance(&its);
    {
        PricesGoAtExit prices;
        TiPortfolioList portfolios;
        TPortfolioList::SetInstance(&portfolios);
        client.Connect();
        // The stock list is asked for only once the session is verified.
        ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));
        TUnavailableStock dialog;
        // The account must be in the caption before the answer comes, since the refresh finds its
        // list by it.
        dialog.nAccount->setText("A1");
        dialog.PrintGrid(portfolios.GetUnavailableStockList("A1"));
        // No events have run since the list was asked for, so the answer cannot have been handled
        // yet.
        EXPECT_EQ(rows(dialog), (QStringList{"|"}));
        // Waiting for two rows matters: the empty grid already counts as one, so a wait for a
        // single row would end at once.
        ASSERT_TRUE(kx2test::waitUntil([&] { return rows(dialog).size() == 2; }));
        EXPECT_EQ(rows(dialog), (QStringList{"00700|100", "00005|2,500"}));
        TPortfolioList::SetInstance(nullptr);
    }
    orderITS::SetInstance(nullptr);
}

}  // namespace unavailablestock
