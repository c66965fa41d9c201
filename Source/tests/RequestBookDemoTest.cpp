// The desk's sales login answers the clients' requests from Order > "Request Book": the demo's
// requests of the demo user's clients are listed, and an accepted add request reaches the
// order server accepted, where it becomes an order waiting for its trader.

#include "Kx2StartUp.h"

#include "TradingDay.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2RequestBookView.h"
#include "ReqOrderBaseList.h"
#include "zubOrder.h"

#include <QPushButton>

namespace {

class RequestBookDemoTest : public kx2day::TradingDayTest {};

TEST_P(RequestBookDemoTest, TheSalesLoginAcceptsAClientsAddRequest) {
    loginUser = QStringLiteral("sales");
    prepareDay();
    // The demo's order server keeps the desk's database and the clients' waiting requests,
    // as the demo's start does.
    day.orders->attachDatabase(day.database.get());
    // Whether the program's request list was still there when the book went at exit: the
    // book holds the list's requests and clears the list's new-request test as it goes.
    auto listAtClose = std::make_shared<int>(-1);
    QString error;
    ASSERT_TRUE(day.orders->loadRequests(day.demoFile(QStringLiteral("requests.txt")), &error))
        << error.toStdString();
    runDay([&](TFormMain* form) {
        auto* view = open<TKx2RequestBookView>(form, "MenuOrder", QStringLiteral("Request Book"));
        ASSERT_NE(view, nullptr) << "Order > Request Book not offered to the sales login";
        QObject::connect(view, &QObject::destroyed, [listAtClose] {
            *listAtClose = TZUBReqOrderBaseList::GetInstance() != nullptr;
        });
        TzubOrder* request = nullptr;
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                TZUBReqOrderBaseList* list = TZUBReqOrderBaseList::GetInstance();
                request = list ? list->FindRequest(QStringLiteral("RQ9101")) : nullptr;
                return request && view->FGrid->IsRequestVisible(request, false);
            },
            10000))
            << "the client's add request RQ9101 is not listed: "
            << (TZUBReqOrderBaseList::GetInstance() ? "list" : "no list") << (request ? " found" : " not found")
            << " server " << day.orders->request(QStringLiteral("RQ9101")).value(13).toStdString();
        view->RequestSelected(request);
        EXPECT_TRUE(view->CanAcceptReject(request));
        EXPECT_TRUE(view->btnAccept->isVisibleTo(view));
        view->btnAcceptClick();
        // Accepted by Sales: the server turns the add request into an order for the desk.
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                const auto r = day.orders->request(QStringLiteral("RQ9101"));
                return (quint32(r.value(489).toLongLong()) & 0x800u) && !r.value(6).isEmpty();
            },
            10000))
            << "RQ9101 at the server: flags " << day.orders->request(QStringLiteral("RQ9101")).value(489).toStdString();
    });
    EXPECT_EQ(*listAtClose, 1) << "the request book outlived the request list (-1: never destroyed)";
}

INSTANTIATE_TEST_SUITE_P(Modes, RequestBookDemoTest, ::testing::Values(""), [](const auto&) {
    return std::string("Desk");
});

}  // namespace
