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
#include <QMap>
#include <QFile>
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

// What the walk did with one function.
struct Walked {
    QString menu;     // where its item stands ("Account > Position View"), or "-"
    QString outcome;  // "shows data", "shows no data", "ran", or "skipped: <why>"
};
using WalkList = QMap<QString, Walked>;  // by function name

// The walked list of each mode, as the file keeps it: a section "## <mode>" and a table
// "| function | menu | outcome |".
inline QMap<QString, WalkList> readList(const QString& file) {
    QMap<QString, WalkList> lists;
    QFile text(file);
    if (!text.open(QIODevice::ReadOnly))
        return lists;
    QString mode;
    for (const QString& line : QString::fromUtf8(text.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("## "))) {
            mode = line.mid(3).trimmed();
            continue;
        }
        if (mode.isEmpty() || !line.startsWith(QLatin1String("| ")))
            continue;
        const QStringList cells = line.mid(1).split(QStringLiteral(" | "));
        if (cells.size() != 3 || cells[0].trimmed() == QLatin1String("function") ||
            cells[0].trimmed().startsWith(QLatin1String("--")))
            continue;
        QString outcome = cells[2].trimmed();
        if (outcome.endsWith(u'|'))
            outcome.chop(1);
        lists[mode].insert(cells[0].trimmed(), Walked{cells[1].trimmed(), outcome.trimmed()});
    }
    return lists;
}

}  // namespace kx2view
