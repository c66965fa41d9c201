#pragma once

#include <functional>

namespace rt {

// Pumps the event loop until the condition holds or the time limit (real milliseconds)
// runs out; returns the condition's last value. This is the bounded form of the old
// "process messages until ..." loops, for fixtures and waits that must not sleep.
bool processMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace rt
