#pragma once

namespace platform {

// The application-wide mouse pointer: one value over all of the program's windows, 0 for the
// shape each window chooses, 11 for the hourglass. It is a value, not a stack: whatever was set
// last holds, and setting 0 takes every override away.
class Screen
{
public:
    static constexpr int vbDefault = 0;
    static constexpr int vbHourglass = 11;

    static int MousePointer();
    // Setting the value it has already sends nothing to the window system.
    static void setMousePointer(int value);

    // How many times a pointer was sent to the window system so far (each is a request to the
    // display server), for tests and benchmarks.
    static int pointerRequests();
};

// Lets the events that are waiting run once, then returns.
void DoEvents();

} // namespace platform
