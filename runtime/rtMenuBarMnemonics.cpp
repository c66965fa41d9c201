/*
 * Filters the application's key events and settles Alt plus a letter or digit in two steps. The
 * shortcut override is claimed when the bar has a menu for the key, and the key press that follows
 * clicks a button of the focused view or opens that menu. m_pendingKey links the two steps.
 */
#include "rtMenuBarMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

namespace rt {

namespace {

bool isMnemonicOf(const QString& text, int key) {
    return QKeySequence::mnemonic(text) == QKeySequence(Qt::ALT | Qt::Key(key));
}

bool altLetter(const QKeyEvent* key) {
    // The modifiers must be exactly Alt, so combinations with Shift or Ctrl pass through.
    return key->modifiers() == Qt::AltModifier &&
           ((key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
            (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9));
}

}  // namespace

TMenuBarMnemonics::TMenuBarMnemonics(QMenuBar* bar) : QObject(bar), m_bar(bar) {
    // Installed on the application, the filter sees the events of every object in it, which is why
    // eventFilter first narrows by type and window.
    qApp->installEventFilter(this);
}

QAction* TMenuBarMnemonics::menuOf(int key) const {
    if (!m_bar)
        return nullptr;
    for (QAction* action : m_bar->actions())
        if (action->isVisible() && action->isEnabled() && action->menu() &&
            isMnemonicOf(action->text(), key))
            return action;
    return nullptr;
}

QAbstractButton* TMenuBarMnemonics::buttonOfFocusedView(int key) const {
    // The view is the docked window (or the floating one) around the focus.
    QWidget* view = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QDockWidget*>(w) || w->isWindow()) {
            view = w;
            break;
        }
    }
    // Reaching the bar's own window means the focus is in no dock, so no button competes with the
    // menu. m_bar is used unchecked here; eventFilter has tested it.
    if (!view || view == m_bar->window())
        return nullptr;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && isMnemonicOf(button->text(), key))
            return button;
    return nullptr;
}

bool TMenuBarMnemonics::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !m_bar ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_bar->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key with no matching menu is left to Qt's own shortcut handling.
    if (!altLetter(key) || !menuOf(key->key()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken from the shortcuts: the key comes back as a key press, decided below.
        event->accept();
        m_pendingKey = key->key();
        return true;
    }
    // Only a press whose override was claimed is handled. Clearing the key afterwards keeps the
    // same press from acting twice if it arrives again at another widget.
    if (m_pendingKey != key->key())
        return false;
    m_pendingKey = 0;
    if (QAbstractButton* button = buttonOfFocusedView(key->key()))
        button->animateClick();
    else if (QAction* menu = menuOf(key->key()))
        m_bar->setActiveAction(menu);
    return true;
}

}  // namespace rt
