#pragma once

#include "CurrencyProcessor.h"
#include "MarketStatusControl.h"
#include "PortfolioClass.h"
#include "PriceClass.h"
#include "exchOrder.h"
#include "subItem.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "FakeRecordServices.h"
#include "MarketTestSupport.h"
#include "OrderEnvironment.h"

#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The captions of a grid's columns narrower than their widest text, joined by commas; empty
// when every text is drawn whole.
inline std::string clippedColumns(const rt::TStringGrid& grid) {
    QStringList columns;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.ContentWidth(c) > grid.ColWidths(c))
            columns << grid.Cells(c, 0);
    return columns.join(u',').toStdString();
}

// A trading day of one dealer ("DEALER") in DB-Mode: prices from an offline feed, currency
// rates set by the test, settings through the fake record services, and the records the
// test makes, kept alive for the portfolios that point at them.
class PositionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TCurrencyProcessor::ResetInstance();
        TMarketStatusControl::ResetInstance();
        m_savedLogin = TPortfolioClass::LoginUser();
        TPortfolioClass::LoginUser() = [] { return QStringLiteral("DEALER"); };
        portfolio = std::make_unique<TPortfolioClass>();
        portfolio->SetAccount(QStringLiteral("A1"));
    }
    void TearDown() override {
        portfolio.reset();
        TPortfolioClass::LoginUser() = m_savedLogin;
        TPriceClass::ClearRegistry();
        TCurrencyProcessor::ResetInstance();
        TMarketStatusControl::ResetInstance();
    }

    // The live image of a symbol: last, previous close, product type, currency, trading
    // status 1 (active), then any further pairs.
    void price(const QString& symbol, double last, double close, int type = 1,
               const QString& currency = QStringLiteral("HKD"), const QByteArray& more = {},
               const QString& exchange = QStringLiteral("SEHK")) {
        // The feed answers only items that were asked for.
        TPriceClass::GetPrice(symbol);
        feed.image(symbol, QStringLiteral("0|%1|3|%2|31|%3|22|%4|23|%5|5|1|20|%6|")
                                   .arg(symbol)
                                   .arg(last)
                                   .arg(close)
                                   .arg(type)
                                   .arg(currency, exchange)
                                   .toLatin1() +
                               more);
    }
    void marketStatus(const QString& market, int status) {
        TsubItem item;
        item.state = 1;
        item.setValue(20, market);
        item.setValue(5, QString::number(status));
        TMarketStatusControl::GetInstance().OnStatusData(&item);
    }

    TzubOrder* order(const QString& no, const QString& symbol, int side, double qty, double price,
                     int status, double filled, const QString& user = QStringLiteral("DEALER"),
                     const QString& account = QStringLiteral("A1")) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = no;
        o->symbol = symbol;
        o->side = side;
        o->qty = qty;
        o->price = price;
        o->status = status;
        o->fillQty = filled;
        o->user = user;
        o->account = account;
        orders.push_back(std::move(o));
        return orders.back().get();
    }
    TexchOrder* exch(const TzubOrder* parent) {
        auto e = std::make_unique<TexchOrder>();
        e->orderNo = QStringLiteral("E") + parent->zubOrderNo;
        e->zubOrderNo = parent->zubOrderNo;
        e->symbol = parent->symbol;
        e->account = parent->account;
        e->side = parent->side;
        exchOrders.push_back(std::move(e));
        return exchOrders.back().get();
    }
    // A new record of a trade (every arrival is its own object, as the portfolio list's
    // copies are).
    TzubTrade* trade(const QString& no, const TexchOrder* e, double qty, double price,
                     const QString& time, int status = 3) {
        auto t = std::make_unique<TzubTrade>();
        t->tradeNo = no;
        t->exchNo = e->orderNo;
        t->orderNo = e->zubOrderNo;
        t->symbol = e->symbol;
        t->account = e->account;
        t->side = e->side;
        t->fillQty = qty;
        t->fillPrice = price;
        t->exeTime = time;
        t->status = status;
        trades.push_back(std::move(t));
        return trades.back().get();
    }
    // One filled order with its exchange order and one trade, fed in order.
    TzubTrade* fill(int side, double qty, double price,
                    const QString& symbol = QStringLiteral("00005"), int openClose = 0,
                    int shortSell = 0) {
        const QString no = QString::number(++m_numbers);
        TzubOrder* o = order(QStringLiteral("O") + no, symbol, side, qty, price, 3, qty);
        o->openClose = openClose;
        TexchOrder* e = exch(o);
        TzubTrade* t = trade(QStringLiteral("T") + no, e, qty, price,
                             QStringLiteral("09:%1:00").arg(10 + m_numbers));
        t->shortSell = shortSell;
        portfolio->AddOrder(o);
        portfolio->AddExchOrder(e);
        portfolio->AddTradeNoOrder(t);
        return t;
    }
    // A BOD row of the portfolio.
    void bod(const QString& symbol, double qty, double avg, double shortQty = 0,
             double sPrice = 0) {
        TPositionDataClass row;
        row.Key = symbol;
        row.SetSymbol(symbol);
        row.Qty = qty;
        row.BODQty = qty;
        row.AvgPrice = avg;
        row.ShortQty = shortQty;
        row.SPrice = sPrice;
        portfolio->SetBODPosition(row);
    }

    // 00005 (1,000) converts into 80005 (500 long, 200 short), which sorts behind 00011;
    // 00011 links to itself, as most stocks' static data does.
    void convertingPair() {
        for (const char* symbol : {"00005", "00011", "80005"})
            price(QString::fromLatin1(symbol), 60, 60);
        bod("00005", 1000, 60);
        bod("00011", 100, 140);
        bod("80005", 500, 60, 200);
        portfolio->GetPosition(QStringLiteral("00005"))->StaticKey = QStringLiteral("80005");
        portfolio->GetPosition(QStringLiteral("00011"))->StaticKey = QStringLiteral("00011");
    }

    // A share, an option and a future at the start of the day, valued by hand at 100 x 10 =
    // 1,000, 4 x 12.5 x 100 = 5,000 (the premium times the contract size) and none.
    void shareOptionAndFuture() {
        price("00005", 10, 10);
        price("TCH280", 12.5, 12, 3, QStringLiteral("HKD"), "504|100|", QStringLiteral("HKFE"));
        price("HSIZ4", 19778, 19760, 2, QStringLiteral("HKD"), "504|50|", QStringLiteral("HKFE"));
        bod("00005", 100, 10);
        bod("TCH280", 4, 12);
        bod("HSIZ4", 1, 19800);
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEALER")};
    FakeRecordServices services;
    OfflineMarketFeed feed;
    std::vector<std::unique_ptr<TzubOrder>> orders;
    std::vector<std::unique_ptr<TexchOrder>> exchOrders;
    std::vector<std::unique_ptr<TzubTrade>> trades;
    std::unique_ptr<TPortfolioClass> portfolio;

private:
    std::function<QString()> m_savedLogin;
    int m_numbers = 0;
};
