#pragma once

class QKeyEvent;

namespace platform {

// The key events' arguments: the virtual-key code of the key (65 for A, 13 for Enter,
// 17 for Ctrl, ...; 0 for a key without one) and the modifier state (1 Shift, 2 Ctrl, 4 Alt,
// added together).
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

int virtualKeyCode(const QKeyEvent *event);
int shiftState(const QKeyEvent *event);

} // namespace platform
