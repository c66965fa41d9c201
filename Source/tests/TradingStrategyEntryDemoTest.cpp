// The strategy entry of the demo day in each mode: opened from the Order menu on the shipped
// defaults, the HSIZ4 one-cancels-other pair is monitored; its fixed prices send it at once,
// the order server fills the leg above the ask and cancels the other.

#include "Kx2StartUp.h"

#include "AccountModel.h"
#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2StrategyEntryView.h"
#include "AcctEdit.h"
#include "OrderActionControl.h"
#include "WaitUntil.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace {

class StrategyEntryDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(StrategyEntryDemoTest, TheShippedOcoPairFillsOneLegAndTheServerCancelsTheOther) {
    prepare(GetParam());
    if (*GetParam() == 0)
        ASSERT_TRUE(addDeskDatabase());
    const bool internet = QByteArray(GetParam()) == "i";
    // The living market of the demo, so that the order server trades HSIZ4 as run.sh does.
    testpeer::DemoMarket market;
    QString error;
    ASSERT_TRUE(loadDemoMarket(market, &error)) << error.toStdString();
    day.orders->bindPrices(*day.prices);
    market.bindOrders(*day.orders);
    market.start();
    // The defaults as run.sh places them under the start folder.
    QDir().mkpath(QStringLiteral("strategy/default"));
    for (const char* name : {"OAO_00005.backup", "OCO_HSIZ4.backup"})
        QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/strategy/default/") + name,
                    QStringLiteral("strategy/default/") + name);
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList names;
    QList<int> states;
    QString shown;
    const auto account = [internet] {
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("F1");
    };
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        auto* view = kx2startup::openFromOrderMenu<TKx2StrategyEntryFrm>(
            form, QStringLiteral("StrategyEntry"), failure);
        if (!view)
            return;
        for (int i = 0; i < view->cmb_strategyType->count(); ++i)
            names << view->cmb_strategyType->itemText(i);
        view->cmb_strategyType->setCurrentIndex(view->cmb_strategyType->findText("OCO_HSIZ4"));
        view->cmb_strategyTypeChange();
        // Each mode trades the pair on an account of its own.
        for (int row = 1; row <= 3; ++row) {
            auto* node = view->StrategyInfoGrid->GetNodeAtRow(row);
            if (!node || view->StrategyCell(row, "Symbol").isEmpty())
                continue;
            view->StrategyInfoGrid->SetSelection(node);
            view->StrgyInfoGridDblClick();
            view->AccountEdit->setText(account());
            QTest::mouseClick(view->btn_ok, Qt::LeftButton);
        }
        TZUBOrderBaseList* list = service->OrderList;
        QSet<QString> before;
        for (int i = 0; i < list->getOrderCount(); ++i)
            before << list->getOrderByIndex(i)->zubOrderNo;
        QTest::mouseClick(view->monitorBtn, Qt::LeftButton);
        shown = view->MonitorCell(0, "Status");
        QList<TzubOrder*> placed;
        // Both legs at rest: filled, cancelled or refused. The fill of one leg reaches the
        // book before the server's cancel of the other, which is still working (queued or
        // cancel pending) until that cancel comes back.
        const auto settled = [](const TzubOrder* o) {
            return o->status == 3 || o->status == 4 || o->status < 0;
        };
        kx2test::waitUntil(
            [&] {
                placed.clear();
                for (int i = 0; i < list->getOrderCount(); ++i) {
                    TzubOrder* o = list->getOrderByIndex(i);
                    if (!before.contains(o->zubOrderNo) &&
                        o->algoCommand().contains(QLatin1String("OCOGroup=")))
                        placed << o;
                }
                return placed.size() == 2 && settled(placed[0]) && settled(placed[1]);
            },
            15000);
        std::sort(placed.begin(), placed.end(),
                  [](const TzubOrder* a, const TzubOrder* b) { return a->price < b->price; });
        for (TzubOrder* o : placed) {
            states << o->status;
            if (o->status < 0)
                failure += QStringLiteral("refused %1 %2 (%3): %4; ")
                               .arg(o->symbol, o->account, o->algoCommand(), o->RRemark());
        }
        kx2startup::renderIfAsked(view->window(),
                                  QStringLiteral("strategy-entry-") + QString::fromLatin1(GetParam()));
        if (placed.size() != 2)
            failure = QStringLiteral("%1 linked orders came back (%2): %3")
                          .arg(placed.size())
                          .arg(view->WarningText(), login.questions());
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(names, QStringList({"OAO_00005", "OCO_HSIZ4"}));
    EXPECT_EQ(shown, "Send");
    // The buy below the market was cancelled (4) when the one above it filled (3).
    EXPECT_EQ(states, QList<int>({4, 3}));
}

INSTANTIATE_TEST_SUITE_P(Modes, StrategyEntryDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
