// The internet client's demo day: Tools > "Trusted Device" lists the two devices the demo
// has bound for DEMO, and a click on a device's Delete unbinds it at the order server, which
// then lists only the other.

#include "Kx2StartUp.h"
#include "TradingDay.h"

#include "Kx2TrustedViewFrm.h"
#include "rtStringGrid.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using TrustedDeviceDayTest = kx2day::TradingDayTest;

TEST_P(TrustedDeviceDayTest, DeleteUnbindsOneOfTheClientsDevices) {
    prepareDay();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    runDay([&](TFormMain* form) {
        auto* view = open<TKX2TrustedViewFrm>(form, "MenuTools", QStringLiteral("Trusted Device"));
        ASSERT_NE(view, nullptr) << "Trusted Device is not in the Tools menu";
        rt::TStringGrid* grid = view->grid;
        const auto rowOf = [&](const QString& os) {
            for (int row = 1; row < grid->RowCount(); ++row)
                if (grid->Cells(1, row) == os)
                    return row;
            return -1;
        };
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 2; }, 10000))
            << view->RowKeys().size() << " devices";
        const int windows = rowOf(QStringLiteral("Windows 11"));
        ASSERT_GT(windows, 0);
        EXPECT_GT(rowOf(QStringLiteral("iOS 18")), 0);

        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0, windows).center());
        const QByteArray unbind = "SYSCONN|deviceaccount|10|DEMO|126|DEV-7F3A|";
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                for (const QByteArray& line : day.orders->its().allLines())
                    if (line.startsWith(unbind) && line.endsWith("|5|0|"))
                        return true;
                return false;
            },
            5000));
        // The row goes at once, and a Refresh asks the server, which lists the other device only.
        EXPECT_EQ(view->RowKeys().size(), 1);
        QTest::mouseClick(view->btnRefresh, Qt::LeftButton);
        EXPECT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 1; }, 5000));
        EXPECT_EQ(rowOf(QStringLiteral("Windows 11")), -1);
        EXPECT_GT(rowOf(QStringLiteral("iOS 18")), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, TrustedDeviceDayTest, ::testing::Values("i"),
                         [](const auto&) { return std::string("iMode"); });

}  // namespace
