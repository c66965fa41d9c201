// The dealer's log of cancel requests on FMS orders: one line per new request, newest first,
// kept by the one instance whatever its window does.

#include "Kx2EventMgr.h"
#include "Kx2RequestView.h"
#include "OrderEnvironment.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QListWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class RequestView : public ::testing::Test {
protected:
    RequestView() { TZUBOrderList::setInstance(&orders); }
    ~RequestView() override {
        TKx2RequestViewFrm::ResetWorking();
        TZUBOrderList::setInstance(nullptr);
    }
    TzubOrder* order(const char* no, int flags3, const char* time) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString::fromLatin1(no);
        o->flags3 = flags3;
        o->orderTime = QString::fromLatin1(time);
        return orders.AddOrder(std::move(o));
    }
    TKx2RequestViewFrm* open() {
        return static_cast<TKx2RequestViewFrm*>(TKx2RequestViewFrm().Clone());
    }
    void fire(TzubOrder* o) {
        TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::FMSMANUALCXL, o);
    }
    ordertest::OrderEnvironment env;
    TZUBOrderList orders;
};

constexpr int kFms = 0x200, kCombined = 0x10, kRequest = 0x40;

}  // namespace

TEST_F(RequestView, OpensWithThePendingRequestsNewestFirst) {
    order("O1", kFms | kRequest, "09:30:00");
    order("O2", kFms | kRequest, "09:31:00");
    order("O3", kFms | kRequest, "09:29:00");
    order("O4", kRequest, "09:32:00");  // not an FMS order
    TKx2RequestViewFrm* view = open();
    EXPECT_EQ(view->Lines(), QStringList({"[09:31:00] O2 : FMS Request Cancel",
                                          "[09:30:00] O1 : FMS Request Cancel",
                                          "[09:29:00] O3 : FMS Request Cancel"}));
}

TEST_F(RequestView, OneLinePerRequestWhileTheFlagStays) {
    TKx2RequestViewFrm* view = open();
    TzubOrder* o = order("O1", kFms | kRequest, "10:15:02");
    TzubOrder* combined = order("O9", kFms | kCombined | kRequest, "10:15:03");
    fire(o);
    fire(o);
    fire(combined);
    EXPECT_EQ(view->Lines().size(), 1);
    o->flags3 = kFms;
    fire(o);
    o->flags3 = kFms | kRequest;
    o->orderTime.clear();
    fire(o);
    const QStringList lines = view->Lines();
    ASSERT_EQ(lines.size(), 2);
    // Without a time of its own the request takes the clock's.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] O1 : "))
                    .match(lines.first())
                    .hasMatch())
        << lines.first().toStdString();
    EXPECT_NE(lines.first(), lines.last());
    // Closed and opened again: the same instance, the same lines, and it kept collecting.
    view->hide();
    fire(order("O2", kFms | kRequest, "10:20:00"));
    EXPECT_EQ(open(), view);
    EXPECT_EQ(view->Lines().size(), 3);
}
