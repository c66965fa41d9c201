#pragma once

#include <QList>

class QAction;

namespace rt {

// Gives every visible item of a menu level that has no accelerator of its own ("&") one:
// the first letter or digit of its caption that no sibling uses yet, in menu order, as the
// platform's menus do by themselves. Items that already carry one keep it and reserve its
// key; separators and hidden items are left alone.
void AssignMenuHotkeys(const QList<QAction*>& items);

}  // namespace rt
