#include "platform/forms/contraststyle.h"

#include "platform/forms/colourcontrast.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// An indicator's edge is seen at 3:1 against what is around it. An enabled one stands out
// further, so that a disabled one, drawn at the least that is seen, still looks disabled.
constexpr double SeenRatio = 3.0;
constexpr double EnabledEdgeRatio = 4.5;

bool isIndicator(QStyle::PrimitiveElement element)
{
    return element == QStyle::PE_IndicatorCheckBox || element == QStyle::PE_IndicatorRadioButton
        || element == QStyle::PE_IndicatorItemViewItemCheck;
}

// What the indicator stands on, and the colour the text there has: the window for a check box
// or an option button, the view's base for an item's check box, the highlight on a selected item.
struct Ground
{
    QColor behind;
    QColor foreground;
};

Ground groundOf(QStyle::PrimitiveElement element, const QStyleOption &option)
{
    const QPalette &palette = option.palette;
    if (element != QStyle::PE_IndicatorItemViewItemCheck)
        return {palette.color(QPalette::Window),
                palette.color(QPalette::Active, QPalette::WindowText)};
    if (option.state & QStyle::State_Selected)
        return {palette.color(QPalette::Highlight),
                palette.color(QPalette::Active, QPalette::HighlightedText)};
    return {palette.color(QPalette::Base), palette.color(QPalette::Active, QPalette::Text)};
}

// The colour itself where it is seen against `against`, else black or white.
QColor seenOr(const QColor &colour, const QColor &against, double ratio)
{
    return colourWithContrast(colour, colour, against, ratio);
}

// The strongest contrast of any pixel of `image` against `behind`, each pixel as it shows over
// `behind`.
double strongestContrast(const QImage &image, const QColor &behind)
{
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrastRatio(QColor(line[x]), behind));
    }
    return strongest;
}

// The indicator in palette colours: an edge seen against the ground, a fill, and the mark (a
// check, a bar for a partial check, a dot) seen against the fill.
void drawOwnIndicator(QStyle::PrimitiveElement element, const QStyleOption &option,
                      const Ground &ground, QPainter &painter)
{
    const QPalette &palette = option.palette;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const bool partial = option.state & QStyle::State_NoChange;
    const bool radio = element == QStyle::PE_IndicatorRadioButton;

    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor edge = colourWithContrast(ground.behind, ground.foreground, ground.behind,
                                           enabled ? EnabledEdgeRatio : SeenRatio);
    // Disabled, the box is not filled in: only its edge and its mark show, both in the edge's
    // dimmer colour.
    QColor fill = enabled ? palette.color(QPalette::Base) : ground.behind;
    if (enabled && (option.state & QStyle::State_Sunken)) {
        // Pressed: a quarter of the way to the highlight.
        fill = QColor::fromRgbF(fill.redF() * 0.75f + highlight.redF() * 0.25f,
                                fill.greenF() * 0.75f + highlight.greenF() * 0.25f,
                                fill.blueF() * 0.75f + highlight.blueF() * 0.25f);
    }
    QColor edgeColour = edge;
    QColor markColour = edge;
    if (enabled) {
        const bool marked = on || partial || (option.state & QStyle::State_MouseOver);
        if (marked && contrastRatio(highlight, ground.behind) >= SeenRatio)
            edgeColour = highlight;
        markColour = contrastRatio(highlight, fill) >= SeenRatio
            ? highlight
            : seenOr(palette.color(QPalette::Active, QPalette::Text), fill, SeenRatio);
    }

    // Lines a whole number of device pixels wide, on the pixel grid, so that the edge's straight
    // parts come out in their full colour.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal pen = std::max(1.0, std::round(ratio)) / ratio;
    const QRectF area(option.rect);
    const qreal side = std::min(area.width(), area.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(area.center());
    box = QRectF(std::round(box.x() * ratio) / ratio, std::round(box.y() * ratio) / ratio,
                 std::round(side * ratio) / ratio, std::round(side * ratio) / ratio);
    const QRectF outline = box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(fill);
    if (radio) {
        // Half as wide again: a circle one pixel wide covers no pixel whole, and its edge would
        // show only in blends with the background.
        const qreal circle = 1.5 * pen;
        painter.setPen(QPen(edgeColour, circle));
        painter.drawEllipse(box.adjusted(circle / 2, circle / 2, -circle / 2, -circle / 2));
    } else {
        painter.setPen(QPen(edgeColour, pen));
        painter.drawRoundedRect(outline, 2 * pen, 2 * pen);
    }

    const QRectF inner = box.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markColour);
    if (radio) {
        if (on)
            painter.drawEllipse(box.adjusted(side * 0.28, side * 0.28, -side * 0.28, -side * 0.28));
    } else if (partial) {
        const qreal bar = std::max(2 * pen, side / 6);
        painter.drawRect(QRectF(inner.left(), box.center().y() - bar / 2, inner.width(), bar));
    } else if (on) {
        QPainterPath check;
        check.moveTo(inner.left(), inner.top() + inner.height() * 0.55);
        check.lineTo(inner.left() + inner.width() * 0.38, inner.bottom());
        check.lineTo(inner.right(), inner.top());
        QPen stroke(markColour, std::max(2 * pen, side / 7));
        stroke.setCapStyle(Qt::SquareCap);
        stroke.setJoinStyle(Qt::MiterJoin);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}

// The panels and frames whose edge tells the user where a control is: a text field with a frame
// (the combo box's own field has none: the combo box draws its frame), a push button's or a
// tool button's panel (an auto-raised tool button shows none until pointed at), a group box's
// frame.
bool isFramedPanel(QStyle::PrimitiveElement element, const QStyleOption &option)
{
    switch (element) {
    case QStyle::PE_PanelLineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(&option))
            return frame->lineWidth > 0;
        return false;
    case QStyle::PE_PanelButtonTool:
        return !(option.state & QStyle::State_AutoRaise);
    case QStyle::PE_FrameGroupBox:
        // A flat group box shows a line above its contents, not a frame.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(&option))
            return !(frame->features & QStyleOptionFrame::Flat);
        return true;
    case QStyle::PE_FrameLineEdit:
    case QStyle::PE_PanelButtonCommand:
        return true;
    default:
        return false;
    }
}

// The smallest rectangle holding every pixel of `image` that is not wholly transparent, found
// from the sides inwards: a frame is met at once.
QRect drawnArea(const QImage &image)
{
    const auto rowDrawn = [&image](int y, int left, int right) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        return std::any_of(line + left, line + right + 1, [](QRgb pixel) { return qAlpha(pixel); });
    };
    const auto columnDrawn = [&image](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            if (qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) != 0)
                return true;
        }
        return false;
    };
    const int width = image.width();
    int top = 0;
    while (top < image.height() && !rowDrawn(top, 0, width - 1))
        ++top;
    if (top == image.height())
        return {};
    int bottom = image.height() - 1;
    while (!rowDrawn(bottom, 0, width - 1))
        --bottom;
    int left = 0;
    while (!columnDrawn(left, top, bottom))
        ++left;
    int right = width - 1;
    while (!columnDrawn(right, top, bottom))
        --right;
    return {QPoint(left, top), QPoint(right, bottom)};
}

// How a premultiplied pixel shows over an opaque `behind`.
QRgb over(QRgb pixel, QRgb behind)
{
    const int keep = 255 - qAlpha(pixel);
    const auto channel
        = [keep](int drawn, int under) { return drawn + (under * keep + 127) / 255; };
    return qRgb(channel(qRed(pixel), qRed(behind)), channel(qGreen(pixel), qGreen(behind)),
                channel(qBlue(pixel), qBlue(behind)));
}

// relativeLuminance() of an 8-bit colour, from a table of the 256 channel values: a frame's
// check looks at a few thousand pixels each time the control is painted.
double luminanceOf(QRgb pixel)
{
    static const std::array<double, 256> luminances = [] {
        std::array<double, 256> table{};
        for (int value = 0; value < 256; ++value)
            table[value] = relativeLuminance(QColor(value, value, value));
        return table;
    }();
    // A grey's luminance is its channels' linear value, since the weights add up to 1.
    return 0.2126 * luminances[qRed(pixel)] + 0.7152 * luminances[qGreen(pixel)]
        + 0.0722 * luminances[qBlue(pixel)];
}

// The strongest contrast against `behind` of any pixel of `image` (as it shows over `behind`) in
// the band of `band` pixels along the inside of `area`'s sides, or anywhere in `area` for a band
// of 0.
double strongestInBand(const QImage &image, const QRect &area, int band, const QColor &behind)
{
    const QRect inside = band > 0 ? area.adjusted(band, band, -band, -band) : QRect();
    const QRgb ground = behind.rgb();
    const double groundLuminance = luminanceOf(ground);
    double lightest = groundLuminance;
    double darkest = groundLuminance;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const bool inBand = !inside.isValid() || y < inside.top() || y > inside.bottom();
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!inBand && x == inside.left()) {
                x = inside.right();
                continue;
            }
            const double luminance = luminanceOf(over(line[x], ground));
            lightest = std::max(lightest, luminance);
            darkest = std::min(darkest, luminance);
        }
    }
    return std::max((lightest + 0.05) / (groundLuminance + 0.05),
                    (groundLuminance + 0.05) / (darkest + 0.05));
}

// `rect` with its sides moved to the nearest lines between the device's pixels, and the width of
// a line one pixel wide rounded to whole device pixels, both in the painter's coordinates. Under
// a rotation or a shear there is no such grid, and the rectangle stays as it is.
struct DeviceGrid
{
    QRectF rect;
    qreal line;
};

DeviceGrid onDeviceGrid(const QRectF &rect, const QPainter &painter)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || !toDevice.isInvertible())
        return {rect, 1.0};
    const QRectF device = toDevice.mapRect(rect);
    const QRectF snapped(QPointF(std::round(device.left()), std::round(device.top())),
                         QPointF(std::round(device.right()), std::round(device.bottom())));
    const qreal scale = std::abs(toDevice.m11());
    return {toDevice.inverted().mapRect(snapped), std::max(1.0, std::round(scale)) / scale};
}

// The colour a frame over the window is drawn in: from the window towards its text, as far as
// an enabled control's frame needs to stand out, or a disabled one's (less, so that it still
// looks disabled).
QColor frameColour(const QStyleOption &option, const QColor &behind)
{
    const bool enabled = option.state & QStyle::State_Enabled;
    return colourWithContrast(behind, option.palette.color(QPalette::Active, QPalette::WindowText),
                              behind, enabled ? EnabledEdgeRatio : SeenRatio);
}

} // namespace

ContrastStyle::ContrastStyle(const QString &baseKey)
    : QProxyStyle(baseKey)
{ }

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (!option || !painter || m_inBase > 0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (isFramedPanel(element, *option)) {
        drawFramedPanel(element, option, painter, widget);
        return;
    }
    if (!isIndicator(element)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Ground ground = groundOf(element, *option);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (baseEdgeIsSeen(element, *option, ground.behind, ratio, widget))
        drawBasePrimitive(element, option, painter, widget);
    else
        drawOwnIndicator(element, *option, ground, *painter);
}

void ContrastStyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !option || !painter)
        return;
    if (!(option->state & State_HasFocus) || !(option->state & State_Enabled))
        return;
    // Inside the frame, over the face: the highlight where it shows against the face.
    const QPalette &palette = option->palette;
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor ring = contrastRatio(highlight, face) >= SeenRatio
        ? highlight
        : colourWithContrast(face, palette.color(QPalette::ButtonText), face, SeenRatio);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal width = std::round(2 * ratio) / ratio;
    const int inset = std::max(1, proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget)) + 1;
    const QRectF area = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);
    if (area.width() <= 2 * width || area.height() <= 2 * width)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(ring, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2), 2, 2);
    painter->restore();
}

void ContrastStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ComboBox || !painter || m_inBase > 0)
        return;
    // An editable combo box is a field and an arrow button side by side; a fixed one is one
    // button, whose frame is its panel's.
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (combo && combo->editable && (combo->subControls & SC_ComboBoxArrow))
        drawComboArrowEdge(*combo, painter, widget);
}

void ContrastStyle::drawFramedPanel(PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    drawBasePrimitive(element, option, painter, widget);
    // The base's drawing again, alone and offscreen: where it lies, and whether the band along
    // its edge (its outline and what is just inside) has a pixel that stands out from the window.
    const QSize size = option->rect.size();
    if (size.isEmpty())
        return;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter offscreen(&image);
        offscreen.translate(-option->rect.topLeft());
        drawBasePrimitive(element, option, &offscreen, widget);
    }
    // Where the base draws nothing it shows no frame, and none is added.
    const QRect drawn = drawnArea(image);
    if (drawn.isEmpty())
        return;
    const QColor behind = option->palette.color(QPalette::Window);
    const int band = std::max(2, int(std::round(2 * ratio)));
    if (strongestInBand(image, drawn, band, behind) >= SeenRatio)
        return;

    // A line one pixel wide over the outermost pixels the base drew, rounded at the corners as
    // Fusion rounds its frames.
    const QRectF area(option->rect.left() + drawn.left() / ratio,
                      option->rect.top() + drawn.top() / ratio, drawn.width() / ratio,
                      drawn.height() / ratio);
    const DeviceGrid grid = onDeviceGrid(area, *painter);
    const qreal half = grid.line / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(frameColour(*option, behind), grid.line));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(grid.rect.adjusted(half, half, -half, -half), 2 * grid.line,
                             2 * grid.line);
    painter->restore();
}

void ContrastStyle::drawComboArrowEdge(const QStyleOptionComboBox &option, QPainter *painter,
                                       const QWidget *widget) const
{
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, &option, SC_ComboBoxArrow, widget);
    const QRect &rect = option.rect;
    if (arrow.isEmpty() || rect.height() < 8)
        return;
    // The edge between the field and the arrow, as the combo box is drawn (frames and all),
    // against the field's colour, away from the frame's top and bottom.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QColor field = option.palette.color(QPalette::Base);
    QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(option.palette.color(QPalette::Window));
    {
        QPainter offscreen(&image);
        offscreen.translate(-rect.topLeft());
        QProxyStyle::drawComplexControl(CC_ComboBox, &option, &offscreen, widget);
    }
    // Three pixels wide about the edge's column, in the image's pixels.
    const bool reversed = option.direction == Qt::RightToLeft;
    const int edge = reversed ? arrow.right() : arrow.left();
    const QRectF edgeBand(edge - 1 - rect.left(), 3, 3, rect.height() - 6);
    const QRect band = QRectF(edgeBand.topLeft() * ratio, edgeBand.size() * ratio).toAlignedRect()
        & image.rect();
    if (strongestInBand(image, band, 0, field) >= SeenRatio)
        return;

    const bool enabled = option.state & State_Enabled;
    const QColor colour
        = colourWithContrast(field, option.palette.color(QPalette::Active, QPalette::Text), field,
                             enabled ? EnabledEdgeRatio : SeenRatio);
    const DeviceGrid grid
        = onDeviceGrid(QRectF(edge, rect.top() + 1, 1, rect.height() - 2), *painter);
    painter->fillRect(QRectF(reversed ? grid.rect.right() - grid.line : grid.rect.left(),
                             grid.rect.top(), grid.line, grid.rect.height()),
                      colour);
}

bool ContrastStyle::baseEdgeIsSeen(PrimitiveElement element, const QStyleOption &option,
                                   const QColor &behind, qreal pixelRatio,
                                   const QWidget *widget) const
{
    // The base's empty indicator, as it would look here whatever the pointer and the focus do,
    // over the colour behind it: what the user has to find.
    const QSize size = option.rect.size();
    if (size.isEmpty())
        return true;
    QImage image((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(behind);
    QStyleOption *copy = nullptr;
    QStyleOptionButton button;
    QStyleOptionViewItem item;
    if (const auto *viewItem = qstyleoption_cast<const QStyleOptionViewItem *>(&option)) {
        item = *viewItem;
        copy = &item;
    } else if (const auto *asButton = qstyleoption_cast<const QStyleOptionButton *>(&option)) {
        button = *asButton;
        copy = &button;
    } else {
        static_cast<QStyleOption &>(button) = option;
        copy = &button;
    }
    copy->rect = QRect(QPoint(0, 0), size);
    copy->state = (option.state & (State_Enabled | State_Active | State_Selected)) | State_Off;
    {
        QPainter painter(&image);
        drawBasePrimitive(element, copy, &painter, widget);
    }
    return strongestContrast(image, behind) >= SeenRatio;
}

void ContrastStyle::drawBasePrimitive(PrimitiveElement element, const QStyleOption *option,
                                      QPainter *painter, const QWidget *widget) const
{
    ++m_inBase;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    --m_inBase;
}

void installContrastStyle()
{
    QApplication::setStyle(new ContrastStyle(QApplication::style()->name()));
}

} // namespace platform
