#include "platform/forms/contraststyle.h"

#include "platform/forms/colourcontrast.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>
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

} // namespace

ContrastStyle::ContrastStyle(const QString &baseKey)
    : QProxyStyle(baseKey)
{ }

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (!isIndicator(element) || !option || !painter || m_inBase > 0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Ground ground = groundOf(element, *option);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (baseEdgeIsSeen(element, *option, ground.behind, ratio, widget))
        drawBaseIndicator(element, option, painter, widget);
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
        drawBaseIndicator(element, copy, &painter, widget);
    }
    return strongestContrast(image, behind) >= SeenRatio;
}

void ContrastStyle::drawBaseIndicator(PrimitiveElement element, const QStyleOption *option,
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
