/*
 * Feeds orders, trades, exchange orders and error replies to alerters and checks which sounds,
 * boxes and dialogs come out. The fixture supplies an order environment and a sound hook that
 * records file names, but builds no alerter by itself: a test writes its preferences and client
 * settings first and then calls make(). Records enter through receiveMessage, which picks a slot
 * by record type and kind, or go straight to a dispatch slot. Results are read from the played
 * list, from Popups, from the RunMsgForm callback or from a DialogAnswerer.
 */
#include "AlertControl.h"
#include "Alerter.h"
#include "AttrObject.h"
#include "BookOrders.h"
#include "DialogAnswerer.h"
#include "exchOrder.h"
#include "FrozenClock.h"
#include "LogCapture.h"
#include "MsgForm.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "ResourceMan.h"
#include "rtLanguageModule.h"
#include "rtSound.h"
#include "ZUBDlgbox.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// An alerter whose first four slots only record what reached them.
class ProbeAlerter : public TAlerter {
public:
    // Slot names in the order they were reached. Tests compare the whole joined list, so a record
    // that reached two slots fails just like one that reached none.
    QStringList calls;
    void dispatcherrorOrder(TzubOrder*) override { calls << "error"; }
    void dispatchOrder(TzubOrder*) override { calls << "order"; }
    void dispatchTrade(TzubTrade*) override { calls << "trade"; }
};

// The caller keeps ownership; the alerter is handed only the raw pointer.
std::unique_ptr<TzubOrder> newOrder(const QString& number = QString(), int status = 0) {
    return kx2test::deskOrder(number, status);
}

class AlerterFixture : public ::testing::Test {
protected:
    // The environment comes first because the sound files are written into its directory. Four
    // bytes are enough for each file, as the hook records names instead of playing anything. It
    // keeps the bare file name, so expectations do not depend on where the directory lies.
    void SetUp() override {
        env = std::make_unique<ordertest::OrderEnvironment>(0);
        for (const char* name : {"comp.wav", "part.wav", "rej.wav", "trade.wav"})
            env->dir.write(name, "RIFF");
        m_oldHook =
            rt::setSoundHook([this](const QString& file) { played << QFileInfo(file).fileName(); });
    }
    // The alerter goes first, while the environment and the hook it works with still exist. The
    // hook captures this fixture, so the previous one must be back before the fixture dies.
    // Clearing the resource manager drops the one the language test installs.
    void TearDown() override {
        alerter.reset();
        rt::setSoundHook(m_oldHook);
        TResourceMan::SetInstance(nullptr);
        env.reset();
    }
    // Replaces any earlier alerter, so Popups starts empty and nothing is remembered as already
    // shown. Call it again after changing a setting. U1 is the login user that the ownership cases
    // for exchange errors and trades are measured against.
    void make() {
        alerter = std::make_unique<TAlerter>();
        alerter->LoginUser = "U1";
    }
    // Full path for the settings; played holds only the name, so wav("part.wav") is later matched
    // as "part.wav".
    QString wav(const char* name) const { return env->dir.filePath(name); }

    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<TAlerter> alerter;
    QStringList played;
    kx2test::LogCapture log;
    rt::SoundPlayer m_oldHook;
};

}  // namespace

// With all bits of 0x3F set, an order of kind 1 goes to the error slot and kinds 0 and 3 to the
// order slot, while a trade goes to the trade slot for both kinds tried. Clearing bit 1 silences
// order kind 0, bit 2 order kind 1 and bit 16 trade kind 0. For example 0x3F & ~2 is 0x3D, and an
// order of kind 1 then reaches nothing.
TEST_F(AlerterFixture, DispatchFollowsRecordKindAndEnabledBits) {
    struct Case {
        const char* record;
        int kind;
        quint8 mask;
        const char* reached;  // empty: nothing
    };
    const Case cases[] = {
        {"order", 0, 0x3F, "order"}, {"order", 1, 0x3F, "error"},  {"order", 3, 0x3F, "order"},
        {"order", 0, 0x3F & ~1, ""}, {"order", 1, 0x3F & ~2, ""},  {"trade", 0, 0x3F, "trade"},
        {"trade", 3, 0x3F, "trade"}, {"trade", 0, 0x3F & ~16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1 kind %2 mask %3").arg(c.record).arg(c.kind).arg(c.mask).toStdString());
        ProbeAlerter probe;
        probe.KindsEnabled = c.mask;
        auto order = newOrder("O1");
        TzubTrade trade;
        // Wrapped in QLatin1String to compare the text; a plain == on two const char* would
        // compare addresses.
        if (QLatin1String(c.record) == QLatin1String("order"))
            probe.receiveMessage(order.get(), c.kind);
        else
            probe.receiveMessage(&trade, c.kind);
        EXPECT_EQ(probe.calls.join(","), QString::fromLatin1(c.reached));
    }
}

TEST_F(AlerterFixture, CompletedOrSettledOrderLeavesTheActedOnList) {
    ProbeAlerter probe;
    QStringList acted{"O1", "O2", "O3"};
    // The alerter works on the test's own list through this pointer, so the removal shows in acted
    // directly. The list must outlive its use by the probe.
    probe.ActedOnOrders = &acted;
    // Statuses 3 and 4 take the number off the list and status 2 leaves it. Each order is a
    // temporary that dies at the end of the statement, so it is valid only during the call.
    for (const auto& [number, status] :
         {std::pair{"O1", 3}, std::pair{"O2", 4}, std::pair{"O3", 2}})
        probe.receiveMessage(newOrder(number, status).get(), 0);
    EXPECT_EQ(acted, QStringList{"O3"});
}

// A status 2 order sounds once per new filled quantity. The call made before activateErrorHandle
// is silent and does not use up the fill: 100 still sounds afterwards, 100 again is silent and 300
// sounds, which gives two entries.
TEST_F(AlerterFixture, StatusSoundsNeedErrorHandlingAndTheSessionsSource) {
    env->services.preference.insert("PartOrderSound", "Y");
    env->services.preference.insert("RejOrdSound", "Y");
    make();
    alerter->settings().partOrderSoundFile = wav("part.wav");
    alerter->settings().rejOrderSound = wav("rej.wav");
    auto order = newOrder("O1", 2);
    order->fillQty = 100;
    alerter->dispatchOrder(order.get());
    EXPECT_TRUE(played.isEmpty()) << "nothing sounds before this terminal sent a command";
    alerter->activateErrorHandle(true);
    alerter->dispatchOrder(order.get());
    alerter->dispatchOrder(order.get());  // the same fill again
    order->fillQty = 300;
    alerter->dispatchOrder(order.get());
    EXPECT_EQ(played, (QStringList{"part.wav", "part.wav"}));
    played.clear();
    // Both orders carry a fill not heard before, so only the source "I" and the exchange "MANU"
    // can be what keeps them silent.
    auto other = newOrder("O2", 2);
    other->orderSource = "I";
    other->fillQty = 5;
    alerter->dispatchOrder(other.get());
    auto manual = newOrder("O3", 2);
    manual->exchange = "MANU";
    manual->fillQty = 5;
    alerter->dispatchOrder(manual.get());
    EXPECT_TRUE(played.isEmpty());
}

// Code 2 opens a form only when the sub code is -1 and MinorAlerterPopOut is "Y"; code -6 opens
// one even with that setting off. The last two cases share order number and text, so each needs
// the fresh alerter from make() to count its own form.
TEST_F(AlerterFixture, ErrorPopUpRulesForCodeTwoAndRepeats) {
    struct Case {
        int code, sub;
        bool minor;
        int forms;
    };
    for (const Case& c : {Case{2, 0, true, 0}, Case{2, -1, false, 0}, Case{2, -1, true, 1},
                          Case{-6, 0, false, 1}}) {
        SCOPED_TRACE(
            QString("code %1 sub %2 minor %3").arg(c.code).arg(c.sub).arg(c.minor).toStdString());
        env->services.clientApp.insert("MinorAlerterPopOut", c.minor ? "Y" : "N");
        make();
        alerter->activateErrorHandle(true);
        QStringList labels;
        // Stands in for running the form modally, so the test does not block. The label and button
        // are read here, while the form is known to exist.
        alerter->RunMsgForm = [&labels](TMsgForm& form) {
            labels << form.MsgLabel->text();
            EXPECT_EQ(form.CancelBtn->text(), "OK");
            return 0;
        };
        auto order = newOrder("O9", 1);
        order->errorCode = c.code;
        order->rejectCode = c.sub;
        order->message = "Limit exceeded. Call desk";
        alerter->dispatchOrder(order.get());
        alerter->dispatchOrder(order.get());  // the same text is not shown twice
        ASSERT_EQ(labels.size(), c.forms);
        if (c.forms) {
            // The sentence break ". " turns into a line break, and the order number gets a line of
            // its own above the message.
            EXPECT_EQ(labels.first(), "Order O9:\r\nLimit exceeded\r\nCall desk");
        }
    }
}

// With PopupTime 60 and the exchange clock at 10:01:00, a fill at 10:00:01 is 59 seconds old and
// shown, while one at 10:00:00 is exactly 60 seconds old and is not. A fill 2 seconds ahead of the
// clock is still shown; one 29 minutes ahead is not.
TEST_F(AlerterFixture, CompletionPopUpKeepsToPopupTimeAndShowsOnce) {
    env->services.preference.insert("CompPopup", "Y");
    env->services.clientApp.insert("PopupTime", "60");
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(3, 1, 0)));
    // The exchange's clock, not the machine's, is what the order's exchange time is held to.
    rt::Clock::setExchangeTime(QTime(10, 1, 0));
    // A shared_ptr built with a deleter runs it even for a null pointer, so the exchange time is
    // reset on every way out of the test.
    const std::shared_ptr<void> exchangeBack(nullptr, [](void*) { rt::Clock::resetExchangeTime(); });
    make();
    struct Case {
        const char* exe;
        bool shown;
    };
    int n = 0;
    // A fill timed later in the day than the clock is one the day's list brings at login.
    for (const Case& c : {Case{"10:00:01", true}, Case{"10:00:00", false}, Case{"10:01:02", true},
                          Case{"10:30:00", false}}) {
        SCOPED_TRACE(c.exe);
        // A new number per case, because a second completion of the same order would be suppressed
        // as a repeat and hide the effect of the time.
        auto order = newOrder(QString("C%1").arg(++n), 3);
        order->fillQty = 1000;
        order->setLastTrdNum("T1");
        order->exeTime = c.exe;
        const int before = alerter->Popups.size();
        alerter->dispatchOrder(order.get());
        EXPECT_EQ(alerter->Popups.size() - before, c.shown ? 1 : 0);
    }
    // Without an exchange time the current time stands in, and a repeat is only logged.
    env->services.clientApp.insert("PopupTime", "0");
    make();
    auto order = newOrder("C9", 3);
    order->fillQty = 1000;
    order->setLastTrdNum("T1");
    alerter->dispatchOrder(order.get());
    alerter->dispatchOrder(order.get());
    EXPECT_EQ(alerter->Popups.size(), 1);
    EXPECT_TRUE(log.contains("Order C9 status is"));
    EXPECT_TRUE(
        log.contains("Order:C9 Complete pop up has been pop up before, ignore this pop up"));
    // Popups holds QPointers, which turn null when a box is deleted, so the entry is checked
    // before it is used.
    ASSERT_TRUE(alerter->Popups.first());
    EXPECT_TRUE(alerter->Popups.first()->DisplayMemo->toPlainText().contains("Order Number : C9"));
}

// Fills that come together each get a box: centred, or where the preferences place it, and
// every box still showing moves the next one down and right, so none hides another.
TEST_F(AlerterFixture, CompletionPopUpsArrivingTogetherDoNotCoverEachOther) {
    // Offsets are 28 pixels per box: placed at 40,30 the three boxes stand at 40,30, then 68,58,
    // then 96,86.
    env->services.preference.insert("CompPopup", "Y");
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed);
        if (placed) {
            env->services.preference.insert("ConfirmPopupLeft", "40");
            env->services.preference.insert("ConfirmPopupTop", "30");
        }
        make();
        QList<QPoint> places;
        // Each order gets its own number, F00 to F02 and then F10 to F12, since a repeated number
        // would open no box.
        for (int i = 0; i < 3; ++i) {
            auto order = newOrder(QString("F%1%2").arg(placed).arg(i), 3);
            order->fillQty = 400;
            order->setLastTrdNum("T1");
            alerter->dispatchOrder(order.get());
            ASSERT_EQ(alerter->Popups.size(), i + 1);
            places << alerter->Popups.last()->pos();
        }
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = alerter->Popups.first()->size();
        // The centred case allows one pixel of difference for the rounding when the width is
        // halved.
        if (placed)
            EXPECT_EQ(places.first(), QPoint(40, 30));
        else
            EXPECT_LE(std::abs(places.first().x() + size.width() / 2 - screen.center().x()), 1);
        EXPECT_EQ(places[1] - places[0], QPoint(28, 28));
        EXPECT_EQ(places[2] - places[1], QPoint(28, 28));
        // A box closed makes room: the next takes the place after the ones still showing.
        alerter->Popups[1]->close();
        QCoreApplication::processEvents();
        // Two boxes are still showing, so the offset is 2 x 28 and the new box lands at places[2].
        auto order = newOrder(QString("F%1x").arg(placed), 3);
        order->fillQty = 400;
        order->setLastTrdNum("T1");
        alerter->dispatchOrder(order.get());
        EXPECT_EQ(alerter->Popups.last()->pos(), places[2]);
        for (const QPointer<TZUBDlgbox>& box : alerter->Popups)
            if (box)
                box->close();
    }
}

// The fill and reject boxes in the user's language: every line's label, the side and the
// reject's heading from the shipped messages file and language module; English as it was.
TEST_F(AlerterFixture, PopUpsSpeakTheUsersLanguage) {
    env->services.preference.insert("CompPopup", "Y");
    env->services.clientApp.insert("RejectWarning", "Y");
    TResourceMan::SetInstance(std::make_unique<TResourceMan>(
        QStringLiteral(KX2_REPO_DIR "/Source/program/KX2Messages.xml")));
    // The expected texts are beginnings only: each stops right after the label of its last line,
    // and the average price or status that follows is not checked.
    struct Case {
        const char* language;  // Preference Language
        int locale;            // the language module's
        const char* fill;
        const char* reject;
        const char* side;
        const char* heading;
    };
    const Case cases[] = {
        {"1", 2057,
         "Order Number : F1\r\nAccount ID : A1\r\nSide : BUY\r\nSymbol : 00005\r\nQty : "
         "2,000\r\nPrice : 61.5\r\nFilled Qty : 400\r\nFilled Average Price : ",
         "Order NO. : R1\r\nAccount : A1\r\nSide : BUY\r\nSymbol : 00005\r\nQty : 2,000\r\n"
         "Price : 61.5\r\nStatus : ",
         "BUY", "Reject"},
        {"2", 3076,
         "訂單編號 : F2\r\n戶口編號 : A1\r\n買賣 : 買入\r\n股票代號 : 00005\r\n數量 : "
         "2,000\r\n價格 : 61.5\r\n成交數量 : 400\r\n成交平均價 : ",
         "訂單編號 : R2\r\n戶口 : A1\r\n買賣 : 買入\r\n股票代號 : 00005\r\n數量 : 2,000\r\n"
         "價格 : 61.5\r\n狀態 : ",
         "買入", "拒絕"},
        {"3", 2052,
         "订单编号 : F3\r\n账户编号 : A1\r\n买卖 : 买入\r\n股票代码 : 00005\r\n数量 : "
         "2,000\r\n价格 : 61.5\r\n成交数量 : 400\r\n成交平均价 : ",
         "订单编号 : R3\r\n账户 : A1\r\n买卖 : 买入\r\n股票代码 : 00005\r\n数量 : 2,000\r\n"
         "价格 : 61.5\r\n状态 : ",
         "买入", "拒绝"},
    };
    // Puts the orders, timed 10:00:05, 25 seconds in the past, recent enough for both boxes.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 30)));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Two settings must agree: the preference chooses the language of the messages, and the
        // module is loaded by locale number. Both are in place before make().
        env->services.preference.insert("Language", c.language);
        ASSERT_TRUE(rt::LoadNewResourceModule(program, c.locale));
        make();
        // A buy of 2,000 00005 at 61.5 for A1, filled 400 or refused.
        for (const int status : {3, -1}) {
            // Status 3 comes first and -1 second, which is why Popups[0] is the fill box and
            // Popups[1] the reject box below.
            auto o = newOrder((status == 3 ? "F" : "R") + QString::fromLatin1(c.language), status);
            std::tie(o->symbol, o->account, o->side, o->qty, o->price) =
                std::tuple(QStringLiteral("00005"), QStringLiteral("A1"), 0, 2000.0, 61.5);
            o->fillQty = status == 3 ? 400 : 0;
            o->setLastTrdNum("T1");
            o->orderTime = "10:00:05";
            alerter->dispatchOrder(o.get());
        }
        ASSERT_EQ(alerter->Popups.size(), 2);
        // The memo gives back bare \n between lines, so these are widened to the \r\n used in the
        // expected texts.
        const auto body = [](TZUBDlgbox* box) {
            return box->DisplayMemo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        };
        const QString fill = body(alerter->Popups[0]), reject = body(alerter->Popups[1]);
        EXPECT_TRUE(fill.startsWith(QString::fromUtf8(c.fill))) << fill.toStdString();
        EXPECT_TRUE(reject.startsWith(QString::fromUtf8(c.reject))) << reject.toStdString();
        EXPECT_EQ(alerter->Popups[0]->lbInvisible->text(), QString::fromUtf8(c.side));
        EXPECT_EQ(alerter->Popups[1]->lbInvisible->text(), QString::fromUtf8(c.heading));
        // Each box opens on its whole message: nothing below the fold.
        for (TZUBDlgbox* box : {alerter->Popups[0].data(), alerter->Popups[1].data()}) {
            // Rendering the box brings its layout up to date; before that the scroll bar's range
            // could be stale. A maximum of 0 means there is nothing to scroll to.
            box->grab();
            EXPECT_EQ(box->DisplayMemo->verticalScrollBar()->maximum(), 0) << body(box).toStdString();
        }
        for (const QPointer<TZUBDlgbox>& box : alerter->Popups)
            if (box)
                box->close();
        alerter.reset();
    }
    // The loaded module is shared by the whole program and TearDown does not reset it, so it is
    // put back here for later tests.
    rt::resetResourceModule();
}

// The order time may be a date with time or a time alone. At 10:00:30 an order from 10:00:00 is 30
// seconds old and still shown, one from 09:59:59 is not, and a text that cannot be read as a time
// gives no box.
TEST_F(AlerterFixture, RejectPopUpReadsTheOrderTimeWithItsOwnPattern) {
    env->services.clientApp.insert("RejectWarning", "Y");
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 30)));
    make();
    struct Case {
        const char* number;
        const char* time;
        bool shown;
    };
    for (const Case& c : {Case{"R1", "2026-12-17 10:00:05", true}, Case{"R2", "10:00:00", true},
                          Case{"R3", "09:59:59", false}, Case{"R4", "not a time", false}}) {
        SCOPED_TRACE(c.number);
        auto order = newOrder(c.number, -1);
        order->orderTime = c.time;
        const int before = alerter->Popups.size();
        alerter->dispatchOrder(order.get());
        EXPECT_EQ(alerter->Popups.size() - before, c.shown ? 1 : 0);
    }
    // Reading the time must not leave the default locale with a changed short date format.
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat),
              QLocale::system().dateFormat(QLocale::ShortFormat));
}

// Without SkipSubErrBySessionID an error is shown if its user is the login user or its order is on
// the acted-on list, so U2 sees P1 only through acted. With it, the session key decides alone:
// KEY1 is shown even for U2, and OTHER is hidden even for U1. The last two cases vary the
// instruction flags together with FAKFOKWarning: 0x100 with the warning off is hidden, 0x80 with
// it on is shown.
TEST_F(AlerterFixture, ExchangeErrorOwnershipAndFakFok) {
    struct Case {
        bool bySession;
        const char* sessionKey;
        const char* user;
        bool acted;
        int flags;
        bool fakFokWarning;
        bool shown;
    };
    env->session->setShortSession("KEY1");
    const Case cases[] = {
        {false, "", "U1", false, 0, false, true},
        {false, "", "U2", false, 0, false, false},
        {false, "", "U2", true, 0, false, true},
        {true, "KEY1", "U2", false, 0, false, true},
        {true, "OTHER", "U1", false, 0, false, false},
        {false, "", "U1", false, 0x100, false, false},
        {false, "", "U1", false, 0x80, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        env->services.clientApp.insert("SkipSubErrBySessionID", c.bySession ? "Y" : "N");
        env->services.preference.insert("FAKFOKWarning", c.fakFokWarning ? "Y" : "N");
        make();
        QStringList acted;
        if (c.acted)
            acted << "P1";
        alerter->ActedOnOrders = &acted;
        // Answers each dialog with OK so the test cannot hang, and is made anew per case so its
        // count starts at zero.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        TexchOrder exch;
        exch.zubOrderNo = "P1";
        exch.orderNo = "E1";
        exch.user = c.user;
        exch.setShortSessionId(c.sessionKey);
        exch.instruction = c.flags;
        exch.errorCode = -1;
        exch.status = 1;
        exch.message = "Rejected by exchange";
        alerter->receiveMessage(&exch, 0);
        EXPECT_EQ(dialogs.count(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(dialogs.lastText(), "Order P1 - Rejected by exchange");
        }
    }
}

// Mode 0 goes by the user on the trade and mode 1 by the last user of the parent order, each
// ignoring the other. Mode 2 is tried only with the order's user matching, and it sounds.
TEST_F(AlerterFixture, TradeSoundModes) {
    env->services.preference.insert("CompTradeSound", "Y");
    struct Case {
        const char* mode;
        bool byTradeUser, byOrderUser, sounds;
    };
    for (const Case& c :
         {Case{"0", false, true, false}, Case{"1", false, true, true}, Case{"0", true, false, true},
          Case{"2", false, true, true}, Case{"1", true, false, false}}) {
        SCOPED_TRACE(QString("mode %1 trade %2 order %3")
                         .arg(c.mode)
                         .arg(c.byTradeUser)
                         .arg(c.byOrderUser)
                         .toStdString());
        env->services.clientApp.insert("TradeSoundMode", c.mode);
        make();
        alerter->settings().tradeArriveSound = wav("trade.wav");
        TZUBOrderList orders;
        // The trade names only exchange order E1. The order's user is found by way of the list: E1
        // leads to P1, whose last user is U1 or U7. Both records are moved into the list, which
        // owns them from then on.
        auto parent = newOrder("P1", 2);
        parent->setLastUser(c.byOrderUser ? "U1" : "U7");
        orders.loadOrder(std::move(parent));
        auto exch = std::make_unique<TexchOrder>();
        exch->zubOrderNo = "P1";
        exch->orderNo = "E1";
        orders.loadExchOrder(std::move(exch));
        alerter->OrderList = &orders;
        TzubTrade trade;
        trade.status = 3;
        trade.exchNo = "E1";
        trade.user = c.byTradeUser ? "U1" : "U7";
        played.clear();
        alerter->dispatchTrade(&trade);
        EXPECT_EQ(played.size(), c.sounds ? 1 : 0);
    }
}

// Field 39 of the reply carries the code and field 25 the text. The reply with 110 raises no
// dialog, so the -5 one is the only text recorded, with its sentences split over lines as in the
// order error form.
TEST_F(AlerterFixture, ErrorRepliesOfTheAEClientAreShownFirst) {
    TAEAlerter ae;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    for (const char* code : {"110", "-5"}) {
        TAttrObject reply;
        reply.processCommand(QByteArray("image|error|39|") + code + "|25|Not allowed. Check|");
        ae.receiveMessage(&reply, 0);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{"Error (-5):\r\nNot allowed\r\nCheck"});
}
