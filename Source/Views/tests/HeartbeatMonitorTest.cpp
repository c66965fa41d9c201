// The heartbeat monitor: one row per configured summary, red while its link is broken.
#include "Kx2HeartbeatMonFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2SummaryManager.h"
#include "rtStringGrid.h"
#include "subItem.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HeartbeatMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TKx2ApplicationProfile::GetInstance().SummaryIDList;
        TKx2SummaryManager::ResetInstance();
    }
    void TearDown() override {
        view.reset();
        TKx2ApplicationProfile::GetInstance().SummaryIDList = saved;
        TKx2SummaryManager::ResetInstance();
    }
    void configure(const QStringList& ids) { TKx2ApplicationProfile::GetInstance().SummaryIDList = ids; }
    void open() {
        view.reset(static_cast<TKx2HeartbeatMonFrm*>(TKx2HeartbeatMonFrm().Clone()));
        view->resize(415, 200);
    }
    // A summary record as the main window passes it on: the manager first, then the hub.
    static void record(const QString& key, const QString& state, const QString& countdown = {}) {
        TsubItem item;
        item.state = 1;
        item.key = key;
        item.setValue(5, state);
        if (!countdown.isEmpty())
            item.setValue(4, countdown);
        TKx2SummaryManager::GetInstance().UpdateSummary(&item);
        TKx2EventMgr::GetInstance()->DispatchHeartbeatUpdate(&item);
    }
    QString cell(int col, int row) const { return view->grid->Cells(col, row); }

    QStringList saved;
    std::unique_ptr<TKx2HeartbeatMonFrm> view;
};

TEST_F(HeartbeatMonitor, OfferedOnlyWithSummariesAndOneRowPerIdInAnyCase) {
    configure({});
    EXPECT_FALSE(TKx2HeartbeatMonFrm().GetIsVisible());
    // An id twice, in another case, and padded: one row each, in the configured order. A
    // summary the manager already knows shows at once; one not heard of waits for its record.
    configure({QStringLiteral(" HKEX "), QStringLiteral("abc"), QStringLiteral("hkex"), QStringLiteral("GW1")});
    EXPECT_TRUE(TKx2HeartbeatMonFrm().GetIsVisible());
    EXPECT_EQ(TKx2HeartbeatMonFrm::SummaryIds(), (QStringList{"HKEX", "abc", "GW1"}));
    record(QStringLiteral("SUMMARY_GW1"), QStringLiteral("Connected"));
    open();
    EXPECT_EQ(view->grid->RowCount(), 2);
    EXPECT_EQ(cell(0, 0), "Heartbeat");
    EXPECT_EQ(cell(1, 0), "State");
    EXPECT_EQ(cell(0, 1), "GW1");
    EXPECT_EQ(view->RowOf(QStringLiteral("HKEX")), -1);
    record(QStringLiteral("SUMMARY_ABC"), QStringLiteral("Logon"));
    record(QStringLiteral("SUMMARY_HKEX"), QStringLiteral("Connected"));
    record(QStringLiteral("SUMMARY_OTHER"), QStringLiteral("Connected"));  // not configured
    record(QStringLiteral("SUMMARY_hkex"), QStringLiteral("Closed"));
    EXPECT_EQ(view->grid->RowCount(), 4);
    EXPECT_EQ(view->RowOf(QStringLiteral("ABC")), 2);
    EXPECT_EQ(cell(0, 2), "abc");
    EXPECT_EQ(cell(1, 2), "Logon");
    EXPECT_EQ(cell(0, 3), "HKEX");
    EXPECT_EQ(cell(1, 3), "Closed");
    EXPECT_EQ(view->RowOf(QStringLiteral("OTHER")), -1);
}

TEST_F(HeartbeatMonitor, BrokenLinksAndSilentSummariesShowRed) {
    const struct {
        const char* state;
        bool alarm;
    } cases[] = {{"Connected", false}, {"Logon", false},    {"CLOSE", true},     {"Link cLoSed", true},
                 {"Disconnected", true}, {"LogOff by host", true}, {"Timeout", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TKx2HeartbeatMonFrm::IsAlarmState(QString::fromLatin1(c.state)), c.alarm) << c.state;
    configure({QStringLiteral("GW1")});
    open();
    record(QStringLiteral("SUMMARY_GW1"), QStringLiteral("Connected"), QStringLiteral("2"));
    const int row = view->RowOf(QStringLiteral("GW1"));
    ASSERT_EQ(row, 1);
    EXPECT_EQ(view->grid->CellColor(1, row), rt::TColor(0x8000));
    // The summary falls silent: when its countdown runs out the manager says so once.
    TKx2SummaryManager::GetInstance().OnTimer();
    TKx2SummaryManager::GetInstance().OnTimer();
    EXPECT_EQ(cell(1, row), "Timeout");
    EXPECT_EQ(view->grid->CellColor(1, row), rt::TColor(255));
    // A countdown sent as the smallest whole number is over at the first step; it never
    // steps past it.
    record(QStringLiteral("SUMMARY_GW1"), QStringLiteral("Connected"), QStringLiteral("-2147483648"));
    TKx2SummaryManager::GetInstance().OnTimer();
    EXPECT_EQ(TKx2SummaryManager::GetInstance().GetSummaryItem("GW1")->Countdown, 0);
    EXPECT_EQ(cell(1, row), "Timeout");
    // The selected state keeps its colour.
    view->grid->SelectCell(1, row);
    EXPECT_EQ(view->grid->SelectedCellColor(), rt::TColor(255));
    // Drawn whole in its cell.
    view->show();
    const QFontMetrics metrics(view->grid->font());
    EXPECT_LE(metrics.horizontalAdvance(cell(0, row)), view->grid->ColWidths(0));
}

TEST_F(HeartbeatMonitor, ADefaultHeightOfAtMostHalfTheScreen) {
    QStringList ids;
    for (int i = 0; i < 60; ++i)
        ids << QStringLiteral("S%1").arg(i);
    configure(ids);
    for (const QString& id : ids)
        record(QStringLiteral("SUMMARY_") + id, QStringLiteral("Connected"));
    open();
    EXPECT_EQ(view->grid->RowCount(), 61);
    EXPECT_LE(view->GetDefaultSize().height(), QApplication::primaryScreen()->geometry().height() / 2);
    EXPECT_EQ(view->GetDefaultSize().width(), 415);
}

}  // namespace
