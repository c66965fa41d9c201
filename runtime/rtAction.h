#pragma once

#include "rtShortCut.h"

#include <QAction>
#include <QKeySequence>

#include <functional>

namespace rt {

// The Qt key sequence of a stored shortcut (a virtual key in the low byte plus modifier
// bits); an empty sequence for 0 or a key Qt has no code for.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
// The shortcut of a key press (Qt key and modifiers), the inverse of the above; the
// punctuation keys get their virtual-key codes (186-192, 219-222). 0 when the key has none.
TShortCut KeyEventToShortCut(int qtKey, Qt::KeyboardModifiers modifiers);

// A keyboard command: the action of an action list, carrying the numeric Tag that ties it to
// the shortcut tables, the category and caption the shortcut settings show, and the stored
// shortcut. Executing it calls OnExecute; with OnExecute cleared the command does nothing,
// which is how a shortcut is kept bound but silenced.
class TAction : public QAction {
    Q_OBJECT
public:
    explicit TAction(QObject* parent = nullptr, const QString& name = QString());

    int Tag = 0;
    QString Category;
    // Whether the command is offered to this user (menus and shortcut settings show only
    // offered ones). Unlike a hidden QAction it still runs, so its handler can refuse and
    // say why.
    bool Visible = true;
    std::function<void(TAction* sender)> OnExecute;

    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut shortCut);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Name() const { return objectName(); }

    // Runs the command when it is enabled; true when a handler ran.
    bool Execute();

private:
    TShortCut m_shortCut = 0;
};

}  // namespace rt
