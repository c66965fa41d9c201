// The simulated risk desk: a service call comes back as the account's risk attribute on the
// order server, a notice to an account is read twenty program seconds later, and a margin
// call reaches the user's margin-call list.
#include "HttpServer.h"
#include "MarginActions.h"
#include "OrderServerSimulator.h"
#include "SysAdminService.h"

#include "rtClock.h"

#include <gtest/gtest.h>

TEST(MarginActions, AttributesNoticesAndMarginCalls) {
    // The delay of the reply is measured on this clock, so it is stopped first and moved by hand.
    // It is shared by the whole process and has to be reset at the end.
    rt::Clock::freeze();
    testpeer::OrderServerSimulator orders;
    ASSERT_TRUE(orders.loadFixtureText("user U1 A2\nitem ACCT_A2 10|A2|156|1000|\nrow MC_U1 0|A1|10|A1|996|-1|\n"));
    testpeer::SysAdminService admin;
    testpeer::HttpServer http;
    testpeer::MarginActions actions(admin, orders, http, QStringLiteral("/nonexistent"));
    testpeer::SysAdminService::Call call;
    call.operation = QStringLiteral("SetGroupAttribute");
    call.fields = {{"attributeID", "SUSPEND"}, {"groupType", "ACCT"}, {"groupID", "A2"}};
    // Calling the handler directly takes the place of a request to the admin service.
    admin.OnCall(call);
    const auto attribute = orders.recordsOf(QStringLiteral("attribute"));
    ASSERT_EQ(attribute.size(), 1);
    EXPECT_EQ(attribute.first().value(0), "SUSPEND");
    EXPECT_EQ(attribute.first().value(9), "A2");
    EXPECT_EQ(attribute.first().value(187), "1");
    call.operation = QStringLiteral("UnsetGroupAttribute");
    // Only the attribute is replaced; the call still names group A2 from above.
    call.fields.insert("attributeID", "CutLossTrigger");
    admin.OnCall(call);
    EXPECT_EQ(orders.recordsOf(QStringLiteral("attribute")).first().value(187), "0");
    EXPECT_EQ(orders.recordsOf(QStringLiteral("cutloss_A2")).first().value(5), "0");

    orders.relayBroadcast(QStringLiteral("broadcast"), "10|A2|25|#65|0|M7|74|U1|");
    orders.relayBroadcast(QStringLiteral("broadcast"), "10|***|25|#66|");  // to no one account
    // One millisecond short of twenty seconds, only the two broadcasts themselves have been
    // relayed. The next millisecond brings one reply, for A2, and none for the notice to "***".
    rt::Clock::advance(19999);
    EXPECT_EQ(orders.relayed.size(), 2);
    rt::Clock::advance(1);
    ASSERT_EQ(orders.relayed.size(), 3);
    EXPECT_EQ(orders.relayed.last().first, "broadcast_reply");
    // The reply repeats the notice's 0, 10 and 74 pairs and leaves out the text in 25.
    EXPECT_EQ(orders.relayed.last().second, "0|M7|10|A2|74|U1|");

    actions.setMarginCall(QStringLiteral("U1"), QStringLiteral("A2"), QStringLiteral("-8000.00"),
                          QStringLiteral("0005,0011"));
    EXPECT_EQ(orders.account(QStringLiteral("A2")).value(996), "-8000.00");
    const auto list = orders.recordsOf(QStringLiteral("MC_U1"));
    // The fixture already held one row, so the new call is appended and does not replace it.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.last().value(200), "SSL=0005,0011");
    rt::Clock::reset();
}
