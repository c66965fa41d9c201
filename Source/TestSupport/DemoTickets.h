#pragma once

#include "KX2Dialogs.h"

// Tickets in the running program of a demo day: when the program is ready to trade, and a
// ticket opened from its Order menu.

#include "DialogAnswerer.h"
#include "FormChild.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "AccountModel.h"
#include "OrderActionControl.h"
#include "RapidTradeFrame.h"
#include "rtStringGrid.h"
#include "WaitUntil.h"
#include "StartUpRun.h"
#include "orderITS.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "ZUBDlgbox.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QMenu>
#include <QSet>
#include <QTest>

#include <QDateTime>
#include <QDir>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace kx2startup {

// The demo user logs in, agrees to what the program asks before the desk, and answers every
// later question with Yes or OK; the questions stay on record.
struct AnsweredLogin {
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    }};
    std::shared_ptr<bool> agreed = std::make_shared<bool>(false);
    AnsweredLogin() {
        answerLogin();
        agreeToAnnouncements(agreed);
    }
    ~AnsweredLogin() { *agreed = true; }
    QString questions() const { return dialogs.texts().join(QLatin1String(" / ")); }
};

// With KX2_RENDER_DIR set, the widget as drawn goes to <name>.png there, to be looked at.
inline void renderIfAsked(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KX2_RENDER_DIR");
    if (widget && !dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The numbers of the orders the list holds now, so a test can tell its new one from the
// demo's fixtures of the same kind.
inline QSet<QString> orderNumbers(TZUBOrderBaseList* list) {
    QSet<QString> out;
    for (int i = 0; list && i < list->getOrderCount(); ++i)
        out << list->getOrderByIndex(i)->zubOrderNo;
    return out;
}

// The new order of the symbol and quantity (and account, unless empty) once it has filled
// within the time; null when none did.
inline TzubOrder* newFilledOrder(TZUBOrderBaseList* list, const QSet<QString>& before,
                                 const QString& symbol, double qty, const QString& account, int ms) {
    TzubOrder* placed = nullptr;
    kx2test::waitUntil(
        [&] {
            for (int i = 0; list && i < list->getOrderCount() && !placed; ++i) {
                TzubOrder* o = list->getOrderByIndex(i);
                if (!before.contains(o->zubOrderNo) && o->symbol == symbol && o->qty == qty &&
                    (account.isEmpty() || o->account == account) && o->status == 3)
                    placed = o;
            }
            return placed != nullptr;
        },
        ms);
    return placed;
}

// The alerter's completion pop-up of the account's order, once shown within the time; null
// when none. The alerters of earlier start-ups in the process keep their pop-ups, whose order
// numbers a fresh demo day gives again, so the account is matched too.
inline TZUBDlgbox* completionPopupOf(const QString& orderNo, const QString& account, int ms) {
    const QString head = QStringLiteral("Order Number : %1\nAccount ID : %2\n").arg(orderNo, account);
    TZUBDlgbox* popup = nullptr;
    kx2test::waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<TZUBDlgbox*>(w))
                    if (box->isVisible() && box->PopupMode() &&
                        box->DisplayMemo->toPlainText().startsWith(head))
                        popup = box;
            return popup != nullptr;
        },
        ms);
    return popup;
}

// The main window with its desktop and models, the order service connected with its order
// list and, for the internet and AE clients ("i", "ae"), the order-server session verified.
inline bool readyToTrade(TFormMain* form, const char* mode) {
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    const orderITS* its = orderITS::GetInstance();
    const bool session = *mode == 0 || (its && its->Verified && its->DataReady);
    return form && form->DesktopLoaded() && form->ModelSet() && form->ModelSet()->Built() &&
           service && service->Connected && service->OrderList && session;
}

// Runs the step once the program is ready to trade and the account (asked for then) may
// be traded, then closes the main window; a program not ready within a minute is closed
// too. `failure` says what went wrong, and is empty after a step that found nothing wrong.
inline void onceReadyToTrade(std::string mode, std::function<QString()> account,
                             std::function<void(TFormMain*)> step, QString& failure) {
    failure = QStringLiteral("the program never came up");
    auto running = std::make_shared<bool>(false);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    every(20, [=, &failure] {
        if (*running)
            return false;
        TFormMain* form = visibleMainForm();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!readyToTrade(form, mode.c_str())) {
            if (timedOut && form)
                form->close();
            return timedOut;
        }
        *running = true;
        failure.clear();
        const QString id = account();
        // The accounts arrive on their own feed after the order session is up.
        if (kx2test::waitUntil(
                [&] {
                    TAccountModel* accounts = TAccountModel::GetInstance();
                    return accounts && accounts->CanAccessAccount(id);
                },
                10000))
            step(form);
        else
            failure = QStringLiteral("account %1 never arrived").arg(id);
        form->close();
        return true;
    });
}

// Opens a ticket from the Order menu by the caption its registered view gives, and returns
// the new one beside those the desktop already holds.

template <typename Frame>
Frame* openFromOrderMenu(TFormMain* form, const QString& frameName, QString& failure) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(frameName);
    TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
    if (!prototype) {
        failure = QStringLiteral("no view \"%1\" is registered").arg(frameName);
        return nullptr;
    }
    QSet<TFrameKx2Base*> before;
    for (TFormChild* host : form->HostWindows())
        before << host->Frame();
    QAction* item = nullptr;
    for (QAction* a : form->TopMenu(QStringLiteral("MenuOrder"))->actions())
        if (!item && a->text().remove(u'&') == prototype->GetMenuCaption())
            item = a;
    if (!item) {
        failure = QStringLiteral("the Order menu offers no \"%1\"").arg(prototype->GetMenuCaption());
        return nullptr;
    }
    // A book asks for its caption as it opens: a test that answers it gives its own; any
    // other is taken as a user who confirms the box with no caption (a cancelled box opens
    // nothing).
    const auto answer = KX2SetInputQueryHook(nullptr);
    KX2SetInputQueryHook(answer ? answer : KX2InputQueryHook([](QDialog&, QLineEdit&) {
        return int(QDialog::Accepted);
    }));
    item->trigger();
    KX2SetInputQueryHook(answer);
    for (TFormChild* host : form->HostWindows())
        if (auto* ticket = qobject_cast<Frame*>(host->Frame()))
            if (!before.contains(ticket))
                return ticket;
    failure = QStringLiteral("\"%1\" opened no new %2").arg(prototype->GetMenuCaption(), frameName);
    return nullptr;
}

// The slot of a price among the rows a click-and-trade ladder shows; -1 when it shows none.
inline int ladderSlotOf(const TFrRapidTrade* grid, double price) {
    const int first = grid->AnchorIndex() - grid->AnchorRow();
    for (int s = 0; s < grid->VisibleCount(); ++s) {
        const int i = first + s;
        if (i >= 0 && i < int(grid->Merged().size()) &&
            std::fabs(grid->Merged()[size_t(i)].price - price) < 1e-6)
            return s;
    }
    return -1;
}

// A click on a cell of the ladder, as the trader sends there (twice where the ladder sends on
// a double click).
inline void clickLadderCell(TFrRapidTrade* grid, const QPoint& cell) {
    const QRect rect = grid->GridPriceDepth->CellRect(cell.x(), cell.y());
    QTest::mouseClick(grid->GridPriceDepth, Qt::LeftButton, {}, rect.center());
    if (grid->CopyPriceDoubleClick()) {
        QTest::mouseDClick(grid->GridPriceDepth, Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(grid->GridPriceDepth, Qt::LeftButton, {}, rect.center());
    }
}

}  // namespace kx2startup
