#pragma once

#include <functional>

namespace platform {

// Sounds the system beep once.
void Beep();

// For tests: while a handler is set, Beep calls it instead of sounding. An empty handler brings
// the sound back. Returns the handler it replaced.
using BeepHandler = std::function<void()>;
BeepHandler setBeepHandler(BeepHandler handler);

} // namespace platform
