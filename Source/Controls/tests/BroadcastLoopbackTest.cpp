// The server-alert hub of a desk against the simulated order server: error records reach the
// alerters once, broadcasts reach the receiver of the users they name and, through the order
// feed, every other program; a reply marks a notification read only for its own id and sender.

#include "AccountTestSupport.h"
#include "AlertControl.h"
#include "BroadcastLine.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "LoopbackClient.h"
#include "MsgSenderControl.h"
#include "OrderServerSimulator.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

namespace {

// What the receiver window was told.
struct RecordingReceiver : TBroadcastReceiver {
    QStringList *texts, *ids;
    int* slides;
    bool showing = false;
    RecordingReceiver(QStringList* t, QStringList* i, int* s) : texts(t), ids(i), slides(s) {}
    void SetMessage(const QString& text) override { *texts << text; }
    void SetMessageId(const QString& id) override { *ids << id; }
    void SetSender(const QString&) override {}
    bool IsShowing() const override { return showing; }
    void SlideIn() override {
        ++*slides;
        showing = true;
    }
};

class BroadcastLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        accounts.env.services.preference = {{"CNYAcctMapExchList", "SHSE"}, {"CNYAcctSuffix", "-C"}};
        accounts.model->add("A1");
        ASSERT_TRUE(server.loadFixtureText(
            "user U1 A1\n"
            "item ERRORD_U1 0|00005|10|A1-C|13|U1|6|O1|39|1001|25|Refused|\n"));
        ASSERT_TRUE(server.listen());
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        TServerInstance* instance = manager->AddServerInstance("ZUB01");
        manager->AddZubId("U1", false, "ZUB01");
        manager->AddZubId("U1", true, "ZUB01");
        dds = kx2test::loopbackClient(instance, "ORDDDS", server.orddds().port());
        subMgr = std::make_unique<TsubMgr>(dds);
        TMsgSenderControl::GetInstance()->AddSubMgr("ZUB01_ORDDDS", subMgr.get());
        // Another program on the same feed.
        other = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", server.orddds().port(), true);
        other->SetKeepAlive(false);
        otherMgr = std::make_unique<TsubMgr>(other.get());
        dds->Connect();
        other->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return dds->GetActive() && other->GetActive(); }));
        hub = std::make_unique<TAlertControl>();
        hub->ReceiverFactory = [this] { return std::make_unique<RecordingReceiver>(&texts, &ids, &slides); };
        alerts = hub->Listen(
            [this](TObjectRef e, TObjectRef) {
                if (const TzubOrder* o = e.as<TzubOrder>())
                    alerted << o->account + u'/' + o->zubOrderNo;
            },
            this);
    }
    void TearDown() override {
        alerts.reset();
        hub.reset();
        otherMgr.reset();
        subMgr.reset();
    }
    // How many programs opened the item.
    int opened(const char* item) {
        int n = 0;
        for (const QByteArray& l : server.orddds().allLines())
            n += l.startsWith("open|") && l.contains(QByteArray("|") + item + "|");
        return n;
    }
    static QStringList broadcast(const QStringList& pairs) {
        return QStringList{"image", "broadcast"} + pairs;
    }

    accounttest::AccountEnvironment accounts;
    testpeer::OrderServerSimulator server;
    zubServiceClient* dds = nullptr;
    std::unique_ptr<TsubMgr> subMgr;
    std::unique_ptr<zubServiceClient> other;
    std::unique_ptr<TsubMgr> otherMgr;
    std::unique_ptr<TAlertControl> hub;
    TNotifyHandle alerts;
    QStringList alerted, texts, ids;
    int slides = 0;
};

}  // namespace

TEST_F(BroadcastLoopback, AnErrorRecordAlertsOnceWithoutTheAccountSuffix) {
    // The user's error item is already live when the hub subscribes: its record is an alert
    // at once, not at the next update.
    TsubItem* item = subMgr->symbolOf("ERRORD_U1");
    // (an order list listening to it, say)
    item->AddOnData(QByteArray("test"), this, [](void*) {});
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    hub->SubscribeAll();
    EXPECT_EQ(alerted, QStringList({"A1/O1"}));
    // A reconnect subscribes again: still one alert per record.
    hub->SubscribeAll();
    server.pushItem("ERRORD_U1", "6|O2|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return alerted.size() == 2; }));
    EXPECT_EQ(alerted.last(), "A1/O2");
    // Switched off, the hub drops error records.
    hub->Notifications = false;
    server.pushItem("ERRORD_U1", "6|O3|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->getValue(6) == "O3"; }));
    EXPECT_EQ(alerted.size(), 2);
    EXPECT_TRUE(hub->SubscribedItems().contains("ORVO_ERROR"));
    item->DeleteOnData(QByteArray("test"), this);
}

TEST_F(BroadcastLoopback, ABroadcastReachesTheProgramsOfTheUsersItNames) {
    hub->SubscribeAll();
    int otherHeard = 0;
    TsubItem* heard = otherMgr->symbolOf("broadcast");
    heard->AddOnData(QByteArray("test"), this, [&](void*) { ++otherHeard; });
    ASSERT_TRUE(kx2test::waitUntil([&] { return opened("broadcast") >= 2; }));
    const QString text = QString::fromUtf8("Margin call, \"today\" | 中");
    ASSERT_TRUE(SendBroadcastLine(broadcast({"13", "U2", "25", QString::fromLatin1(EncodeCharCodes("not you"))}), false));
    ASSERT_TRUE(SendBroadcastLine(broadcast({"13", "U2,U1", "25", QString::fromLatin1(EncodeCharCodes(text))}), false));
    ASSERT_TRUE(kx2test::waitUntil([&] { return texts.size() == 1 && otherHeard == 2; }));
    EXPECT_EQ(texts.first(), text);
    EXPECT_EQ(ids.first(), QString());
    // A second message while the window is up changes its text only.
    ASSERT_TRUE(SendBroadcastLine(broadcast({"13", "***", "25", QString::fromLatin1(EncodeCharCodes("second"))}), false));
    ASSERT_TRUE(kx2test::waitUntil([&] { return texts.size() == 2; }));
    EXPECT_EQ(slides, 1);
    // An account broadcast is for internet clients, not for a desk.
    ASSERT_TRUE(SendBroadcastLine(broadcast({"10", "***", "25", "#65"}), false));
    ASSERT_TRUE(kx2test::waitUntil([&] { return otherHeard == 4; }));
    EXPECT_EQ(texts.size(), 2);
    // A field holding a separator is refused: nothing goes out.
    const int relayed = server.relayed.size();
    EXPECT_FALSE(SendBroadcastLine(broadcast({"13", "U1|10|***", "25", "#65"}), false));
    EXPECT_EQ(server.relayed.size(), relayed);
    heard->DeleteOnData(QByteArray("test"), this);
}

TEST_F(BroadcastLoopback, AReplyMarksANotificationReadOnlyForItsIdAndSender) {
    TAccount* account = accounts.model->Accounts.Get("A1");
    account->RiskNotifyMsgID = "M1";
    QList<TAccount*> told;
    TNotifyHandle replies = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::REPLYBROADCASTMSG,
        [&](TObjectRef e, TObjectRef) {
            if (TAccount* a = e.as<TAccount>())
                told << a;
        },
        this);
    hub->SubscribeBroadcastReply();
    hub->SubscribeBroadcastReply();
    EXPECT_TRUE(hub->ReplySubscribed());
    ASSERT_TRUE(kx2test::waitUntil([&] { return opened("broadcast_reply") >= 1; }));
    const auto reply = [](const char* id, const char* sender) {
        return QStringList{"image", "broadcast_reply", "0", id, "74", sender, "10", "A1"};
    };
    ASSERT_TRUE(SendBroadcastLine(reply("M2", "U1"), false));
    ASSERT_TRUE(SendBroadcastLine(reply("M1", "U7"), false));
    ASSERT_TRUE(SendBroadcastLine(reply("M1", "U1"), false));
    ASSERT_TRUE(kx2test::waitUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QList<TAccount*>({account}));
    EXPECT_TRUE(account->RiskNotifyReplied);
}
