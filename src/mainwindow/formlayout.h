#pragma once

#include <QRect>

#include <optional>

// The main window's layout on a size change: the panel of controls keeps its size and is centred
// at the bottom, the file list keeps its width against the right edge, and the folder tree takes
// the rest of the width. The tree and the list share the height above the panel. Everything is
// in twips, unrounded, as the controls' move operation takes it.
namespace layout {

// The window states, as the window reports them.
constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

// The margin at the window's edges and between the tree and the list.
constexpr double kMargin = 45;

// The window's client area as designed; the window is never made smaller than this.
constexpr double kDesignClientWidth = 7875;
constexpr double kDesignClientHeight = 4620;

struct Move
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Move &, const Move &) = default;
};

// What a resize reads: the window's state and client size, the panel's size, the list's width.
struct ResizeInput
{
    int windowState = vbNormal;
    double clientWidth = 0;
    double clientHeight = 0;
    double panelWidth = 0;
    double panelHeight = 0;
    double listWidth = 0;
};

// The panel moves without a size; the list gets all four values.
struct PanelAndList
{
    double panelLeft = 0;
    double panelTop = 0;
    Move list;
    friend bool operator==(const PanelAndList &, const PanelAndList &) = default;
};

// The panel's and the list's moves; nothing for a minimized window. A client area smaller than
// the panel and the margins (only when the minimum size is defeated) gives the list a height
// of 0 rather than a negative one.
std::optional<PanelAndList> panelAndListMoves(const ResizeInput &input);

// The tree's move, as high as the list became after its own move: a list may not take every
// height it is given. A width that would be negative is 0.
Move treeMove(double clientWidth, double listWidth, double listHeight);

// A rectangle in the design's twips as logical pixels at a scale (platform::designScale), each
// value rounded to the nearest pixel.
QRect pixelRect(const Move &twips, double scale = 1);

} // namespace layout
