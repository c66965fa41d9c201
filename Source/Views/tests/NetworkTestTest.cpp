/*
 * Tests the ping grid of TNetworkTest, the dialog around it and the vendor variant that measures
 * by echo lines over a socket. The fixture owns the TPingInfo rows and lends raw pointers to a
 * list; a frame built on that list fills its grid and starts its measurements at once, so the rows
 * must be in place first. Results arrive later under the row's key, and tests either wait for them
 * or pass them to UpdateNetworkGrid by hand. Row 0 of the grid is the title, so list entry n
 * stands in grid row n + 1.
 */
#include "NetworkTest.h"

#include "EnvVar.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "LineServer.h"
#include "NetworkTestDialog.h"
#include "ResourceMan.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "rtPing.h"
#include "rtStringGrid.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include <atomic>

namespace {

// A host name the resolver refuses before asking anyone: its first label is too long.
const QString Unresolvable = QString(70, 'x') + QStringLiteral(".invalid");

// Builds one list entry that the caller owns. The count is the number of pings to send, so the
// test that passes 3 waits for three replies, and the timeout is held as text.
std::unique_ptr<TPingInfo> row(const QString& key, const QString& region, const QString& server,
                               const QString& host, int count = 1) {
    auto info = std::make_unique<TPingInfo>();
    info->key = key;
    info->market = region;
    info->name = server;
    info->host = host;
    info->count = count;
    info->timeOut = QStringLiteral("2000");
    return info;
}

// Gives every test its own working directory, ini file and set of singletons. These are
// process-wide, so TearDown puts the directory back and empties them.
class NetworkTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current directory belongs to the whole process; the old path is kept so that
        // TearDown can restore it before the temporary directory goes away.
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[CLIENT APP]\nConnectionMode=I\nLanguage=1\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        TResourceMan::SetInstance(nullptr);
        TKx2ConnectionManager::SetInstance(std::make_unique<TKx2ConnectionManager>());
        TVendorDDSNetworkModel::SetInstance(std::make_unique<TVendorDDSNetworkModel>());
    }
    // The singletons are taken down in the reverse of the order in which SetUp installed them, so
    // a later one never outlives an earlier one.
    void TearDown() override {
        TVendorDDSNetworkModel::SetInstance(nullptr);
        TKx2ConnectionManager::SetInstance(nullptr);
        TResourceMan::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // The list gets the raw pointer and the vector keeps the object alive. The pointer and the key
    // are read before the move, which leaves info null. Growth of the vector moves only the
    // unique_ptrs, so pointers handed out earlier stay valid.
    TPingInfo* put(std::unique_ptr<TPingInfo> info) {
        TPingInfo* raw = info.get();
        list.add(info->key, raw);
        owned.push_back(std::move(info));
        return raw;
    }

    kx2test::TempDir dir;
    // As a member this is set before SetUp runs, so the singletons are created under this locale.
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    // Declared before the list, so it is destroyed after it and the list's raw pointers stay valid
    // for as long as the list exists.
    std::vector<std::unique_ptr<TPingInfo>> owned;
    TPingList list;
    QString m_oldCurrent;
};

TEST_F(NetworkTestTest, RowsShowWaitingNullOrNoAnswerAndPingsAverage) {
    TPingInfo* local = put(row("k0", "HK", "Local", "127.0.0.1", 3));
    put(row("k1", "HK", "Nowhere", ""));
    put(row("k2", "SG", "Unknown", Unresolvable));
    list.add("k3", nullptr);  // not a measured row: left empty

    TNetworkTest frame(nullptr, &list);
    rt::TStringGrid* grid = frame.NetworkGrid;
    // Four entries and the title make five rows; the null entry takes a row too.
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(0, 0), "Region");
    EXPECT_EQ(grid->Cells(2, 0), "Network Delay(ms)");
    EXPECT_EQ(grid->Cells(0, 1), "HK");
    EXPECT_EQ(grid->Cells(1, 1), "Local");
    // An empty host is known to have no answer when the frame is built, so its text stands at
    // once, while the unresolvable host below gets N/A only after its attempt has failed.
    EXPECT_EQ(grid->Cells(2, 2), "NULL");
    EXPECT_EQ(grid->Cells(0, 4), "");
    EXPECT_TRUE(kx2test::waitUntil([&] { return grid->Cells(2, 3) == "N/A"; }));

    // A temporary handle probes whether this process may open an ICMP socket. If it may not, even
    // the loopback row ends as N/A, and the rest of the test is skipped after that has been
    // checked.
    if (!rt::TIcmpHandle().isOpen()) {
        EXPECT_TRUE(kx2test::waitUntil([&] { return grid->Cells(2, 1) == "N/A"; }));
        GTEST_SKIP() << "no ICMP socket permitted here (ping_group_range and no raw socket): "
                        "the loopback echo is not measured";
    }
    // Waits for all three echoes, so the band and the best row are read from the finished average.
    ASSERT_TRUE(kx2test::waitUntil([&] { return local->replies == 3; }));
    EXPECT_EQ(grid->Cells(2, 1), "< 50");
    EXPECT_EQ(grid->CellColor(2, 1), rt::clGreen);
    EXPECT_EQ(frame.Best(), local);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(NetworkTestTest, AverageBandsAndTheBestRowFollowTheResults) {
    // The hosts are empty, so no ping answers and the averages come only from the values passed in
    // below.
    put(row("a", "HK", "A", ""));
    put(row("b", "HK", "B", ""));
    TNetworkTest frame(nullptr, &list);
    rt::TStringGrid* grid = frame.NetworkGrid;

    frame.UpdateNetworkGrid("a", 40);
    EXPECT_EQ(frame.Best()->key, "a");
    EXPECT_EQ(grid->Row(), 1);
    // The second result makes the average (40 + 70) / 2 = 55, which moves the row from the first
    // band to the second.
    frame.UpdateNetworkGrid("a", 70);
    EXPECT_EQ(owned[0]->roundTrip, 55);
    EXPECT_EQ(grid->Cells(2, 1), "< 200");
    EXPECT_EQ(grid->CellColor(2, 1), rt::clYellow);

    frame.UpdateNetworkGrid("b", 300);
    EXPECT_EQ(frame.Best()->key, "a");
    EXPECT_EQ(grid->Cells(2, 2), "> 200");
    EXPECT_EQ(grid->CellColor(2, 2), rt::clRed);
    frame.UpdateNetworkGrid("b", -1);  // a failure after a reply changes nothing
    EXPECT_EQ(grid->Cells(2, 2), "> 200");
    frame.UpdateNetworkGrid("b", 10);
    frame.UpdateNetworkGrid("b", 10);
    frame.UpdateNetworkGrid("b", 10);  // (300 + 30) / 4 = 82 is still worse than 55
    EXPECT_EQ(frame.Best()->key, "a");
    // The sum is 330 over four replies, so the failure above was not counted. Each 0 adds to the
    // count alone: 330 / 5 = 66, then 330 / 6 = 55. A tie does not replace the best row.
    frame.UpdateNetworkGrid("b", 0);
    frame.UpdateNetworkGrid("b", 0);  // 330 / 6 = 55: not below
    EXPECT_EQ(frame.Best()->key, "a");
    frame.UpdateNetworkGrid("b", 0);  // 330 / 7 = 47
    EXPECT_EQ(frame.Best()->key, "b");
    EXPECT_EQ(grid->Row(), 2);
    // No row has this key; the test asks only that the call returns.
    frame.UpdateNetworkGrid("nokey", 1);

    // Both limits belong to the upper band: 49 is still below 50, while 50 and 200 already count
    // as the next one.
    const std::pair<int, const char*> bands[] = {
        {0, "< 50"}, {49, "< 50"}, {50, "< 200"}, {199, "< 200"}, {200, "> 200"}};
    for (const auto& [ms, text] : bands)
        EXPECT_EQ(TNetworkTest::BandText(ms), text) << ms;
}

TEST_F(NetworkTestTest, SubmitAndDoubleClickChooseTheRowAndCancelCloses) {
    put(row("k0", "HK", "Server A", ""));
    put(row("k1", "SG", "Server B", ""));
    struct Case {
        const char* button;
        int result;
        bool handlersCalled;
    };
    // Each pass builds a new dialog and frame over the same list, so nothing chosen in the first
    // pass can carry over to the second.
    for (const Case& c : {Case{"btnSubmit", QDialog::Accepted, true},
                          Case{"btnCancel", QDialog::Rejected, false}}) {
        TNetworkTestDialogForm form;
        EXPECT_EQ(form.windowTitle(), "Network Test");
        auto* frame = new TNetworkTest(nullptr, &list);
        QStringList seen;
        frame->OnServerSelected = [&](const QString& region, const QString& server) {
            seen << region << server;
        };
        frame->OnKeySelected = [&](const QString& key) { seen << key; };
        form.SetNetworkTest(frame);
        form.show();
        QTest::mouseClick(frame->NetworkGrid, Qt::LeftButton, {},
                          frame->NetworkGrid->CellRect(0, 2).center());
        // The click on the row alone sets the key; the handlers wait for a button.
        EXPECT_EQ(frame->SelectedKey, "k1");
        QTest::mouseClick(frame->findChild<QPushButton*>(c.button), Qt::LeftButton);
        EXPECT_EQ(form.result(), c.result) << c.button;
        // Both handlers write to one list, so this also checks their order: region and server come
        // first, then the key. Cancel must leave the list empty.
        const QStringList expected =
            c.handlersCalled ? QStringList{"SG", "Server B", "k1"} : QStringList{};
        EXPECT_EQ(seen, expected);
    }

    TNetworkTestDialogForm form;
    auto* frame = new TNetworkTest(nullptr, &list);
    QString key;
    frame->OnKeySelected = [&](const QString& k) { key = k; };
    form.SetNetworkTest(frame);
    form.show();
    // A double click: the first press selects the row, the second opens it.
    const QPoint cell = frame->NetworkGrid->CellRect(1, 1).center();
    QTest::mouseClick(frame->NetworkGrid, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(frame->NetworkGrid, Qt::LeftButton, {}, cell);
    EXPECT_EQ(key, "k0");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Counts the results that reach a frame, also after it is gone.
std::atomic<int> resultsAfterRelease{0};
// Switched on just before the frame is destroyed, so earlier results are not counted. It lives
// outside the frame, as does the counter, because a late call would come when the frame's own
// members are gone.
bool released = false;
// Replaces the grid update by a counter and gives the test access to the threads. Calls made while
// the base constructor runs still reach the version in TNetworkTest, as the override is not in
// place yet.
class ReleasedFrame : public TNetworkTest {
public:
    using TNetworkTest::TNetworkTest;
    void UpdateNetworkGrid(const QString&, int) override {
        if (released)
            ++resultsAfterRelease;
    }
    // The QPointers turn null when their threads are deleted, which is how the test sees that a
    // thread has ended and freed itself.
    QList<QPointer<ICMPThread>> threads() const { return m_threads; }
};

TEST_F(NetworkTestTest, PingsFinishingAfterTheFrameIsReleasedReportNowhere) {
    put(row("k0", "HK", "A", "127.0.0.1", 4));
    put(row("k1", "HK", "B", Unresolvable, 4));
    auto frame = std::make_unique<ReleasedFrame>(nullptr, &list);
    // A copy of the list is taken, because the frame's own list is gone after reset().
    const QList<QPointer<ICMPThread>> threads = frame->threads();
    ASSERT_EQ(threads.size(), 2);
    released = true;
    frame.reset();
    // The threads end by themselves and free themselves.
    EXPECT_TRUE(kx2test::waitUntil([&] {
        return std::all_of(threads.begin(), threads.end(), [](const auto& t) { return !t; });
    }));
    // Gives results that are still queued a last chance to be delivered before the counter is
    // read.
    kx2test::processEventsFor(20);
    EXPECT_EQ(resultsAfterRelease, 0);
    released = false;
}

TEST_F(NetworkTestTest, VendorFrameMarksTheFeedInUseAndShowsMeasurements) {
    // With the clock frozen, the measured delay is exactly what the test advances it by, whatever
    // the real round trip takes.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    testpeer::LineServer first, second;
    ASSERT_TRUE(first.listen());
    ASSERT_TRUE(second.listen());
    TVendorDDSNetworkModel* model = TVendorDDSNetworkModel::GetInstance();
    model->AddVendorDDS("SEHK", "VendorA", first.port(), "127.0.0.1");
    model->AddVendorDDS("SEHK", "VendorB", second.port(), "127.0.0.1");
    TSocketInstance feed("1", false, "STOCKPRCDDS", second.port(), "127.0.0.1", "STOCKPRCDDS");
    // Must be set before the frame is built, which marks the row whose port matches the feed in
    // use. The feed points to the second server, hence VendorB.
    TKx2ConnectionManager::GetInstance()->STOCKPRCDDS = &feed;

    TNetworkTestDialogForm form;
    auto* frame = new TVendorDDSNetworkTest(nullptr, &model->Targets());
    // Starts with a text no handler sends, so that an empty key received later can be told from no
    // call at all.
    QString chosenKey = "unset";
    frame->OnKeySelected = [&](const QString& key) { chosenKey = key; };
    form.SetNetworkTest(frame);
    rt::TStringGrid* grid = frame->NetworkGrid;
    EXPECT_EQ(grid->Cells(0, 0), "Server");  // the shipped text of "Res_Server"
    EXPECT_EQ(grid->Cells(1, 0), "IP");
    EXPECT_EQ(grid->ColWidths(1), 0);
    EXPECT_EQ(grid->width(), 330);
    EXPECT_EQ(frame->width(), 340);
    ASSERT_NE(frame->btnAutomation, nullptr);
    EXPECT_EQ(frame->btnAutomation->text(), "Automatic");
    // The space left over is shared out: (340 - 225 - 20) / 3 = 31 in whole numbers. Each further
    // button follows 85 pixels on, its width of 75 and a gap of 10, so they stand at 31, 116 and
    // 201.
    EXPECT_EQ(frame->btnSubmit->x(), (340 - 3 * 75 - 20) / 3);
    EXPECT_EQ(frame->btnCancel->x(), frame->btnSubmit->x() + 85);
    EXPECT_EQ(frame->btnAutomation->x(), frame->btnCancel->x() + 85);
    EXPECT_EQ(grid->Cells(0, 1), "VendorA");
    EXPECT_EQ(grid->Cells(0, 2), "VendorB(selected)");
    EXPECT_TRUE(grid->CellFont(0, 2).bold());
    EXPECT_FALSE(grid->CellFont(0, 1).bold());
    EXPECT_EQ(grid->Cells(2, 1), "...");

    // Both requests must have arrived before the clock moves; one sent after that would be
    // measured as less than 250 ms.
    ASSERT_TRUE(first.waitForLine([](int, const QByteArray& l) { return l.startsWith("echo|"); }));
    ASSERT_TRUE(second.waitForLine([](int, const QByteArray& l) { return l.startsWith("echo|"); }));
    clock.advance(250);
    first.sendLineAll("echo|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return grid->Cells(2, 1) == "> 200"; }));
    EXPECT_EQ(grid->CellColor(2, 1), rt::clRed);
    second.sendLineAll("echo|");
    ASSERT_TRUE(kx2test::waitUntil([&] { return model->Targets().at(1)->answered; }));

    form.show();
    QTest::mouseClick(frame->btnAutomation, Qt::LeftButton);
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "AutoVendorDDS"), "Y");
    // The automatic choice reports an empty key instead of that of a row.
    EXPECT_EQ(chosenKey, "");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Both took 250 ms; the first in the list is chosen.
    EXPECT_EQ(feed.port, first.port());
    // The feed is a local object, so the manager's pointer to it is dropped before it goes out of
    // scope.
    TKx2ConnectionManager::GetInstance()->STOCKPRCDDS = nullptr;
}

}  // namespace
