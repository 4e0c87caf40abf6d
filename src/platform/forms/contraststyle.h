#pragma once

#include <QProxyStyle>

class QStyleOptionComboBox;

namespace platform {

// The desktop's own widget style, with what it may leave unseen drawn so that it shows in any
// palette. A check box or an option button whose edge the style draws too close to the colour
// behind it (Fusion takes the edge from the window colour, so on a dark or a black window it
// vanishes) is drawn again with an edge, a fill and a mark taken from the palette's text and
// highlight colours, far enough from the background to be seen. The frames of text fields, combo
// boxes (and the edge between a combo box's field and its arrow), push buttons, tool buttons and
// group boxes are the style's own, with a line one pixel wide drawn over their edge where that
// edge is too faint to find. And a push button that has the keyboard focus gets a ring in the
// highlight colour inside its frame: a style may draw the focus and the default button the same
// way, and then the user tabbing to the window's default button cannot tell where the focus is.
class ContrastStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over the style of that key (QStyleFactory's); over the application's style for none.
    explicit ContrastStyle(const QString &baseKey = QString());

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

private:
    bool baseEdgeIsSeen(PrimitiveElement element, const QStyleOption &option, const QColor &behind,
                        qreal pixelRatio, const QWidget *widget) const;
    void drawFramedPanel(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const;
    void drawComboArrowEdge(const QStyleOptionComboBox &option, QPainter *painter,
                            const QWidget *widget) const;
    void drawBasePrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const;

    // Set while the base style draws an element this style redraws or frames: an item view's
    // check box is drawn by the base through the check box's element, and a tool button's panel
    // through the push button's, which are then the base's alone.
    mutable int m_inBase = 0;
};

// Puts the contrast style over the style the application has now (the desktop's choice, or the
// user's QT_STYLE_OVERRIDE), for every window the program opens from then on.
void installContrastStyle();

} // namespace platform
