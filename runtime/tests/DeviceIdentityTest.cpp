/*
 * Checks two facts a machine reports about itself: its network adapter address and its time zone
 * under a Windows name.
 */
#include "TempDir.h"
#include "rtDeviceIdentity.h"

#include <gtest/gtest.h>

#include <QDateTime>

TEST(DeviceIdentity, FirstAdapterSkipsLoopbackAndEmptyAddresses) {
    kx2test::TempDir net;
    // One folder per adapter, each with an address file. All-zero addresses are passed over, and
    // the one found comes out in upper case with dashes.
    net.write("lo/address", "00:00:00:00:00:00\n");
    net.write("dummy0/address", "00:00:00:00:00:00\n");
    net.write("eth1/address", "0a:1b:2c:3d:4e:5f\n");
    net.write("wlan0/address", "11:22:33:44:55:66\n");
    EXPECT_EQ(rt::firstAdapterAddress(net.path()), "0A-1B-2C-3D-4E-5F");
    kx2test::TempDir none;
    none.write("lo/address", "00:00:00:00:00:00\n");
    EXPECT_EQ(rt::firstAdapterAddress(none.path()), "");
}

// London changes name between January and July. Hong Kong stays on standard time in July, and a
// zone without a Windows name here returns its own id.
TEST(DeviceIdentity, WindowsZoneNamesFollowDaylightSaving) {
    struct Case {
        const char* zone;
        QDateTime at;
        const char* name;
    } const cases[] = {
        {"Asia/Hong_Kong", QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC),
         "China Standard Time"},
        {"Europe/London", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC),
         "GMT Standard Time"},
        {"Europe/London", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC),
         "GMT Daylight Time"},
        {"Africa/Nairobi", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC),
         "Africa/Nairobi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::windowsTimeZoneName(c.zone, c.at), c.name) << c.zone;
}
