#pragma once

// What the global ticket's units share besides the class: the profile and focus helpers of its
// keyboard and of its figures.
#include "Kx2ApplicationProfile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace globalentry {

inline QString keysClientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                          QString::fromLatin1(key));
}

inline bool keysYes(const QString& text) {
    const QString v = text.trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

inline bool usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

inline void focusSelect(QWidget* w) {
    if (!usable(w))
        return;
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

inline constexpr double kMaxEditQuantity = 2100000000.0;

}  // namespace globalentry
