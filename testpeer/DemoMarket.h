#pragma once

#include "ExchangeModel.h"
#include "rtClock.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

namespace testpeer {

class HttpServer;
class MdsSimulator;
class OrderServerSimulator;

// The demo's living market: an exchange model built from a definition file (form in
// demo/market.txt) over the instruments of the market-data simulator, bound to the
// simulated servers so the desk sees it through its own clients. The market-data server
// serves each adopted instrument's live image and pushes its changes; the order-depth server
// the futures' order books; the order server enters the desk's orders into the same books
// and gets their fills; the HTTP server the broker names, the beginning-of-day file and the
// history bars. Rounds run on the program clock, "speed" times as fast as it.
class DemoMarket {
public:
    DemoMarket() = default;

    // Reads the definition and builds the model over the instruments of prices (whose images
    // give names, closes, lots and ladders); false with the line at fault.
    bool load(const QString& file, MdsSimulator& prices, QString* error = nullptr);
    bool loadText(const QByteArray& text, MdsSimulator& prices, QString* error = nullptr);

    void bindDepth(MdsSimulator& depth);
    void bindOrders(OrderServerSimulator& orders);
    // The company's futures fills the order server holds, in the order they were made, on
    // their dealers' company trade items (start does it for the orders bound).
    void publishCompanyTrades(const OrderServerSimulator& orders);
    // /brokers.txt, /bod.txt (the folder's own lines and every instrument's previous close),
    // /history/daily/<symbol> and /history/minute/<symbol> (CSV bars).
    void bindHttp(HttpServer& http, const QString& bodFile = QString());

    // Starts the rounds on the program clock; one round by hand.
    void start();
    void stop() { m_timer.stop(); }
    void round();

    ExchangeModel& model() { return *m_model; }
    // Update lines the market-data server has sent for the model so far.
    qint64 linesSent() const { return m_linesSent; }
    // The settings of the definition.
    quint64 seed = 46;
    double speed = 1, rate = 1;
    int roundMs = 250;
    // Above 0, each round moves the market clock by this many seconds however late it comes:
    // the day is then the same round by round on any machine (a test's), where by default a
    // slow machine's late rounds catch up with the program clock.
    double stepSeconds = 0;
    QTime startTime = QTime(9, 20);
    int deskBroker = 6999;
    QHash<int, QString> brokerNames;

    // The lines testpeer prints: the settings and how to change them.
    QString summary() const;
    // Bars of the same walk: a year of daily bars ending at the previous close, and the
    // minute bars of today's tape. "date,open,high,low,close,volume" lines.
    QByteArray dailyBars(const QString& symbol) const;
    QByteArray minuteBars(const QString& symbol) const;
    QByteArray brokerFile() const;
    QByteArray bodLines() const;

private:
    // A futures fill of the company on its dealer's company trade item.
    void companyTrade(const QMap<int, QString>& trade);
    void publishRankings();
    void publishSystemMessages();
    void publishRankingLists();

    std::unique_ptr<ExchangeModel> m_model;
    MdsSimulator* m_prices = nullptr;
    OrderServerSimulator* m_orders = nullptr;
    MdsSimulator* m_depth = nullptr;
    rt::ClockTimer m_timer;
    QHash<QString, double> m_closes;
    QHash<QString, QByteArray> m_brokerItems;  // BID_<broker> as last sent
    QHash<QString, QByteArray> m_rankingItems;  // MOVEUPSEHK, ... as last sent
    QSet<QString> m_headlines;                 // "<code>+" and "<code>-" of the moves told
    QStringList m_stocks;
    QString m_bodFile;
    int m_rounds = 0;
    qint64 m_linesSent = 0;
    qint64 m_lastTick = 0;
};

}  // namespace testpeer
