// Find Client by Position: the margin call server's queries and answers, the client grid,
// the sell batch and the exports, against the testpeer's margin call server on loopback.
#include "AccountViewsTest.h"

#include "Kx2PositionCallMonViewFrm.h"
#include "MarginCallServer.h"
#include "PositionCallMonListControl.h"
#include "PriceEntryEdit.h"
#include "UserProfile.h"
#include "eButton.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include "DialogAnswerer.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using kx2test::waitUntil;

// The user list of the session: the given users, every profile loaded.
class OfferedUsers : public TUserProfileList {
public:
    // Each profile is stored under the id it is built with. FullName is what the user box of the
    // view shows and sorts by, so the names given here decide the order in which the users are
    // queried.
    explicit OfferedUsers(const QList<QPair<QString, QString>>& users) : TUserProfileList(ListOnly{}) {
        for (const auto& [id, name] : users) {
            auto profile = std::make_unique<TiUserProfile>(id, "pw");
            profile->FullName = name;
            profile->Loaded = true;
            add(id, std::move(profile));
        }
    }
};

// BuildQuery and GetClientTypeText are static, so this needs neither a server nor a connection. A
// new kind or a new refusal belongs in the table as one more row.
TEST(PositionCallMonQuery, LinesOfEachKind) {
    struct Case {
        // Picks the leading word of the line: 0 gives POD, 1 MCA, 2 PRO and 3 PROM.
        int kind;
        // For kind 2 this is a pair split at the comma, ratio first and cash second. "0.5,-1000"
        // gives 471|0.5 and 474|-1000. With nothing before the comma the 471 field is left out.
        // With nothing after it the cash is sent as 0, while without a comma the 474 field is
        // missing altogether. Kind 3 ignores the value.
        const char* value;
        const char* line;
    } cases[] = {
        {0, "00005", "POD|13|U1|0|00005|"},
        {1, "-50000", "MCA|13|U1|996|-50000|"},
        {2, "0.5", "PRO|13|U1|471|0.5|"},
        {2, ",-1000", "PRO|13|U1|474|-1000|"},
        {2, "0.5,", "PRO|13|U1|471|0.5|474|0|"},
        {2, "0.5,-1000", "PRO|13|U1|471|0.5|474|-1000|"},
        {2, ",", ""},
        {3, "Ratio>10", "PROM|13|U1|"},
        // Typed text that would add fields or lines to the server's query never forms one.
        {0, "00005|474|0", ""},
        {0, "00005\r\nPROM|13|U2", ""},
        {1, "1\n", ""},
    };
    // Kind and value are printed with a failure, since all rows share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(TPositionCallMonListControl::BuildQuery(c.kind, "U1", c.value), QString::fromLatin1(c.line))
            << c.kind << " " << c.value;
    // A code that is not known, be it a word or a number, gives an empty text, so a row with an
    // odd type can still be built.
    EXPECT_EQ(TPositionCallMonListControl::GetClientTypeText("1"), "Margin Client");
    EXPECT_EQ(TPositionCallMonListControl::GetClientTypeText("x"), "");
    EXPECT_EQ(TPositionCallMonListControl::GetClientTypeText("3"), "");
}

// The model on a live link to a scripted server: what goes out, and what comes back.
class PositionCallMonModel : public ::testing::Test {
protected:
    // The server has to listen before the client is made, because the client needs its port. The
    // wait checks both ends: a line sent by the server before it has counted the client would
    // reach nobody.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.port(), true);
        // Without keep-alive traffic the lines the server receives are the model's queries alone,
        // which the tests compare as exact lists.
        client->SetKeepAlive(false);
        model = std::make_unique<TPositionCallMonListControl>(client.get());
        client->Connect();
        ASSERT_TRUE(waitUntil([&] { return client->GetIsConnected() && server.clientCount() == 1; }));
    }
    // These members are destroyed from the last to the first, and there is no TearDown here: the
    // model goes before the client it points to, and the client before the server. Keep them in
    // this order.
    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    testpeer::LineServer server;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TPositionCallMonListControl> model;
};

// The first half checks what reaches the server, the second feeds the model scripted lines and
// checks which callback each one ends in.
TEST_F(PositionCallMonModel, QueriesGoOutAndLinesAreSortedByWord) {
    QStringList got;
    server.OnLine = [&](int, const QByteArray& line) { got << QString::fromLatin1(line); };
    // One line goes out for each user, in the order of the list.
    EXPECT_TRUE(model->SendQueryToUsers(0, {"U1", "U2"}, "00005"));
    // A refused value is never sent.
    EXPECT_FALSE(model->SendQuery(0, "U1", "1|2"));
    // Kind 3 takes a null value, as its line names only the user. It also shows that the refused
    // query left no trace: lines arrive in order, so a leaked one would stand third instead of
    // this one.
    EXPECT_TRUE(model->SendQuery(3, "U3", QString()));
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (QStringList{"POD|13|U1|0|00005|", "POD|13|U2|0|00005|", "PROM|13|U3|"}));

    int statuses = 0;
    QStringList ends;
    QList<TPositionCallMonData> rows;
    model->OnStatus = [&](TPositionCallMonListControl*) { ++statuses; };
    model->OnQueryEnd = [&](TPositionCallMonListControl*, const QString& line) { ends << line; };
    // The row is copied inside the callback, so the checks below do not depend on how long the
    // model keeps the object behind the pointer.
    TNotifyHandle h = model->RegisterDataCallback(this, [&](TPositionCallMonData* r) { rows << *r; });
    server.sendLineAll("start|13|U1|");
    server.sendLineAll("STATUS|");
    // After the leading key the line is pairs of field number and value. The checks below show the
    // mapping: 10 is the account, 21 the name, 11 the client type, 13 the user, 4 the shares, 3
    // the price, 474 the cash, 996 the balance, 471 the ratio and 997 the margin value.
    server.sendLineAll("C1_1|10|C1|21|Chan|11|1|13|U1|4|4000|3|60.5|998|242000|474|-400000|996|-279000|471|1.6529|997|121000|");
    // This word begins with "end", so it tells a comparison of the whole word from one of the
    // first letters. Its client type 7 has no text.
    server.sendLineAll("ending|10|C9|11|7|");
    server.sendLineAll("end|13|U1|5|0|");
    // The end line was sent last on the one connection, so once it has arrived the lines before it
    // have been handled too and the counts below are final.
    ASSERT_TRUE(waitUntil([&] { return ends.size() == 1; }));
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(ends.first(), "end|13|U1|5|0|");
    // "STATUS" and "start" build no row; "ending" is a row like any other word.
    ASSERT_EQ(rows.size(), 2);
    const TPositionCallMonData& r = rows[0];
    EXPECT_EQ(r.Account, "C1");
    EXPECT_EQ(r.Name, "Chan");
    EXPECT_EQ(r.ClientTypeText, "Margin Client");
    EXPECT_EQ(r.AECode, "U1");
    EXPECT_DOUBLE_EQ(r.Shares, 4000);
    EXPECT_DOUBLE_EQ(r.Price, 60.5);
    EXPECT_DOUBLE_EQ(r.TDCash, -400000);
    EXPECT_DOUBLE_EQ(r.TDBalanceMV, -279000);
    EXPECT_DOUBLE_EQ(r.PositionRatio, 1.6529);
    EXPECT_DOUBLE_EQ(r.TotalMarginValue, 121000);
    // The deficit stands in no field of the line; GetDeficit works it out from the other figures
    // of the row.
    EXPECT_DOUBLE_EQ(r.GetDeficit(), 158000);
    EXPECT_EQ(rows[1].Account, "C9");
    EXPECT_EQ(rows[1].ClientTypeText, "");
}

// A query without a connection must fail at once, so that the caller does not wait for an answer
// that cannot come.
TEST_F(PositionCallMonModel, DisconnectedQueryIsNotQueued) {
    server.dropAll();
    // The client learns of the drop a little later; until then it would still count as connected
    // and might accept the query.
    ASSERT_TRUE(waitUntil([&] { return !client->GetIsConnected(); }));
    // With the server closed, a client that tries to connect again cannot succeed before the query
    // below is made.
    server.close();
    EXPECT_FALSE(model->SendQuery(0, "U1", "00005"));
}

// The view over the testpeer's margin call server.
class PositionCallMonView : public AccountViewsTest {
protected:
    // The view reaches its right, its users and its model through program-wide objects, so all of
    // them are in place before a test calls open().
    void SetUp() override {
        AccountViewsTest::SetUp();
        TKx2PositionCallMonViewFrm::ResetForTests();
        env.session->grant({QStringLiteral("FindClntByPos")});
        TUserProfileList::SetInstance(std::make_unique<OfferedUsers>(
            QList<QPair<QString, QString>>{{"DEALER", "Dealer One"}, {"SALES2", "Betty Sales"}, {"AE3", "Carl AE"}}));
        QString error;
        // A client line gives account, user, client type, cash and name; a holding line gives
        // account, symbol, shares and price. With half of the holdings' value added to the cash,
        // A1 stands at -400000 + 120000 = -280000, A2 at 250000 + 30000 = 280000 and A3 at -900000
        // + 75000 = -825000. B1 belongs to SALES2 and shows up only when that user is queried.
        ASSERT_TRUE(marginCall.loadFixtureText(R"(
client A1 DEALER 1 -400000 Chan Tai Man
client A2 DEALER 0 250000 Lee Mei Ling
client A3 DEALER 1 -900000 Ho Ka Yan
client B1 SALES2 1 100000 Wong Siu Ming
holding A1 00005 4000 60.0
holding A2 00005 1000 60.0
holding A3 00700 500 300.0
holding B1 00005 200 60.0
)", &error)) << error.toStdString();
        ASSERT_TRUE(marginCall.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", marginCall.server().port(), true);
        client->SetKeepAlive(false);
        model = std::make_unique<TPositionCallMonListControl>(client.get());
        TPositionCallMonListControl::SetInstance(model.get());
        client->Connect();
        ASSERT_TRUE(waitUntil([&] { return client->GetIsConnected(); }));
    }
    // The order matters: the view goes while its model still exists, the shared pointer is cleared
    // before the model it points to is freed, and the model goes before its client.
    void TearDown() override {
        view.reset();
        TPositionCallMonListControl::SetInstance(nullptr);
        model.reset();
        client.reset();
        TUserProfileList::SetInstance(nullptr);
        TKx2PositionCallMonViewFrm::ResetForTests();
        AccountViewsTest::TearDown();
    }
    // Call this once in a test. Clone hands back the view that is already open, and resetting the
    // pointer with that same object would free it.
    TKx2PositionCallMonViewFrm* open() {
        view.reset(static_cast<TKx2PositionCallMonViewFrm*>(TKx2PositionCallMonViewFrm().Clone()));
        view->resize(871, 470);
        view->show();
        // Orders end here as text, such as "A1 00005 sell 1500 @61.50 D", and returning true
        // reports them as accepted.
        view->OnSendOrder = [this](TzubOrder* o) {
            sent << QStringLiteral("%1 %2 %3 %4 @%5 %6").arg(o->account, o->symbol, o->side == 1 ? "sell" : "buy")
                        .arg(o->qty, 0, 'f', 0)
                        .arg(o->price, 0, 'f', 2)
                        .arg(o->orderSource);
            return true;
        };
        return view.get();
    }
    // Takes the id of a column, not its place, so that hidden or reordered columns do not disturb
    // a check. Row 0 holds the captions and the first client is in row 1.
    QString cell(int id, int row) const { return view->MarginGrid->Cells(view->ColumnOf(id), row); }
    void preview() {
        QTest::mouseClick(view->ViewBtn, Qt::LeftButton);
    }
    // The view disables the button when a search starts and enables it after the last awaited end.
    // It is enabled before the first search as well, so call preview() first.
    bool loaded() const { return view->ViewBtn->isEnabled(); }
    // Clicks the middle of the cell as a user would; in column 6 this turns the tick from "0" to
    // "1".
    void pressCell(int id, int row) {
        const QRect r = view->MarginGrid->CellRect(view->ColumnOf(id), row);
        QTest::mouseClick(view->MarginGrid, Qt::LeftButton, {}, r.center());
    }

    testpeer::MarginCallServer marginCall;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TPositionCallMonListControl> model;
    std::unique_ptr<TKx2PositionCallMonViewFrm> view;
    QStringList sent;
};

TEST_F(PositionCallMonView, OfferedOnlyOnTheQuxDeskWithItsRight) {
    EXPECT_FALSE(TKx2PositionCallMonViewFrm().GetIsVisible());
    setting("PositionView", "qux");
    EXPECT_TRUE(TKx2PositionCallMonViewFrm().GetIsVisible());
    // The profile is shared by the whole program, so the mode is set back to 0 below before the
    // view is opened.
    TKx2ApplicationProfile::GetInstance().Mode = 2;
    EXPECT_FALSE(TKx2PositionCallMonViewFrm().GetIsVisible());
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    // One view per program: a second opening hands out the first with its rows.
    open();
    TKx2PositionCallMonViewFrm other;
    EXPECT_EQ(other.Clone(), view.get());
}

TEST_F(PositionCallMonView, AllUsersGetOneQueryEachAndTheButtonsWaitForTheLastEnd) {
    open();
    ASSERT_EQ(view->UserCombo->itemText(0), "ALL");
    // Sorted by full name; the logged-in user's entry chosen.
    EXPECT_EQ(view->UserCombo->itemText(1), "Betty Sales");
    EXPECT_EQ(view->UserCombo->currentText(), "Dealer One");
    view->UserCombo->setCurrentIndex(0);
    // The server now keeps its answers until releaseAnswer lets them go one by one, which makes
    // the states between the first and the last end visible.
    marginCall.holdAnswers = true;
    view->SymbolEdit->setText("00005");
    preview();
    EXPECT_FALSE(loaded());
    ASSERT_TRUE(waitUntil([&] { return marginCall.queries().size() == 3; }));
    // The queries follow the order of the full names, Betty, Carl and Dealer, and not that of the
    // ids.
    EXPECT_EQ(marginCall.queries(),
              (QStringList{"POD|13|SALES2|0|00005|", "POD|13|AE3|0|00005|", "POD|13|DEALER|0|00005|"}));
    EXPECT_EQ(view->AwaitedUsers().size(), 3);
    ASSERT_TRUE(marginCall.releaseAnswer());  // SALES2's answer
    ASSERT_TRUE(waitUntil([&] { return view->AwaitedUsers().size() == 2; }));
    EXPECT_FALSE(loaded());
    ASSERT_TRUE(marginCall.releaseAnswer());
    ASSERT_TRUE(waitUntil([&] { return view->AwaitedUsers().size() == 1; }));
    EXPECT_FALSE(loaded());
    ASSERT_TRUE(marginCall.releaseAnswer());
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // B1, A1 and A2 hold the symbol; A3 does not.
    EXPECT_EQ(view->MarginGrid->RowCount(), 4);
    // The rows stand in the order of the answers: B1 of SALES2 first, nothing for AE3, then A1 and
    // A2 of DEALER. Together with the caption row that makes four.
    EXPECT_EQ(cell(0, 1), "B1");
    EXPECT_EQ(cell(3, 2), "4,000");
    EXPECT_EQ(cell(2, 2), "Margin Client");
    EXPECT_EQ(cell(10, 2), "Dealer One");
}
TEST_F(PositionCallMonView, ASecondRowOfAnAccountAndCriterionIsIgnored) {
    open();
    view->SymbolEdit->setText("00005");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    ASSERT_EQ(view->RecordCount(), 2);
    // The server repeats A1 with other figures: the first answer stands.
    marginCall.server().sendLineAll("A1_9|10|A1|13|DEALER|4|999|3|1|");
    // This line also serves as a marker: it follows the repeat of A1, so when the third record is
    // there the repeat has been dealt with.
    marginCall.server().sendLineAll("A9_1|10|A9|13|DEALER|4|0|3|1|");
    ASSERT_TRUE(waitUntil([&] { return view->RecordCount() == 3; }));
    EXPECT_EQ(cell(3, 1), "4,000");
    // A holder of no shares is kept but gets no row.
    EXPECT_EQ(view->MarginGrid->RowCount(), 3);
}

TEST_F(PositionCallMonView, AmountModeWithZeroListsEveryClientAndAThresholdFilters) {
    open();
    QTest::mouseClick(view->AmountRadio, Qt::LeftButton);
    ASSERT_EQ(view->Mode(), 1);
    EXPECT_FALSE(view->SymbolEdit->isEnabled());
    EXPECT_TRUE(view->AmountEdit->isEnabled());
    view->AmountEdit->setText("0");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // The typed 0 is sent with two decimals.
    EXPECT_EQ(marginCall.queries().last(), "MCA|13|DEALER|996|0.00|");
    EXPECT_EQ(view->MarginGrid->RowCount(), 4);  // A1, A2, A3
    // The symbol columns are hidden outside symbol mode.
    EXPECT_EQ(view->MarginGrid->ColWidths(view->ColumnOf(4)), 0);
    // Only balances at or above a positive amount: A2 (cash 250000 + half of 60000).
    view->AmountEdit->setText("100000");
    preview();
    // The threshold works on what is shown, not on what is kept: all three clients of DEALER stay
    // in the records, while the grid shrinks to the caption row and A2.
    ASSERT_TRUE(waitUntil([&] { return loaded() && view->RecordCount() == 3; }));
    EXPECT_EQ(view->MarginGrid->RowCount(), 2);
    EXPECT_EQ(cell(0, 1), "A2");
    EXPECT_EQ(cell(9, 1), "280,000.00");
    // Select All does nothing here.
    QTest::mouseClick(view->Selectall, Qt::LeftButton);
    // The sell tick stays off because selling belongs to symbol mode.
    EXPECT_EQ(cell(6, 1), "0");
}

TEST_F(PositionCallMonView, RatioModeWithCashFilterNeedsOneOfTheTwo) {
    setting("FCBPCashFilter", "Y");
    open();
    QTest::mouseClick(view->RatioRadio, Qt::LeftButton);
    // The warning is answered by this object, so it has to exist before the click that raises it.
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    preview();
    EXPECT_EQ(dialogs.lastText(), "Position Ratio and TDCash cannot be both null");
    // A refused search must leave the button usable, or the user could not correct the input and
    // try again.
    EXPECT_TRUE(loaded());
    EXPECT_TRUE(marginCall.queries().isEmpty());
    view->TDCashEdit->setText("-500000");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded() && !marginCall.queries().isEmpty(); }));
    // The ratio was left empty, so its 471 field is missing from the query. Of the cash figures
    // -400000, 250000 and -900000 only the last lies below -500000.
    EXPECT_EQ(marginCall.queries().last(), "PRO|13|DEALER|474|-500000|");
    // Only A3 lives on a loan of more than half a million.
    ASSERT_TRUE(waitUntil([&] { return view->RecordCount() == 1; }));
    EXPECT_EQ(cell(0, 1), "A3");
}

TEST_F(PositionCallMonView, SellSendsOnlyTickedRowsWithAValidQuantityAndPrice) {
    open();
    // The symbol goes out as typed, without leading zeros, and the server still finds the holders
    // of 00005.
    view->SymbolEdit->setText("5");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded() && view->RecordCount() == 2; }));
    EXPECT_EQ(marginCall.queries().last(), "POD|13|DEALER|0|5|");
    ASSERT_EQ(view->MarginGrid->RowCount(), 3);
    // Row 1 A1 sells 1,500 at 61.5; row 2 A2 with quantity 0 is refused.
    pressCell(6, 1);
    pressCell(6, 2);
    EXPECT_EQ(cell(6, 1), "1");
    // Quantities may carry thousands commas; this one is read as 1500.
    view->MarginGrid->setCells(view->ColumnOf(4), 1, "1,500");
    view->MarginGrid->setCells(view->ColumnOf(5), 1, "61.5");
    view->MarginGrid->setCells(view->ColumnOf(4), 2, "0");
    // Two dialogs are expected, in this order: the refusal of A2, then the notice that the orders
    // were sent. One bad row does not stop the good ones.
    kx2test::DialogAnswerer dialogs({rt::mrOk, rt::mrOk});
    QTest::mouseClick(view->sell, Qt::LeftButton);
    EXPECT_EQ(sent, (QStringList{"A1 00005 sell 1500 @61.50 D"}));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Error,Input invalid ! (A2)", "All sell orders are sent."}));
    // Both ticks are cleared after the batch, also that of the refused row, so a second press does
    // not send A1 again.
    EXPECT_EQ(cell(6, 1), "0");
    EXPECT_EQ(cell(6, 2), "0");
    // A price that is no number is refused the same way, and nothing is said to be sent.
    sent.clear();
    pressCell(6, 1);
    view->MarginGrid->setCells(view->ColumnOf(5), 1, "12x3");
    kx2test::DialogAnswerer again({rt::mrOk});
    QTest::mouseClick(view->sell, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(again.texts(), (QStringList{"Error,Input invalid ! (A1)"}));
}

TEST_F(PositionCallMonView, EditedCellsAreCheckedAtOnce) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"1,500", true}, {"0", true}, {"61.5", true}, {"12x3", false},
                 {"-5", false},   {"", false}, {"1.2.3", false}};
    // The check is only about the form of the text. A zero passes here, although the sell batch
    // refuses a quantity of 0; a sign, an empty cell, a letter or a second point fails.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidSellCellText(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST_F(PositionCallMonView, ExportsEscapeHtmlAndWriteCsvWithBomAndCrLf) {
    // A further fixture text adds to the one loaded in SetUp, so the search finds A5 next to A1
    // and A2.
    marginCall.loadFixtureText("client A5 DEALER 1 1000 <b>Tom & Co</b>\nholding A5 00005 10 60\n");
    // The name shown and exported is taken from the account list. A1 has no display name there,
    // and its name field in the CSV stays empty although the fixture names the client.
    TAccount* a5 = accounts->add(QStringLiteral("A5"), QStringLiteral("DEALER"));
    a5->DisplayAcctName = QStringLiteral("<b>Tom & Co</b>");
    open();
    view->SymbolEdit->setText("00005");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded() && view->RecordCount() == 3; }));
    kx2test::TempDir dir;
    ASSERT_TRUE(view->ExportTo(dir.filePath("out.htm")));
    QFile html(dir.filePath("out.htm"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    EXPECT_TRUE(page.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(page.contains("&lt;b&gt;Tom &amp; Co&lt;/b&gt;"));
    EXPECT_FALSE(page.contains("<b>Tom"));
    EXPECT_TRUE(page.contains("<td align=right no wrap><b>Account No</b></td>"));
    ASSERT_TRUE(view->ExportTo(dir.filePath("out.csv")));
    QFile csv(dir.filePath("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    ASSERT_TRUE(text.startsWith("\xEF\xBB\xBF"));
    // The first three bytes are the byte order mark. Splitting at the line feed leaves the
    // carriage return at the end of each piece, where the loop looks for it. The five lines are
    // the title, the captions and three clients.
    const QList<QByteArray> lines = text.mid(3).split('\n');
    ASSERT_GE(lines.size(), 5);
    // The check stops before the date, which changes from day to day.
    EXPECT_TRUE(lines[0].startsWith("Symbol:00005,User:DEALER,Date:"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[1], "Account No,Account Name,Default Account,No.Of Shares,Sell Qty,Price,Sell,PortfMkt Value,"
                        "TDCash Value,TD Balance + MV,Covering Sales,Position Ratio %\r");
    // Figures lose their thousands commas so the columns stay put.
    EXPECT_TRUE(lines[2].startsWith("A1,,Margin Client,4000,4000,60,0,240000.00,-400000.00,")) << lines[2].toStdString();
}

TEST_F(PositionCallMonView, ConfiguredColumnsPutTheSymbolColumnsAfterTheThirdAndAnEndMaySayNotReady) {
    const QList<TPcmColumn> columns =
        PositionCallMonColumns(QStringLiteral("ZUB_AccountName,ZUB_DefaultAccount,ZUB_Deficit,Unknown,zub_aecode,ZUB_AECode"));
    QList<int> ids;
    for (const TPcmColumn& c : columns)
        ids << c.id;
    // The account column 0 comes first without being asked for, and the symbol columns 3 to 6
    // follow the first three. The unknown name is dropped, letter case does not matter, and the
    // second mention of the user column is ignored. ZUB_Deficit is 15 and ZUB_AECode is 12.
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3, 4, 5, 6, 15, 12}));
    // This only changes how the server ends its answer for DEALER; the two rows are still sent
    // before it.
    marginCall.loadFixtureText("notready DEALER\n");
    open();
    view->SymbolEdit->setText("00005");
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_EQ(dialogs.lastText(), "Search function is not ready, please try again later!");
    EXPECT_EQ(view->RecordCount(), 2);  // the rows shown so far stay
}

// In Traditional Chinese the search reads Chinese: its captions, the client types of its rows,
// its status and its warnings; and a client's name longer than its column widens it.
TEST_F(PositionCallMonView, InTraditionalChineseItReadsChineseAndALongNameWidensItsColumn) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    // The module is loaded before the view is opened, so that texts made while it is built and
    // filled are already looked up in it.
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    accounts->GetAccount(QStringLiteral("A1"))->DisplayAcctName = QStringLiteral("Kowloon Bay Holdings Limited");
    setting("FCBPCashFilter", "Y");
    open();
    // Captions set by the built form are translated widget by widget here.
    for (QWidget* w : view->findChildren<QWidget*>())
        rt::TranslateBuiltCaptions(w, *rt::resourceModule());
    view->SymbolEdit->setText("00005");
    preview();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // Collects each label, button and column caption with two Latin letters in a row. Single
    // letters and digits pass. Joining the finds lets a failure list all of them at once.
    QStringList english;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (QLabel* l : view->findChildren<QLabel*>())
        if (word.match(l->text()).hasMatch())
            english << l->text();
    for (QAbstractButton* b : view->findChildren<QAbstractButton*>())
        if (word.match(b->text()).hasMatch())
            english << b->text();
    for (int c = 0; c < view->MarginGrid->ColCount(); ++c)
        if (word.match(view->MarginGrid->Cells(c, 0)).hasMatch())
            english << view->MarginGrid->Cells(c, 0);
    EXPECT_EQ(english.join(u'|').toStdString(), "");
    // Row 0 holds the captions, so 0 can stand for "not found" and the check below stops the test
    // then.
    int a1 = 0;
    for (int r = 1; r < view->MarginGrid->RowCount(); ++r)
        if (cell(0, r) == QLatin1String("A1"))
            a1 = r;
    ASSERT_GT(a1, 0);
    EXPECT_EQ(cell(2, a1), QStringLiteral("孖展客戶"));
    EXPECT_EQ(view->StatusMarginCall->currentMessage(), QStringLiteral("已載入"));
    const int nameCol = view->ColumnOf(1);
    const QFont f = view->MarginGrid->CellFont(nameCol, a1);
    // Lets pending events run first, so that the width is read after the view has settled.
    QCoreApplication::processEvents();
    EXPECT_GE(view->MarginGrid->ColWidths(nameCol), view->MarginGrid->TextWidth(cell(1, a1), &f));

    QTest::mouseClick(view->RatioRadio, Qt::LeftButton);
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    preview();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("持倉比率及交易日現金不能同時為空"));
    // The loaded module serves the whole program; if it stayed, the tests that follow would get
    // Chinese texts where they compare English ones.
    rt::resetResourceModule();
}

}  // namespace
