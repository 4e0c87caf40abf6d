#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

namespace platform {

// Keeps a top-level window at least as large as its design: the client area may not become
// smaller than the design client size plus the heights of the window's menu bar and status bar
// (both outside the designed area), followed as they change height (the menu bar may wrap onto
// two rows). Ending the limiter, or release(), gives
// the window back its earlier minimum.
class MinimumSizeLimiter : public QObject
{
    Q_OBJECT
public:
    // `designClientSize` in logical pixels, without the menu bar and the status bar.
    MinimumSizeLimiter(QWidget *window, QSize designClientSize, QObject *parent = nullptr);
    ~MinimumSizeLimiter() override;

    QSize designClientSize() const { return m_design; }
    // The minimum now in force on the window's client area.
    QSize minimumClientSize() const;

    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_menuBar;
    QPointer<QWidget> m_statusBar;
    QSize m_design;
    QSize m_previous;
};

} // namespace platform
