#pragma once

// One step of a start-up test that works in a view opened from a menu of the main window.

#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "StartUpRun.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

#include <functional>

namespace kx2startup {

// Waits for the main window with its desktop and models, opens the view of the menu item
// once, then hands the open view to `work` on every step until it answers true. The window
// closes (and the step ends) when the menu lacks the item or after a minute; `opened` says
// whether the item was there.
template <class View>
std::function<bool()> menuViewStep(const QString& menu, const QString& caption, bool& opened,
                                   std::function<bool(TFormMain*, View*)> work) {
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    return [=, &opened]() {
        TFormMain* form = visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 60000) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        for (TFormChild* host : form->HostWindows())
            if (auto* view = qobject_cast<View*>(host->Frame()))
                return work(form, view);
        if (opened)
            return false;
        for (QAction* item : form->TopMenu(menu)->actions())
            if (item->isVisible() && item->text().remove(u'&') == caption) {
                opened = true;
                item->trigger();
                return false;
            }
        form->close();
        return true;
    };
}

}  // namespace kx2startup
