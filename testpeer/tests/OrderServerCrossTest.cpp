// The cross-trading device's lines on the simulated order server: a broker's cross orders and
// trades go out on the exchange's feed when asked, and its cancels take only what they name,
// only for a user the broker is given to.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

const char kCrossFixture[] =
    "user U1 A1\n"
    "crossbroker U1 1234\n"
    "crossorder 7|X1|0|00700|11|1|3|300|4|1000|5|1|13|C1234|20|SEHK|75|MAIN|\n"
    "crossorder 7|X2|0|00700|11|0|3|299|4|500|5|2|13|C1234|20|SEHK|75|MAIN|\n"
    "crossorder 7|X3|0|00939|11|0|3|5|4|800|5|1|13|C1234|20|SEHK|75|GEM|\n"
    "crossorder 7|X4|0|00700|11|0|3|299|4|500|5|1|13|C9999|20|SEHK|75|MAIN|\n"
    "crosstrade 8|XT1|7|X2|0|00700|11|0|3|299|4|200|5|0|13|C1234|20|SEHK|\n"
    "crosstrade 8|XT2|7|X4|0|00700|11|0|3|299|4|100|5|3|13|C9999|20|SEHK|\n";

class OrderServerCrossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.loadFixtureText(kCrossFixture));
        ASSERT_TRUE(server.listen());
        server.setMatchInterval(0);
        for (QTcpSocket* s : {&ord, &feed}) {
            s->connectToHost(QHostAddress::LocalHost,
                             s == &ord ? server.ord().port() : server.orddds().port());
            ASSERT_TRUE(s->waitForConnected(5000));
        }
        for (const char* name : {"SUBORDER_SEHK", "TRADE_SEHK"})
            feed.write(QByteArray("open|") + name + "|" + name + "|mode|both|\n");
        feed.flush();
        readFeed();
    }
    // What the feed brought within a moment (the server answers on this thread's loop).
    QByteArray readFeed() {
        QByteArray all;
        kx2test::waitUntil([&] { return all += feed.readAll(), false; }, 300);
        return all;
    }
    // The order socket's answer to a line, empty when none comes within a moment.
    QByteArray ask(const QByteArray& line) {
        const int before = int(server.commands().size());
        ord.write(line + "\n");
        ord.flush();
        kx2test::waitUntil([&] { return server.commands().size() > before; });
        QByteArray answer;
        kx2test::waitUntil([&] { return !(answer += ord.readAll()).isEmpty(); }, 300);
        return answer;
    }
    QString status(const char* no) const {
        return server.crossOrder(QString::fromLatin1(no)).value(5);
    }

    OrderServerSimulator server;
    QTcpSocket ord, feed;
};

}  // namespace

TEST_F(OrderServerCrossTest, AQueryPublishesTheBrokersCrossRecordsOnly) {
    ask("direct|SEHK|crossorders|1234|");
    const QByteArray orders = readFeed();
    EXPECT_TRUE(orders.contains("|7|X1|") && orders.contains("|7|X2|") && orders.contains("|7|X3|"))
        << orders.constData();
    EXPECT_FALSE(orders.contains("C9999"));
    ask("direct|SEHK|crosstrades|1234|");
    const QByteArray trades = readFeed();
    EXPECT_TRUE(trades.contains("|8|XT1|")) << trades.constData();
    EXPECT_FALSE(trades.contains("XT2"));
}

TEST_F(OrderServerCrossTest, CancelsTakeWhatTheyNameForTheBrokersUserOnly) {
    const struct {
        const char* line;
        const char* cancelled;  // the orders of broker 1234 cancelled after the line
    } cases[] = {
        {"direct|SEHK|crosscancel|1234|7|X9|13|U1|0|00700|11|1|", ""},
        {"direct|SEHK|crosscancel|1234|7|X1|13|U1|0|00700|11|1|", "X1"},
        {"direct|SEHK|crosscancel|1234|75|gem|13|U1|", "X1X3"},
        {"direct|SEHK|crosscancel|1234|0|00700|13|U1|", "X1X2X3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(ask(c.line).isEmpty());
        QString cancelled;
        for (const char* no : {"X1", "X2", "X3"})
            if (status(no) == QLatin1String("4"))
                cancelled += QLatin1String(no);
        EXPECT_EQ(cancelled, QLatin1String(c.cancelled));
    }
    // Another broker's order stays, and another user's cancel is refused with a line.
    EXPECT_EQ(status("X4"), "1");
    const QByteArray refused = ask("direct|SEHK|crosscancel|9999|0|00700|13|U1|");
    EXPECT_TRUE(refused.startsWith("error|")) << refused.constData();
    EXPECT_EQ(status("X4"), "1");
    EXPECT_TRUE(ask("direct|SEHK|crossorders|5555|").startsWith("error|"));
}
