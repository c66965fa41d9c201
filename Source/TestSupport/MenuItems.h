#pragma once

// The main window's menu items of the registry's functions, and the windows a walk through
// them sees open.

#include "DrawnViewChecks.h"
#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"

#include <QAction>
#include <QHash>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>

#include <functional>

namespace kx2view {

// The item of a top menu that opens the registry's function `index`, and the path of menus
// that leads to it; the Window menu's items are its windows, not functions.
inline QAction* itemOf(TFormMain* form, int index, QString* path, bool* shown) {
    const std::function<QAction*(QMenu*, const QString&, bool)> find =
        [&](QMenu* menu, const QString& where, bool visible) -> QAction* {
        for (QAction* a : menu->actions()) {
            const QString here = where + QStringLiteral(" > ") + shownCaption(a->text());
            if (a->menu()) {
                if (QAction* inner = find(a->menu(), here, visible && a->isVisible()))
                    return inner;
            } else if (!a->isSeparator() && a->property("Tag").isValid() &&
                       a->property("Tag").toInt() == index) {
                *path = here;
                *shown = visible && a->isVisible();
                return a;
            }
        }
        return nullptr;
    };
    for (QAction* top : form->menuBar()->actions())
        if (top->menu() && top->menu()->objectName() != QLatin1String("MenuWindow"))
            if (QAction* item = find(top->menu(), shownCaption(top->text()), top->isVisible()))
                return item;
    return nullptr;
}

// Every window the walk sees: the main window's hosts and the visible top-level windows.
inline QSet<QWidget*> windowsOf(TFormMain* form) {
    QSet<QWidget*> windows;
    for (TFormChild* host : form->HostWindows())
        windows.insert(host);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != form && !qobject_cast<QMenu*>(top))
            windows.insert(top);
    return windows;
}

// The windows open for `frame`'s view before its item runs, where only one of that view may be
// open: the item then brings one forward in place of opening another.
inline QList<QPointer<TFormChild>> singleHostsOf(TFrameKx2Base* frame) {
    QList<QPointer<TFormChild>> hosts;
    if (frame && frame->GetIsSingleInstance())
        for (TFormChild* host :
             TKx2FunctionRegistry::GetInstance().GetChildFormList(frame->GetFrameName()))
            hosts << host;
    return hosts;
}

// Whether the item brought one of those windows forward: its view is the active one, and no
// other window is coming.
inline bool broughtForward(const QList<QPointer<TFormChild>>& hosts) {
    for (const QPointer<TFormChild>& host : hosts)
        if (host && host->Frame() && host->Frame()->Active)
            return true;
    return false;
}

// What the views that open a function by name pass it: the walked account and a symbol of the
// demo day.
inline QString openedWith(const QString& function, const QString& account) {
    const QString symbol = QStringLiteral("00700");
    const QHash<QString, QString> params{
        {QStringLiteral("Approve History"), QStringLiteral("1")},
        {QStringLiteral("Contract Detail"), symbol},
        {QStringLiteral("LMEDetails"), QStringLiteral("Product=,Symbol=,User=,Account=") + account},
        {QStringLiteral("PopUpEntry"),
         QStringLiteral("10=%1,0=%2,4=100,11=1").arg(account, symbol)},
        {QStringLiteral("PortfolioRiskReport"), account},
        {QStringLiteral("PositionDetail"), QStringLiteral("Symbol=") + symbol},
        {QStringLiteral("Price Alert Settings"), QStringLiteral("Symbol=") + symbol},
        {QStringLiteral("Clear Trade Info"),
         QStringLiteral("AcctID=%1,Symbol=%2").arg(account, symbol)},
        {QStringLiteral("Order Report"), QStringLiteral("ORDER_NO=1")},
        {QStringLiteral("KX2ExternalPortfolioEditor"), account}};
    return params.value(function);
}

}  // namespace kx2view
