/*
 * Writes a fresh text picture of the running desk to a file on every tick of a 100 ms timer,
 * provided an environment variable names that file. Each tick reads the widgets as they stand:
 * main window state first, then the menu bar with the keys that reach its items, then the view
 * hosts and other visible windows. The menu part is recursive and hands the parent's path and keys
 * down into each sub-menu. The counter in the timer's lambda is carried from tick to tick.
 */
#include "DeskProbe.h"

#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainForm.h"
#include "Kx2ScreenLock.h"
#include "UnlockForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QStyle>
#include <QTimer>

namespace {

// Tabs separate fields and line feeds separate records in the snapshot, so neither may survive in
// a caption. The double ampersand is parked as \x01 before single ones are removed, or it would
// vanish with them: "Save && E&xit" becomes "Save & Exit".
QString plain(QString text) {
    // "&&" is a shown "&"; a single one marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text.replace(u'\t', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Keyboard navigation of a menu steps over separators, hidden items and, unless the style
// lets them be active, disabled ones.
bool reachable(const QAction* action, bool disabledActive) {
    return action->isVisible() && !action->isSeparator() && (disabledActive || action->isEnabled());
}

// 1 for an item that opens a view in a window, 2 for one that opens a view as a dialog, 0 for
// any other.
int kindOf(const QAction* action) {
    if (!action->property("Tag").isValid())
        return 0;
    // The Tag property holds the index of a registered function; an index with no function, or a
    // function without a frame, counts as kind 0.
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByIndex(action->property("Tag").toInt());
    TFrameKx2Base* frame = function ? function->GetFunctionFrame() : nullptr;
    if (!frame)
        return 0;
    return frame->GetIsDialog() ? 2 : 1;
}

void writeItems(QMenu* menu, const QString& path, const QString& keys, bool disabledActive,
                QStringList& lines) {
    int step = 0;
    for (QAction* action : menu->actions()) {
        if (!reachable(action, disabledActive))
            continue;
        ++step;
        // A menu opened by its title has no active item: the first Down picks the first. A
        // sub-menu opened with Right starts on its first item.
        QString reach = keys;
        // If a title's second reachable item is a sub-menu, the keys into it are "Down Down
        // Right"; the first item inside needs nothing more and the third adds two Downs.
        const int downs = keys.isEmpty() ? step : step - 1;
        for (int i = 0; i < downs; ++i)
            reach += QStringLiteral(" Down");
        const QString here = path + QStringLiteral(" > ") + plain(action->text());
        if (action->menu()) {
            writeItems(action->menu(), here, reach + QStringLiteral(" Right"), disabledActive,
                       lines);
            continue;
        }
        lines << QStringLiteral("item\t%1\t%2\t%3").arg(here, reach.trimmed()).arg(kindOf(action));
    }
}

QByteArray snapshot(TFormMain* form, int seq) {
    QStringList lines;
    lines << QStringLiteral("seq\t%1").arg(seq);
    lines << QStringLiteral("locked\t%1").arg(form->ScreenLock() && form->ScreenLock()->Locked());
    lines << QStringLiteral("desktop\t%1").arg(form->DesktopLoaded());
    const auto xid = [](QWidget* window) { return QString::number(quint64(window->winId())); };
    lines << QStringLiteral("main\t%1\t%2").arg(xid(form), plain(form->windowTitle()));
    if (QWidget* modal = QApplication::activeModalWidget())
        lines << QStringLiteral("modal\t%1\t%2\t%3")
                     .arg(xid(modal), modal->objectName(), plain(modal->windowTitle()));
    if (QWidget* popup = QApplication::activePopupWidget())
        lines << QStringLiteral("popup\t%1\t%2").arg(xid(popup), plain(popup->windowTitle()));
    QMenuBar* bar = form->menuBar();
    const bool disabledActive = bar->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled);
    for (QAction* top : bar->actions()) {
        if (!top->isVisible() || top->isSeparator())
            continue;
        // A title with an empty rectangle offers no point to click, so it and its items are left
        // out.
        const QRect place = bar->actionGeometry(top);
        if (place.isEmpty())
            continue;
        const QPoint centre = bar->mapToGlobal(place.center());
        lines << QStringLiteral("top\t%1\t%2\t%3")
                     .arg(plain(top->text()))
                     .arg(centre.x())
                     .arg(centre.y());
        // The Windows menu lists the open windows, not the views to open.
        if (top->menu() && top->menu()->objectName() != QLatin1String("MenuWindow"))
            writeItems(top->menu(), plain(top->text()), QString(), disabledActive, lines);
    }
    // Hosts listed as views are remembered here to keep them from appearing again as plain
    // windows.
    QSet<QWidget*> hosts;
    for (TFormChild* host : form->HostWindows()) {
        hosts.insert(host->OuterWindow());
        lines << QStringLiteral("view\t%1\t%2\t%3")
                     .arg(host->Frame()->GetFrameName(), host->objectName())
                     .arg(host->OuterWindow()->isVisible() ? 1 : 0);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != form && top->isVisible() && !hosts.contains(top) && !qobject_cast<QMenu*>(top) &&
            top->windowType() != Qt::ToolTip)
            lines << QStringLiteral("window\t%1\t%2\t%3")
                         .arg(xid(top), top->objectName(), plain(top->windowTitle()));
    return (lines.join(u'\n') + u'\n').toUtf8();
}

}  // namespace

void DeskProbeInstall(TFormMain* form) {
    const QString file = qEnvironmentVariable("KX2_DESK_PROBE");
    if (file.isEmpty() || !form)
        return;
    // The timer is a child of the form and goes with it, so the lambda does not outlive the
    // pointer it captured.
    auto* timer = new QTimer(form);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, form, [form, file, seq = 0]() mutable {
        // QSaveFile writes to a temporary file and commit() puts it in place, so a reader meets a
        // whole snapshot, old or new. The counter moves only when the file could be opened, and
        // the first snapshot carries 1.
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(snapshot(form, ++seq));
            out.commit();
        }
    });
    timer->start();
}
