#include "settings/formposition.h"

#include "platform/forms/apptitle.h"
#include "platform/forms/twips.h"
#include "platform/runtime/conversions.h"
#include "platform/runtime/vbsettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace platform;

namespace {

constexpr int stateNormal = 0;
constexpr int stateMinimized = 1;
constexpr int stateMaximized = 2;

// The section is the window's name; a window without one goes by its class, never into the
// application key itself.
QString formName(const QWidget &form)
{
    const QString name = form.objectName();
    return name.isEmpty() ? QString::fromLatin1(form.metaObject()->className()) : name;
}

int formWindowState(const QWidget &form)
{
    const Qt::WindowStates states = form.windowState();
    if (states & Qt::WindowMinimized)
        return stateMinimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return stateMaximized;
    return stateNormal;
}

void setFormWindowState(QWidget &form, int state)
{
    Qt::WindowStates states
        = form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == stateMinimized)
        states |= Qt::WindowMinimized;
    else if (state == stateMaximized)
        states |= Qt::WindowMaximized;
    form.setWindowState(states);
}

QString singleText(double value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(float(value)), 'g', 7);
}

void store(const QWidget &form, const QString &key, const QString &text)
{
    SaveSetting(AppTitle(), formName(form), key, text);
}

QString stored(const QWidget &form, const QString &key)
{
    return GetSetting(AppTitle(), formName(form), key);
}

std::optional<int> storedState(const QWidget &form)
{
    try {
        const int state = CInt(stored(form, QStringLiteral("WindowState")));
        if (state >= stateNormal && state <= stateMaximized)
            return state;
    } catch (...) {
        // Not a number (or nothing stored): the current state stays.
    }
    return std::nullopt;
}

// A position or size that the window can take; anything else keeps the current value.
std::optional<double> storedTwips(const QWidget &form, const QString &key, bool isSize)
{
    try {
        const double value = CSng(stored(form, key));
        if (std::isfinite(value) && std::abs(value) / twipsPerPixel <= QWIDGETSIZE_MAX
            && (!isSize || pixelsFromTwips(value) > 0))
            return value;
    } catch (...) { }
    return std::nullopt;
}

// What is stored of the window's bounds, each value as storedTwips takes it.
struct StoredBounds
{
    std::optional<double> top;
    std::optional<double> left;
    std::optional<double> width;
    std::optional<double> height;
};

StoredBounds storedBounds(const QWidget &form)
{
    return {storedTwips(form, QStringLiteral("Top"), false),
            storedTwips(form, QStringLiteral("Left"), false),
            storedTwips(form, QStringLiteral("Width"), true),
            storedTwips(form, QStringLiteral("Height"), true)};
}

// The stored bounds, each missing value taken from the window's frame now.
FormBounds boundsOr(const StoredBounds &stored, const FormBounds &now)
{
    return {stored.top.value_or(now.top), stored.left.value_or(now.left),
            stored.width.value_or(now.width), stored.height.value_or(now.height)};
}

FormBounds frameBounds(const QWidget &form)
{
    const QRect frame = form.frameGeometry();
    return {twipsFromPixels(frame.top()), twipsFromPixels(frame.left()),
            twipsFromPixels(frame.width()), twipsFromPixels(frame.height())};
}

QSize frameMargins(const QWidget &form)
{
    return form.frameGeometry().size() - form.geometry().size();
}

// Qt sizes a window by its client area, and the frame around it is unknown until the window
// manager has framed the shown window. A window sized before that gets its outer size as client
// size; this puts it right once the frame is known, unless something else has resized the
// window meanwhile. A maximized window is put right when it first returns to normal.
class OuterSizeKeeper : public QObject
{
public:
    OuterSizeKeeper(QWidget &form, QSize outer)
        : QObject(&form)
        , m_form(&form)
        , m_outer(outer)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Paint:
            case QEvent::WindowStateChange:
                check(false);
                break;
            case QEvent::Resize:
                check(true);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check(bool resized)
    {
        if (!m_form->isVisible() || formWindowState(*m_form) != stateNormal)
            return;
        const QSize margins = frameMargins(*m_form);
        if (margins.isNull())
            return;
        if (m_form->size() == m_outer) {
            m_form->resize(m_outer - margins);
        } else if (!resized) {
            return; // a window coming back from maximized may not have its normal size yet
        }
        // Put right, or sized by someone else in the meantime: either way the work is done.
        m_form->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_form;
    QSize m_outer;
};

void setOuterSize(QWidget &form, QSize outer)
{
    const QSize margins = frameMargins(form);
    form.resize(outer - margins);
    if (margins.isNull())
        new OuterSizeKeeper(form, outer);
}

// The screen that holds the top-left corner of these bounds; the window's own (the primary
// screen for a window not yet shown) when no screen does.
QScreen *screenAt(const QWidget &form, const FormBounds &bounds)
{
    if (QScreen *screen = QGuiApplication::screenAt(
            QPoint(pixelsFromTwips(bounds.left), pixelsFromTwips(bounds.top))))
        return screen;
    return form.screen() ? form.screen() : QGuiApplication::primaryScreen();
}

void restore(QWidget &form)
{
    const int current = formWindowState(form);
    const int state = storedState(form).value_or(current);

    const FormBounds now = frameBounds(form);
    const auto [top, left, width, height] = storedBounds(form);
    FormBounds bounds = boundsOr({top, left, width, height}, now);

    if (QScreen *screen = screenAt(form, bounds)) {
        // A size kept from a larger screen (or a lower scale) is cut to what this screen has
        // room for, so that no edge of the window, and no button on it, lies off the screen.
        const QRect room = screen->availableGeometry();
        bounds.width = std::min(bounds.width, twipsFromPixels(room.width()));
        bounds.height = std::min(bounds.height, twipsFromPixels(room.height()));
        const QRect area = screen->geometry();
        bounds = pullBackOntoScreen(bounds, twipsFromPixels(area.x() + area.width()),
                                    twipsFromPixels(area.y() + area.height()));
    }

    // The bounds go to the normal window; a maximized one keeps them as its normal placement.
    if (current != stateNormal && (top || left || width || height || bounds != now))
        setFormWindowState(form, stateNormal);
    if (top || left || bounds.top != now.top || bounds.left != now.left)
        form.move(pixelsFromTwips(bounds.left), pixelsFromTwips(bounds.top));
    if (width || height)
        setOuterSize(form, QSize(pixelsFromTwips(bounds.width), pixelsFromTwips(bounds.height)));
    if (formWindowState(form) != state)
        setFormWindowState(form, state);
}

} // namespace

FormBounds pullBackOntoScreen(FormBounds bounds, double screenWidth, double screenHeight)
{
    if (bounds.top >= screenHeight)
        bounds.top = screenHeight - bounds.height;
    if (bounds.left >= screenWidth)
        bounds.left = screenWidth - bounds.width;
    return bounds;
}

void SaveFormPosition(QWidget &pfrmForm)
{
    const int state = formWindowState(pfrmForm);
    if (state != stateMinimized)
        store(pfrmForm, QStringLiteral("WindowState"), QString::number(state));
    if (state != stateNormal)
        return;
    const QRect frame = pfrmForm.frameGeometry();
    store(pfrmForm, QStringLiteral("Top"), singleText(twipsFromPixels(frame.top())));
    store(pfrmForm, QStringLiteral("Left"), singleText(twipsFromPixels(frame.left())));
    store(pfrmForm, QStringLiteral("Width"), singleText(twipsFromPixels(frame.width())));
    store(pfrmForm, QStringLiteral("Height"), singleText(twipsFromPixels(frame.height())));
}

QScreen *StoredFormScreen(const QWidget &pfrmForm)
{
    try {
        return screenAt(pfrmForm, boundsOr(storedBounds(pfrmForm), frameBounds(pfrmForm)));
    } catch (...) {
        return pfrmForm.screen() ? pfrmForm.screen() : QGuiApplication::primaryScreen();
    }
}

void RestoreFormPosition(QWidget &pfrmForm)
{
    try {
        restore(pfrmForm);
    } catch (...) {
        // Start-up goes on with the window as designed.
    }
}

bool StoredFormPositionOnScreen(const QWidget &pfrmForm)
{
    try {
        const auto [top, left, width, height] = storedBounds(pfrmForm);
        if (!top || !left || !width || !height)
            return false;
        const QRect frame(pixelsFromTwips(*left), pixelsFromTwips(*top), pixelsFromTwips(*width),
                          pixelsFromTwips(*height));
        const QList<QScreen *> screens = QGuiApplication::screens();
        return std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen *screen) {
            return screen->availableGeometry().contains(frame);
        });
    } catch (...) {
        return false;
    }
}
