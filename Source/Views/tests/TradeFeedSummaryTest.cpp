// The market-value filters and the broker trade summary over a trade feed model whose load
// is the test's own day of trades.

#include "BoundaryFilter.h"
#include "CTFControl.h"
#include "CTFDataModel.h"
#include "CurrencyProcessor.h"
#include "Kx2CTFView.h"
#include "Kx2Utils.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"
#include "exchOrder.h"
#include "rtStringGrid.h"
#include "rtUrlOpener.h"
#include "zubTrade.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Fill {
    const char* broker;
    const char* symbol;
    int side;
    double price;
    double qty;
    const char* exchange;
};

// Loads the fills it is given, as the database or the order server would.
class DayFeed : public TCTFDataModel {
public:
    void Load(const QString& brokers, const QString& accounts) override {
        asked << brokers + u'/' + accounts;
        clearAll();
        int n = 0;
        for (const Fill& f : fills) {
            auto trade = std::make_unique<TzubTrade>();
            trade->tradeNo = QString::number(++n);
            trade->setBrokerId(QLatin1String(f.broker));
            trade->symbol = QLatin1String(f.symbol);
            trade->side = f.side;
            trade->fillPrice = f.price;
            trade->fillQty = f.qty;
            trade->exchange = QLatin1String(f.exchange);
            trade->exeTime = QStringLiteral("10:%1").arg(n, 2, 10, QLatin1Char('0'));
            trade->status = 3;
            addTrade(std::move(trade));
        }
        finishLoad();
    }
    QList<Fill> fills;
    QStringList asked;
};

std::unique_ptr<TzubTrade> trade(const char* symbol, double price, double qty) {
    auto t = std::make_unique<TzubTrade>();
    t->symbol = QLatin1String(symbol);
    t->fillPrice = price;
    t->fillQty = qty;
    return t;
}

class TradeFeed : public ::testing::Test {
protected:
    TradeFeed() {
        TCurrencyProcessor::ResetInstance();
        TCTFDataModel::SetInstance(&model);
        feed.staticImage("00005", "23|HKD|");
        feed.staticImage("AAPL", "23|USD|");
        TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    }
    ~TradeFeed() override {
        TCTFDataModel::SetInstance(nullptr);
        TCurrencyProcessor::ResetInstance();
    }
    std::unique_ptr<TKx2CTFFrm> open() {
        return std::unique_ptr<TKx2CTFFrm>(static_cast<TKx2CTFFrm*>(TKx2CTFFrm().Clone()));
    }
    static QStringList comboLines(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i).simplified();
        return out;
    }

    ordertest::OrderEnvironment env{2};
    OfflineMarketFeed feed;
    DayFeed model;
};

TEST_F(TradeFeed, MarketValueBoundsAfterConversion) {
    const struct {
        const char* symbol;
        double bound;
        bool passes;
    } cases[] = {
        {"00005", 200000, false},  // exactly 200000 in HKD: not above
        {"00005", 199999, true},
        {"AAPL", 1000000, true},   // 1,560,000 at 7.8
        {"AAPL", 1560000, false},
        {"NOIMAGE", 199999, true},  // no currency known: the plain product
    };
    for (const auto& c : cases) {
        TBoundaryFilter filter;
        filter.setLowerBound(38, c.bound);
        EXPECT_EQ(filter.filterTrades(*trade(c.symbol, 200, 1000)), c.passes) << c.symbol << c.bound;
    }
    TBoundaryFilter none;
    EXPECT_TRUE(none.filterTrades(*trade("00005", 0, 0)));
    // Fields a trade does not carry pass; an order is held to them.
    TBoundaryFilter filled;
    filled.setLowerBound(34, 500);
    EXPECT_TRUE(filled.filterTrades(*trade("00005", 1, 1)));
    TexchOrder order;
    order.fillQty = 500;
    EXPECT_FALSE(filled.filterExchs(order));
    order.fillQty = 501;
    EXPECT_TRUE(filled.filterExchs(order));
    filled.setUpperBound(34, 501);
    EXPECT_FALSE(filled.filterExchs(order));
}

TEST_F(TradeFeed, BrokerSumsSharesFiltersAndFeeds) {
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("TradeFeedExchanges"), " szse ,SEHK");
    model.fills = {{"1001", "00005", 0, 100, 2000, ""},        // 200,000: not above 200K
                   {"1001", "00005", 0, 100, 1000, "SEHK"},    // 100,000
                   {"1001", "00005", 1, 100, 1000, ""},        // 100,000
                   {"2002", "00005", 1, 200, 3000, "SEHK"},    // 600,000
                   {"2002", "00005", 0, 10, 5000, "SZSE"}};   // the other feed
    auto view = open();
    view->show();
    EXPECT_EQ(view->cmbExchanges->count(), 2);
    EXPECT_EQ(view->cmbExchanges->itemText(1), "SZSE");
    EXPECT_TRUE(view->Rows().isEmpty());  // nothing loads before Refresh
    QTest::mouseClick(view->btnRefresh, Qt::LeftButton);
    EXPECT_EQ(model.asked, QStringList({"/"}));  // a user without feed attributes

    ASSERT_EQ(view->Rows().size(), 2);
    const auto texts = [&](int row) {
        QStringList out;
        for (QLineEdit* e : view->Rows()[row].edits)
            out << e->text().trimmed();
        return out;
    };
    EXPECT_EQ(texts(0), QStringList({"1001", "300,000.00", "100,000.00", "200,000.00", "400,000.00", "40.000%"}));
    EXPECT_EQ(texts(1), QStringList({"2002", "0.00", "600,000.00", "-600,000.00", "600,000.00", "60.000%"}));
    EXPECT_EQ(view->edtTotalBuy->text().trimmed(), "300,000.00");
    EXPECT_EQ(view->edtTotalSell->text().trimmed(), "700,000.00");
    EXPECT_EQ(view->edtTotalNet->text().trimmed(), "-400,000.00");
    EXPECT_EQ(view->edtTotalTurnover->text().trimmed(), "1,000,000.00");
    EXPECT_EQ(view->Rows()[0].trades->count(), 3);
    EXPECT_EQ(view->Rows()[1].trades->count(), 1);  // its other feed's trade is not listed here

    // "> 200K" drops the trade worth exactly 200,000 and the smaller ones; sums stay.
    QTest::mouseClick(view->RadioButton200, Qt::LeftButton);
    EXPECT_EQ(view->Rows()[0].trades->count(), 0);
    EXPECT_EQ(view->Rows()[1].trades->count(), 1);
    EXPECT_EQ(texts(0)[5], "40.000%");
    // ">" with an empty edit goes back to every trade.
    QTest::mouseClick(view->RadioButtonother, Qt::LeftButton);
    EXPECT_TRUE(view->edtFilter->isEnabled());
    view->edtFilterExit();
    EXPECT_FALSE(view->RadioButtonother->isChecked());
    EXPECT_FALSE(view->edtFilter->isEnabled());
    EXPECT_EQ(view->Rows()[0].trades->count(), 3);

    // The detail of a broker: one grid a side, each with a spare row.
    view->ShowBrokerDetail(0);
    EXPECT_EQ(view->lblBrokerid->text(), "1001");
    EXPECT_EQ(view->BuyTradeGrid->RowCount(), 4);
    EXPECT_EQ(view->SellTradeGrid->RowCount(), 3);
    EXPECT_EQ(view->SellTradeGrid->Cells(4, 1).trimmed(), "1,000");
    view->ShowBrokerDetail(1);
    EXPECT_EQ(view->BuyTradeGrid->RowCount(), 2);

    // The other feed: the broker that traded there alone, with that feed's values.
    view->cmbExchanges->setCurrentIndex(1);
    ASSERT_EQ(view->Rows().size(), 1);
    EXPECT_EQ(texts(0), QStringList({"2002", "50,000.00", "0.00", "50,000.00", "50,000.00", "100.000%"}));
    EXPECT_EQ(view->Rows()[0].trades->count(), 1);
}

// Focus coming into the view from another window clears the broker detail; moving about
// inside the view keeps it.
TEST_F(TradeFeed, EnteringTheViewClearsTheBrokerDetail) {
    model.fills = {{"1001", "00005", 0, 100, 1000, "SEHK"}};
    QWidget host;
    auto* outside = new QLineEdit(&host);
    auto view = open();
    auto* layout = new QHBoxLayout(&host);
    layout->addWidget(outside);
    layout->addWidget(view.get());
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QTest::mouseClick(view->btnRefresh, Qt::LeftButton);
    ASSERT_EQ(view->Rows().size(), 1);
    outside->setFocus();
    view->ShowBrokerDetail(0);
    EXPECT_EQ(view->lblBrokerid->text(), "1001");
    view->btnRefresh->setFocus();
    EXPECT_EQ(view->lblBrokerid->text(), "");
    EXPECT_EQ(view->BuyTradeGrid->RowCount(), 2);
    view->ShowBrokerDetail(0);
    view->cmbExchanges->setFocus();
    EXPECT_EQ(view->lblBrokerid->text(), "1001");
}

TEST_F(TradeFeed, ReportAndRestoredFilter) {
    model.fills = {{"1001", "00005", 0, 100, 3000, ""}};
    auto view = open();
    view->SetLayoutData(GetBytes("RadioButton500=1"));
    EXPECT_TRUE(view->RadioButton500->isChecked());
    EXPECT_EQ(model.asked.size(), 1);  // restored and loaded at once
    EXPECT_EQ(view->Rows()[0].trades->count(), 0);
    EXPECT_TRUE(GetString(view->GetLayoutData()).startsWith("RadioButton500=1,"));

    QString opened;
    rt::SetUrlOpener([&](const QString& address) {
        opened = address;
        return true;
    });
    const QString path = view->btnPrintClick();
    rt::SetUrlOpener(nullptr);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(".htm"));
    EXPECT_EQ(opened, "file://" + path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    file.remove();
    EXPECT_TRUE(html.contains("<h1 align= \"center\">Central Trade Feed</h1>"));
    EXPECT_TRUE(html.contains(">    300,000.00</p></td>"));
    EXPECT_TRUE(html.contains(">%Share</p></td>"));
    EXPECT_TRUE(html.contains(" &nbsp;</p></td>\r\n</tr>"));

    // No turnover on the feed: shares read none, and report texts are escaped.
    EXPECT_EQ(TKx2CTFFrm::ShareText(0, 0).trimmed(), "0.000%");
    view->Rows()[0].edits[0]->setText("<b>&");
    EXPECT_TRUE(view->ReportLines().join("").contains("&lt;b&gt;&amp;"));
}

}  // namespace
