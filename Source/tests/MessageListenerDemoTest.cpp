// The internet client's demo day: a cash withdrawal sent as the settlement wizard sends it
// shows in Order > "Message Listener" as pending, and follows the simulated back office to
// "In Progress" and "Confirm" in the same row; opened again later, it loads the instruction
// whole.

#include "Kx2StartUp.h"
#include "TradingDay.h"

#include "Kx2MessageListenerViewFrm.h"
#include "MsgListenerModel.h"
#include "orderITS.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

namespace {

using MessageListenerDayTest = kx2day::TradingDayTest;

TEST_P(MessageListenerDayTest, AWithdrawalGoesFromPendToConfirm) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    runDay([&](TFormMain* form) {
        auto* view = open<TKx2MessageListenerViewFrm>(form, "MenuOrder", QStringLiteral("Message Listener"));
        ASSERT_NE(view, nullptr) << "Message Listener is not in the Order menu";
        orderITS* its = orderITS::GetInstance();
        ASSERT_NE(its, nullptr);
        its->SendCashWithdrawalInstruction(QStringLiteral("DEMO"), QStringLiteral("tt"), QStringLiteral("HKD"),
                                           QStringLiteral("rent"), QStringLiteral("012-345-678"),
                                           QStringLiteral("Chan Tai Man"), QStringLiteral("1 Queen's Road"),
                                           QStringLiteral("Demo Bank"), 10000);
        rt::TStringGrid* grid = view->grid;
        // The row of the withdrawal: the one message of the day, and its status (column 5).
        const auto status = [&] {
            return grid->RowCount() == 2 && !grid->Cells(0, 1).isEmpty() ? grid->Cells(5, 1) : QString();
        };
        const QString messageId = [&] {
            kx2test::waitUntil([&] { return !status().isEmpty(); }, 10000);
            return grid->Cells(0, 1);
        }();
        EXPECT_EQ(status(), QStringLiteral("Pend"));
        day.orders->internalMessageRound();
        EXPECT_TRUE(kx2test::waitUntil([&] { return status() == QLatin1String("In Progress"); }, 5000))
            << status().toStdString();
        day.orders->internalMessageRound();
        EXPECT_TRUE(kx2test::waitUntil([&] { return status() == QLatin1String("Confirm"); }, 5000))
            << status().toStdString();
        // The same message moved: no second row, the same id.
        EXPECT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(grid->Cells(0, 1), messageId);
        EXPECT_FALSE(messageId.isEmpty());

        // Opened again, the listener loads the instruction with its query: every line of it,
        // as the live record brought it.
        TMsgListenerModel& model = TMsgListenerModel::GetInstance();
        const TMsgListenerRecord* live = model.Find(messageId);
        ASSERT_NE(live, nullptr);
        const QString text = live->Text;
        EXPECT_GE(text.count(QLatin1String("#13#10")), 3) << text.toStdString();
        for (TFormChild* host : form->HostWindows())
            if (host->Frame() == view)
                host->close();
        ASSERT_TRUE(kx2test::waitUntil([&] { return model.AttachedCount() == 0; }, 5000));
        ASSERT_NE(open<TKx2MessageListenerViewFrm>(form, "MenuOrder", QStringLiteral("Message Listener")), nullptr);
        ASSERT_TRUE(kx2test::waitUntil([&] { return model.Find(messageId) != nullptr; }, 5000));
        EXPECT_EQ(model.Find(messageId)->Text, text);
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, MessageListenerDayTest, ::testing::Values("i"),
                         [](const auto&) { return std::string("iMode"); });

}  // namespace
