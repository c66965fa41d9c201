#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "AcctStatusForm.h"
#include "GlobalSelection.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2Utils.h"
#include "comfeeCalculator.h"
#include "PortfolioList.h"
#include "zubOrderModel.h"

#include "LogCapture.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class StatusPortfolios : public TRecordPortfolioList {
public:
    TPortfolioClass* shown = nullptr;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        return shown && shown->AccountID == account ? shown : nullptr;
    }
};

class AccountStatus : public PositionsTest {
protected:
    void SetUp() override {
        PositionsTest::SetUp();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        accounts = std::make_unique<accounttest::TestAccountModel>();
        TAccountModel::SetInstance(accounts.get());
        TAccount* a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        a1->CashBalance = 100000;
        accounts->add(QStringLiteral("A2"), QStringLiteral("DEALER"));
        portfolios.shown = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
        list = std::make_unique<TZUBOrderList>();
        TZUBOrderList::setInstance(list.get());
        TAcctStatusFrm::ResetRemembered();
    }
    void TearDown() override {
        frame.reset();
        delete TAcctStatusFrm::Current();
        TZUBOrderList::setInstance(nullptr);
        list.reset();
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    TKx2AcctStatusFrm* open(const QString& account = QStringLiteral("A1")) {
        frame.reset(static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone()));
        frame->setAccount(account);
        return frame.get();
    }
    // An order of the list, changed and announced as the order list does.
    TzubOrder* listed(const QString& no, int side, double filled, double avg, const QString& source = "D",
                      const QString& symbol = "00005") {
        TzubOrder* o = list->getOrderByOrderNum(no);
        if (!o) {
            auto fresh = std::make_unique<TzubOrder>();
            fresh->zubOrderNo = no;
            o = list->AddOrder(std::move(fresh));
        }
        o->account = QStringLiteral("A1");
        o->symbol = symbol;
        o->side = side;
        o->qty = 10000;
        o->status = filled > 0 ? 3 : 1;
        o->fillQty = filled;
        o->price2 = avg;
        o->orderSource = source;
        o->currency = QStringLiteral("HKD");
        return o;
    }
    void announce(TzubOrder* o) {
        list->FireWithOriginal(o, TObjectRef());
        list->FireEvent(o);
    }
    QStringList statRow(int row) const {
        QStringList cells;
        for (int c : {0, 1, 5, 6})
            cells << frame->sgTradeStat->Cells(c, row);
        return cells;
    }

    std::unique_ptr<accounttest::TestAccountModel> accounts;
    StatusPortfolios portfolios;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TKx2AcctStatusFrm> frame;
};

TEST_F(AccountStatus, TradeStatisticsCountEachFillOnce) {
    open();
    TzubOrder* o = listed("O1", 0, 300, 60);
    announce(o);
    EXPECT_EQ(statRow(2), QStringList({"D", "00005", "300", "18,000"}));
    // The second partial fill adds its difference to the first, not the whole order again.
    listed("O1", 0, 1000, 61.2);
    announce(o);
    EXPECT_EQ(statRow(2), QStringList({"D", "00005", "1,000", "61,200"}));
    EXPECT_EQ(frame->sgTradeStat->Cells(6, 1), QStringLiteral("61,200"));

    struct {
        const char* name;
        QString no, source;
        int flags1;
        int rows;
    } cases[] = {
        {"a transfer (source S) never counts", "O2", "S", 0, 3},
        {"a sell through the same channel is a row of its own", "O3", "D", 0, 4},
    };
    for (const auto& c : cases) {
        TzubOrder* other = listed(c.no, 1, 500, 62, c.source);
        other->flags1 = c.flags1;
        announce(other);
        EXPECT_EQ(frame->sgTradeStat->RowCount(), c.rows) << c.name;
    }
    EXPECT_EQ(frame->sgTradeStat->Cells(2, 3).left(1), QStringLiteral("S"));

    // Voiding the sell takes its row away; voiding the buy as well clears the grid.
    TzubOrder* sell = list->getOrderByOrderNum("O3");
    sell->flags1 |= 1 << 8;
    announce(sell);
    EXPECT_EQ(frame->sgTradeStat->RowCount(), 3);
    o->flags1 |= 1 << 8;
    announce(o);
    EXPECT_EQ(frame->sgTradeStat->RowCount(), 2);
    EXPECT_EQ(frame->sgTradeStat->Cells(0, 1), QString());

    // A rebuild after the clear counts what is still filled, whole.
    frame->RefreshUI();
    EXPECT_EQ(frame->sgTradeStat->RowCount(), 2);
}

// In Chinese the rows' sides read Chinese, and a voided sell still takes its own row away, not
// the buy's of the same channel.
TEST_F(AccountStatus, InChineseSidesReadChineseAndAVoidedSellLeavesItsOwnRow) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    open();
    TzubOrder* buy = listed("O1", 0, 300, 60);
    announce(buy);
    TzubOrder* sell = listed("O2", 1, 500, 62);
    announce(sell);
    ASSERT_EQ(frame->sgTradeStat->RowCount(), 4);
    QStringList sides{frame->sgTradeStat->Cells(2, 2), frame->sgTradeStat->Cells(2, 3)};
    sides.sort();
    EXPECT_EQ(sides, QStringList({QStringLiteral("買入"), QStringLiteral("賣出")}));
    sell->flags1 |= 1 << 8;
    announce(sell);
    ASSERT_EQ(frame->sgTradeStat->RowCount(), 3);
    EXPECT_EQ(frame->sgTradeStat->Cells(2, 2), QStringLiteral("買入"));
    EXPECT_EQ(statRow(2), QStringList({"D", "00005", "300", "18,000"}));
    rt::resetResourceModule();
}

// A future's and an option's trade value is price x contracts x the contract size (2 HSIZ4
// at 19,794 a point, 50 a point: 1,979,400; 5 options at 161, 50 a point: 40,250), the average
// stays the price of one contract; a contract whose size is not known shows no value at all.
TEST_F(AccountStatus, ADerivativesTradeValueCountsItsContractSize) {
    feed.staticImage(QStringLiteral("HSIZ4"), "0|HSIZ4|22|2|504|50|");
    feed.staticImage(QStringLiteral("HHI6820L6"), "0|HHI6820L6|22|3|504|50|");
    feed.staticImage(QStringLiteral("MHIZ4"), "0|MHIZ4|22|2|");
    TcomfeeCalculator calculator;
    TcomfeeCalculator::SetInstance(&calculator);
    open();
    announce(listed("F1", 0, 2, 19794, "D", "HSIZ4"));
    announce(listed("F2", 0, 5, 161, "D", "HHI6820L6"));
    QHash<QString, QStringList> rows;
    for (int r = 2; r < frame->sgTradeStat->RowCount(); ++r)
        rows.insert(frame->sgTradeStat->Cells(1, r),
                    {frame->sgTradeStat->Cells(4, r), frame->sgTradeStat->Cells(5, r), frame->sgTradeStat->Cells(6, r)});
    EXPECT_EQ(rows.value("HSIZ4"), QStringList({"19,794", "2", "1,979,400"}));
    EXPECT_EQ(rows.value("HHI6820L6"), QStringList({"161", "5", "40,250"}));
    EXPECT_EQ(frame->sgTradeStat->Cells(6, 1), QStringLiteral("2,019,650"));
    // The fee table charges no derivatives (their exchange charges are the server's): their
    // commission, costs and net are not known, nor the totals' that would lack them.
    for (int r = 2; r < frame->sgTradeStat->RowCount(); ++r)
        for (int c = 7; c <= 11; ++c)
            EXPECT_EQ(frame->sgTradeStat->Cells(c, r), QString()) << r << " " << c;
    for (int c = 7; c <= 11; ++c)
        EXPECT_EQ(frame->sgTradeStat->Cells(c, 1), QString()) << c;
    // The mini future's size is not known: its value and the total's are not shown.
    announce(listed("F3", 0, 1, 19800, "D", "MHIZ4"));
    for (int r = 2; r < frame->sgTradeStat->RowCount(); ++r)
        if (frame->sgTradeStat->Cells(1, r) == QLatin1String("MHIZ4"))
            EXPECT_EQ(frame->sgTradeStat->Cells(6, r), QString());
    EXPECT_EQ(frame->sgTradeStat->Cells(6, 1), QString());
    frame.reset();
    TcomfeeCalculator::SetInstance(nullptr);
}

// A future is charged as its server charged each order, whatever its fills: the exchange's
// charges of the fee table (HKFE: commission 30, levy 0.54 and trading fee 10 an order, at
// no rate of the value), which the order states. Two orders of HSIZ4 bought, the first
// filled 1 and then 2, the second 1: by hand 2 x 30 = 60 of commission and 2 x 10.54 of
// costs, the value 3 x 19,800 x 50 = 2,970,000 and the debit that plus 81.08; the row is in
// the contract's currency though the orders name none.
TEST_F(AccountStatus, AFuturesRowShowsWhatItsOrdersWereCharged) {
    feed.staticImage(QStringLiteral("HSIZ4"), "0|HSIZ4|22|2|504|50|23|HKD|");
    TcomfeeCalculator calculator;
    TcomfeeCalculator::SetInstance(&calculator);
    const double commission = std::max(0 * 19800.0, 30.0), levy = std::max(0 * 19800.0, 0.54),
                 tradingFee = std::max(0 * 19800.0, 10.0);
    const QString stated =
        QStringLiteral("402=%1,netFee=%2").arg(commission).arg(levy + tradingFee);
    open();
    const auto future = [&](const QString& no, double filled) {
        TzubOrder* o = listed(no, 0, filled, 19800, "D", "HSIZ4");
        o->currency.clear();
        o->extraAttrs = stated.split(u',');
        announce(o);
    };
    future("F1", 1);
    future("F1", 2);
    future("F2", 1);
    ASSERT_EQ(frame->sgTradeStat->RowCount(), 3);
    const QStringList cells = {"HSIZ4", "HKD", "3", "2,970,000", "60", "21.08", "2,970,081.08"};
    EXPECT_EQ(QStringList({frame->sgTradeStat->Cells(1, 2), frame->sgTradeStat->Cells(3, 2),
                           frame->sgTradeStat->Cells(5, 2), frame->sgTradeStat->Cells(6, 2),
                           frame->sgTradeStat->Cells(7, 2), frame->sgTradeStat->Cells(8, 2),
                           frame->sgTradeStat->Cells(9, 2)}),
              cells);
    // An order that states no charge leaves the row's charges unknown, not 0.
    TzubOrder* bare = listed("F3", 0, 1, 19800, "D", "HSIZ4");
    bare->currency.clear();
    announce(bare);
    EXPECT_EQ(frame->sgTradeStat->Cells(7, 2), QString());
    frame.reset();
    TcomfeeCalculator::SetInstance(nullptr);
}

TEST_F(AccountStatus, AWorkChildCountsUnderItsParentsChannel) {
    listed("P1", 0, 0, 0, "W");
    TzubOrder* child = listed("C1", 0, 200, 60, "D");
    child->flags1 = 1 << 29;
    child->setBasketId(QStringLiteral("P1"));
    TzubOrder* orphan = listed("C2", 1, 100, 60, "D");
    orphan->flags1 = 1 << 29;
    orphan->setBasketId(QStringLiteral("NONE"));
    kx2test::LogCapture log;
    open();
    EXPECT_EQ(frame->sgTradeStat->Cells(0, 2), QStringLiteral("D"));  // the orphan (sorts first)
    EXPECT_EQ(frame->sgTradeStat->Cells(0, 3), QStringLiteral("W"));
    EXPECT_TRUE(log.contains(QStringLiteral("C2 can not find parent order")));
}

TEST_F(AccountStatus, FollowsTheSelectionAndShowsTheBaseCurrency) {
    price("00005", 61.2, 58.5);
    bod("00005", 2000, 58.5);
    open(QString());
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A1"));
    EXPECT_EQ(frame->Account(), QStringLiteral("A1"));
    EXPECT_EQ(frame->sgAcctInfo->Cells(0, 1), QStringLiteral("Chan Tai Man"));
    EXPECT_EQ(frame->sgAcctInfo->Cells(1, 1), TCurrencyProcessor::BaseCurrency());
    EXPECT_EQ(frame->sgAcctInfo->Cells(3, 1), QStringLiteral("100,000.00"));
    EXPECT_EQ(frame->sgPosition->Cells(0, 1), QStringLiteral("00005"));
    EXPECT_EQ(frame->sgPosition->Cells(4, 1), QStringLiteral("2,000"));
    fill(0, 1000, 61.2);
    TPortfolioList::GetInstance()->FirePortfolioChange(portfolio.get());
    EXPECT_EQ(frame->sgPosition->Cells(4, 1), QStringLiteral("3,000"));
    EXPECT_EQ(frame->sgAcctInfo->ColCount(), 10);
}

// The account's market value is its holdings' as the position views value them, not the
// running figure a server keeps of it (24,560 here). By hand: 2,000 00005 at 61.20 = 122,400;
// 2 options at 160, 50 a point = 16,000; 100 09988 at 88 dollars = 8,800 x 7.8 = 68,640; the
// future adds nothing: 207,040, and 1,000 more 00005 bought make it 268,240.
TEST_F(AccountStatus, TheMarketValueIsTheHoldingsValuedAsThePositionViewsValueThem) {
    TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD"});
    TCurrencyProcessor::GetInstance().SetRate("HKD", 1);
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    price("00005", 61.2, 58.5);
    price("HHI6820L6", 160, 150, 3, "HKD", "504|50|", "HKFE");
    price("HSIZ4", 19800, 19760, 2, "HKD", "504|50|", "HKFE");
    price("09988", 88, 87, 1, "USD");
    bod("00005", 2000, 58.5);
    bod("HHI6820L6", 2, 120);
    bod("HSIZ4", 1, 19700);
    bod("09988", 100, 85);
    accounts->GetAccount(QStringLiteral("A1"))->MarketValue = 24560;
    open();
    EXPECT_EQ(frame->sgAcctInfo->Cells(4, 1), QStringLiteral("207,040.00"));
    fill(0, 1000, 61.2);
    TPortfolioList::GetInstance()->FirePortfolioChange(portfolio.get());
    EXPECT_EQ(frame->sgAcctInfo->Cells(4, 1), QStringLiteral("268,240.00"));
    // An option whose data give no contract size: the account's value is not known.
    price("HHI6860L6", 90, 88, 3, "HKD", {}, "HKFE");
    bod("HHI6860L6", 1, 80);
    TPortfolioList::GetInstance()->FirePortfolioChange(portfolio.get());
    EXPECT_EQ(frame->sgAcctInfo->Cells(4, 1), QString());
}

TEST_F(AccountStatus, TheTicketsOpenTheWindowAndTheLayoutBringsItBack) {
    TKx2OrderEntryControl::GetInstance().ShowAccountStatusOfAccount(QStringLiteral("A1"));
    TAcctStatusFrm* window = TAcctStatusFrm::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->HostedFrame->Account(), QStringLiteral("A1"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("A1(Chan Tai Man)")));
    window->move(40, 50);
    window->resize(600, 420);
    const QByteArray saved = window->GetLayoutData();
    delete window;

    // A bad width text is reported and skipped; the rest comes back.
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(saved));
    pairs.SetValue(QStringLiteral("PositionColWidth"), QStringLiteral("1,2"));
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    kx2test::LogCapture log;
    TAcctStatusFrm* again = TAcctStatusFrm::DisplayAccountStatusFromLayout(GetBytes(pairs.CommaText()));
    EXPECT_EQ(again->HostedFrame->Account(), QStringLiteral("A1"));
    EXPECT_EQ(again->size(), QSize(600, 420));
    EXPECT_TRUE(log.contains(QStringLiteral("Account Status -> Position Grid: ")));
    // The desk's "Account Status" item shows the selected account in the open window.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("A2"));
    TKx2OrderEntryControl::GetInstance().ShowAccountStatus();
    EXPECT_EQ(TAcctStatusFrm::Current(), again);
    EXPECT_EQ(again->HostedFrame->Account(), QStringLiteral("A2"));
}

}  // namespace
