// The links' state that the views of live figures read: a feed is live until a link of it is
// reported down, and again once every one of its links is back.
#include "LinkState.h"

#include <gtest/gtest.h>

namespace {

// Links no view reads change nothing; a new session forgets the last one's losses.
TEST(LinkState, AFeedIsLiveWhileEveryReportedLinkOfItIsUp) {
    TLinkState::ResetInstance();
    TLinkState& state = TLinkState::GetInstance();
    QList<bool> heard;
    TLinkWatch watch({TLinkState::OrderFeed, TLinkState::PriceFeed}, [&](bool live) { heard << live; });
    EXPECT_TRUE(watch.Live());
    state.SetLink(QStringLiteral("ORD"), true);
    state.SetLink(QStringLiteral("HISD"), false);
    EXPECT_TRUE(watch.Live());
    state.SetLink(QStringLiteral("ORDDDS"), false);
    state.SetLink(QStringLiteral("PRCDDS"), false);
    EXPECT_FALSE(state.IsLive(TLinkState::OrderFeed));
    EXPECT_TRUE(state.IsLive(TLinkState::MarginFeed));
    state.SetLink(QStringLiteral("ORDDDS"), true);
    EXPECT_FALSE(watch.Live());  // the prices are still down
    state.SetLink(QStringLiteral("prcdds"), true);
    EXPECT_TRUE(watch.Live());
    EXPECT_EQ(heard, (QList<bool>{false, true}));
    state.SetLink(QStringLiteral("ORD"), false);
    state.Clear();
    EXPECT_TRUE(watch.Live());
    TLinkState::ResetInstance();
}

}  // namespace
