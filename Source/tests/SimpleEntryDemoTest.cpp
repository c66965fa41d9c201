// The internet client's walk with the simple futures ticket: HKFE, HSI, HSIZ4 picked in its
// lists, a buy below the market sent, the order found in the order book, and the book's
// Change opening the simple ticket's own change dialog, whose new price the server takes.

#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FireChangeSimpleOrderForm.h"
#include "FormChild.h"
#include "KX2ComboBox.h"
#include "KX2SimpleEntryView.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "Kx2OrderBookFrm.h"
#include "Kx2OrderEntryControl.h"
#include "OrderActionControl.h"
#include "OrderBookFlyTreeView.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "exchOrder.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QTest>

#include <cmath>

namespace {

class SimpleEntryDemoTest : public kx2startup::DemoStartUpTest {};

// The simple ticket from the Order menu, on HSIZ4 by the cascade as the user walks it (HKFE,
// HSI, HSIZ4); null with the reason when a step fails.
TKx2SimpleEntryFrm* openOnHSIZ4(TFormMain* form, QString& failure) {
    auto* t = kx2startup::openFromOrderMenu<TKx2SimpleEntryFrm>(
        form, QStringLiteral("SimpleFutureEntry"), failure);
    if (!t)
        return nullptr;
    // Picked from the lists, as the user picks them: the exchanges are there when it opens.
    const int exchange = t->cbExchange->findText(QStringLiteral("HKFE"));
    if (exchange < 0) {
        failure = QStringLiteral("the exchanges list no HKFE: %1 items").arg(t->cbExchange->count());
        return nullptr;
    }
    t->cbExchange->setCurrentIndex(exchange);
    t->ExchangeStep();
    kx2test::waitUntil([&] { return t->cbUnderlyer->findText(QStringLiteral("HSI")) >= 0; }, 10000);
    t->cbUnderlyer->setCurrentIndex(t->cbUnderlyer->findText(QStringLiteral("HSI")));
    t->UnderlyerStep();
    if (!kx2test::waitUntil([&] { return t->SymbolItems().contains(QStringLiteral("HSIZ4")); },
                            10000)) {
        failure = QStringLiteral("HSI lists no HSIZ4: ") + t->SymbolItems().join(u',');
        return nullptr;
    }
    t->edSymbol->setSymbol(QStringLiteral("HSIZ4"));
    t->SymbolStep();
    return t;
}

TEST_F(SimpleEntryDemoTest, AnOrderOfTheSimpleTicketChangesFromTheBookInItsOwnDialog) {
    prepare("i");
    // Limits rest and fill against the published prices, as in the demo's own server.
    day.orders->bindPrices(*day.prices);
    kx2startup::AnsweredLogin login;
    QString failure, dialogKind;
    double placedPrice = 0, changedPrice = 0, target = 0;
    const auto account = [] { return TKx2BaseSessionModel::GetInstance()->GetLoginID(); };
    TKx2OrderEntryControl& control = TKx2OrderEntryControl::GetInstance();
    kx2startup::onceReadyToTrade("i", account, [&](TFormMain* form) {
        TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
        TKx2SimpleEntryFrm* t = openOnHSIZ4(form, failure);
        if (!t)
            return;
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->findItem(QStringLiteral("HSIZ4")) : nullptr;
        double bid = 0;
        kx2test::waitUntil([&] {
            return item && item->state == 1 && rt::TryStrToFloat(item->getValue(1).trimmed(), bid) &&
                   bid > 0;
        }, 10000);
        if (bid <= 0) {
            failure = QStringLiteral("HSIZ4 has no bid");
            return;
        }
        // Below the bid, so the order stays in the book to be changed.
        placedPrice = bid - 20;
        target = bid - 10;
        const QSet<QString> before = kx2startup::orderNumbers(list);
        t->edLimit->SetValue(placedPrice);
        t->edQty->SetValue(1);
        QTest::mouseClick(t->btnBuy, Qt::LeftButton);
        TzubOrder* placed = nullptr;
        kx2test::waitUntil([&] {
            for (int i = 0; i < list->getOrderCount() && !placed; ++i) {
                TzubOrder* o = list->getOrderByIndex(i);
                if (!before.contains(o->zubOrderNo) && o->status != 0 &&
                    o->ExtraAttr(QStringLiteral("Original")) == QLatin1String("SimpleEntryForm"))
                    placed = o;
            }
            return placed != nullptr;
        }, 10000);
        if (!placed) {
            failure = QStringLiteral("the simple ticket's order did not come back: ") +
                      login.questions();
            return;
        }
        const QString number = placed->zubOrderNo;
        auto* book = kx2startup::openFromOrderMenu<TKx2OrderBookFrm>(
            form, QStringLiteral("Order Book"), failure);
        if (!book)
            return;
        TOrderBookNode* node = nullptr;
        kx2test::waitUntil([&] {
            return book->View() && (node = book->View()->FindOrderNode(number)) != nullptr;
        }, 10000);
        if (!node) {
            failure = QStringLiteral("the book does not list ") + number;
            return;
        }
        control.ModalChange = false;
        book->View()->SelectNode(node);
        book->View()->ChangeBtnClick();
        kx2test::waitUntil([&] { return control.OpenChangeDialogs.value(number) != nullptr; }, 3000);
        auto* change = qobject_cast<TChangeSimpleOrderForm*>(control.OpenChangeDialogs.value(number).data());
        QDialog* opened = control.OpenChangeDialogs.value(number).data();
        dialogKind = opened ? QString::fromLatin1(opened->metaObject()->className())
                            : QStringLiteral("none");
        if (!opened) {
            failure = QStringLiteral("Change opened no dialog: ") + login.questions() + u' ' +
                      TOrderActionControl::GetInstance()->LastActionRefusal +
                      QStringLiteral(" status %1 at %2 (bid %3)")
                          .arg(placed->status)
                          .arg(placed->price)
                          .arg(bid);
            const auto record = day.orders->order(number);
            for (auto it = record.cbegin(); it != record.cend(); ++it)
                failure += QStringLiteral(" %1=%2").arg(it.key()).arg(it.value());
            return;
        }
        if (!change)
            return;
        kx2startup::renderIfAsked(change, QStringLiteral("simple-change-i"));
        change->FTicket->edLimit->SetValue(target);
        QTest::mouseClick(change->FTicket->btnBuy, Qt::LeftButton);
        kx2test::waitUntil([&] {
            TzubOrder* o = list->getOrderByOrderNum(number);
            return o && std::abs(o->price - target) < 1e-9;
        }, 10000);
        if (TzubOrder* o = list->getOrderByOrderNum(number))
            changedPrice = o->price;
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialogKind, "TChangeSimpleOrderForm");
    EXPECT_DOUBLE_EQ(changedPrice, target);
}

// "Buy MO" sends a market order at price 0, and no price band of the demo's preferences
// (5 % off the last trade for HSI) judges a price the order does not have.
TEST_F(SimpleEntryDemoTest, BuyMOSendsAMarketOrderThatNoPriceBandRefuses) {
    prepare("i");
    day.orders->bindPrices(*day.prices);
    kx2startup::AnsweredLogin login;
    QString failure;
    TzubOrder* placed = nullptr;
    double placedPrice = -1;
    int placedKind = -1;
    const auto account = [] { return TKx2BaseSessionModel::GetInstance()->GetLoginID(); };
    kx2startup::onceReadyToTrade("i", account, [&](TFormMain* form) {
        TZUBOrderBaseList* list = TOrderActionControl::GetInstance()->OrderList;
        TKx2SimpleEntryFrm* t = openOnHSIZ4(form, failure);
        if (!t)
            return;
        TsubItem* item = TsubMgr::last() ? TsubMgr::last()->findItem(QStringLiteral("HSIZ4")) : nullptr;
        kx2test::waitUntil([&] { return item && item->state == 1; }, 10000);
        if (!t->btnBuyMO->isEnabled()) {
            failure = QStringLiteral("Buy MO is disabled");
            return;
        }
        const QSet<QString> before = kx2startup::orderNumbers(list);
        t->edQty->SetValue(1);
        QTest::mouseClick(t->btnBuyMO, Qt::LeftButton);
        kx2test::waitUntil([&] {
            for (int i = 0; i < list->getOrderCount() && !placed; ++i) {
                TzubOrder* o = list->getOrderByIndex(i);
                if (!before.contains(o->zubOrderNo) && o->symbol == QLatin1String("HSIZ4"))
                    placed = o;
            }
            return placed != nullptr;
        }, 10000);
        if (!placed) {
            failure = QStringLiteral("Buy MO sent nothing: ") + login.questions();
            return;
        }
        placedKind = OrderKind(placed->instruction);
        placedPrice = placed->price;
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_FALSE(login.questions().contains(QLatin1String("deviation"))) << login.questions().toStdString();
    EXPECT_EQ(placedKind, 1);
    EXPECT_DOUBLE_EQ(placedPrice, 0);
}

// Picking contracts one after another (futures, a spread's long name, an option) fills the
// ticket's name, whole, and quote; the ticket keeps its width and its quantity field and buttons
// their places, docked or floating, and Buy and Sell each keep their own colour under the
// demo's scheme.
TEST_F(SimpleEntryDemoTest, PickingAContractMovesNoControl) {
    prepare("i");
    kx2startup::AnsweredLogin login;
    QString failure;
    QList<QRect> before, after;
    QStringList picked, moved, cut;
    QColor buy, sell;
    const auto account = [] { return TKx2BaseSessionModel::GetInstance()->GetLoginID(); };
    kx2startup::onceReadyToTrade("i", account, [&](TFormMain* form) {
        // The client's desktop docks one at start; the menu opens it when it does not.
        TKx2SimpleEntryFrm* t = nullptr;
        for (TFormChild* host : form->HostWindows())
            if (auto* docked = qobject_cast<TKx2SimpleEntryFrm*>(host->Frame()); docked && host->IsDocked())
                t = docked;
        if (!t)
            t = kx2startup::openFromOrderMenu<TKx2SimpleEntryFrm>(
                form, QStringLiteral("SimpleFutureEntry"), failure);
        if (!t)
            return;
        const auto places = [t] {
            QList<QRect> at{t->window()->geometry()};
            for (QWidget* w : {static_cast<QWidget*>(t), static_cast<QWidget*>(t->edQty),
                               static_cast<QWidget*>(t->btnBuy), static_cast<QWidget*>(t->btnSell)})
                at << QRect(w->mapTo(t->window(), QPoint(0, 0)), w->size());
            return at;
        };
        t->window()->grab();
        QCoreApplication::processEvents();
        before = places();
        failure.clear();
        t->cbExchange->setEditText(QStringLiteral("HKFE"));
        t->ExchangeStep();
        kx2test::waitUntil([&] { return t->cbUnderlyer->count() > 0; }, 10000);
        // A contract picked as the user picks it, drawn, and the controls' places read.
        const auto pick = [&](const QString& symbol) {
            const QString shown = t->lbName->text();
            t->edSymbol->setSymbol(symbol);
            t->SymbolStep();
            if (!kx2test::waitUntil(
                    [&] { return !t->lbName->text().isEmpty() && t->lbName->text() != shown; },
                    10000))
                failure = symbol + QStringLiteral(" shows no name");
            t->window()->grab();
            QCoreApplication::processEvents();
            picked << symbol + u' ' + t->lbName->text();
            if (places() != before)
                moved << symbol;
            // The name is read whole in its line.
            const int need = t->lbName->fontMetrics().horizontalAdvance(t->lbName->text());
            if (need > t->lbName->contentsRect().width())
                cut << QStringLiteral("%1 needs %2 of %3")
                           .arg(t->lbName->text())
                           .arg(need)
                           .arg(t->lbName->contentsRect().width());
        };
        // Of each underlyer the first series, a spread (the longest names) and the last series
        // listed, one after the other, as a trader goes through the lists.
        QStringList underlyers;
        for (int i = 0; i < t->cbUnderlyer->count(); ++i)
            underlyers << t->cbUnderlyer->itemText(i);
        QStringList listed;
        for (const QString& underlyer : underlyers) {
            t->cbUnderlyer->setEditText(underlyer);
            t->UnderlyerStep();
            // An underlyer of no futures lists nothing new.
            if (!kx2test::waitUntil(
                    [&] { return !t->SymbolItems().isEmpty() && t->SymbolItems() != listed; },
                    3000))
                continue;
            const QStringList items = listed = t->SymbolItems();
            QStringList picks;
            for (const QString& s : items)
                if (picks.isEmpty() || (s.contains(u'/') && !picks.join(u' ').contains(u'/')))
                    picks << s;
            if (!items.isEmpty() && !picks.contains(items.last()))
                picks << items.last();
            for (const QString& symbol : picks)
                pick(symbol);
        }
        // An option is typed: the lists hold futures only.
        pick(QStringLiteral("HHI6820L6"));
        after = places();
        // The demo's plain scheme names black for both sides' texts.
        TKeyStringList& scheme = TUserConfigMgr::GetInstance().GetSections(QStringLiteral("DefaultColor"));
        scheme.SetValue(QStringLiteral("coBuyColorFground"), QStringLiteral("clBlack"));
        scheme.SetValue(QStringLiteral("coSellColorFground"), QStringLiteral("clBlack"));
        TKx2EventMgr::GetInstance()->DispatchColorUpdate();
        const QImage image = t->grab().toImage();
        // A face is the colour most of its button is drawn in.
        const auto face = [&](QWidget* button) {
            QHash<QRgb, int> count;
            const QRect area(button->mapTo(t, QPoint(0, 0)), button->size());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    ++count[image.pixel(x, y)];
            QRgb most = 0;
            for (auto it = count.cbegin(); it != count.cend(); ++it)
                if (it.value() > count.value(most))
                    most = it.key();
            return QColor(most);
        };
        buy = face(t->btnBuy);
        sell = face(t->btnSell);
    }, failure);
    EXPECT_EQ(Kx2StartUp(), 0);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GE(picked.size(), 4) << picked.join(u'|').toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
    EXPECT_TRUE(moved.isEmpty()) << "moved after " << moved.join(u',').toStdString() << " of "
                                 << picked.join(u'|').toStdString();
    EXPECT_EQ(after, before);
    EXPECT_NE(buy.name(), sell.name());
    EXPECT_NE(buy.name(), QColor(Qt::black).name());
    EXPECT_NE(sell.name(), QColor(Qt::black).name());
}

}  // namespace
