/*
 * Drives external portfolios, position margin methods and margin simulation against a simulated
 * order server on the loopback address or a temporary database, then checks the exact lines sent
 * and the records that result. The server-backed tests share a fixture that logs U1 in and
 * publishes the link as the process-wide orderITS before a model is made. Replies arrive through
 * the event loop, so a test sends, waits for a counted event and reads the model after that. The
 * database tests swap the session's config file and the user profile instead, and put both back
 * afterwards.
 */
#include "DatabaseAccess.h"
#include "ExternalPortfolioList.h"
#include "ExternalPortfolioModel.h"
#include "MarginActionControl.h"
#include "PosMarginMethodMaster.h"
#include "RecordCodec.h"

#include "DialogAnswerer.h"
#include "FakeRecordServices.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "TestDatabase.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "subMgr.h"
#include "subItem.h"
#include "zubIni.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include "FrozenClock.h"
#include "rtDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// KX2_REPO_DIR must be a string literal, since it is joined to the rest of the path at compile
// time.
QString fixture(const char* name) {
    return QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/") + QLatin1String(name);
}

// U1's order-server client in i-Mode against the simulated order server.
class OrderServerModels : public ::testing::Test {
protected:
    OrderServerModels() : env(1) {}
    void SetUp() override {
        QString error;
        // A failed ASSERT here ends the set-up and skips the test body, but TearDown still runs,
        // so TearDown has to cope with its and client being null.
        ASSERT_TRUE(server.loadFixture(fixture("order_server.txt"), &error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        // U1 is the one user let in, whatever the second argument holds; another user would leave
        // the wait for Verified to time out.
        server.sessionValid = [](const QString& user, const QString&) { return user == "U1"; };
        its = std::make_unique<orderITS>();
        // The port is read from the simulator, so listen() has to come before the client is made.
        client =
            std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.its().port(), true);
        client->SetKeepAlive(false);
        // The link gets a plain pointer; the fixture goes on owning the client.
        its->attachClient(client.get(), false);
        orderITS::SetInstance(its.get());
        client->Connect();
        // Connecting is not enough: the tests send requests at once, so they start after the login
        // has been answered.
        ASSERT_TRUE(kx2test::waitUntil([&] { return its->Verified; }));
    }
    void TearDown() override {
        // The shared pointer is cleared first, so that nothing can reach the link through it while
        // the objects behind it are destroyed.
        orderITS::SetInstance(nullptr);
        client.reset();
        its.reset();
    }

    ordertest::OrderEnvironment env;
    FakeRecordServices services;
    kx2test::LogCapture log;
    // Declared before its and client, so the server outlives both.
    testpeer::OrderServerSimulator server{fixture("order_server.txt")};
    std::unique_ptr<orderITS> its;
    std::unique_ptr<zubServiceClient> client;
};

// --- external portfolios ---

TEST_F(OrderServerModels, ExternalPositionsLoadSaveAndRemove) {
    TiExternalPortfolioList list;
    QStringList announced;
    // The callback writes to announced by reference, which is why announced is declared before the
    // handle and outlives it.
    TNotifyHandle handle = list.RegisterExternalPortfolioCallback(
        [&](TObjectRef event, TObjectRef) {
            const TPortfolioClass* p = event.as<TPortfolioClass>();
            announced << QStringLiteral("%1:%2").arg(p->AccountID).arg(p->Positions.Count());
        },
        this);
    // Looks the portfolio up afresh at each use rather than keeping a pointer over a reload. Null
    // means either no portfolio or no such symbol.
    const auto position = [&](const char* symbol) {
        const TPortfolioClass* p = list.GetPortfolio("A1");
        return p ? p->GetPosition(symbol) : nullptr;
    };
    // Announced empty first, then with the server's rows.
    list.AddPortfolio("A1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return announced.size() == 2; }));
    EXPECT_EQ(announced, (QStringList{"A1:0", "A1:1"}));
    ASSERT_TRUE(position("00939"));
    EXPECT_EQ(position("00939")->ExtQty, 2000);
    // With no other holdings in the symbol, the total quantity equals the external one.
    EXPECT_EQ(position("00939")->Qty, 2000);
    EXPECT_DOUBLE_EQ(position("00939")->AvgPrice, 5.05);

    // A symbol the account does not hold is new; one it holds is updated. Quantities go
    // with two decimals.
    list.SaveExternalPosition("A1", "00005", 1234.567, 61.25);
    // The fixture already gave A1 this symbol, so this save goes out as an Update, while 00005
    // above goes out as New.
    list.SaveExternalPosition("A1", "00939", 1500, 5.1);
    // The old announcements have to be cleared first: the two from the previous load would satisfy
    // the wait at once, and the checks would read the positions from before the save.
    const auto reload = [&] {
        announced.clear();
        list.AddPortfolio("A1");
        return kx2test::waitUntil([&] { return announced.size() == 2; });
    };
    ASSERT_TRUE(reload());
    ASSERT_TRUE(position("00005"));
    // The value has been to the server and back, so it is the text that was sent, 1234.57, and not
    // the 1234.567 passed in.
    EXPECT_DOUBLE_EQ(position("00005")->Qty, 1234.57);
    EXPECT_DOUBLE_EQ(position("00005")->ExtPrice, 61.25);
    ASSERT_TRUE(position("00939"));
    EXPECT_EQ(position("00939")->Qty, 1500);
    // Quantities are padded to two decimals, 1500 becoming 1500.00, but the price keeps its own
    // digits: 5.1 stays 5.1.
    EXPECT_EQ(log.count("|UpdateExternalPosition|10|A1|0|00939|4|1500.00|3|5.1|1|1|2|Update|"), 1);
    EXPECT_EQ(log.count("|SaveExternalPosition|10|A1|0|00005|4|1234.57|3|61.25|1|1|2|New|"), 1);
    list.RemoveExternalPosition("A1", "00939");
    // Loading again shows that the server dropped the row; a look at the local list alone would
    // not prove it.
    ASSERT_TRUE(reload());
    EXPECT_FALSE(position("00939"));

    // A row of an account without a portfolio makes one (and asks for its rows again); two
    // rows of one symbol leave the second, listed last.
    TAttrObject row;
    // The keys are those of the lines above: 10 the account, 0 the symbol, 4 the quantity and 3
    // the price. The blanks round B2 must be trimmed, or the lookup of "B2" below finds nothing.
    row.setValue(10, " B2 ");
    row.setValue(0, "00700");
    row.setValue(4, "10");
    row.setValue(3, "300");
    list.OnExternalPositionRow(&row, false);
    row.setValue(0, "00005");
    list.OnExternalPositionRow(&row, false);
    row.setValue(0, "00700");
    row.setValue(4, "20");
    list.OnExternalPositionRow(&row, true);
    const TPortfolioClass* b2 = list.GetPortfolio("B2");
    ASSERT_TRUE(b2);
    // Three rows give two positions: the second 00700 replaces the first and moves behind 00005,
    // so it sits at index 1 with quantity 20.
    EXPECT_EQ(b2->Positions.Count(), 2);
    EXPECT_EQ(b2->Positions.KeyAt(1), "00700");
    EXPECT_EQ(b2->Positions.At(1)->Qty, 20);
    // A row without account or symbol is dropped.
    TAttrObject empty;
    // This row has a symbol but no account; accepting it would make a portfolio under the empty
    // name.
    empty.setValue(0, "00700");
    list.OnExternalPositionRow(&empty, true);
    EXPECT_FALSE(list.GetPortfolio(""));
    // The list never runs refresh passes.
    EXPECT_FALSE(list.RefreshTimerActive());
}

// The user's own set: a save sends the first positive record twice (start flag, then as
// every other), skips the empty one but counts it, and the server's answer to the next load
// is what was saved.
TEST_F(OrderServerModels, TheUsersOwnExternalSetIsSavedAndLoadedBack) {
    TExternalPortfolioModel model;
    // The model has to work without a subscription manager, so the source hands it null. Both
    // sources are set before Open().
    model.Subscriptions = [] { return static_cast<TsubMgr*>(nullptr); };
    model.UserIdSource = [] { return QStringLiteral("U1"); };
    int hashes = 0;
    TNotifyHandle handle = model.RegisterHashCallback(this, [&](TObjectRef, TObjectRef) { ++hashes; });
    model.Open();
    TExternalPortfolioRecords edited;
    const struct {
        const char* symbol;
        // The middle row has quantity 0: it is not sent, yet it takes up a number, which shows in
        // the last field of the lines expected below.
        double qty, price;
    } rows[] = {{"00005", 500, 60.5}, {"00700", 0, 280}, {"00939", 2000, 5.05}};
    for (const auto& r : rows) {
        auto record = model.MakeRecord(r.symbol);
        record->Quantity = r.qty;
        record->Price = r.price;
        edited.Add(r.symbol, std::move(record));
    }
    model.Merge(edited);
    model.Save();
    // Field 74 is 1 on the opening line and 0 on the others. The last field is the record's place
    // in the edited set: 0 for both copies of 00005, and 2 for 00939 because the unsent 00700 used
    // up 1. Prices have two decimals here, 60.5 going as 60.50.
    const char* sent[] = {
        "|InsertExternalPosition|10|U1|0|00005|4|500.00|3|60.50|74|1|1|1|2|0|",
        "|InsertExternalPosition|10|U1|0|00005|4|500.00|3|60.50|74|0|1|1|2|0|",
        "|InsertExternalPosition|10|U1|0|00939|4|2000.00|3|5.05|74|0|1|1|2|2|",
    };
    // One such log entry is written per line sent, so three of them mean the whole save has gone
    // out.
    ASSERT_TRUE(kx2test::waitUntil([&] { return log.count("Save External Position Record number>") == 3; }));
    for (const char* line : sent)
        EXPECT_EQ(log.count(line), 1) << line;
    EXPECT_EQ(log.count("|InsertExternalPosition|10|U1|0|00700|"), 0);
    model.Close();
    // Reset between Close() and Open(), so that the wait below counts the second load and not
    // notices from the first session.
    hashes = 0;
    model.Open();
    ASSERT_TRUE(kx2test::waitUntil([&] { return hashes == 1; }));
    // Two and not three: the zero-quantity record never reached the server, so it does not come
    // back.
    ASSERT_EQ(model.Records().Count(), 2);
    EXPECT_DOUBLE_EQ(model.Records().Get("00005")->Quantity, 500);
    EXPECT_DOUBLE_EQ(model.Records().Get("00939")->Price, 5.05);
}

// This list needs no server: AddPortfolio hands the portfolio back at once and empty, repeated
// GetInstance calls give the same object, and an empty account is refused with null.
TEST(ExternalPortfolios, TheDeskHasAPlainListWithNothingToLoad) {
    TExternalPortfolioList* list = TExternalPortfolioList::GetInstance();
    ASSERT_TRUE(list);
    EXPECT_EQ(TExternalPortfolioList::GetInstance(), list);
    TPortfolioClass* p = list->AddPortfolio("A1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Positions.Count(), 0);
    EXPECT_FALSE(list->AddPortfolio(""));
}

// --- position margin methods ---

TEST_F(OrderServerModels, MarginMethodsOfTheUserKeepTheFirstRecord) {
    TiPosMarginMtdMaster master;
    master.Load();
    ASSERT_TRUE(kx2test::waitUntil([&] { return master.RecordCount() == 1; }));
    EXPECT_TRUE(master.IsPosGross("A1", "HSI"));
    EXPECT_TRUE(master.IsPositionMarginMethodApplied("A1", "HSI"));
    // A series without a record answers false, the same as a record that is not gross.
    EXPECT_FALSE(master.IsPosGross("A1", "MHI"));

    struct {
        const char* position;
        const char* margin;
        int positionMethod, marginMethod;
    } rows[] = {{"1", "0", 1, 0}, {"x", "1", -1, 1}, {"", " 1 ", -1, 1}};
    int n = 0;
    for (const auto& r : rows) {
        TAttrObject row;
        row.setValue(10, "B2");
        // Each row gets its own series, S1 to S3, so no case can read a record left by another.
        row.setValue(200, QStringLiteral("S%1").arg(++n));
        row.setValue(201, r.position);
        row.setValue(202, r.margin);
        master.OnPositionMarginMethodRow(&row);
        const TPosMarginMethodRecord* record = master.GetRecord("B2", QStringLiteral("S%1").arg(n));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->PositionMethod, r.positionMethod) << r.position;
        EXPECT_EQ(record->MarginMethod, r.marginMethod) << r.margin;
    }
    // S1 came with margin method 0, which reads Net, and S2 with 1, which reads Gross; S1's
    // position method 1 reads Yes.
    EXPECT_EQ(master.GetRecord("B2", "S1")->MarginMethodText(), "Net");
    EXPECT_EQ(master.GetRecord("B2", "S2")->MarginMethodText(), "Gross");
    EXPECT_EQ(master.GetRecord("B2", "S1")->PositionMethodText(), "Yes");
}

// Gives the tests a temporary database behind the ZUBDATA alias and a profile for U1 with members
// U2 and U3. Session, profile and TZubDM are process-wide, so what is set here has to be undone
// for the next test.
class DBMarginMethods : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.dir.filePath("dbalias.ini");
        // The session is given the path before writeAlias() fills the file; that works as long as
        // no database is opened in between.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->MemberText = "U2\nU3";
        TUserProfile::setInstance(std::move(profile));
    }
    void TearDown() override {
        TUserProfile::setInstance(nullptr);
        // TZubDM goes before the test database, so that it does not outlive the database it uses.
        // The session's config path is emptied last.
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // Declared first and so destroyed last: the database and the alias file live in its directory.
    ordertest::OrderEnvironment env{0};
    std::unique_ptr<testpeer::TestDatabase> db;
    kx2test::LogCapture log;
};

TEST_F(DBMarginMethods, RecordsOfTheUserAndItsMembers) {
    const auto add = [&](const QString& user, const QString& account, const QVariant& series,
                         const QVariant& position, const QVariant& margin) {
        // Values are bound, not pasted into the text, so an empty QVariant is stored as a real
        // NULL, which two of the rows below rely on.
        db->exec("INSERT INTO PositionMarginMethod VALUES (:u,:a,:s,:p,:m)",
                 {user, account, series, position, margin});
    };
    add("U1", "A1", "HSI", 1, 1);
    add("U2", "B2", "***", 1, QVariant());  // null margin method
    add("U3", "C3", QVariant(), 1, 1);      // no series: skipped
    add("U9", "Z9", "HSI", 1, 1);           // another user's
    TDBPosMarginMtdMaster master;
    master.Load();
    // Four rows go in and two come out: the one without a series and the one of U9 are left out.
    EXPECT_EQ(master.RecordCount(), 2);
    EXPECT_TRUE(master.IsPosGross("A1", "HSI"));
    ASSERT_TRUE(master.GetRecord("B2", "MHI"));  // "***" stands for every series
    // A null margin method does not drop the record; it reads as -1, like unreadable text from the
    // server.
    EXPECT_EQ(master.GetRecord("B2", "MHI")->MarginMethod, -1);
    EXPECT_FALSE(master.GetRecord("Z9", "HSI"));
    // The newline-separated members come first and the user's own name last, joined by commas.
    EXPECT_EQ(PositionMarginUserList(), "U2,U3,U1");
}

TEST_F(DBMarginMethods, AFailedLoadIsLogged) {
    // Both the connection and the alias have to go: with TZubDM still alive, Load() could go on
    // using what it had opened. Load() must then end with an empty master and one log entry, not
    // an exception.
    db.reset();
    TZubDM::ResetInstance();
    rt::TSession::Default().setConfigFile(env.dir.filePath("none.ini"));
    TDBPosMarginMtdMaster master;
    master.Load();
    EXPECT_EQ(master.RecordCount(), 0);
    EXPECT_EQ(log.count("Error on exec sp_getPositionMarginMethod: "), 1);
}

// --- margin simulation ---

class MarginSimulation : public OrderServerModels {
protected:
    // The caller owns the order. The control is given plain pointers, so the order must outlive
    // the call it is passed to.
    std::unique_ptr<TzubOrder> makeOrder(const QString& symbol, int side, double qty,
                                         double price) {
        auto o = std::make_unique<TzubOrder>();
        o->account = "A1";
        o->user = "U1";
        o->symbol = symbol;
        o->side = side;
        o->qty = qty;
        o->price = price;
        return o;
    }
};

TEST_F(MarginSimulation, ARunThroughTheOrderServer) {
    // The run's id contains the time, so the clock is stopped to make it predictable.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    TMarginActionControl control;
    QStringList sent;
    // Keeps a copy of each line for the checks and still passes it on, since the answer has to
    // come from the server.
    control.ITSSender = [&](const QString& m) {
        sent << m;
        its->sendITSMessage(m);
    };
    control.RunCounter = 2;
    auto a = makeOrder("00005", 0, 400, 61.5);
    auto b = makeOrder("00700", 1, 100, 318.2);
    // The simulated account answers on its item with the run's id.
    QString answeredId, figure;
    TNotifyHandle answers = its->ListenChannel(
        "CID_ACCOUNTSIMUPDATE",
        [&](TObjectRef event, TObjectRef) {
            // Events of another type give null here and are ignored.
            if (const TAttrObject* attrs = event.as<TAttrObject>()) {
                answeredId = attrs->getValue(455);
                figure = attrs->getValue(607);
            }
        },
        this);
    // Subscribed before the run starts, so the answer cannot arrive with nobody listening.
    its->SubscribeAccountSimInfo("A1");
    ASSERT_TRUE(control.Simulate(nullptr, {a.get(), b.get()}));
    // 09:05:07 is written without leading zeros as 957, and the counter, set to 2 above, is raised
    // to 3 for this run.
    const QString id = control.SessionTag + "957=3";
    EXPECT_EQ(control.CurrentSimulationID, id);
    EXPECT_TRUE(
        control.SessionTag.endsWith(QString::number(QCoreApplication::applicationPid()) + "="));
    // One opening line, one line per order and one closing line: two orders make four. The same id
    // ties them together.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent[0].startsWith("MAM|beginsim|455|" + id + "|10|A1|13|U1|4|2|"));
    EXPECT_TRUE(sent[1].startsWith("MAM|simmargin|"));
    EXPECT_TRUE(sent[1].endsWith("455|" + id + "|"));
    EXPECT_TRUE(sent[3].startsWith("MAM|endsim|"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return answeredId == id; }));
    EXPECT_EQ(figure, "980000");
    EXPECT_EQ(server.simulationRuns(), 1);
}

// The dealing desk has no ITS link: the run goes raw on the margin server's socket, and the
// answer comes back on the simulated account's item of the order-data feed.
TEST_F(MarginSimulation, ARunOnTheDeskMarginSocket) {
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    ASSERT_TRUE(server.listenMargin());
    zubServiceClient margin(nullptr, "127.0.0.1", server.margin().port(), true);
    zubServiceClient feed(nullptr, "127.0.0.1", server.orddds().port(), true);
    for (zubServiceClient* c : {&margin, &feed}) {
        c->SetKeepAlive(false);
        c->Connect();
    }
    // Both sockets must be up first: the run goes out on one and its answer comes in on the other.
    ASSERT_TRUE(kx2test::waitUntil([&] { return margin.GetActive() && feed.GetActive(); }));
    TsubMgr manager(&feed);
    // Asking for the item before the run makes sure the feed knows it when the answer comes. The
    // manager keeps the item, so it is not deleted here.
    TsubItem* item = manager.symbolOf("ACCTSIM_A1");
    ASSERT_TRUE(item);
    TMarginActionControl control;
    // With this connection set and no ITSSender, the lines go out without the MAM prefix of the
    // other route.
    control.MarginConnection = &margin;
    auto a = makeOrder("00005", 0, 400, 61.5);
    ASSERT_TRUE(control.Simulate(nullptr, {a.get()}));
    const QString id = control.CurrentSimulationID;
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->getValue(455) == id; }));
    EXPECT_EQ(item->getValue(607), "980000");
    EXPECT_EQ(server.simulationRuns(), 1);
    const QList<QByteArray> lines = server.margin().lines(server.margin().lastClientId());
    // A single order gives three lines: begin, the order, end.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("beginsim|455|" + id.toLatin1() + "|10|A1|"));
    EXPECT_TRUE(lines[1].startsWith("simmargin|"));
    EXPECT_TRUE(lines[2].startsWith("endsim|"));
    EXPECT_EQ(log.count("->SIM|beginsim|"), 1);
}

TEST_F(MarginSimulation, WithoutALinkNothingIsTaken) {
    TMarginActionControl control;
    auto a = makeOrder("00005", 0, 400, 61.5);
    EXPECT_FALSE(control.Simulate(nullptr, {a.get()}));
    // A field that would split the line refuses the run.
    control.ITSSender = [](const QString&) {};
    // A sender is set now, so the text alone causes the refusal: unrefused, the account would add
    // a second field 10 with B2 to the line.
    a->account = "A1|10|B2";
    EXPECT_FALSE(control.Simulate(nullptr, {a.get()}));
}

TEST_F(MarginSimulation, PlacingAsksOnceAndNamesWhatFailed) {
    TMarginActionControl control;
    QStringList asked;
    // 6 lets the orders go, 7 below holds them back.
    int answer = 6;
    control.OnConfirm = [&](const QString& text, bool) {
        asked << text;
        return answer;
    };
    QList<TzubOrder*> placed;
    // Stands in for the sending and reports failure for 00700, to show how one bad order affects
    // the result.
    control.OnSendOrder = [&](void*, TzubOrder* o) {
        placed << o;
        return o->symbol != "00700";
    };
    auto a = makeOrder("00005", 0, 400, 61.5);
    auto b = makeOrder("00700", 1, 100, 318.2);
    EXPECT_TRUE(control.PlaceOrders(nullptr, {a.get()}));
    EXPECT_TRUE(
        asked.last().startsWith("Place this order?\r\nAccount : A1\r\nOrder :  1\r\n"
                                "Symbol : 00005\r\nQty : 400\r\nPrice : 61.5\r\n"));
    // One failure makes the whole call false, but it does not stop the sending: both orders are
    // tried, which brings placed from 1 to 3.
    EXPECT_FALSE(control.PlaceOrders(nullptr, {a.get(), b.get()}));
    EXPECT_TRUE(asked.last().startsWith("Place these orders?\r\nAccount : A1"));
    EXPECT_EQ(placed.size(), 3);
    EXPECT_EQ(log.count("orders not sent: 00700"), 1);
    answer = 7;  // No
    EXPECT_FALSE(control.PlaceOrders(nullptr, {a.get()}));
    // Still 3: after a No, nothing is handed to OnSendOrder.
    EXPECT_EQ(placed.size(), 3);
    EXPECT_EQ(control.RunCounter, 3);
}

TEST_F(MarginSimulation, OrderLinkStampsAndMasksTheSession) {
    TMarginActionControl control;
    zubServiceClient link(nullptr, "127.0.0.1", server.ord().port(), true);
    link.SetKeepAlive(false);
    link.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return link.GetIsConnected(); }));
    control.OrderConnection = &link;
    control.SendOrderMessage("add|ORD1|0|00005|");
    // The session goes out behind key 191. The log keeps the key but must not show the value,
    // hence no SID42 in it.
    EXPECT_EQ(log.count("->ORD|add|ORD1|0|00005|191|"), 1);
    EXPECT_EQ(log.count("SID42"), 0);
}

}  // namespace
