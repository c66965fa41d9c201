#pragma once

#include <QList>

class QWidget;

// Gives the focus to the first control of the list that is showing and can take the
// focus; does nothing when none can. The entry forms move along their fields with it, so
// a hidden or disabled field is skipped.
void FocusNext(const QList<QWidget*>& controls);
