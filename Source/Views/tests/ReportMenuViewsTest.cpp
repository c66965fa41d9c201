// The database reports of the Report menu on a day's database and a history database (SQLite
// files of the test): the day reports written as files, the managerial report's rows and
// export, and the customer trade register worked out here from its trades.
#include "CustomerTradeRegisterFrame.h"
#include "Kx2OrderReportFrame.h"
#include "Kx2ZubReportFrame.h"

#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "HistoryBaskets.h"
#include "HistoryDays.h"
#include "MarketTestSupport.h"
#include "ResourceMan.h"
#include "CurrencyProcessor.h"
#include "Kx2BaseFlyGridView.h"
#include "OrderEnvironment.h"
#include "TestDatabase.h"
#include "TradeRegisterReport.h"
#include "UserProfile.h"
#include "colList.h"
#include "rtDatabase.h"
#include "rtException.h"
#include "rtFileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>

#include <gtest/gtest.h>

namespace {
namespace reportmenu {

const QDate kReportDay(2024, 3, 10);

// With KX2_RENDER_DIR set, the view as drawn goes there for a look.
void render(QWidget& view, const char* name, QSize size) {
    const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR");
    if (dirName.isEmpty())
        return;
    view.resize(size);
    view.grab().save(QDir(dirName).filePath(QLatin1String(name)));
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << path.toStdString();
    return QString::fromUtf8(bytes.mid(3));
}

class ReportMenuViews : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        live = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("live.db"));
        live->writeAlias(aliasFile, "ZUBDATA");
        history = std::make_unique<testpeer::TestDatabase>(env.dir.filePath("history.db"));
        history->writeAlias(aliasFile, "ZUBHISTORY");
        testpeer::HistoryDays::make(kReportDay, 6).writeTo(*history);
        testpeer::writeHistoryBaskets(*history, kReportDay);
        auto profile = std::make_unique<TiUserProfile>("DEMO", "pw");
        profile->MemberText = "M2";
        TUserProfile::setInstance(std::move(profile));
        out = env.dir.filePath("out");
        QDir().mkpath(out);
        previousFolder = rt::setFolderDialogHook([this](const rt::FolderDialogRequest&) {
            ++folderAsked;
            return out;
        });
    }
    void TearDown() override {
        rt::setFolderDialogHook(previousFolder);
        TUserProfile::setInstance(nullptr);
        TZubDM::ResetInstance();
        rt::TSession::Default().setConfigFile(QString());
    }
    // One order of today in the day's database, filled by one trade.
    void dayTrade(const QString& n, const char* account, const char* currency, int side, double price, int qty,
                  const char* exchange = "SEHK", const char* time = "10:00:00") {
        const QString stamp = kReportDay.toString("yyyy-MM-dd ") + time;
        live->addRow("ZUBTrade_File", {{"Order_No", "L" + n}, {"User_No", "DEMO"}, {"Account", account},
                                       {"Symbol", "00005"}, {"Order_Type", QString::number(side)}, {"Quantity", qty},
                                       {"Limit_Price", price}, {"Status", "Comp"}, {"Fill", qty},
                                       {"Exchange", exchange}, {"currency", currency}, {"operatorflag", "d"},
                                       {"DateTime_Created", stamp}, {"DateTime_Modified", stamp}});
        live->addRow("Exch_File", {{"Exch_No", "E" + n}, {"Order_No", "L" + n}, {"user_no", "DEMO"},
                                   {"Account", account}, {"Symbol", "00005"}, {"Quantity", qty}, {"Price", price},
                                   {"Status", "Comp"}, {"Exchange", exchange}, {"DateTime_Created", stamp}});
        live->addRow("Trans_File", {{"Tran_No", "T" + n}, {"Exch_No", "E" + n}, {"user_no", "DEMO"},
                                    {"Account", account}, {"Symbol", "00005"}, {"Order_Type", QString::number(side)},
                                    {"Quantity", qty}, {"Trans_Price", price}, {"Status", "Comp"},
                                    {"exchange", exchange}, {"DateTime_Created", stamp}});
    }

    kx2test::FrozenClock clock{QDateTime(kReportDay, QTime(9, 0))};
    ordertest::OrderEnvironment env{0, "DEMO"};
    std::unique_ptr<testpeer::TestDatabase> live, history;
    QString out;
    int folderAsked = 0;
    rt::FolderDialogHook previousFolder;
};

// --- the day reports ---

TEST_F(ReportMenuViews, DayReportsNameTheirFilesAndReadTheDayOrTheHistory) {
    for (const auto& [setting, days] : {std::pair{"abc", 5}, {"", 5}, {" 7", 7}})
        EXPECT_EQ(TKx2ZubReport::MaxDayRange(setting), days) << setting;
    dayTrade("001", "A1", "HKD", 0, 61.5, 400);
    std::unique_ptr<TKx2ZubReport> view(TKx2ZubReport::CreateView());
    ASSERT_EQ(view->HistoryAlias(), "zubhistory");
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};

    // Nothing ticked: only the warning, no folder asked for.
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Please select export report");
    EXPECT_EQ(folderAsked, 0);

    // Today, every exchange: the day's database.
    view->cbOrdeReport->setChecked(true);
    view->cbTradeReport->setChecked(true);
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Export ZUB report successfully");
    const QString order = QDir(out).filePath("ORDEMO-20240310.txt");
    EXPECT_EQ(view->Written(), (QStringList{order, QDir(out).filePath("ORDEMO-20240310.csv"),
                                            QDir(out).filePath("TRDEMO-20240310.txt"),
                                            QDir(out).filePath("TRDEMO-20240310.csv")}));
    EXPECT_TRUE(readText(order).contains("L001"));
    EXPECT_TRUE(readText(order).contains("\r\n"));

    // A day range of 5: five days back refused, four days back read from the history.
    view->cbDayRange->click();
    ASSERT_TRUE(view->dtpBegin->isEnabled());
    view->dtpBegin->setDate(kReportDay.addDays(-5));
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Day range must <= 5 day");
    view->dtpBegin->setDate(kReportDay.addDays(1));
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Please select correct day");
    view->dtpBegin->setDate(kReportDay.addDays(-4));
    view->cbExchange->addItem("HKEX");
    view->cbExchange->setCurrentText("HKEX");
    view->btnGetReportClick();
    const QString past = readText(QDir(out).filePath("ORDEMO-20240306HKEX.txt"));
    EXPECT_TRUE(past.contains("H240306")) << past.toStdString();
    EXPECT_FALSE(past.contains("L001"));

    // A report that fails is named, and the others are still written.
    history->dropTable("Trans_File");
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Export ZUB report failed: Trade Report");
    EXPECT_EQ(view->Failed(), QStringList{"Trade Report"});
    render(*view, "zub-report.png", {240, 200});
    EXPECT_EQ(view->Written().size(), 2);
}

// --- the managerial report ---

int columnOf(const TKx2OrderReport& view, const char* caption) {
    for (int c = 0; c < view.Grid->CurColList.getCount(); ++c)
        if (view.Grid->CurColList.getColInfo(c)->showLabel == QLatin1String(caption))
            return c;
    return -1;
}

// The rows of a report type between two days: Order_NO/Executive_NO (or the basket) -> the
// cells asked for.
QMap<QString, QStringList> reportRows(TKx2OrderReport& view, int kind, const QDate& from, const QDate& to,
                                      std::initializer_list<const char*> captions) {
    view.cbReportType->setCurrentIndex(kind);
    view.cbReportTypeSelect();
    view.dtpStartDay->setDate(from);
    view.dtpEndDay->setDate(to);
    view.btnSearchClick();
    QMap<QString, QStringList> rows;
    const int number = std::max(columnOf(view, "Order_NO"), columnOf(view, "Executive_NO"));
    for (int r = 0; r < view.RowCount(); ++r) {
        const QStringList cells = view.RowCells(r);
        QStringList picked;
        for (const char* caption : captions)
            picked << cells.value(columnOf(view, caption));
        rows.insert(cells.value(number).left(2) + "/" + cells.value(columnOf(view, "Basket_NO")).left(2), picked);
    }
    return rows;
}

TEST_F(ReportMenuViews, ManagerialReportsLinkBasketsOrdersAndInstructions) {
    std::unique_ptr<TKx2OrderReport> view(TKx2OrderReport::CreateView());
    const QDate yesterday = kReportDay.addDays(-1);
    // Instructions: the instruction order with its user as FM, the basket's record with the
    // fills of its two worked orders (6,000 at 60.95 and 2,000 at 61.10) and no status.
    const double average = (6000 * 60.95 + 2000 * 61.10) / 8000;
    auto rows = reportRows(*view, 0, yesterday, yesterday, {"FM", "FILL_QTY", "Fill_Price", "Status"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value("IN/").value(0), "DEMO");
    EXPECT_EQ(rows.value("BT/BK").mid(1, 1), QStringList{"8,000"});
    EXPECT_NEAR(rows.value("BT/BK").value(2).toDouble(), average, 0.001);
    EXPECT_EQ(rows.value("BT/BK").value(3), "");
    // Orders: the split order's FM is its instruction's user, the worked orders' the basket's FM.
    rows = reportRows(*view, 1, yesterday, yesterday, {"FM", "Basket_NO"});
    EXPECT_EQ(rows.keys(), (QStringList{"BW/BK", "IO/"}));
    EXPECT_EQ(rows.value("IO/"), (QStringList{"DEMO", ""}));
    EXPECT_EQ(rows.value("BW/BK").value(0), "FUNDMGR1");
    // Completed: only what was filled. Deposit/Withdraw: the cash instruction.
    rows = reportRows(*view, 4, yesterday, yesterday, {"FILL_QTY"});
    EXPECT_EQ(rows.keys(), (QStringList{"BW/BK", "IO/"}));
    rows = reportRows(*view, 3, yesterday, yesterday, {"Deposit/Withdraw", "Amount"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(0), "Deposit");
    // A basket whose orders have no fills yet shows empty fill cells.
    rows = reportRows(*view, 0, kReportDay.addDays(-2), kReportDay.addDays(-2), {"FILL_QTY", "Fill_Price"});
    EXPECT_EQ(rows.value("BT/BK"), (QStringList{"", ""}));

    reportRows(*view, 2, yesterday, yesterday, {});
    render(*view, "managerial-report.png", {940, 450});
    // The export takes the commas out of the figures.
    reportRows(*view, 0, yesterday, yesterday, {});
    const QStringList lines = view->ExportLines();
    EXPECT_TRUE(lines.first().startsWith("Create_Date,Create_Time,Basket_NO,Order_NO,Side"));
    EXPECT_TRUE(lines.join('\n').contains(",8000,")) << lines.join('\n').toStdString();
    for (const QString& line : lines)
        EXPECT_EQ(line.count(u','), lines.first().count(u','));
}

TEST_F(ReportMenuViews, ManagerialRangeIsTodayAloneOrWhollyBeforeIt) {
    std::unique_ptr<TKx2OrderReport> view(TKx2OrderReport::CreateView());
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    struct Case {
        QDate start, end;
        bool leavingStart;
        QDate wantStart, wantEnd;
    } cases[] = {
        {kReportDay, kReportDay.addDays(-3), true, kReportDay, kReportDay},
        {kReportDay.addDays(-1), kReportDay, false, kReportDay.addDays(-1), kReportDay.addDays(-1)},
        {kReportDay.addDays(-2), kReportDay.addDays(-5), true, kReportDay.addDays(-2), kReportDay.addDays(-2)},
        {kReportDay.addDays(-2), kReportDay.addDays(-5), false, kReportDay.addDays(-5), kReportDay.addDays(-5)},
        {kReportDay.addDays(-3), kReportDay.addDays(4), false, kReportDay.addDays(-3), kReportDay.addDays(-1)},
    };
    for (const Case& c : cases) {
        {
            // The two dates as they stand when the user leaves one picker.
            const QSignalBlocker quietStart(view->dtpStartDay), quietEnd(view->dtpEndDay);
            view->dtpStartDay->setDate(c.start);
            view->dtpEndDay->setDate(c.end);
        }
        c.leavingStart ? view->dtpStartDayChange() : view->dtpEndDayChange();
        EXPECT_EQ(view->dtpStartDay->date(), c.wantStart) << c.start.toString().toStdString();
        EXPECT_EQ(view->dtpEndDay->date(), c.wantEnd) << c.end.toString().toStdString();
    }
    view->dtpStartDay->setDate(QDate(2024, 1, 1));
    view->dtpEndDay->setDate(QDate(2024, 1, 30));
    view->btnSearchClick();
    EXPECT_EQ(dialogs.count(), 0);
    view->dtpEndDay->setDate(QDate(2024, 1, 31));
    view->btnSearchClick();
    EXPECT_EQ(dialogs.lastText(), "Day range must <= 30 day");
}

// --- the customer trade register ---

class FailingSource : public TTradeRegisterSource {
public:
    QList<TTradeRegisterReportRecord> Query(const QString&, const QString&, const QDate&, const QString&) override {
        throw rt::EDatabaseError("Could not find stored procedure 'sp_getTradeRegister'");
    }
};

TEST_F(ReportMenuViews, TradeRegisterGroupsTheDaysTradesAndTellsAProcedureError) {
    // A1 in HKD: two buys and a sell; A2 in HKD: a sell only; a manual trade that never counts.
    dayTrade("001", "A1", "HKD", 0, 10, 100, "SEHK", "09:30:00");
    dayTrade("002", "A1", "HKD", 0, 20, 50, "SEHK", "09:40:00");
    dayTrade("003", "A1", "HKD", 1, 12, 30, "SEHK", "10:00:00");
    dayTrade("004", "A2", "HKD", 1, 5, 200, "SEHK", "11:00:00");
    dayTrade("005", "A2", "HKD", 1, 99, 1, "MANU", "11:30:00");
    // A trade the exchange cancelled afterwards (its last image) is no trade: it stands nowhere.
    dayTrade("006", "A2", "HKD", 1, 7, 300, "SEHK", "11:40:00");
    live->exec(QStringLiteral("UPDATE Trans_File SET Status='Canc' WHERE Tran_No='T006'"), {});
    std::unique_ptr<TCustomerTradeRegister> view(TCustomerTradeRegister::CreateView());
    EXPECT_EQ(view->Exchanges(), (QStringList{"All", "HKFE"}));
    EXPECT_EQ(view->ExchangeParameter(), "All,HKFE");
    view->LoadExchanges({"SEHK", "MANU"});
    EXPECT_EQ(view->Exchanges(), (QStringList{"All", "HKFE", "SEHK"}));
    view->cbExchange->setCurrentIndex(2);
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};

    view->cbDayRange->click();
    view->dtpDate->setDate(kReportDay.addDays(1));
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Date must be before or equal to today.Please specify again.");
    view->dtpDate->setDate(kReportDay);
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(), "Export Customer Trade Register report successfully");
    ASSERT_FALSE(view->LastFile().isEmpty());
    EXPECT_TRUE(QFileInfo(view->LastFile()).fileName().startsWith("TradeRegisterDEMO-20240310--20240310090000"));
    const QStringList lines = readText(view->LastFile()).split("\r\n");
    const double buyA1 = 10 * 100 + 20 * 50, sellA1 = 12 * 30, sellA2 = 5 * 200;
    const auto total = [](const char* label, double value) {
        return TradeRegister::TotalLine(label, value);
    };
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(QStringList({lines.at(4), lines.at(5), lines.at(7)}).join("|").count("\"\t00005\""), 3);
    EXPECT_EQ(lines.at(6), total("Total B", buyA1));
    EXPECT_EQ(lines.mid(8, 4), (QStringList{total("Total S", sellA1), total("Trade Amt", buyA1 + sellA1),
                                           total("Net Amt", sellA1 - buyA1), ""}));
    EXPECT_EQ(lines.at(12), total("Total B", 0));
    EXPECT_EQ(lines.mid(14, 9),
              (QStringList{total("Total S", sellA2), total("Trade Amt", sellA2), total("Net Amt", sellA2), "",
                           total("Overall Total B(HKD)", buyA1), total("Overall Total S(HKD)", sellA1 + sellA2),
                           total("Overall Trade Amt(HKD)", buyA1 + sellA1 + sellA2),
                           total("Overall Net Amt(HKD)", sellA1 + sellA2 - buyA1), ""}));
    EXPECT_FALSE(readText(view->LastFile()).contains("MANU"));
    render(*view, "trade-register.png", {246, 188});

    // The ALL entry on an earlier day: the history database's trades of every exchange.
    view->cbExchange->setCurrentIndex(0);
    view->dtpDate->setDate(kReportDay.addDays(-1));
    view->btnGetReportClick();
    const QString past = readText(view->LastFile());
    EXPECT_TRUE(QFileInfo(view->LastFile()).fileName().startsWith("TradeRegisterDEMO-20240309--"));
    // Two fills of one order and one of the other, though the history repeats their numbers daily.
    EXPECT_EQ(past.count("\"\tH240309"), 3) << past.toStdString();
    EXPECT_EQ(past.count("\"\tT50"), 3);

    // The procedure's failure is said, and no folder is asked for.
    const int asked = folderAsked;
    view->Source = std::make_unique<FailingSource>();
    view->btnGetReportClick();
    EXPECT_EQ(dialogs.lastText(),
              "Get Customer Trade Register report failed: Could not find stored procedure 'sp_getTradeRegister'");
    EXPECT_EQ(folderAsked, asked);
}

// Each trade counts in its own currency, converted at the day's rate where the overall totals
// add currencies; a symbol the market data does not know says so; an exchange with its own
// words for the statuses is written in them.
TEST_F(ReportMenuViews, TradeRegisterConvertsEachCurrencyAndNamesUnknownSymbols) {
    dayTrade("011", "A1", "HKD", 0, 10, 100, "SEHK", "09:30:00");
    dayTrade("012", "A1", "USD", 1, 2, 100, "SEHK", "09:40:00");
    TCurrencyProcessor::ResetInstance();
    TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    QFile messages(env.dir.filePath("messages.xml"));
    ASSERT_TRUE(messages.open(QIODevice::WriteOnly));
    messages.write("<KX2><Messages><STATUS_SEHK><Item id=\"COMP\"><ENG>Filled</ENG><CHS>x</CHS><CHT>x</CHT>"
                   "</Item></STATUS_SEHK></Messages></KX2>");
    messages.close();
    TResourceMan::SetInstance(std::make_unique<TResourceMan>(messages.fileName()));
    OfflineMarketFeed feed;
    // A view watching the symbol hears the feed's error for it.
    const int watcher = 0;
    feed.manager.symbolOf(QStringLiteral("00005"), true)->AddOnData("watch", &watcher, [](void*) {});
    feed.deliver("error|00005|25|Symbol not found|39|1|");
    std::unique_ptr<TCustomerTradeRegister> view(TCustomerTradeRegister::CreateView());
    view->LoadExchanges({"SEHK"});
    view->cbExchange->setCurrentIndex(view->Exchanges().indexOf("SEHK"));
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    view->btnGetReportClick();
    TResourceMan::SetInstance(nullptr);
    ASSERT_EQ(dialogs.lastText(), "Export Customer Trade Register report successfully");
    const QStringList lines = readText(view->LastFile()).split("\r\n");
    const auto total = [](const char* label, double value) { return TradeRegister::TotalLine(label, value); };
    ASSERT_GE(lines.size(), 20);
    const auto cells = [&](int line) { return lines.at(line).split("\",\""); };
    EXPECT_EQ(cells(4).value(0), "\"\tHKD");
    EXPECT_EQ(cells(4).value(4), "\tSymbol not available ");
    EXPECT_EQ(cells(4).value(10), "\tFilled");
    EXPECT_EQ(cells(11).value(0), "\"\tUSD");
    EXPECT_EQ(lines.mid(16, 4), (QStringList{total("Overall Total B(HKD)", 1000), total("Overall Total S(HKD)", 200 * 7.8),
                                            total("Overall Trade Amt(HKD)", 1000 + 200 * 7.8),
                                            total("Overall Net Amt(HKD)", 200 * 7.8 - 1000)}))
        << lines.join('\n').toStdString();
    TCurrencyProcessor::ResetInstance();
}

}  // namespace reportmenu
}  // namespace
