#pragma once

#include <functional>

class QEventLoop;
class QWidget;

namespace rt {

// Shows the window application-modal and runs an event loop for it, kept in `running`
// while it runs, until someone quits that loop. Unlike QDialog::exec, hiding the window
// does not end the run: a form may step aside for another modal window and come back.
// False when the window was destroyed meanwhile.
bool runModal(QWidget* window, QEventLoop*& running);

// Pumps the event loop until the condition holds or the time limit (real milliseconds)
// runs out; returns the condition's last value. This is the bounded form of the old
// "process messages until ..." loops, for fixtures and waits that must not sleep.
bool processMessagesUntil(const std::function<bool()>& done, int timeoutMs);

// The program's request to end itself, from any window (a login given up, a refused
// announcement). Only a flag: the start-up reads it before it would enter the message loop,
// and quitting here would also end every modal loop still running above the caller.
void terminateApplication();
bool applicationTerminated();
void resetApplicationTerminated();  // tests

}  // namespace rt
