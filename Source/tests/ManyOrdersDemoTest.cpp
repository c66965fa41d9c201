// The desk's walk with the batch view: the demo's "Morning" template (A1, A2, M1-1) loaded,
// 00005 at 61.50 with multiplier 2 bought, and one order per row reaching the simulated order
// server and coming back into the order list.

#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FennickSet.h"
#include "Kx2BatchOrderEntry.h"
#include "Kx2BulkOrderEntry.h"
#include "Kx2BaseSessionModel.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class ManyOrdersDemoTest : public kx2startup::DemoStartUpTest {};

TEST_F(ManyOrdersDemoTest, TheMorningTemplateBuysOneOrderPerAccount) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    // The demo's template, where the quick start puts it.
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath() + "/BulkOrders";
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KX2_REPO_DIR "/demo/home/Documents/kx2/BulkOrders/Morning.backup"),
        folder + "/Morning.backup"));
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList accounts;
    const auto account = [] { return QStringLiteral("A1"); };
    kx2startup::onceReadyToTrade(
        "", account,
        [&](TFormMain* form) {
            TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
            auto* batch = kx2startup::openFromOrderMenu<TBatchOrderEntryFrm>(
                form, QStringLiteral("Batch Order Entry"), failure);
            if (!batch)
                return;
            if (batch->orderFileComboBox->findText("Morning") < 0) {
                failure = QStringLiteral("no Morning template is listed");
                return;
            }
            batch->orderFileComboBox->setEditText("Morning");
            batch->orderFileComboBoxSelect();
            if (batch->RowCount() != 3) {
                failure = QStringLiteral("Morning gave %1 rows").arg(batch->RowCount());
                return;
            }
            batch->symbolEdit->setSymbol("00005");
            batch->SymbolExit();
            kx2test::waitUntil(
                [&] { return batch->SymbolItem() && batch->SymbolItem()->state != 0; }, 10000);
            batch->priceEdit->SetValue(61.50);
            batch->multiplierEdit->setText("2");
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(batch->buyBtn, Qt::LeftButton);
            kx2test::waitUntil(
                [&] {
                    accounts.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        if (!before.contains(o->zubOrderNo) && o->symbol == QLatin1String("00005"))
                            accounts << o->account + u':' + QString::number(o->qty);
                    }
                    return accounts.size() == 3;
                },
                15000);
            if (accounts.size() != 3)
                failure = QStringLiteral("orders back: ") + accounts.join(u',') + u' ' +
                          login.questions();
            kx2startup::renderIfAsked(batch, QStringLiteral("batch-db"));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    accounts.sort();
    // The template's base quantities, twice each.
    EXPECT_EQ(accounts, QStringList({"A1:2000", "A2:1000", "M1-1:4000"}));
}

TEST_F(ManyOrdersDemoTest, TheBasketGoesAsOneGroup) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    // The seed basket, where the quick start puts it: under the run folder.
    QDir().mkpath(QDir::current().filePath("BulkEntry/BulkOrders"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/BulkEntry/BulkOrders/Basket.backup"),
                            QDir::current().filePath("BulkEntry/BulkOrders/Basket.backup")));
    kx2startup::AnsweredLogin login;
    QString failure, group;
    QStringList groups;
    kx2startup::onceReadyToTrade(
        "", [] { return QStringLiteral("A1"); },
        [&](TFormMain* form) {
            TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
            auto* bulk = kx2startup::openFromOrderMenu<TBulkOrderEntryFrm>(
                form, QStringLiteral("Bulk Order Entry"), failure);
            if (!bulk)
                return;
            bulk->orderFileComboBox->setEditText("Basket");
            bulk->loadBtnClick();
            if (bulk->RowCount() != 3) {
                failure = QStringLiteral("Basket gave %1 rows").arg(bulk->RowCount());
                return;
            }
            bulk->SelectAllNodes();
            const QSet<QString> before = kx2startup::orderNumbers(list);
            QTest::mouseClick(bulk->sendGroupBtn, Qt::LeftButton);
            group = QStringLiteral("BulkOrderGroupID=") + bulk->LastGroupId();
            kx2test::waitUntil(
                [&] {
                    groups.clear();
                    for (int i = 0; i < list->getOrderCount(); ++i) {
                        TzubOrder* o = list->getOrderByIndex(i);
                        if (!before.contains(o->zubOrderNo))
                            groups << o->extraAttrs.filter(QStringLiteral("BulkOrderGroupID="))
                                          .join(u',');
                    }
                    return groups.size() == 3;
                },
                15000);
            if (groups.size() != 3)
                failure = QStringLiteral("orders back: %1 ").arg(groups.size()) + login.questions();
            kx2startup::renderIfAsked(bulk, QStringLiteral("bulk-db"));
        },
        failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Every order of the Send carries the one group id back from the server.
    EXPECT_EQ(groups, QStringList({group, group, group}));
}

}  // namespace
