#include "mainwindow/formlayout.h"

#include "platform/forms/designscale.h"

#include <algorithm>

namespace layout {

std::optional<PanelAndList> panelAndListMoves(const ResizeInput &input)
{
    if (input.windowState == vbMinimized)
        return std::nullopt;
    const double w = input.clientWidth;
    const double h = input.clientHeight;
    PanelAndList moves;
    moves.panelLeft = (w - input.panelWidth) / 2;
    moves.panelTop = h - (input.panelHeight + kMargin);
    moves.list.left = w - (input.listWidth + kMargin);
    moves.list.top = kMargin;
    moves.list.width = input.listWidth;
    moves.list.height = std::max(0.0, h - (input.panelHeight + kMargin + kMargin));
    return moves;
}

Move treeMove(double clientWidth, double listWidth, double listHeight)
{
    return {kMargin, kMargin, std::max(0.0, clientWidth - (listWidth + 3 * kMargin)), listHeight};
}

QRect pixelRect(const Move &twips, double scale)
{
    return platform::designRect(twips.left, twips.top, twips.width, twips.height, scale);
}

} // namespace layout
