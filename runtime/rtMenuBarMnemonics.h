#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAction;
class QMenuBar;

namespace rt {

// Alt and a letter as the platform's desktop gives it: a button of the view that holds the
// focus takes its own mnemonic; otherwise a menu of the bar with that letter opens. Qt sees
// the two as one ambiguous shortcut and does neither, so that any view with a "&Close" on
// the desktop would close the bar's "A&ccount" to the keyboard.
class TMenuBarMnemonics : public QObject {
public:
    // Watches the application's keys for the bar's window; goes with the bar.
    explicit TMenuBarMnemonics(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* menuOf(int key) const;
    QAbstractButton* buttonOfFocusedView(int key) const;

    QPointer<QMenuBar> m_bar;
    int m_pendingKey = 0;
};

}  // namespace rt
