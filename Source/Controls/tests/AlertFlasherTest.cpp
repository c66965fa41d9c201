// The alert flasher: one pending alert per order number, a sound every cycle while alerts
// are pending, and a flash only for views in a window of their own.

#include "Alerter.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2EventMgr.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TDispatchItem alert(const char* orderNo) {
    TDispatchItem item;
    item.text = QString::fromLatin1(orderNo);
    return item;
}

}  // namespace

TEST(AlertFlasher, PendingAlertsAreCountedByOrderNumberAndEndTheCycleWhenWithdrawn) {
    TAlertControlMgr flasher;
    QStringList played;
    QList<QPair<QWidget*, int>> flashed;
    flasher.PlaySound = [&](const QString& file) { played << file; };
    flasher.FlashWindow = [&](QWidget* w, int flags) { flashed << qMakePair(w, flags); };
    flasher.SoundFile = "error.wav";
    auto* frame = new TFrameKx2Base;
    TFormChild host(nullptr, frame);
    QWidget docked;
    flasher.ReceiveAddAlertForm(frame);
    flasher.ReceiveAddAlertForm(&docked);

    // Flash off, a sound file set: the sound repeats every cycle and nothing flashes.
    flasher.ReceiveAlertOrder(alert("O1"), false);
    flasher.ReceiveAlertOrder(alert("O1"), false);
    EXPECT_EQ(flasher.PendingCount(), 1);
    EXPECT_TRUE(flasher.Active());
    flasher.tick();
    flasher.tick();
    EXPECT_EQ(played, QStringList({"error.wav", "error.wav"}));
    EXPECT_TRUE(flashed.isEmpty());

    // Flash on: only the view in a window of its own flashes.
    flasher.FlashOn = true;
    flasher.tick();
    ASSERT_EQ(flashed.size(), 1);
    EXPECT_EQ(flashed.first(), qMakePair(static_cast<QWidget*>(&host), 1));

    // Withdrawing a number not pending changes nothing; the last one ends the cycle and
    // the flashing.
    flasher.ReceiveAlertOrder(alert("O9"), true);
    EXPECT_TRUE(flasher.Active());
    EXPECT_EQ(flasher.PendingCount(), 1);
    flasher.ReceiveAlertOrder(alert("O1"), true);
    EXPECT_FALSE(flasher.Active());
    EXPECT_EQ(flashed.last(), qMakePair(static_cast<QWidget*>(&host), 0));
    played.clear();
    flasher.tick();
    EXPECT_TRUE(played.isEmpty());

    // When the last view goes the cycle stops with alerts pending; a new alert starts it.
    flasher.ReceiveAlertOrder(alert("O2"), false);
    flasher.ReceiveRemoveAlertForm(&docked);
    EXPECT_TRUE(flasher.Active());
    flasher.ReceiveRemoveAlertForm(frame);
    EXPECT_FALSE(flasher.Active());
    flasher.ReceiveAlertOrder(alert("O3"), false);
    EXPECT_TRUE(flasher.Active());
}
