#include "preview/previewplacement.h"

#include <algorithm>
#include <array>

namespace {

// The first of `length` places that starts at `start` where it fits between `low` and `high`
// (both taken, as QRect's edges are), pushed back inside where it does not; `low` wins when the
// length is longer than the room.
int fitStart(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

qint64 area(const QSize &size)
{
    return size.isEmpty() ? 0 : qint64(size.width()) * size.height();
}

// A room over the main window, and which of its edges the preview keeps to: the one next to the
// controls.
struct Band
{
    QRect room;
    Qt::Edge nextToControls;
};

QRect placeInBand(const Band &band, const QRect &mainWindow, const QSize &fit)
{
    const QRect &r = band.room;
    const QSize size = fit.boundedTo(r.size());
    QRect frame(QPoint(fitStart(mainWindow.left(), size.width(), r.left(), r.right()),
                       fitStart(mainWindow.top(), size.height(), r.top(), r.bottom())),
                size);
    switch (band.nextToControls) {
    case Qt::BottomEdge:
        frame.moveBottom(r.bottom());
        break;
    case Qt::TopEdge:
        frame.moveTop(r.top());
        break;
    case Qt::RightEdge:
        frame.moveRight(r.right());
        break;
    case Qt::LeftEdge:
        frame.moveLeft(r.left());
        break;
    }
    return frame;
}

} // namespace

QRect previewPlacement(const PreviewRoom &room)
{
    const QRect &screen = room.screen;
    const QRect &main = room.mainWindow;
    const QSize fit = room.wanted.boundedTo(screen.size());
    const QSize least = room.least.boundedTo(fit);

    // Beside the main window: as wide (or as high) as the side has room for.
    const int rightRoom = screen.right() - main.right();
    const int leftRoom = main.left() - screen.left();
    const int belowRoom = screen.bottom() - main.bottom();
    const int aboveRoom = main.top() - screen.top();
    const int levelTop = fitStart(main.top(), fit.height(), screen.top(), screen.bottom());
    const int levelLeft = fitStart(main.left(), fit.width(), screen.left(), screen.right());
    if (rightRoom >= least.width()) {
        const int width = std::min(fit.width(), rightRoom);
        return {main.right() + 1, levelTop, width, fit.height()};
    }
    if (leftRoom >= least.width()) {
        const int width = std::min(fit.width(), leftRoom);
        return {main.left() - width, levelTop, width, fit.height()};
    }
    if (belowRoom >= least.height()) {
        const int height = std::min(fit.height(), belowRoom);
        return {levelLeft, main.bottom() + 1, fit.width(), height};
    }
    if (aboveRoom >= least.height()) {
        const int height = std::min(fit.height(), aboveRoom);
        return {levelLeft, main.top() - height, fit.width(), height};
    }

    // Over the main window, around its controls: above them it covers the folders and the files,
    // which matter least while the choices are being made.
    const QRect controls = room.controls.intersected(screen);
    if (controls.isEmpty())
        return {levelLeft, levelTop, fit.width(), fit.height()};
    const std::array<Band, 4> bands{{
        {QRect(QPoint(screen.left(), screen.top()), QPoint(screen.right(), controls.top() - 1)),
         Qt::BottomEdge},
        {QRect(QPoint(screen.left(), controls.bottom() + 1),
               QPoint(screen.right(), screen.bottom())),
         Qt::TopEdge},
        {QRect(QPoint(controls.right() + 1, screen.top()), QPoint(screen.right(), screen.bottom())),
         Qt::LeftEdge},
        {QRect(QPoint(screen.left(), screen.top()), QPoint(controls.left() - 1, screen.bottom())),
         Qt::RightEdge},
    }};
    for (const Band &band : bands) {
        if (band.room.width() >= least.width() && band.room.height() >= least.height())
            return placeInBand(band, main, fit);
    }
    const Band &largest
        = *std::max_element(bands.begin(), bands.end(), [&](const Band &a, const Band &b) {
              return area(fit.boundedTo(a.room.size())) < area(fit.boundedTo(b.room.size()));
          });
    if (area(largest.room.size()) > 0)
        return placeInBand(largest, main, fit);
    // Controls that fill the whole screen leave no room but theirs.
    return {levelLeft, levelTop, fit.width(), fit.height()};
}

std::optional<QPoint> mainWindowMakingRoom(const PreviewRoom &room)
{
    const QRect &screen = room.screen;
    const QRect &main = room.mainWindow;
    const int spare = screen.width() - main.width();
    const int needed = std::min(room.wanted.width(), spare);
    if (needed < room.least.width())
        return std::nullopt;
    const int left = main.left() - screen.left();
    const int right = screen.right() - main.right();
    if (std::max(left, right) >= needed)
        return std::nullopt;
    return QPoint(screen.left() + (spare - needed) / 2, main.top());
}
