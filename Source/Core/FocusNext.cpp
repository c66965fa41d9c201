#include "FocusNext.h"

#include <QWidget>

void FocusNext(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        if (control && control->isVisible() && control->isEnabled() &&
            control->focusPolicy() != Qt::NoFocus) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
