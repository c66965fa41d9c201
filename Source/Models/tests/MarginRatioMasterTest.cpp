/*
 * Loads margin ratios and account groups from a temporary database into a master, changes them by
 * broadcast and checks which row a lookup settles on. A lookup reads what is in memory, so a
 * change in the tables shows after a load or refresh, while a broadcast acts at once. The
 * fixture's helpers write the rows and turn a missing result into -1, so that an absent row and a
 * ratio of 0 stay apart.
 */
#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "MarginRatioMaster.h"
#include "OrderEnvironment.h"
#include "OrderDatabase.h"
#include "rtDatabase.h"

#include <gtest/gtest.h>

namespace {

class MarginRatioMasterTest : public ::testing::Test {
protected:
    // The default type, MGRP, is the one that counts as a margin group; another type is stored but
    // gives the account no group.
    void group(const char* account, const char* id, const char* type = "MGRP") {
        db->addRow("AccountGroup", {{"Account", account}, {"GroupID", id}, {"GroupType", type}});
    }
    void margin(const char* type, const char* owner, const char* symbol, double value,
                const char* table = "AccountMargin") {
        QVariantMap row{{"Account", owner},
                        {"Symbol", symbol},
                        {"ProdType", 1},
                        {"isPercent", 1},
                        {"Margin", value}};
        // A null type leaves the column out of the insert; such a row is loaded as an account row,
        // ACCT.
        if (type)
            row.insert("GroupType", type);
        db->addRow(table, row);
    }
    double ratio(TMarginRatioMaster& m, const char* symbol, const char* account) {
        const TProductRecord* r = m.GetProductbySymbolAcct(symbol, account);
        return r ? r->Margin : -1;
    }
    // Puts the key and value pairs behind an image command, so that the item parses them as it
    // would a received line.
    static std::unique_ptr<TAttrObject> broadcast(const QByteArray& pairs) {
        auto item = std::make_unique<TAttrObject>();
        item->processCommand("image|X|" + pairs);
        return item;
    }

    ordertest::OrderEnvironment env;
    // Takes its path from env, so it has to be declared after it.
    ordertest::OrderDatabase db{env.dir.path()};
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(MarginRatioMasterTest, LookupFallsBackFromAccountToGroupToAnyAccount) {
    group("A", "G");
    group("C", "H", "OTHER");
    margin(nullptr, "A", "S", 0.1);
    margin("MGRP", "G", "S", 0.2);
    margin("MGRP", "G", "***", 0.3);
    margin("ACCT", "***", "S", 0.4);
    margin("ACCT", "A", "***", 0.9);
    TMarginRatioMaster m;
    EXPECT_EQ(m.GetProductbySymbolAcct("S", "A"), nullptr);  // nothing loaded yet
    m.LoadAllData();
    // State 0 means that margins come from AccountMargin, 1 that they come from Margin.
    EXPECT_EQ(m.TableState(), 0);
    EXPECT_DOUBLE_EQ(ratio(m, "S", "A"), 0.1);
    EXPECT_EQ(m.GetProductbySymbolAcct("S", "A")->RowType, "ACCT");
    // Without its own row the group's, then the group's any-symbol row.
    db->exec("DELETE FROM AccountMargin WHERE Account = 'A' AND Symbol = 'S'");
    // Without the refresh the deleted row would still be found in memory and give 0.1.
    m.RefreshData();
    EXPECT_DOUBLE_EQ(ratio(m, "S", "A"), 0.2);
    EXPECT_DOUBLE_EQ(ratio(m, "T", "A"), 0.3);
    // No group (C's group is not a margin group): the any-account row, never A's "***".
    EXPECT_DOUBLE_EQ(ratio(m, "S", "C"), 0.4);
    // The any-account row is for S alone, so T finds nothing for C, not even the 0.9 that belongs
    // to A.
    EXPECT_DOUBLE_EQ(ratio(m, "T", "C"), -1);
    EXPECT_EQ(m.GetAccountGroup("C"), nullptr);
}

TEST_F(MarginRatioMasterTest, TheMarginTableWithAnAccountColumnIsPreferred) {
    db->setMarginTableHasAccount(true);
    margin(nullptr, "A", "S", 0.7, "Margin");
    // The same key with another value in the second table: 0.7 or 0.1 tells which table was read.
    margin(nullptr, "A", "S", 0.1);
    TMarginRatioMaster m;
    m.LoadAllData();
    EXPECT_EQ(m.TableState(), 1);
    EXPECT_DOUBLE_EQ(ratio(m, "S", "A"), 0.7);

    // The other layout has no account column: margins come from AccountMargin again.
    db->setMarginTableHasAccount(false);
    db->exec(
        "INSERT INTO Margin (GroupType, Symbol, ProdType, isPercent, Margin)"
        " VALUES ('ACCT', 'S', 1, 1, 0.5)");
    // A new master is used so that the table is detected afresh; the 0.5 now in Margin must not
    // win.
    TMarginRatioMaster probeOnce;
    probeOnce.LoadAllData();
    EXPECT_EQ(probeOnce.TableState(), 0);
    EXPECT_DOUBLE_EQ(ratio(probeOnce, "S", "A"), 0.1);
}

TEST_F(MarginRatioMasterTest, LoadingForAccountsTakesTheirGroupsAndAnyAndBindsEveryValue) {
    group("A", "G");
    group("B'Q", "H");
    group("Z", "K");
    margin(nullptr, "A", "S", 0.1);
    margin("MGRP", "H", "S", 0.2);
    margin("ACCT", "***", "T", 0.4);
    margin("MGRP", "K", "S", 0.5);
    margin(nullptr, "A", "U", 0.6);
    TMarginRatioMaster m;
    // The blank after the comma is dropped, and the apostrophe in B'Q would end a quoted text
    // early if the names were pasted into the statement.
    m.LoadDataBy("A, B'Q", "S,T");
    EXPECT_EQ(m.GroupCount(), 2);
    EXPECT_DOUBLE_EQ(ratio(m, "S", "A"), 0.1);
    EXPECT_DOUBLE_EQ(ratio(m, "S", "B'Q"), 0.2);
    // T comes from the any-account row, which is loaded along with the accounts that were named.
    EXPECT_DOUBLE_EQ(ratio(m, "T", "A"), 0.4);
    EXPECT_DOUBLE_EQ(ratio(m, "U", "A"), -1);  // symbol not asked for
    EXPECT_DOUBLE_EQ(ratio(m, "S", "Z"), -1);  // account not asked for
    EXPECT_EQ(TMarginRatioMaster::GetQuotedString(" a, B'Q ,,c"), "'a','B''Q','c'");
    EXPECT_EQ(TMarginRatioMaster::GetQuotedString("x"), "'x'");
}

TEST_F(MarginRatioMasterTest, BroadcastsChangeGroupsAndRowsAndAlwaysTellTheViews) {
    TMarginRatioMaster m;
    m.LoadAllData();
    int fired = 0;
    TNotifyHandle h = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::PRODUCTMARGINRATIOUPDATE, [&](TObjectRef, TObjectRef) { ++fired; }, this);
    // The table name is matched without regard to case, and field 10 may list several accounts.
    // Field 5 is the action: 1 sets and 0 removes.
    m.UpdateMarginRatio(broadcast("25|accountgroup|5|1|10|A, B|11|MGRP|20|G|").get());
    EXPECT_EQ(m.GetAccountGroup("B")->GroupID, "G");
    m.UpdateMarginRatio(broadcast("25|AccountMargin|5|1|11|MGRP|10|G|0|S|3|0.25|").get());
    EXPECT_DOUBLE_EQ(ratio(m, "S", "B"), 0.25);
    // The broadcast carries no percent flag, so a row made from one counts as a percentage.
    EXPECT_TRUE(m.GetProductbySymbolAcct("S", "B")->IsPercent);
    m.UpdateMarginRatio(broadcast("25|AccountMargin|5|1|11|MGRP|10|G|0|S|3|x|").get());
    // Text that is not a number sets the ratio to 0; the row stays, or the helper would give -1.
    EXPECT_DOUBLE_EQ(ratio(m, "S", "B"), 0);
    m.UpdateMarginRatio(broadcast("25|AccountMargin|5|2|11|MGRP|10|G|0|S|").get());
    // Action 2 does not remove the row either.
    EXPECT_DOUBLE_EQ(ratio(m, "S", "B"), 0);
    m.UpdateMarginRatio(broadcast("25|AccountGroup|5|0|10|B|").get());
    EXPECT_EQ(m.GetAccountGroup("B"), nullptr);
    m.UpdateMarginRatio(broadcast("25|AccountMargin|5|0|11|MGRP|10|G|0|S|").get());
    // Asked for A, which is still in group G, so the null comes from the removed row and not from
    // B's lost group.
    EXPECT_EQ(m.GetProductbySymbolAcct("S", "A"), nullptr);
    // Six broadcasts, six notices, the one with action 2 included.
    EXPECT_EQ(fired, 6);
}

TEST_F(MarginRatioMasterTest, AFailingProbeIsLoggedAndKeepsTheAccountMarginTable) {
    // Detection reads this view, so dropping it makes the probe fail; the master then stays at
    // state 0.
    db->exec("DROP VIEW syscolumns");
    TMarginRatioMaster m;
    m.TableDetection();
    EXPECT_EQ(m.TableState(), 0);
    EXPECT_TRUE(log.contains("Error found in table detection: ", zubLogError));
}
