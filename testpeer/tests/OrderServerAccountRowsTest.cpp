// The risk desk's per-user account queries on the simulated order server: the rows name the
// account (and a margin class row its class in 13), so a user's query answers the rows of
// the accounts it looks after, and an account's query that account's rows.
#include "OrderServerSimulator.h"

#include "WaitUntil.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testpeer::OrderServerSimulator;

namespace {

struct Case {
    const char* request;
    QList<QByteArray> rows;  // the answer's rows (pairs by tag), in fixture order
};

// Each request's answer, as the order server's client reads it, holds the rows named.
void expectAnswers(OrderServerSimulator& server, std::initializer_list<Case> cases) {
    ASSERT_TRUE(server.listen());
    QTcpSocket its;
    its.connectToHost(QHostAddress::LocalHost, server.its().port());
    ASSERT_TRUE(its.waitForConnected(5000));
    for (const Case& c : cases) {
        its.write(QByteArray("ITS|customquery|457|") + c.request + "\n");
        its.flush();
        const QByteArray last = c.rows.isEmpty() ? QByteArray("customquery|0/0|")
                                                 : "customquery|" + QByteArray::number(c.rows.size()) +
                                                       "/" + QByteArray::number(c.rows.size()) + "|";
        QByteArray answer;
        ASSERT_TRUE(kx2test::waitUntil([&] {
            answer += its.readAll();
            return answer.contains(last) && answer.endsWith('\n');
        })) << c.request << ": " << answer.constData();
        const QList<QByteArray> lines = answer.trimmed().split('\n');
        ASSERT_EQ(lines.size(), std::max<qsizetype>(c.rows.size(), 1)) << c.request << ": " << answer.constData();
        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_TRUE(lines.at(i).contains(c.rows.at(i))) << c.request << ": " << lines.at(i).constData();
    }
}

TEST(OrderServerAccountRows, AUsersQueryAnswersTheRowsOfItsAccounts) {
    OrderServerSimulator server;
    ASSERT_TRUE(
        server.loadFixtureText("user demo A1,A2\n"
                               "user U2 B2\n"
                               "query LoadZUBGroupMembers 10|A1|13|MC-A|\n"
                               "query LoadZUBGroupMembers 10|A2|13|MC-B|\n"
                               "query LoadZUBGroupMembers 10|B2|13|MC-C|\n"
                               "query LoadZUBAccountMarginRatio 10|A2|4|-1|\n"
                               "query LoadZUBAccountMarginRatio 10|B2|4|0|\n"));
    expectAnswers(server,
                  {
                      // The login's spelling of the user, 10 empty: the user's accounts only.
                      {"LoadZUBGroupMembers|13|DEMO|10||", {"10|A1|13|MC-A|", "10|A2|13|MC-B|"}},
                      // An executive's comma list of members.
                      {"LoadZUBGroupMembers|13|demo,U2|10||",
                       {"10|A1|13|MC-A|", "10|A2|13|MC-B|", "10|B2|13|MC-C|"}},
                      // One account, 13 empty.
                      {"LoadZUBGroupMembers|10|b2|13||", {"10|B2|13|MC-C|"}},
                      {"LoadZUBAccountMarginRatio|13|U2|10||", {"4|0|10|B2|"}},
                      {"LoadZUBAccountMarginRatio|13|demo|10||", {"4|-1|10|A2|"}},
                      // A user with no accounts: the empty answer.
                      {"LoadZUBGroupMembers|13|nobody|10||", {}},
                  });
}

// An internet client asks for its own account's fee rows by its user id ("demo" for DEMO):
// the rows of each operator flag its orders may carry come back.
TEST(OrderServerAccountRows, AnAccountsFeeRowsAnswerItsIdInAnyCase) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "query LoadCommissionNFee 13|demo|10|DEMO|400|D|200|0.0025|201|100|\n"
        "query LoadCommissionNFee 13|demo|10|DEMO|400|I|200|0.0025|201|100|\n"
        "query LoadCommissionNFee 13|demo|10|A1|400|I|200|0.0025|201|100|\n"));
    expectAnswers(
        server, {
                    {"LoadCommissionNFee|13||10|demo|",
                     {"10|DEMO|13|demo|200|0.0025|201|100|400|D|",
                      "10|DEMO|13|demo|200|0.0025|201|100|400|I|"}},
                    {"LoadCommissionNFee|13||10|A1|", {"10|A1|13|demo|200|0.0025|201|100|400|I|"}},
                    {"LoadCommissionNFee|13||10|nobody|", {}},
                });
}

// A currency the day started (A2's first dollar fill, before the login) answers the balance
// query beside the fixture's rows, from nothing, so the client knows the currency from its
// login; another user's query does not hear of it.
TEST(OrderServerAccountRows, ACurrencyTheDayStartedAnswersTheBalanceQuery) {
    OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText(
        "query LoadUserAccounts 13|demo|10|A2|209|1000000|210|300000|\n"
        "query LoadCurrencyBal 13|demo|10|A2|23|HKD|186|300000|156|300000|185|1000000|\n"
        "query LoadCurrencyBal 13|U2|10|B2|23|HKD|186|90000|156|90000|185|200000|\n"
        "item ACCT_A2_USD 10|A2|23|USD|155|-1093750.00|156|-1093750.00|\n"));
    const QByteArray usd = "10|A2|13|demo|23|USD|155|-1093750.00|156|-1093750.00|185|0.00|186|0.00|";
    expectAnswers(server, {
                              {"LoadCurrencyBal|13|DEMO|10||", {"10|A2|13|demo|23|HKD|", usd}},
                              {"LoadCurrencyBal|10|a2|13||", {"10|A2|13|demo|23|HKD|", usd}},
                              {"LoadCurrencyBal|13|U2|10||", {"10|B2|13|U2|23|HKD|"}},
                          });
}

// The accounts the server makes (P01 ...) are whole to every client: the executive's account
// rows with their start of day under each user they are listed for, a balance row and the fee
// rows of the user's first account of the file.
TEST(OrderServerAccountRows, AGeneratedAccountAnswersEveryAccountQuery) {
    OrderServerSimulator server;
    ASSERT_TRUE(
        server.loadFixtureText("user demo A1\n"
                               "query LoadCommissionNFee 13|demo|10|A1|400|D|200|0.0025|201|100|\n"
                               "generate P 2 demo,futures 00005:61.50:SEHK:HKD\n"));
    expectAnswers(server, {
                              {"LoadUserAccounts|13|futures|10||",
                               {"212|840000|213|210000|", "212|880000|213|220000|"}},
                              {"LoadCurrencyBal|10|P02|13||", {"10|P02|13|demo|23|HKD|"}},
                              {"LoadCommissionNFee|13||10|P02|",
                               {"10|P02|13|demo|200|0.0025|201|100|400|D|"}},
                          });
}

}  // namespace
