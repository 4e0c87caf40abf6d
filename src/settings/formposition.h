#pragma once

class QScreen;
class QWidget;

// A top-level window's state, position and size, kept between runs in the runtime's
// per-application settings: section <the window's objectName> of the application <program
// title>, values "WindowState" (0 normal, 1 minimized, 2 maximized), "Top", "Left", "Width" and
// "Height" (the outer frame, in twips, as text in the user's locale).

// Stores "WindowState" unless the window is minimized, and the bounds only when it is in the
// normal state: a maximized window keeps the bounds of its last normal save. A value that cannot
// be stored raises the settings' error.
void SaveFormPosition(QWidget &pfrmForm);

// Applies what is stored, before the window is first shown. A value that is missing, not a
// number or out of range keeps the window's current one. A window whose top-left corner lies at
// or beyond the screen's bottom or right edge is pulled back so that its bottom or right edge
// lies on the screen's, and a window larger than the room that screen leaves (without its
// panels) is made as large as that room. A window restored maximized gets the stored bounds as its
// normal placement. Never raises.
void RestoreFormPosition(QWidget &pfrmForm);

// The screen that RestoreFormPosition will put the window on: the one that holds its stored
// top-left corner, else the window's own. Never raises.
QScreen *StoredFormScreen(const QWidget &pfrmForm);

// The bounds of a window in twips.
struct FormBounds
{
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FormBounds &, const FormBounds &) = default;
};

// The pull-back rule of RestoreFormPosition, for a screen of the given size in twips.
FormBounds pullBackOntoScreen(FormBounds bounds, double screenWidth, double screenHeight);

// Whether the window has a position and size stored that lie wholly on the room of one of the
// screens (its available geometry): the place the user chose, on a screen still there at the
// size and scale it has now. Never raises.
bool StoredFormPositionOnScreen(const QWidget &pfrmForm);
