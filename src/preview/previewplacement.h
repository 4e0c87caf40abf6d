#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the preview goes when it has no place of the user's own. Every rectangle is a frame (the
// window manager's title bar and borders counted) in the screen's logical pixels.
struct PreviewRoom
{
    QRect screen; // the room the main window's screen has for windows: its available geometry
    QRect mainWindow; // the main window's frame
    QRect controls; // the main window's panel of controls, its Rename and Exit buttons among them
    QSize wanted; // the preview's frame at the size it asks for
    QSize least; // the smallest frame worth putting beside the main window
};

// The preview's frame: beside the main window where the screen has room for at least `least`
// there, trying the right, the left, below and above in that order; there it is level with the
// main window's top or left edge as far as the screen allows. Where no side has that room (a
// maximized main window, a small screen, a large scale), it goes over the main window, in the
// room above the controls (next to them, so that the main window's title and menus stay in view
// where the preview does not need that room), else below them, else to their right or left, else
// in the largest of those rooms. The frame is never larger than `wanted` or than the room it is
// in, lies wholly on `screen`, and never covers `controls`.
QRect previewPlacement(const PreviewRoom &room);

// Where the main window moves to, level with where it is, so that the preview opened for the
// first time gets its wanted width beside it, or as much of it as the screen has beside a main
// window at its edge: only where neither side has that room now but the screen has it, for at
// least `least`. The pair then sits in the middle of the screen, the main window on the left.
// Nothing where the main window may stay (or fills the screen's width).
std::optional<QPoint> mainWindowMakingRoom(const PreviewRoom &room);
