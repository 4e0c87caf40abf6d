#include "platform/forms/colourcontrast.h"
#include "platform/forms/contraststyle.h"
#include "platform/forms/updown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace platform;

namespace {

// The palettes the program meets: a light desktop, the dark one of scripts/screenshots.sh, and
// the two high-contrast ones. Disabled text is dimmed as the desktops dim it.
struct Scheme
{
    const char *name;
    QColor window;
    QColor text;
    QColor base;
    QColor highlight;
    QColor highlightedText;
    QColor disabledText;
};

const Scheme schemes[] = {
    {"light", QColor(239, 239, 239), Qt::black, Qt::white, QColor(48, 140, 198), Qt::white,
     QColor(190, 190, 190)},
    {"dark", QColor(49, 54, 59), QColor(239, 240, 241), QColor(35, 38, 41), QColor(61, 174, 233),
     QColor(239, 240, 241), QColor(161, 169, 177)},
    {"white on black", Qt::black, Qt::white, Qt::black, QColor(26, 235, 255), Qt::black,
     QColor(160, 160, 160)},
    {"black on white", Qt::white, Qt::black, Qt::white, QColor(55, 0, 110), Qt::white,
     QColor(96, 96, 96)},
};

QPalette paletteOf(const Scheme &scheme)
{
    QPalette palette(scheme.text, scheme.window, scheme.window.lighter(150),
                     scheme.window.darker(150), scheme.window.darker(120), scheme.text, Qt::white,
                     scheme.base, scheme.window);
    palette.setColor(QPalette::Highlight, scheme.highlight);
    palette.setColor(QPalette::HighlightedText, scheme.highlightedText);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, scheme.disabledText);
    return palette;
}

template<class Button>
struct Exposed : Button
{
    using Button::Button;
    using Button::initStyleOption;
};

// The indicator of a check box or an option button as the widget paints it over its window.
struct Indicator
{
    QImage image;
    QRect rect;
};

template<class Button>
Indicator paintIndicator(QStyle &style, const QPalette &palette, Qt::CheckState state, bool enabled)
{
    Exposed<Button> button(QStringLiteral("Next available"));
    button.setStyle(&style);
    button.setPalette(palette);
    button.setEnabled(enabled);
    if constexpr (std::is_same_v<Button, QCheckBox>) {
        button.setTristate(state == Qt::PartiallyChecked);
        button.setCheckState(state);
    } else {
        button.setChecked(state == Qt::Checked);
    }
    button.resize(button.sizeHint());
    QStyleOptionButton option;
    button.initStyleOption(&option);
    const bool isCheckBox = std::is_same_v<Button, QCheckBox>;
    const QRect rect = style.subElementRect(isCheckBox ? QStyle::SE_CheckBoxIndicator
                                                       : QStyle::SE_RadioButtonIndicator,
                                            &option, &button);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Window));
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return {image, rect};
}

// The strongest contrast against `behind` among the pixels of `rect`, or only those of its
// outer band of `band` pixels (where the indicator's edge lies) when band is given.
double strongestContrast(const QImage &image, const QRect &rect, const QColor &behind, int band = 0)
{
    const QRect inside = band > 0 ? rect.adjusted(band, band, -band, -band) : QRect();
    double strongest = 1.0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (inside.contains(x, y))
                continue;
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), behind));
        }
    }
    return strongest;
}

// Whether a run of at least two pixels of `colour` lies within the first `depth` pixels from
// each of the four sides, along the middle lines: a ring inside the frame.
bool hasRing(const QImage &image, const QColor &colour, int depth)
{
    const QRgb wanted = colour.rgba();
    const auto run = [&](QPoint from, QPoint step) {
        int length = 0;
        for (int i = 0; i < depth; ++i, from += step) {
            length = image.pixel(from) == wanted ? length + 1 : 0;
            if (length >= 2)
                return true;
        }
        return false;
    };
    const int w = image.width();
    const int h = image.height();
    return run({0, h / 2}, {1, 0}) && run({w - 1, h / 2}, {-1, 0}) && run({w / 2, 0}, {0, 1})
        && run({w / 2, h - 1}, {0, -1});
}

// The framed controls of the window: a text field, a combo box with a field and one without, a
// push button, the up-down arrows beside a number field, and a group box.
enum Control { Field, EditableCombo, FixedCombo, Button, Arrows, Group };
const char *const controlNames[] = {"field",       "editable combo box", "fixed combo box",
                                    "push button", "up-down arrows",     "group box"};

// Where an edge has to show: from `from`, `length` pixels along `step` (from outside inwards),
// against `behind`.
struct Edge
{
    QString where;
    QPoint from;
    QPoint step;
    int length;
    QColor behind;
};

// The four sides of `rect`, at their middles, each two pixels deep.
QList<Edge> sidesOf(const QString &name, const QRect &rect, const QColor &behind)
{
    const QPoint middle = rect.center();
    return {{name + QLatin1String(" left"), {rect.left(), middle.y()}, {1, 0}, 2, behind},
            {name + QLatin1String(" right"), {rect.right(), middle.y()}, {-1, 0}, 2, behind},
            {name + QLatin1String(" top"), {middle.x(), rect.top()}, {0, 1}, 2, behind},
            {name + QLatin1String(" bottom"), {middle.x(), rect.bottom()}, {0, -1}, 2, behind}};
}

// A control as the window paints it over its window, and the edges that tell where it is.
struct Framed
{
    QImage image;
    QList<Edge> edges;
};

template<class Widget>
void styleAll(Widget &widget, QStyle &style, const QPalette &palette, bool enabled)
{
    widget.setStyle(&style);
    for (QWidget *child : widget.template findChildren<QWidget *>())
        child->setStyle(&style);
    widget.setPalette(palette);
    widget.setEnabled(enabled);
}

QImage rendered(QWidget &widget, const QColor &window)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(window);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

Framed paintFramed(QStyle &style, const Scheme &scheme, Control control, bool enabled)
{
    const QPalette palette = paletteOf(scheme);
    const QColor window = scheme.window;
    switch (control) {
    case Field: {
        QLineEdit field(QStringLiteral("1"));
        styleAll(field, style, palette, enabled);
        field.resize(60, 22);
        return {rendered(field, window), sidesOf(QStringLiteral("frame"), field.rect(), window)};
    }
    case EditableCombo:
    case FixedCombo: {
        Exposed<QComboBox> combo;
        combo.setEditable(control == EditableCombo);
        if (control == FixedCombo)
            combo.addItem(QStringLiteral("*.*"));
        styleAll(combo, style, palette, enabled);
        combo.resize(160, 24);
        QList<Edge> edges = sidesOf(QStringLiteral("frame"), combo.rect(), window);
        if (control == EditableCombo) {
            // The field ends where the arrow begins.
            QStyleOptionComboBox option;
            combo.initStyleOption(&option);
            const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxArrow, &combo);
            edges.append({QStringLiteral("arrow's edge"),
                          {arrow.left() - 1, arrow.center().y()},
                          {1, 0},
                          3,
                          scheme.base});
        }
        return {rendered(combo, window), edges};
    }
    case Button: {
        QPushButton button(QStringLiteral("Exit"));
        styleAll(button, style, palette, enabled);
        button.resize(120, 28);
        return {rendered(button, window), sidesOf(QStringLiteral("frame"), button.rect(), window)};
    }
    case Arrows: {
        UpDown arrows;
        styleAll(arrows, style, palette, enabled);
        arrows.resize(arrows.sizeHint());
        arrows.layout()->activate();
        QList<Edge> edges
            = sidesOf(QStringLiteral("up arrow"), arrows.upArrow()->geometry(), window);
        edges += sidesOf(QStringLiteral("down arrow"), arrows.downArrow()->geometry(), window);
        return {rendered(arrows, window), edges};
    }
    case Group: {
        Exposed<QGroupBox> group(QStringLiteral("Leading zeros"));
        styleAll(group, style, palette, enabled);
        group.resize(200, 100);
        QStyleOptionGroupBox option;
        group.initStyleOption(&option);
        const QRect label
            = style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
        const QRect contents = style.subControlRect(QStyle::CC_GroupBox, &option,
                                                    QStyle::SC_GroupBoxContents, &group);
        // The frame's top runs somewhere between the title and the contents.
        QList<Edge> edges = sidesOf(QStringLiteral("frame"), group.rect(), window);
        edges[2] = {QStringLiteral("frame top"),
                    {group.width() * 3 / 4, label.bottom() + 1},
                    {0, 1},
                    contents.top() - label.bottom() - 1,
                    window};
        return {rendered(group, window), edges};
    }
    }
    return {};
}

// The strongest contrast along an edge.
double edgeContrast(const QImage &image, const Edge &edge)
{
    double strongest = 1.0;
    QPoint at = edge.from;
    for (int i = 0; i < edge.length; ++i, at += edge.step)
        strongest = std::max(strongest, contrastRatio(image.pixelColor(at), edge.behind));
    return strongest;
}

// The weakest of a control's edges, and which it is.
QPair<double, QString> weakestEdge(const Framed &framed)
{
    QPair<double, QString> weakest{21.0, QString()};
    for (const Edge &edge : framed.edges) {
        const double contrast = edgeContrast(framed.image, edge);
        if (contrast < weakest.first)
            weakest = {contrast, edge.where};
    }
    return weakest;
}

} // namespace

class tst_ContrastStyle : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatioFollowsLuminance_data();
    void contrastRatioFollowsLuminance();
    void colourWithContrastStopsAtTheFirstThatIsSeen();
    void indicatorEdgeIsSeen_data();
    void indicatorEdgeIsSeen();
    void itemCheckEdgeIsSeen_data();
    void itemCheckEdgeIsSeen();
    void disabledIndicatorLooksDisabled_data();
    void disabledIndicatorLooksDisabled();
    void focusedButtonShowsARing_data();
    void focusedButtonShowsARing();
    void frameIsSeen_data();
    void frameIsSeen();
    void disabledFrameLooksDisabled_data();
    void disabledFrameLooksDisabled();
    void seenFrameIsTheBasesOwn_data();
    void seenFrameIsTheBasesOwn();
    void frameLiesOnWholeDevicePixels_data();
    void frameLiesOnWholeDevicePixels();

private:
    // Over Fusion, the style whose edges vanish on a dark window.
    ContrastStyle m_style{QStringLiteral("Fusion")};
};

void tst_ContrastStyle::contrastRatioFollowsLuminance_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black and white are 21 apart") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("either order gives the same") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("a colour against itself is 1")
        << QColor(49, 54, 59) << QColor(49, 54, 59) << 1.0;
    QTest::newRow("the lightest grey that reads on white")
        << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("green weighs more than blue") << QColor(0, 255, 0) << QColor(0, 0, 255) << 6.26;
}

void tst_ContrastStyle::contrastRatioFollowsLuminance()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(contrastRatio(a, b))));
}

void tst_ContrastStyle::colourWithContrastStopsAtTheFirstThatIsSeen()
{
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    const QColor edge = colourWithContrast(window, text, window, 3.0);
    QVERIFY(contrastRatio(edge, window) >= 3.0);
    QVERIFY2(contrastRatio(edge, window) < 3.6, "a step further than needed");
    QVERIFY(edge != text);
    // A foreground that never gets there: the end of the scale away from the background.
    QCOMPARE(colourWithContrast(window, QColor(60, 60, 60), window, 3.0), QColor(Qt::white));
    QCOMPARE(colourWithContrast(QColor(230, 230, 230), QColor(210, 210, 210), QColor(230, 230, 230),
                                3.0),
             QColor(Qt::black));
}

void tst_ContrastStyle::indicatorEdgeIsSeen_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("radio");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        for (const bool radio : {false, true}) {
            for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked}) {
                if (radio && state == Qt::PartiallyChecked)
                    continue;
                for (const bool enabled : {true, false}) {
                    const char *stateName = state == Qt::Unchecked ? "unchecked"
                        : state == Qt::Checked                     ? "checked"
                                                                   : "partial";
                    QTest::addRow("%s: %s %s, %s", schemes[s].name,
                                  radio ? "option button" : "check box", stateName,
                                  enabled ? "enabled" : "disabled")
                        << s << radio << int(state) << enabled;
                }
            }
        }
    }
}

void tst_ContrastStyle::indicatorEdgeIsSeen()
{
    QFETCH(int, scheme);
    QFETCH(bool, radio);
    QFETCH(int, state);
    QFETCH(bool, enabled);
    const QPalette palette = paletteOf(schemes[scheme]);
    const auto checkState = Qt::CheckState(state);
    const Indicator indicator = radio
        ? paintIndicator<QRadioButton>(m_style, palette, checkState, enabled)
        : paintIndicator<QCheckBox>(m_style, palette, checkState, enabled);
    QVERIFY(!indicator.rect.isEmpty());
    // Only the outer two pixels: Fusion's check mark reaches to the third, and a mark that is
    // seen does not make up for an edge that is not.
    const double edge
        = strongestContrast(indicator.image, indicator.rect, schemes[scheme].window, 2);
    QVERIFY2(
        edge >= 3.0,
        qPrintable(QStringLiteral("the edge stands %1:1 from the window").arg(edge, 0, 'f', 2)));
}

void tst_ContrastStyle::itemCheckEdgeIsSeen_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("selected");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        QTest::addRow("%s: item", schemes[s].name) << s << false;
        QTest::addRow("%s: selected item", schemes[s].name) << s << true;
    }
}

void tst_ContrastStyle::itemCheckEdgeIsSeen()
{
    // An item view's check box stands on the view's base, or on the highlight when selected.
    QFETCH(int, scheme);
    QFETCH(bool, selected);
    const Scheme &colours = schemes[scheme];
    const QColor behind = selected ? colours.highlight : colours.base;
    QStyleOptionViewItem option;
    option.palette = paletteOf(colours);
    option.rect = QRect(0, 0, 16, 16);
    option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Off;
    if (selected)
        option.state |= QStyle::State_Selected;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(behind);
    {
        QPainter painter(&image);
        m_style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &painter);
    }
    const double edge = strongestContrast(image, option.rect, behind, 2);
    QVERIFY2(edge >= 3.0,
             qPrintable(QStringLiteral("the edge stands %1:1 from the item").arg(edge, 0, 'f', 2)));
}

void tst_ContrastStyle::disabledIndicatorLooksDisabled_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("radio");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        QTest::addRow("%s: check box", schemes[s].name) << s << false;
        QTest::addRow("%s: option button", schemes[s].name) << s << true;
    }
}

void tst_ContrastStyle::disabledIndicatorLooksDisabled()
{
    QFETCH(int, scheme);
    QFETCH(bool, radio);
    const QPalette palette = paletteOf(schemes[scheme]);
    const QColor window = schemes[scheme].window;
    for (const Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
        const Indicator on = radio ? paintIndicator<QRadioButton>(m_style, palette, state, true)
                                   : paintIndicator<QCheckBox>(m_style, palette, state, true);
        const Indicator off = radio ? paintIndicator<QRadioButton>(m_style, palette, state, false)
                                    : paintIndicator<QCheckBox>(m_style, palette, state, false);
        QCOMPARE(off.rect, on.rect);
        // Seen, but fainter than the enabled one.
        const double enabledContrast = strongestContrast(on.image, on.rect, window);
        const double disabledContrast = strongestContrast(off.image, off.rect, window);
        QVERIFY2(disabledContrast < enabledContrast,
                 qPrintable(QStringLiteral("checked %1: disabled %2:1, enabled %3:1")
                                .arg(state == Qt::Checked)
                                .arg(disabledContrast, 0, 'f', 2)
                                .arg(enabledContrast, 0, 'f', 2)));
    }
}

void tst_ContrastStyle::focusedButtonShowsARing_data()
{
    QTest::addColumn<int>("scheme");
    for (int s = 0; s < int(std::size(schemes)); ++s)
        QTest::addRow("%s", schemes[s].name) << s;
}

void tst_ContrastStyle::focusedButtonShowsARing()
{
    QFETCH(int, scheme);
    const QPalette palette = paletteOf(schemes[scheme]);
    Exposed<QPushButton> button(QStringLiteral("Rename"));
    button.setStyle(&m_style);
    button.setPalette(palette);
    button.resize(120, 40);

    // Plain, default, focused, default and focused: as the button's paint hands them over, with
    // the focus come by the keyboard.
    QImage images[4];
    for (int i = 0; i < 4; ++i) {
        QStyleOptionButton option;
        button.initStyleOption(&option);
        if (i & 1)
            option.features |= QStyleOptionButton::DefaultButton;
        if (i & 2)
            option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        images[i] = QImage(button.size(), QImage::Format_ARGB32_Premultiplied);
        images[i].fill(schemes[scheme].window);
        QPainter painter(&images[i]);
        m_style.drawControl(QStyle::CE_PushButton, &option, &painter, &button);
    }
    const QLatin1String names[] = {QLatin1String("plain"), QLatin1String("default"),
                                   QLatin1String("focused"), QLatin1String("default and focused")};
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j)
            QVERIFY2(images[i] != images[j],
                     qPrintable(QStringLiteral("%1 looks like %2").arg(names[i], names[j])));
        const bool focused = i & 2;
        QVERIFY2(hasRing(images[i], schemes[scheme].highlight, 8) == focused,
                 qPrintable(QStringLiteral("%1: %2 highlight ring")
                                .arg(names[i], QLatin1String(focused ? "no" : "a"))));
    }
}

void tst_ContrastStyle::frameIsSeen_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("control");
    QTest::addColumn<bool>("enabled");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        for (int c = Field; c <= Group; ++c) {
            for (const bool enabled : {true, false}) {
                QTest::addRow("%s: %s, %s", schemes[s].name, controlNames[c],
                              enabled ? "enabled" : "disabled")
                    << s << c << enabled;
            }
        }
    }
}

void tst_ContrastStyle::frameIsSeen()
{
    QFETCH(int, scheme);
    QFETCH(int, control);
    QFETCH(bool, enabled);
    const Framed framed = paintFramed(m_style, schemes[scheme], Control(control), enabled);
    QVERIFY(!framed.edges.isEmpty());
    const auto [contrast, where] = weakestEdge(framed);
    QVERIFY2(contrast >= 3.0,
             qPrintable(QStringLiteral("the %1 stands %2:1").arg(where).arg(contrast, 0, 'f', 2)));
}

void tst_ContrastStyle::disabledFrameLooksDisabled_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<int>("control");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        for (int c = Field; c <= Group; ++c)
            QTest::addRow("%s: %s", schemes[s].name, controlNames[c]) << s << c;
    }
}

void tst_ContrastStyle::disabledFrameLooksDisabled()
{
    // An empty field shows nothing else that tells it is disabled.
    QFETCH(int, scheme);
    QFETCH(int, control);
    const Framed on = paintFramed(m_style, schemes[scheme], Control(control), true);
    const Framed off = paintFramed(m_style, schemes[scheme], Control(control), false);
    QCOMPARE(off.edges.size(), on.edges.size());
    for (int i = 0; i < on.edges.size(); ++i) {
        const double enabledContrast = edgeContrast(on.image, on.edges[i]);
        const double disabledContrast = edgeContrast(off.image, off.edges[i]);
        QVERIFY2(disabledContrast < enabledContrast,
                 qPrintable(QStringLiteral("the %1: disabled %2:1, enabled %3:1")
                                .arg(on.edges[i].where)
                                .arg(disabledContrast, 0, 'f', 2)
                                .arg(enabledContrast, 0, 'f', 2)));
    }
}

void tst_ContrastStyle::seenFrameIsTheBasesOwn_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QColor>("window");
    for (int s = 0; s < int(std::size(schemes)); ++s) {
        // Fusion draws both in a shade of the highlight, which is seen in each palette.
        QTest::addRow("%s: focused field", schemes[s].name) << s << false << QColor();
        QTest::addRow("%s: default button", schemes[s].name) << s << true << QColor();
    }
    // Here the field's and the button's own colours stand out from the window.
    QTest::addRow("field on a grey window") << 0 << false << QColor(110, 110, 110);
    QTest::addRow("button on a grey window") << 0 << true << QColor(110, 110, 110);
}

void tst_ContrastStyle::seenFrameIsTheBasesOwn()
{
    QFETCH(int, scheme);
    QFETCH(bool, button);
    QFETCH(QColor, window);
    QPalette palette = paletteOf(schemes[scheme]);
    if (window.isValid())
        palette.setColor(QPalette::Window, window);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);

    QStyleOptionButton buttonOption;
    QStyleOptionFrame fieldOption;
    QStyleOption *option = &fieldOption;
    QStyle::PrimitiveElement element = QStyle::PE_PanelLineEdit;
    if (button) {
        element = QStyle::PE_PanelButtonCommand;
        option = &buttonOption;
        buttonOption.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Raised;
        if (!window.isValid())
            buttonOption.features = QStyleOptionButton::DefaultButton;
    } else {
        fieldOption.lineWidth = 1;
        fieldOption.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Sunken;
        if (!window.isValid())
            fieldOption.state |= QStyle::State_HasFocus;
    }
    option->palette = palette;
    option->rect = QRect(0, 0, 100, 26);
    QImage images[2];
    const QStyle *styles[2] = {&m_style, fusion.get()};
    for (int i = 0; i < 2; ++i) {
        images[i] = QImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
        images[i].fill(palette.color(QPalette::Window));
        QPainter painter(&images[i]);
        styles[i]->drawPrimitive(element, option, &painter);
    }
    QVERIFY2(images[0] == images[1], "drawn otherwise than the style draws it");
}

void tst_ContrastStyle::frameLiesOnWholeDevicePixels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("scale 1.5") << 1.5 << QPoint(0, 0);
    QTest::newRow("scale 1.5, between device pixels") << 1.5 << QPoint(1, 1);
    QTest::newRow("scale 2") << 2.0 << QPoint(0, 0);
}

void tst_ContrastStyle::frameLiesOnWholeDevicePixels()
{
    // A line over part of a pixel comes out blended with the window: fainter than it should be.
    QFETCH(double, ratio);
    QFETCH(QPoint, offset);
    const Scheme &scheme = schemes[2];
    QLineEdit field;
    styleAll(field, m_style, paletteOf(scheme), true);
    field.resize(61, 23);
    const QSize size = QSizeF(QSizeF(field.size() + QSize(2, 2) * offset.x()) * ratio).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(scheme.window);
    field.render(&image, offset, QRegion(), QWidget::DrawChildren);

    // From outside, along the middle lines: the first pixels that are not the window are as
    // many as the line is wide, and each of them stands out as far as an enabled frame does.
    const int width = int(std::round(ratio));
    const QPoint middle(image.width() / 2, image.height() / 2);
    const struct
    {
        const char *side;
        QPoint from;
        QPoint step;
    } sides[] = {{"left", {0, middle.y()}, {1, 0}},
                 {"right", {image.width() - 1, middle.y()}, {-1, 0}},
                 {"top", {middle.x(), 0}, {0, 1}},
                 {"bottom", {middle.x(), image.height() - 1}, {0, -1}}};
    for (const auto &side : sides) {
        QPoint at = side.from;
        while (image.rect().contains(at) && image.pixelColor(at) == scheme.window)
            at += side.step;
        for (int i = 0; i < width; ++i, at += side.step) {
            const double contrast = contrastRatio(image.pixelColor(at), scheme.window);
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1, device pixel %2: %3:1")
                                    .arg(QLatin1String(side.side))
                                    .arg(i)
                                    .arg(contrast, 0, 'f', 2)));
        }
    }
}

QTEST_MAIN(tst_ContrastStyle)
#include "tst_contraststyle.moc"
