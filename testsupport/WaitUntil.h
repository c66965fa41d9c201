#pragma once

#include <functional>

namespace kx2test {

// Runs the Qt event loop until the predicate holds or the deadline passes; returns the
// predicate's last value. Tests wait with this, never with a sleep.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Runs the event loop for about the given time, to let queued work settle.
void processEventsFor(int ms);

}  // namespace kx2test
