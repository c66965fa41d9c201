/*
 * Runs the request loader against a temporary database that each test gets anew. The fixture
 * points the session's alias file at that database, collects delivered records in a vector and
 * offers makers with preset values. The tests then cover selection and order, NULL columns, codes
 * with quotes in them, and records that are skipped or have no receiver.
 */
#include "orvoReqDB.h"

#include "DatabaseAccess.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "rtDatabase.h"
#include "zubIni.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {

// The broker database of alias ZUBDATA with the booking system's four requests.
class OrvoRequests : public ::testing::Test {
protected:
    // The alias file is made known to the session and written before a test asks for
    // orderDatabase(), which is reached through the alias. The ini state is reset after the change
    // of directory, here as in TearDown.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        const QString aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("broker.db"));
        database->writeAlias(aliasFile, "ZUBDATA");
        database->addOrvoRequests();
    }
    // Session, working directory and ini state are shared by the whole process, so they are put
    // back for later tests. TZubDM is reset while the test database still exists.
    void TearDown() override {
        TZubDM::ResetInstance();
        database.reset();
        rt::TSession::Default().setConfigFile(QString());
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }

    // The callback captures the fixture and takes ownership of each record, so the records outlive
    // the query that produced them.
    TOrderCallback collect() {
        return [this](std::unique_ptr<TzubOrder> r) { received.push_back(std::move(r)); };
    }
    QStringList numbers() const {
        QStringList n;
        for (const auto& r : received)
            n << r->zubOrderNo;
        return n;
    }
    // The pointer belongs to the vector and is valid until received is cleared. It is null for an
    // unknown number, so the tests check numbers() before they dereference it.
    const TzubOrder* find(const QString& number) const {
        for (const auto& r : received)
            if (r->zubOrderNo == number)
                return r.get();
        return nullptr;
    }
    // A maker whose records carry values that the nullable columns must leave alone.
    static TOrderFactory presetMaker(int* made = nullptr) {
        // The counter's address is captured by value, so the maker can outlive this call, but the
        // counter itself must outlive the maker.
        return [made] {
            if (made)
                ++*made;
            auto r = std::make_unique<TzubOrder>();
            r->exchange = QStringLiteral("PRESET");
            r->setDestination(QStringLiteral("PRESETDEST"));
            r->setRequestCommand(QStringLiteral("PRESETOP"));
            r->shortSell = 7;
            return r;
        };
    }

    kx2test::TempDir dir;
    std::unique_ptr<testpeer::TestDatabase> database;
    std::vector<std::unique_ptr<TzubOrder>> received;

private:
    QString m_oldCurrent;
};

TEST_F(OrvoRequests, LoadsTheListedExchangesOldestFirstIntoOrderRecords) {
    orderLoadOrvoReqByExchange(nullptr, collect(), {"SEHK", "HKFE"});
    // By creation time: V2 09:20, V3 09:25, V1 09:30; V4 has no exchange.
    ASSERT_EQ(numbers(), (QStringList{"V2", "V3", "V1"}));

    const TzubOrder& v1 = *find("V1");
    EXPECT_EQ(v1.orderNo, QStringLiteral("V1-1"));
    EXPECT_EQ(v1.account, QStringLiteral("A1"));
    EXPECT_EQ(v1.side, 0);
    EXPECT_EQ(v1.symbol, QStringLiteral("00005"));
    EXPECT_EQ(v1.qty, 2000);
    EXPECT_DOUBLE_EQ(v1.price, 61.5);
    EXPECT_EQ(v1.user, QStringLiteral("U1"));
    EXPECT_EQ(v1.hedge, 0);
    EXPECT_EQ(v1.origin, 1);
    EXPECT_EQ(v1.requestCommand(), QStringLiteral("ADD"));
    EXPECT_EQ(v1.orderTime, QStringLiteral("09:31:00")) << "the modification time";
    EXPECT_EQ(v1.exchange, QStringLiteral("SEHK"));
    EXPECT_EQ(v1.destination(), QStringLiteral("SEHK"));
    EXPECT_EQ(v1.status, TzubOrder().RawStatus(QStringLiteral("Pend")));
    // Without this, a RawStatus that gave the same number for every text would pass the line
    // above.
    EXPECT_NE(v1.status, TzubOrder().RawStatus(QStringLiteral("Comp")));

    const TzubOrder& v2 = *find("V2");
    EXPECT_EQ(v2.orderTime, QStringLiteral("09:20:00")) << "no modification time: the creation time";
    EXPECT_EQ(v2.side, 1);
    EXPECT_DOUBLE_EQ(v2.price, 300.2);
    EXPECT_EQ(v2.hedge, 1);
    EXPECT_EQ(find("V3")->shortSell, 1);
}

TEST_F(OrvoRequests, NullColumnsLeaveWhatTheMakerSet) {
    orderLoadOrvoReqByExchange(presetMaker(), collect(), {"SEHK"});
    ASSERT_EQ(numbers(), (QStringList{"V2", "V1"}));
    const TzubOrder& v2 = *find("V2");
    EXPECT_EQ(v2.requestCommand(), QStringLiteral("PRESETOP"));
    EXPECT_EQ(v2.shortSell, 7);
    EXPECT_EQ(v2.destination(), QStringLiteral("PRESETDEST"));
    EXPECT_EQ(v2.exchange, QStringLiteral("SEHK"));
    // V1 holds a real 0 in this column, which is not NULL and must therefore replace the preset 7.
    EXPECT_EQ(find("V1")->shortSell, 0) << "a set column overrides the maker";

    // The request without an exchange is read through a query of the caller's own.
    received.clear();
    rt::TQuery q(orderDatabase());
    q.setSQL(QStringLiteral("SELECT * FROM orvoorder_state WHERE Order_No = 'V4'"));
    openOrvoReqQuery(q, presetMaker(), collect());
    ASSERT_EQ(numbers(), QStringList{"V4"});
    EXPECT_EQ(received[0]->exchange, QStringLiteral("PRESET"));
    EXPECT_EQ(received[0]->orderTime, QStringLiteral("09:12:00"));
    EXPECT_FALSE(q.Active()) << "the query is closed after reading";
}

TEST_F(OrvoRequests, ExchangeCodesAreValuesAndAnEmptyListAsksNothing) {
    // Pasted into the SQL text, either string would change the condition and let rows through. As
    // bound values they are compared whole with the exchange column and equal none.
    orderLoadOrvoReqByExchange(nullptr, collect(), {"SEHK') OR ('1'='1", "x' OR 1=1 --"});
    EXPECT_TRUE(received.empty());

    // Without the table any query would fail; an empty list sends none.
    database->dropTable("orvoorder_state");
    int made = 0;
    EXPECT_NO_THROW(orderLoadOrvoReqByExchange(presetMaker(&made), collect(), {}));
    // The maker runs once per row, so a count of 0 confirms that no row was read.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(received.empty());
}

TEST_F(OrvoRequests, BookedRecordsArePassedOverAndNoReceiverIsOptional) {
    // A maker that hands over records already booked (attribute 44 at 1000) for V2.
    int made = 0;
    auto maker = [&made]() {
        auto r = std::make_unique<TzubOrder>();
        // Rows come oldest first, so the first record made is the one for V2 and the second, left
        // unbooked, is for V1.
        if (made++ == 0)
            r->settleType = 1000;
        return r;
    };
    orderLoadOrvoReqByExchange(maker, collect(), {"SEHK"});
    // Both SEHK rows call the maker, although only one record is delivered.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(numbers(), QStringList{"V1"});

    // Nobody to receive the records: each is still made and read, then freed.
    made = 0;
    received.clear();
    orderLoadOrvoReqByExchange([&made] { ++made; return std::make_unique<TzubOrder>(); },
                               nullptr, {"SEHK", "HKFE"});
    // One call for each of V1, V2 and V3; the missing receiver does not cut the reading short.
    EXPECT_EQ(made, 3);
}

}  // namespace
