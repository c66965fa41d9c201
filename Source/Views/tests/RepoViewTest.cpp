#include "Kx2RepoView.h"

#include "DatabaseAccess.h"
#include "FrozenClock.h"
#include "HistoryDays.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "MdsSimulator.h"
#include "OrderEnvironment.h"
#include "OrderHistoryModel.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "rtDatabase.h"
#include "rtTreeGrid.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QDate kToday(2024, 3, 10);

// DB-Mode on 2024-03-10: demo's past days in the history database (the HKD repo of RP001
// traded 2024-02-10, the USD repo of RP002 on 2024-03-05) and the demo's market data, where
// both repo symbols have a 30-day term, 100 a unit, day bases 365 and 360.
class RepoView : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("history.db"));
        database->writeAlias(aliasFile, "ZUBHISTORY");
        testpeer::HistoryDays::make(kToday, 30).writeTo(*database);
        TUserProfile::setInstance(std::make_unique<TiUserProfile>("DEMO", "pw"));
        env.session->grant({"REPO.Unexpired"});
        mds.setUpdateInterval(0);
        ASSERT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
    }
    void TearDown() override {
        views.clear();
        mgr.reset();
        client.reset();
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }
    TKx2RepoFrm* open() {
        views.emplace_back(static_cast<TKx2RepoFrm*>(TKx2RepoFrm().Clone()));
        views.back()->resize(800, 300);
        return views.back().get();
    }
    static void formShown() {
        TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::FORMSHOWN, nullptr);
    }
    // The rows once every symbol's figures are in: the Amount column filled everywhere.
    static QList<QStringList> settledRows(TKx2RepoFrm* view) {
        const int amount = view->ColumnIds().indexOf(1000);
        EXPECT_TRUE(kx2test::waitUntil([&] {
            const QList<QStringList> rows = view->RowTexts();
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&](const auto& r) {
                return !r.value(amount).isEmpty();
            });
        }));
        return view->RowTexts();
    }
    static QStringList column(const QList<QStringList>& rows, int index) {
        QStringList texts;
        for (const QStringList& r : rows)
            texts << r.value(index);
        return texts;
    }

    kx2test::FrozenClock clock{QDateTime(kToday, QTime(9, 0))};
    ordertest::OrderEnvironment env{0, "demo"};
    std::unique_ptr<testpeer::TestDatabase> database;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_REPO_DIR "/demo/instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::vector<std::unique_ptr<TKx2RepoFrm>> views;
};

}  // namespace

TEST_F(RepoView, RowsWithTheirInterestAndATotalPerCurrencyAtTheTop) {
    TKx2RepoFrm* view = open();
    EXPECT_TRUE(view->GetIsVisible());
    EXPECT_EQ(view->GetMenuCaption(), "REPO - Unexpired");
    // The history database is the desk's: no repo view for internet clients or AEs.
    for (int mode : {1, 2}) {
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        EXPECT_FALSE(view->GetIsVisible()) << mode;
    }
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    formShown();
    const QList<QStringList> rows = settledRows(view);
    const QList<int> ids = view->ColumnIds();
    ASSERT_EQ(rows.size(), 4);
    // The ledger: amount per unit x quantity x rate x term / (basis x 100).
    const double hkdInterest = 100.0 * 1000 * 2.5 * 30 / 36500;  // 205.48
    const double usdInterest = 100.0 * 500 * 3.25 * 30 / 36000;  // 135.42
    const auto money = [](double v) { return QLocale(QLocale::English).toString(v, 'f', 2); };
    // Totals first, the currency under "Trade No" and only quantity, amount and interest.
    EXPECT_EQ(column(rows, ids.indexOf(8)).mid(0, 2), QStringList({"HKD", "USD"}));
    EXPECT_EQ(rows[0][ids.indexOf(4)], "1,000");
    EXPECT_EQ(rows[0][ids.indexOf(1001)], money(hkdInterest));
    EXPECT_EQ(rows[0][ids.indexOf(1000)], money(100000 + hkdInterest));
    EXPECT_EQ(rows[1][ids.indexOf(1001)], money(usdInterest));
    EXPECT_TRUE(rows[0][ids.indexOf(10)].isEmpty());
    // Then the trades by account: A1's HKD repo expires tomorrow, A2's in April.
    EXPECT_EQ(column(rows, ids.indexOf(10)).mid(2), QStringList({"A1", "A2"}));
    EXPECT_EQ(column(rows, ids.indexOf(495)).mid(2), QStringList({"2024-03-11", "2024-04-04"}));
    EXPECT_EQ(rows[2][ids.indexOf(1000)], money(100000 + hkdInterest));
    EXPECT_EQ(rows[2][ids.indexOf(33)], "2024-02-10 14:00:02");
    EXPECT_EQ(rows[3][ids.indexOf(23)], "USD");
    EXPECT_EQ(rows[3][ids.indexOf(36)], "USD REPO 30 DAYS");
    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
        view->grab().save(QDir(dirName).filePath("repo-view.png"));

    // On its expiry date the HKD repo leaves the view, its total with it.
    clock.setNow(QDateTime(kToday.addDays(1), QTime(9, 0)));
    view->ReloadRows();
    const QList<QStringList> later = view->RowTexts();
    EXPECT_EQ(column(later, ids.indexOf(8)), QStringList({"USD", "T5102"}));
}

TEST_F(RepoView, EveryOpenViewFollowsTheRepoTrades) {
    TKx2RepoFrm* first = open();
    formShown();
    settledRows(first);
    // A second view opened once the list exists shows the trades at once.
    TKx2RepoFrm* second = open();
    EXPECT_EQ(second->RowTexts().size(), 4);
    // A repo booked since comes to both with the next load.
    database->addRow("ZUBTrade_File", {{"Order_No", "H240309900"}, {"User_No", "DEMO"},
                                       {"Account", "A3"}, {"Symbol", "RP001"},
                                       {"Order_Type", "0"}, {"Quantity", 200},
                                       {"Limit_Price", 2.0}, {"Exchange", "HKEX"},
                                       {"currency", "HKD"}, {"instruction2", 0x800000},
                                       {"DateTime_Created", "2024-03-09 10:00:00"}});
    database->addRow("Exch_File", {{"Exch_No", "E1901"}, {"Order_No", "H240309900"},
                                   {"user_no", "DEMO"}, {"Account", "A3"},
                                   {"DateTime_Created", "2024-03-09 10:00:01"}});
    database->addRow("Trans_File", {{"Tran_No", "T5901"}, {"Exch_No", "E1901"},
                                    {"user_no", "DEMO"}, {"Account", "A3"}, {"Symbol", "RP001"},
                                    {"Order_Type", "0"}, {"Quantity", 200},
                                    {"Trans_Price", 2.0}, {"Status", "Comp"},
                                    {"DateTime_Created", "2024-03-09 10:00:02"}});
    TZUBHistoryList::GetInstance()->LoadRepoTrades();
    for (TKx2RepoFrm* view : {first, second}) {
        const QList<QStringList> rows = view->RowTexts();
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[0][view->ColumnIds().indexOf(4)], "1,200");  // HKD: 1,000 and 200
    }
    // The list goes with the last view that holds it.
    views.clear();
    EXPECT_EQ(TZUBHistoryList::GetInstance(), nullptr);
}

TEST_F(RepoView, FiltersSortAndColumns) {
    TKx2RepoFrm* view = open();
    formShown();
    settledRows(view);
    const auto tradeNumbers = [&] {
        return column(view->RowTexts(), view->ColumnIds().indexOf(8)).mid(view->RowTexts().size() / 2);
    };
    struct Case {
        const char* account;
        const char* symbol;
        const char* exchange;
        int rows;
    } cases[] = {
        {"a2", "", "", 2},  // a total and A2's trade; no regard to case
        {"", "RP001", "", 2},
        {"", "", "SEHK", 0},
        {"", "", "", 4},
    };
    for (const Case& c : cases) {
        view->eAccount->setText(c.account);
        view->eSymbol->setText(c.symbol);
        view->eExchange->setText(c.exchange);
        view->btnFilter->click();
        EXPECT_EQ(view->RowTexts().size(), c.rows) << c.account << c.symbol << c.exchange;
    }
    // Expiry from 2024-04-01 on keeps the April repo only.
    view->cbExpire->setChecked(true);
    EXPECT_TRUE(view->dtExpiry->isEnabled());
    view->dtExpiry->setDate(QDate(2024, 4, 1));
    view->btnFilter->click();
    EXPECT_EQ(view->RowTexts().size(), 2);
    view->cbExpire->setChecked(false);
    view->btnFilter->click();
    // The quantity column twice: ascending, then reversed; the totals stay on top.
    const int qty = view->ColumnIds().indexOf(4);
    view->OrderGridClickSort(qty);
    EXPECT_EQ(tradeNumbers(), QStringList({"T5102", "T5101"}));
    view->OrderGridClickSort(qty);
    EXPECT_EQ(tradeNumbers(), QStringList({"T5101", "T5102"}));
    EXPECT_EQ(view->FSortDescending, 1);
    // Columns chosen without "Trade No" still start with it.
    view->ColumnsChosen({"Symbol", "Interest"});
    EXPECT_EQ(view->ColumnIds(), QList<int>({8, 0, 1001}));
    EXPECT_EQ(view->OrderGrid->StructureCol(), 0);
    // The layout brings the columns and the filter back.
    view->eAccount->setText("A1");
    const QByteArray layout = view->GetLayoutData();
    TKx2RepoFrm* restored = open();
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->ColumnIds(), QList<int>({8, 0, 1001}));
    EXPECT_EQ(restored->eAccount->text(), "A1");
}

// The selection follows the current row as a click does: Ctrl and Shift add to it, a plain
// click or a plain arrow key leaves only the new row selected (rows: the HKD and USD totals,
// then T5101 and T5102).
TEST_F(RepoView, ShiftAndCtrlKeepTheSelectionOtherwiseTheCurrentRowIsTheOnlyOne) {
    TKx2RepoFrm* view = open();
    view->show();
    formShown();
    settledRows(view);
    rt::TTreeGrid* grid = view->OrderGrid;
    const int first = grid->FixedRows();
    const int tradeNo = view->ColumnIds().indexOf(8);
    const auto selected = [&] {
        QStringList numbers;
        for (int r = first; r < first + 4; ++r)
            if (grid->IsNodeSelected(grid->GetNodeAtRow(r)))
                numbers << view->RowTexts().value(r - first).value(tradeNo);
        return numbers;
    };
    struct Step {
        const char* what;
        int row;  // a click on this row (0 the first total); -1 a key instead
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QStringList expected;
    } steps[] = {
        {"click the first trade", 2, Qt::Key_unknown, {}, {"T5101"}},
        {"ctrl-click the USD total", 1, Qt::Key_unknown, Qt::ControlModifier, {"USD", "T5101"}},
        {"plain down arrow", -1, Qt::Key_Down, {}, {"T5101"}},
        {"shift down arrow", -1, Qt::Key_Down, Qt::ShiftModifier, {"T5101"}},
        {"shift-click the first total", 0, Qt::Key_unknown, Qt::ShiftModifier, {"HKD", "USD", "T5101", "T5102"}},
        {"plain down arrow from the first total", -1, Qt::Key_Down, {}, {"USD"}},
        {"plain click the second trade", 3, Qt::Key_unknown, {}, {"T5102"}},
    };
    for (const Step& s : steps) {
        if (s.row >= 0)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, s.mods, grid->CellRect(tradeNo, first + s.row).center());
        else
            QTest::keyClick(grid, s.key, s.mods);
        EXPECT_EQ(selected(), s.expected) << s.what;
    }
}
