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
    static void setMousePointer(int value);
};

// Lets the events that are waiting run once, then returns.
void DoEvents();

} // namespace platform
