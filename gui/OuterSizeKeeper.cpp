#include "gui/OuterSizeKeeper.h"

#include "gui/WindowFrame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

OuterSizeKeeper::OuterSizeKeeper(QWidget& window, QSize outerSize)
    : QObject(&window)
    , m_window(window)
    , m_outerSize(outerSize)
{
    m_window.resize(m_outerSize);
    m_window.installEventFilter(this);
}

bool OuterSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A spontaneous show is the window system restoring a minimised window, not a new opening.
    if (type == QEvent::Show && !event->spontaneous() && !m_shownBefore) {
        m_shownBefore = true;
        if (!fitToAnnouncedFrame()) {
            fitOuterSizeAndCentre();
        }
    }
    // A window manager frames the window only once it is on screen, and says so by the time it
    // activates it: the first time a frame shows, the size and place are made again with it.
    if ((type == QEvent::WindowActivate || type == QEvent::Move || type == QEvent::Resize) && m_shownBefore &&
        m_window.frameGeometry() != m_window.geometry() && (!m_framed || frameGrewAroundTheFittedSize())) {
        fitOuterSizeAndCentre();
    }
    return QObject::eventFilter(watched, event);
}

bool OuterSizeKeeper::fitToAnnouncedFrame()
{
    // Asked before the window is mapped, the frame does not depend on the order in which the window
    // manager's moves, resizes and activation arrive once it is on screen.
    const std::optional<QMargins> extents = frameExtentsBeforeMapping(m_window);
    if (!extents) {
        return false;
    }
    const QSize frame(extents->left() + extents->right(), extents->top() + extents->bottom());
    // The client's own place and size: move() would add whatever frame Qt has read so far.
    m_window.setGeometry(
        QRect(centredOnScreen(m_outerSize) + QPoint(extents->left(), extents->top()), m_outerSize - frame));
    m_framed = true;
    m_fittedFrame = frame;
    return true;
}

void OuterSizeKeeper::fitOuterSizeAndCentre()
{
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    // Openbox can report its frame at 1 x 1 before it has sized it: a frame smaller than the
    // window is none yet, and the next move or resize brings the real one.
    if (frame.width() < 0 || frame.height() < 0) {
        return;
    }
    // Settled once framed at the outer size. A window manager may answer the first request with
    // the size the window had, so it is asked again, a few times at most.
    const bool fits = m_window.frameGeometry().size() == m_outerSize;
    m_framed = !frame.isNull() && (fits || ++m_fitRequests > MaxFitRequests);
    if (!fits) {
        m_window.resize(m_outerSize - frame);
    }
    m_fittedFrame = frame;
    placeAtScreenCentre();
}

bool OuterSizeKeeper::frameGrewAroundTheFittedSize() const
{
    // A window manager may frame the window in steps (its borders, then its title bar). The size is
    // fitted again only while the window keeps the size given to it: one the user resized or
    // maximised stays as it is.
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    return frame != m_fittedFrame && m_window.size() == m_outerSize - m_fittedFrame;
}

void OuterSizeKeeper::placeAtScreenCentre()
{
    m_window.move(centredOnScreen(m_window.frameGeometry().size()));
}

QPoint OuterSizeKeeper::centredOnScreen(const QSize& outer) const
{
    const QScreen* screen = m_window.screen();
    const QSize area = screen ? screen->geometry().size() : outer;
    return {std::max(0, (area.width() - outer.width()) / 2),
            std::max(0, (area.height() - outer.height()) / 2)};
}
