// The internet client's trusted devices over loopback: the server's rows, one per device,
// and a Delete click that unbinds the device and takes its row off at once.
#include "Kx2ApplicationProfile.h"
#include "Kx2TrustedViewFrm.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "TrustedDeviceModel.h"
#include "UserProfile.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtStringGrid.h"
#include "zubServiceClient.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TrustedDevices, TheClientsDevicesListAndADeleteUnbindsOne) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const int savedMode = profile.Mode;
    profile.Mode = 1;
    TUserProfile::setInstance(std::make_unique<TUserProfile>(QStringLiteral("U1"), QString()));
    testpeer::OrderServerSimulator server{orderServerFixture()};
    QString error;
    // Two rows of one device (the second wins), ids that join alike ("ab"+"c", "a"+"bc"),
    // a bind time in another form, a description item without "=", names in any case.
    ASSERT_TRUE(server.loadFixtureText(
        "query LoadRememberDevice 10|U1|126|D1|137|K1|501|2026/11/02 09:15:00|25|DeviceOS=Windows 8|\n"
        "query LoadRememberDevice 10|U1|126|D1|137|K1|501|2026/12/01 10:00:00|25|DeviceOS=Windows 10,"
        "Browser=Chrome,Location=Hong Kong&#44; HK,junk|\n"
        "query LoadRememberDevice 10|U1|126|ab|137|c|501|yesterday|25|deviceos=iOS,BROWSER=Safari|\n"
        "query LoadRememberDevice 10|U1|126|a|137|bc|501|2026/10/05 08:00:00|25|Location=Kowloon|\n"
        "query LoadRememberDevice 10|U2|126|X9|137|K9|501|2026/10/05 08:00:00|25|DeviceOS=Other user|\n",
        &error))
        << error.toStdString();
    ASSERT_TRUE(server.listen());
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    its.attachClient(&client, false);
    orderITS::SetInstance(&its);
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));

    std::unique_ptr<TKX2TrustedViewFrm> view(static_cast<TKX2TrustedViewFrm*>(TKX2TrustedViewFrm().Clone()));
    view->resize(700, 400);
    view->show();
    rt::TStringGrid* grid = view->grid;
    const auto rowOf = [&](const QString& os) {
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->Cells(1, row) == os)
                return row;
        return -1;
    };
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 3; }));
    const int windows = rowOf(QStringLiteral("Windows 10"));
    ASSERT_GT(windows, 0);
    EXPECT_EQ(grid->Cells(2, windows), "Chrome");
    EXPECT_EQ(grid->Cells(3, windows), "Hong Kong");
    EXPECT_EQ(grid->Cells(4, windows), "2026-12-01");
    EXPECT_EQ(rowOf(QStringLiteral("Windows 8")), -1);
    const int ios = rowOf(QStringLiteral("iOS"));
    ASSERT_GT(ios, 0);
    EXPECT_EQ(grid->Cells(2, ios), "Safari");
    EXPECT_EQ(grid->Cells(4, ios), "yesterday");
    EXPECT_EQ(rowOf(QStringLiteral("Other user")), -1);

    // A press on one Delete and a release on another does nothing; a click on one unbinds it:
    // its row goes at once and the server hears one unbind of that device with today's date;
    // the list is not asked for again.
    const QRect button = grid->CellRect(0, windows);
    QTest::mousePress(grid, Qt::LeftButton, {}, button.center());
    QTest::mouseRelease(grid, Qt::LeftButton, {}, grid->CellRect(0, ios).center());
    EXPECT_EQ(view->RowKeys().size(), 3);
    QTest::mouseClick(grid, Qt::LeftButton, {}, button.center());
    EXPECT_LT(view->RowKeys().size(), 3);
    const QByteArray unbind = "SYSCONN|deviceaccount|10|U1|126|D1|33|" +
                              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "|5|0|";
    EXPECT_TRUE(kx2test::waitUntil([&] { return server.its().allLines().count(unbind) == 1; }))
        << server.its().allLines().join('\n').toStdString();
    const QList<QByteArray> sent = server.its().allLines();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const QByteArray& l) { return l.contains("LoadRememberDevice"); }),
              1);
    EXPECT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 2; }));
    EXPECT_EQ(rowOf(QStringLiteral("Windows 10")), -1);
    EXPECT_GT(rowOf(QStringLiteral("iOS")), 0);

    // The last remaining row shows its Delete button on screen, after a Delete and after a
    // Refresh whose empty list was painted before the server's rows came back: the window
    // shows what a fresh painting of the Action cell draws.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0, rowOf(QStringLiteral("iOS"))).center());
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 1; }));
    const auto buttonShown = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(view->winId()).toImage();
        const QRect cell = grid->CellRect(0, 1);
        const QImage fresh = grid->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect onScreen(grid->mapTo(view.get(), cell.topLeft()), cell.size());
        return screen.copy(onScreen).convertToFormat(QImage::Format_RGB32) == fresh;
    };
    EXPECT_TRUE(kx2test::waitUntil(buttonShown));
    QTest::mouseClick(view->btnRefresh, Qt::LeftButton);
    grid->repaint();
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->RowKeys().size() == 1; }));
    EXPECT_TRUE(kx2test::waitUntil(buttonShown));

    view.reset();
    TKX2TrustedDeviceModel::ResetInstance();
    orderITS::SetInstance(nullptr);
    TUserProfile::setInstance(nullptr);
    profile.Mode = savedMode;
}

// Outside i-Mode the view is not offered and there is no model to query or send.
TEST(TrustedDevices, NotOfferedOutsideTheInternetClient) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const int savedMode = profile.Mode;
    profile.Mode = 0;
    EXPECT_FALSE(TKX2TrustedViewFrm().GetIsVisible());
    EXPECT_EQ(TKX2TrustedDeviceModel::GetInstance(), nullptr);
    profile.Mode = savedMode;
}

}  // namespace
