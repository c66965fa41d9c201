#include "Account.h"
#include "AccountModel.h"
#include "Kx2AlertOrdView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2EventView.h"
#include "MsgSenderControl.h"
#include "OrderDepthManager.h"
#include "OrderEnvironment.h"
#include "kxSubMgr.h"
#include "subItem.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include "DrawnText.h"
#include "WaitUntil.h"

#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A dealer of the desk whose order distribution is set up but never connected: the alert
// view's items are opened on it and the test plays their records.
struct AlertViewFixture : ::testing::Test {
    AlertViewFixture() {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ErrWarnUserList", " demo , ,U2");
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        instance->AddNewServer("ORDDDS", "127.0.0.1", false, true, "ORDDDS", 9);
        manager->AddZubId("U1", false, "ZUB01");
        subMgr = kx2test::attachOrderDepthManager(instance);
    }
    // A view closed with rows unticked clears their alerts into `alerts` as it goes: it must
    // go while the list is still there.
    ~AlertViewFixture() override { view.reset(); }
    // A refused order of the user, as the server's error item carries it.
    void refuse(const QString& user, const QString& orderNo, const QString& text, int error = 0) {
        TsubItem* item = subMgr->findItem("ERRORD_" + user);
        ASSERT_NE(item, nullptr) << user.toStdString();
        item->setValue(13, user);
        item->setValue(6, orderNo);
        item->setValue(25, text);
        item->setValue(39, QString::number(error));
        item->state = 1;
        view->OnAlertData(item);
    }
    void openView() {
        view.reset(static_cast<TKx2AlertOrderView*>(TKx2AlertOrderView().Clone()));
        view->OnAlert = [this](QObject*, const QString& kind, TDispatchItem* item) {
            ASSERT_EQ(kind, "ErrorAlertOrder");
            alerts << item->text + "=" + QString::number(item->value);
        };
    }

    ordertest::OrderEnvironment env;
    std::unique_ptr<TkxSubMgr> subMgr;
    std::unique_ptr<TKx2AlertOrderView> view;
    QStringList alerts;
};

}  // namespace

TEST_F(AlertViewFixture, RefusedOrdersOfTheWatchedUsersAlertUntilTicked) {
    openView();
    EXPECT_TRUE(view->GetIsVisible());
    // The trimmed ids are watched; the empty one opens nothing.
    EXPECT_EQ(view->WatchedUsers, (QStringList{"demo", "", "U2"}));
    EXPECT_NE(subMgr->findItem("ERRORD_demo"), nullptr);
    EXPECT_NE(subMgr->findItem("ERRORD_U2"), nullptr);
    EXPECT_EQ(subMgr->findItem("ERRORD_"), nullptr);

    const QString id = QString::number(view->ViewId);
    refuse("demo", "R1", "Insufficient cash");
    refuse("U2", "R2", "Price out of range");
    // Not alerted: an error code of 2, a row without a text.
    refuse("demo", "R9", "Suspended", 2);
    refuse("demo", "R8", "");
    refuse("demo", "R3", "Over limit");
    ASSERT_EQ(view->AlertOrdList->count(), 3);
    EXPECT_EQ(view->AlertOrdList->item(0)->text(), "demo, R3, Over limit");
    EXPECT_EQ(view->AlertOrdList->item(2)->text(), "demo, R1, Insufficient cash");
    EXPECT_EQ(alerts, (QStringList{"R1_1_" + id + "=0", "R2_2_" + id + "=0", "R3_3_" + id + "=0"}));

    // The first alert is the bottom row: ticking clears its key, unticking raises it again.
    alerts.clear();
    view->AlertOrdList->item(2)->setCheckState(Qt::Checked);
    view->AlertOrdList->item(2)->setCheckState(Qt::Unchecked);
    view->AlertOrdList->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(alerts, (QStringList{"R1_1_" + id + "=1", "R1_1_" + id + "=0", "R1_1_" + id + "=1"}));
    // Closed with two rows unticked: both alerts are cleared.
    alerts.clear();
    view.reset();
    alerts.sort();
    EXPECT_EQ(alerts, (QStringList{"R2_2_" + id + "=1", "R3_3_" + id + "=1"}));
}

TEST_F(AlertViewFixture, AViewOfLaterHasKeysOfItsOwnAndNoViewIsOfferedOutsideTheDesk) {
    openView();
    const int first = view->ViewId;
    openView();
    EXPECT_NE(view->ViewId, first);
    // Outside DB-Mode nothing is offered.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    EXPECT_FALSE(view->GetIsVisible());
}

// A refusal longer than the view is as wide is drawn whole: its row wraps in the list's width
// and grows to its lines, the rows under it move down, and nothing runs past the right edge.
TEST_F(AlertViewFixture, ALongRefusalWrapsInsideTheView) {
    openView();
    view->resize(320, 240);
    view->show();
    const QString refusal = QStringLiteral(
        "Order refused: the quantity asked is over the account's trading limit for the day and "
        "over the limit of the market");
    refuse("demo", "R1", "Insufficient cash");
    refuse("U2", "R2", refusal);
    refuse("demo", "R3", "Over limit");
    QListWidget* list = view->AlertOrdList;
    ASSERT_EQ(list->count(), 3);
    ASSERT_TRUE(kx2test::waitUntil([&] { return list->visualItemRect(list->item(2)).top() > 0; }));
    const QRect room = list->viewport()->rect();
    const QFontMetrics metrics(list->font());
    int below = -1;
    for (int i = 0; i < list->count(); ++i) {
        const QRect cell = list->visualItemRect(list->item(i));
        EXPECT_LE(cell.right(), room.right()) << i;
        EXPECT_GE(cell.top(), below) << i;  // rows never overlap
        below = cell.bottom();
        // The text's lines, wrapped in the room the row leaves beside its check box.
        const QRect text = metrics.boundingRect(QRect(0, 0, cell.width() - 30, 10000),
                                                Qt::TextWordWrap, list->item(i)->text());
        EXPECT_GE(cell.height(), text.height()) << i;
    }
    const QRect longRow = list->visualItemRect(list->item(1));
    EXPECT_GE(longRow.height(), 2 * metrics.lineSpacing());
    // Drawn: ink reaches the row's second line.
    const QImage drawn = list->viewport()->grab().toImage();
    const QRect secondLine(longRow.left() + 30, longRow.top() + metrics.lineSpacing() + 2,
                           longRow.width() - 40, metrics.height() - 4);
    EXPECT_GT(kx2test::inkOnGround(drawn, secondLine), 2.0);
    view->hide();
}

TEST(EventView, InactiveAlertsOnceEachAndNewAccountsNewestOnTop) {
    ordertest::OrderEnvironment env;
    TKx2EventViewFrm view;
    view.OnGetOrderActions = [](TzubOrder*) { return QList<int>{}; };
    view.Build();
    TzubOrder held;
    held.zubOrderNo = "H1";
    held.message = "Held for approval";
    held.status = 5;
    TzubOrder pending;
    pending.zubOrderNo = "H2";
    pending.message = "Cancel asked";
    pending.status = 8;
    view.OnInacAlertOrder(TObjectRef(&held));
    view.OnInacAlertOrder(TObjectRef(&held));
    view.OnInacAlertOrder(TObjectRef(&pending));
    ASSERT_EQ(view.EventOrderList->count(), 2);
    EXPECT_EQ(view.EventOrderList->item(0)->text(), "H2:Cancel asked(*CPnd)");
    EXPECT_EQ(view.EventOrderList->item(1)->text(), "H1:Held for approval");
    TAccount account;
    account.AccountID = "A9";
    account.UserID = "U9";
    TNewOpenAccount opened;
    opened.Time = "10:15:00";
    opened.Account = &account;
    view.OnNewAccount(TObjectRef(&opened));
    ASSERT_EQ(view.EventOrderList->count(), 3);
    EXPECT_TRUE(view.EventOrderList->item(0)->text().contains("A9"));
    EXPECT_TRUE(view.EventOrderList->item(0)->text().contains("U9"));
    EXPECT_TRUE(view.EventOrderList->item(0)->text().contains("10:15:00"));
}
