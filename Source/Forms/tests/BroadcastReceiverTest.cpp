// The broadcast receiver: the Reply bar only for a risk notification, one reply on Mark
// Read, and the window staying while the mouse rests over it.

#include "Kx2BroadCastMsgRev.h"
#include "OrderEnvironment.h"
#include "WaitUntil.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Collects replies in a list: SendLine appends the fields it gets and returns true. env stands
// first because members are built in order and destroyed in reverse, so the environment is there
// for the window's whole life.
struct Received {
    ordertest::OrderEnvironment env{0, QStringLiteral("U1")};
    TKx2BroadCastMsgRev window;
    QList<QStringList> replies;
    Received() {
        window.SendLine = [this](const QStringList& fields) {
            replies << fields;
            return true;
        };
    }
    void show(const QString& text, const QString& id) {
        window.SetMessage(text);
        window.SetMessageId(id);
        window.SetSender(QStringLiteral("DEALER1"));
        window.SlideIn();
        // SlideIn does not finish at once, so callers read the height and geometry only after this
        // wait. A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(kx2test::waitUntil([this] { return window.Tag == 0 && window.isVisible(); }));
    }
};

}  // namespace

TEST(BroadcastReceiver, OnlyARiskNotificationCanBeMarkedReadAndTheReplyGoesOnce) {
    Received r;
    r.show(QStringLiteral("Market closes early"), QString());
    EXPECT_FALSE(r.window.pnlReply->isVisible());
    EXPECT_EQ(r.window.height(), 183);
    EXPECT_EQ(r.window.mmessage->toPlainText(), "Market closes early");
    r.window.close();

    r.show(QStringLiteral("Below margin"), QStringLiteral("M7"));
    ASSERT_TRUE(r.window.pnlReply->isVisible());
    QTest::mouseClick(r.window.btnMarkRead, Qt::LeftButton);
    ASSERT_EQ(r.replies.size(), 1);
    // The reply carries the id and the sender given to show(), M7 and DEALER1, and ends with the
    // user U1 from the environment.
    EXPECT_EQ(r.replies.first(),
              QStringList({"image", "broadcast_reply", "0", "M7", "74", "DEALER1", "13", "U1"}));
    EXPECT_FALSE(r.window.isVisible());
    EXPECT_TRUE(r.window.mmessage->toPlainText().isEmpty());
}

TEST(BroadcastReceiver, TheMouseOverTheWindowKeepsItAndLongTextsScroll) {
    Received r;
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QString::number(i);
    r.show(lines.join(u'\n'), QString());
    EXPECT_EQ(r.window.mmessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(r.window.Timer1->isActive());
    const QRect at = r.window.geometry();
    // The one closing case must stay last, as the cases share one window. QRect::bottomRight() is
    // the last pixel inside, so adding (1, 1) tests a point just outside the rectangle that still
    // counts as over it.
    struct {
        QPoint cursor;
        bool stays;
    } cases[] = {
        {at.center(), true},
        {at.bottomRight() + QPoint(1, 1), true},  // the edge counts as over it
        {at.topLeft() - QPoint(5, 5), false},
    };
    for (const auto& c : cases) {
        r.window.CursorPos = [&c] { return c.cursor; };
        r.window.Timer1Timer();
        EXPECT_EQ(r.window.isVisible(), c.stays) << c.cursor.x() << "," << c.cursor.y();
    }
    // Eleven lines are left. With twelve needing the scroll bar, this pins the limit from both
    // sides and shows that a reused window turns the bar off again.
    lines.removeLast();
    r.show(lines.join(u'\n'), QString());
    EXPECT_EQ(r.window.mmessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
