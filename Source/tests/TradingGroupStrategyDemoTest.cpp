// The group ticket of the demo day in each mode: opened from the Order menu, it takes two
// buys linked one-cancels-other, keeps them through a strategy file saved and loaded again,
// and sends them; the one priced at the ask fills and the server cancels the other.

#include "Kx2StartUp.h"

#include "AccountModel.h"
#include "DemoStartUpTest.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2GroupEntryFrm.h"
#include "Kx2ModelSet.h"
#include "DemoTickets.h"
#include "OrderActionControl.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtFileDialog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QDateTime>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

class GroupStrategyDemoTest : public kx2startup::DemoStartUpTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(GroupStrategyDemoTest, AnOcoStrategySurvivesItsFileAndOneFillCancelsTheOther) {
    prepare(GetParam());
    if (*GetParam() == 0)
        ASSERT_TRUE(addDeskDatabase());  // the rows' account is checked against it
    const bool internet = QByteArray(GetParam()) == "i";
    kx2startup::AnsweredLogin login;
    kx2test::TempDir files;
    const QString path = files.filePath(QStringLiteral("StrategyOrder.txt"));
    rt::setSaveDialogHook([&](const rt::SaveDialogRequest&) { return path; });
    rt::setOpenDialogHook([&](const rt::OpenDialogRequest&) { return path; });
    QString failure;
    int reloaded = 0;
    QString reloadedType;
    QList<int> states;
    // The internet client's account is its user.
    const auto account = [internet] {
        return internet ? TKx2BaseSessionModel::GetInstance()->GetLoginID() : QStringLiteral("A1");
    };
    kx2startup::onceReadyToTrade(GetParam(), account, [&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TKx2GroupEntryFrm* g = kx2startup::openFromOrderMenu<TKx2GroupEntryFrm>(
            form, QStringLiteral("GroupEntry"), failure);
        TZUBOrderBaseList* list = service->OrderList;
        QSet<QString> before;
        for (int i = 0; i < list->getOrderCount(); ++i)
            before << list->getOrderByIndex(i)->zubOrderNo;
        if (g) {
            // Two buys of 00005: below the ask, and at a price above it.
            for (double price : {61.4, 61.6}) {
                g->SetSymbol(QStringLiteral("00005"));
                if (!internet)
                    g->SetAccount(account());
                g->SetPrice(price);
                g->SetQuantity(400);
                g->sbtnBuyClick();
                QTest::mouseClick(g->Btn_NextOrder, Qt::LeftButton);
            }
            if (g->RowCount() != 2)
                failure = QStringLiteral("%1 rows after two Next Order: %2")
                              .arg(g->RowCount())
                              .arg(login.questions());
        }
        if (g && failure.isEmpty()) {
            kx2startup::renderIfAsked(g->window(),
                                      QStringLiteral("group-entry-") + QString::fromLatin1(GetParam()));
            QTest::mouseClick(g->GroupBtn, Qt::LeftButton);
            g->SelectStrategyType(QStringLiteral("OCO"));
            QTest::mouseClick(g->SaveBtn, Qt::LeftButton);
            g->ClearStrategy();
            QTest::mouseClick(g->LoadBtn, Qt::LeftButton);
            reloaded = g->RowCount();
            reloadedType = g->StrategyType();
            QTest::mouseClick(g->SendGroupBtn, Qt::LeftButton);
            QList<TzubOrder*> placed;
            kx2test::waitUntil(
                [&] {
                    placed.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        if (!before.contains(o->zubOrderNo) &&
                            o->algoCommand.contains(QLatin1String("OCOGroup=")))
                            placed << o;
                    }
                    return placed.size() == 2 && placed[0]->status != 1 && placed[1]->status != 1 &&
                           placed[0]->status != placed[1]->status;
                },
                15000);
            std::sort(placed.begin(), placed.end(),
                      [](const TzubOrder* a, const TzubOrder* b) { return a->price < b->price; });
            for (const TzubOrder* o : placed)
                states << o->status;
            kx2startup::renderIfAsked(g->window(), QStringLiteral("oco-") + QString::fromLatin1(GetParam()));
            if (placed.size() != 2)
                failure = QStringLiteral("%1 linked orders came back: %2")
                              .arg(placed.size())
                              .arg(login.questions());
        }
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    rt::setSaveDialogHook(nullptr);
    rt::setOpenDialogHook(nullptr);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(reloaded, 2);
    EXPECT_EQ(reloadedType, "OCO");
    // The buy below the ask was cancelled (4) when the one above it filled (3).
    EXPECT_EQ(states, QList<int>({4, 3}));
}

INSTANTIATE_TEST_SUITE_P(Modes, GroupStrategyDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             const std::string m = info.param;
                             return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
                         });

}  // namespace
