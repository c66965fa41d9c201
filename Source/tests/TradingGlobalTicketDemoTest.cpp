// The global ticket of the demo days, opened from the Order menu: the account executive's
// sends a Shenzhen A-share order with the account's CCOG investor id and buys a US stock in a
// fraction of a share by value, then changes it from the book in its own dialog; the desk's
// sends a bull-and-bear group of three linked orders. The orders come back from the server.

#include "Kx2StartUp.h"

#include "AccountModel.h"
#include "ChangeGlobalOrderForm.h"
#include "Kx2OrderEntryControl.h"
#include "DemoStartUpTest.h"
#include "Kx2EventMgr.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "FormChild.h"
#include "Kx2ModelSet.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookFlyTreeView.h"
#include "DemoTickets.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The helpers of a walk with the global ticket: the orders the book holds, the add lines the
// server received, and entering and buying an order.
class GlobalOrderDemoTest : public kx2startup::DemoStartUpTest {
protected:
    TZUBOrderBaseList* list() const { return TOrderActionControl::GetInstance()->OrderList; }
    QSet<QString> known() const {
        QSet<QString> numbers;
        for (int i = 0; i < list()->getOrderCount(); ++i)
            numbers << list()->getOrderByIndex(i)->zubOrderNo;
        return numbers;
    }
    QList<TzubOrder*> newOrders(const QSet<QString>& before, const QString& symbol) const {
        QList<TzubOrder*> out;
        for (int i = 0; i < list()->getOrderCount(); ++i) {
            TzubOrder* o = list()->getOrderByIndex(i);
            if (!before.contains(o->zubOrderNo) && o->symbol == symbol)
                out << o;
        }
        return out;
    }
    QStringList addsSince(qsizetype from) const {
        QStringList out;
        const QList<QByteArray> commands = day.orders->commands();
        for (qsizetype i = from; i < commands.size(); ++i)
            if (commands.at(i).startsWith("add|"))
                out << QString::fromLatin1(commands.at(i));
        return out;
    }
    // Buy and Submit; the orders known before, and the add lines the server received until
    // the orders came back as the step expects.
    QStringList buy(TKx2GlobalOrderEntryFrm* t, QSet<QString>& before,
                    const std::function<bool()>& back) {
        before = known();
        const qsizetype from = day.orders->commands().size();
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
        kx2test::waitUntil(back, 10000);
        return addsSince(from);
    }
    static void enter(TKx2GlobalOrderEntryFrm* t, const QString& market, const QString& symbol,
                      const QString& price, const QString& qty) {
        if (!market.isEmpty())
            t->cmbMkt->setCurrentIndex(t->cmbMkt->findText(market));
        t->SetAccount(QStringLiteral("A1"));
        t->SetSymbol(symbol);
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->symbolOf(symbol) : nullptr;
        kx2test::waitUntil([&] { return item && item->state == 1; }, 5000);
        t->SetSymbol(symbol);
        t->edtPrice->setText(price);
        t->edtQty->setText(qty);
    }
};

QString tagOf(const QByteArray& line, int tag) {
    const QList<QByteArray> f = line.split('|');
    for (int i = 1; i + 1 < f.size(); ++i)
        if (f.at(i) == QByteArray::number(tag))
            return QString::fromLatin1(f.at(i + 1));
    return {};
}

TEST_F(GlobalOrderDemoTest, AnAShareWithItsCcogIdReachesTheServer) {
    prepare("ae");
    // As in the demo program: orders fill against the market-data server's prices.
    day.orders->bindPrices(*day.prices);
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList ashareLines;
    int ashareStatus = 0;
    QString ashareReason, ashareBookId, ashareNo;
    bool ashareListed = false;
    int largeBuyWidth = 0;
    kx2startup::onceReadyToTrade("ae", [] { return QStringLiteral("A1"); }, [&](TFormMain* form) {
        TKx2GlobalOrderEntryFrm* t = kx2startup::openFromOrderMenu<TKx2GlobalOrderEntryFrm>(
            form, QStringLiteral("Global Order Entry"), failure);
        if (!t)
            return;
        t->ClearAfterSubmit = false;
        // The A-share with the first of A1's CCOG ids.
        enter(t, QStringLiteral("Shenzhen A Shares"), QStringLiteral("000001"),
              QStringLiteral("11.53"), QStringLiteral("100"));
        if (!kx2test::waitUntil([&] { return t->cmbCCOGInvestorID->findText("CN0001") >= 0; },
                                5000))
            failure = QStringLiteral("A1's CCOG ids never listed (%1 items, shown: %2)")
                          .arg(t->cmbCCOGInvestorID->count())
                          .arg(t->cmbCCOGInvestorID->isVisible());
        t->cmbCCOGInvestorID->setCurrentIndex(t->cmbCCOGInvestorID->findText("CN0001"));
        QSet<QString> before;
        ashareLines = buy(t, before, [&] {
            const QList<TzubOrder*> placed = newOrders(before, "000001");
            return !placed.isEmpty() && placed.first()->status != 1;
        });
        const QList<TzubOrder*> placed = newOrders(before, "000001");
        ashareStatus = placed.isEmpty() ? 0 : placed.first()->status;
        if (!placed.isEmpty()) {
            ashareReason = day.orders->order(placed.first()->zubOrderNo).value(25);
            // The book's copy of the order, as the server sent it back.
            ashareBookId = placed.first()->GetCCOGInvestorID();
            ashareNo = placed.first()->zubOrderNo;
        }
        kx2startup::renderIfAsked(t->window(), QStringLiteral("ae-ashare-ccog"));
        // No market of the list offers bull and bear.
        enter(t, QStringLiteral("Hong Kong Stocks"), QStringLiteral("00005"),
              QStringLiteral("61.5"), QStringLiteral("400"));
        if (t->FOrderTypeKeys.contains(QStringLiteral("Bull & Bear")))
            failure = QStringLiteral("Hong Kong Stocks offers bull and bear");
        // A changed order entry preference reaches the open ticket when it is announced.
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("EntryFontSize"),
                                                    QStringLiteral("L"));
        TKx2EventMgr::GetInstance()->DispatchOrderEntryPrefUpdate(nullptr);
        largeBuyWidth = t->btnBuy->width();
        kx2startup::renderIfAsked(t->window(), QStringLiteral("ae-entry-font-l"));
        // The order book the user opens next lists the A-share order.
        if (failure.isEmpty() && !ashareNo.isEmpty()) {
            auto* book = kx2startup::openFromOrderMenu<TKx2OrderBookFrm>(
                form, QStringLiteral("Order Book"), failure);
            TOrderBookFlyTreeView* view = book ? book->View() : nullptr;
            ashareListed = kx2test::waitUntil(
                [&] { return view && view->FindOrderNode(ashareNo); }, 10000);
            if (TFormChild* host = book ? TFormChild::HostOf(book) : nullptr)
                kx2startup::renderIfAsked(host, QStringLiteral("ae-ashare-book"));
        }
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    EXPECT_EQ(largeBuyWidth, 90);  // the large entry font's side buttons
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(ashareLines.size(), 1) << login.questions().toStdString();
    const QByteArray ashare = ashareLines.first().toLatin1();
    EXPECT_EQ(tagOf(ashare, 20), "SZSE") << ashare.toStdString();
    EXPECT_EQ(tagOf(ashare, 0), "000001");
    EXPECT_TRUE(tagOf(ashare, 487).contains("CCOGInvestorID=CN0001")) << ashare.toStdString();
    EXPECT_EQ(ashareBookId, "CN0001");
    EXPECT_TRUE(ashareListed);
    EXPECT_EQ(ashareStatus, 3) << "the A-share buy at the ask fills: " << ashareReason.toStdString();
}

// The desk's global ticket, without the market list, offers bull and bear: a buy of 00005
// with its profit and loss legs goes out as three linked orders and comes back.
TEST_F(GlobalOrderDemoTest, ABullAndBearGroupFromTheDeskReachesTheServer) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    day.orders->bindPrices(*day.prices);
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList groupLines;
    int parentStatus = 0, legs = 0;
    QString groupStates;
    kx2startup::onceReadyToTrade("", [] { return QStringLiteral("A1"); }, [&](TFormMain* form) {
        TKx2GlobalOrderEntryFrm* t = kx2startup::openFromOrderMenu<TKx2GlobalOrderEntryFrm>(
            form, QStringLiteral("Global Order Entry"), failure);
        if (!t)
            return;
        t->ClearAfterSubmit = false;
        enter(t, QString(), QStringLiteral("00005"), QStringLiteral("61.5"), QStringLiteral("400"));
        if (!t->cbGTC->isChecked())
            QTest::mouseClick(t->cbGTC, Qt::LeftButton);
        t->cmbGTC->setCurrentIndex(int(t->FOrderTypeKeys.indexOf("Bull & Bear")));
        if (t->FOrderTypeKeys.value(t->cmbGTC->currentIndex()) != QLatin1String("Bull & Bear")) {
            failure = QStringLiteral("no bull and bear in ") + t->FOrderTypeKeys.join(u',');
            return;
        }
        t->edtProfit->setText(QStringLiteral("1"));
        t->edtLoss->setText(QStringLiteral("2"));
        QSet<QString> before;
        // The buy triggers the group; its profit and loss sells cancel each other.
        const auto readGroup = [&] {
            groupStates.clear();
            parentStatus = 0;
            legs = 0;
            for (const TzubOrder* o : newOrders(before, "00005")) {
                groupStates += QStringLiteral("%1 %2 %3 [%4]; ")
                                   .arg(o->side)
                                   .arg(o->price)
                                   .arg(o->status)
                                   .arg(o->algoCommand());
                if (o->algoCommand().contains(QLatin1String("TRIGGER=1")))
                    parentStatus = o->status;
                else if (o->side == 1 && o->algoCommand().contains(QLatin1String("OCO:")) &&
                         o->status == 1)
                    ++legs;
            }
            return parentStatus == 3 && legs == 2;
        };
        groupLines = buy(t, before, readGroup);
        readGroup();
        kx2startup::renderIfAsked(t->window(), QStringLiteral("desk-bull-and-bear"));
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(groupLines.size(), 3) << login.questions().toStdString();
    EXPECT_EQ(parentStatus, 3) << "the bull-and-bear buy at the ask fills: " << groupStates.toStdString();
    EXPECT_EQ(legs, 2);
}

// A fraction of ORCH bought by value, resting under the ask, and the order changed twice
// through the book's change action: each time the global change dialog opens on it, and its
// submit reaches the server and comes back at the new price.
TEST_F(GlobalOrderDemoTest, AUsFractionalOrderIsPlacedAndChangedFromTheBook) {
    prepare("ae");
    day.orders->bindPrices(*day.prices);
    kx2startup::AnsweredLogin login;
    QString failure;
    QStringList placedLines, changeLines, dialogKinds;
    QString orderNo;
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    kx2startup::onceReadyToTrade("ae", [] { return QStringLiteral("A1"); }, [&](TFormMain* form) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        TKx2GlobalOrderEntryFrm* t = kx2startup::openFromOrderMenu<TKx2GlobalOrderEntryFrm>(
            form, QStringLiteral("Global Order Entry"), failure);
        if (!t)
            return;
        TZUBOrderBaseList* list = service->OrderList;
        auto linesSince = [&](qsizetype from, const char* verb) {
            QStringList out;
            const QList<QByteArray> commands = day.orders->commands();
            for (qsizetype i = from; i < commands.size(); ++i)
                if (commands.at(i).startsWith(verb))
                    out << QString::fromLatin1(commands.at(i));
            return out;
        };
        t->ClearAfterSubmit = false;
        t->cmbMkt->setCurrentIndex(t->cmbMkt->findText(QStringLiteral("US Stocks")));
        t->SetAccount(QStringLiteral("A1"));
        t->SetSymbol(QStringLiteral("ORCH"));
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->symbolOf(QStringLiteral("ORCH")) : nullptr;
        kx2test::waitUntil([&] { return item && item->state == 1; }, 5000);
        t->SetSymbol(QStringLiteral("ORCH"));
        t->edtPrice->setText(QStringLiteral("140"));
        t->edtQty->setText(QStringLiteral("0"));
        if (t->FFractionalCheck->isHidden()) {
            failure = QStringLiteral("no fractional row for ORCH");
            return;
        }
        QTest::mouseClick(t->FFractionalCheck, Qt::LeftButton);
        t->FFractionalModeCombo->setCurrentIndex(0);
        t->FFractionalAmountEdit->setText(QStringLiteral("70"));
        qsizetype from = day.orders->commands().size();
        // A1's day already holds an ORCH order: the new one is the one not there before.
        QSet<TzubOrder*> earlier;
        for (int i = 0; i < list->getOrderCount(); ++i)
            earlier.insert(list->getOrderByIndex(i));
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        QTest::mouseClick(t->btnSubmit, Qt::LeftButton);
        TzubOrder* order = nullptr;
        kx2test::waitUntil([&] {
            for (int i = 0; i < list->getOrderCount(); ++i)
                if (list->getOrderByIndex(i)->symbol == QLatin1String("ORCH") && !earlier.contains(list->getOrderByIndex(i)))
                    order = list->getOrderByIndex(i);
            return order != nullptr;
        }, 10000);
        placedLines = linesSince(from, "add|");
        if (!order) {
            failure = QStringLiteral("the fractional order never came back");
            return;
        }
        orderNo = order->zubOrderNo;
        control.ModalChange = false;
        for (const char* price : {"141", "142"}) {
            from = day.orders->commands().size();
            // The book's Change at price, with the rights the book checks.
            service->ExecuteOrderAction(nullptr, order, 6);
            QDialog* d = control.OpenChangeDialogs.value(orderNo).data();
            auto* change = qobject_cast<TChangeGlobalOrderForm*>(d);
            dialogKinds << (d ? QString::fromLatin1(d->metaObject()->className()) : QStringLiteral("none"));
            if (!change)
                return;
            kx2startup::renderIfAsked(change, QStringLiteral("ae-change-fractional-%1").arg(price));
            change->FGlobalOrderEntry->edtPrice->setText(QString::fromLatin1(price));
            kx2startup::renderIfAsked(change, QStringLiteral("ae-global-change-%1").arg(price));
            QTest::mouseClick(change->FGlobalOrderEntry->btnSubmit, Qt::LeftButton);
            kx2test::waitUntil([&] { return !linesSince(from, "change|").isEmpty() &&
                                            order->price == QString::fromLatin1(price).toDouble(); },
                               10000);
            changeLines << linesSince(from, "change|");
            order = list->getOrderByOrderNum(orderNo);
            if (!order)
                return;
        }
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    control.ModalChange = true;
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(placedLines.size(), 1) << login.questions().toStdString();
    const QByteArray add = placedLines.first().toLatin1();
    EXPECT_EQ(tagOf(add, 20), "US") << add.toStdString();
    EXPECT_EQ(tagOf(add, 4).toDouble(), 0.5) << add.toStdString();
    EXPECT_TRUE(tagOf(add, 487).contains("NOTIONALAMT=70")) << add.toStdString();
    EXPECT_EQ(dialogKinds, QStringList({"TChangeGlobalOrderForm", "TChangeGlobalOrderForm"}));
    ASSERT_EQ(changeLines.size(), 2) << changeLines.join('\n').toStdString();
    EXPECT_TRUE(changeLines.at(0).contains("|" + orderNo + "|")) << changeLines.at(0).toStdString();
    EXPECT_EQ(tagOf(changeLines.at(1).toLatin1(), 3).toDouble(), 142) << changeLines.at(1).toStdString();
}

}  // namespace
