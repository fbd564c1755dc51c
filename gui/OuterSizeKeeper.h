#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Gives a top-level window an outer size, its frame included, and opens it centred on its screen by
// that size: asked of the window manager before the window is mapped where it tells its frame in
// advance, else fitted again once the frame shows (a window manager may frame a window only once
// it is on screen, and in steps). A window the user resized or maximised stays as it is.
class CTPRINT_DESK_API OuterSizeKeeper : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OuterSizeKeeper)

public:
    // Watches the window, as its child; until a frame is known, the client takes the whole size.
    OuterSizeKeeper(QWidget& window, QSize outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes and places the window by its outer size before it is mapped; false when the window
    // manager does not tell its frame in advance.
    bool fitToAnnouncedFrame();
    void fitOuterSizeAndCentre();
    bool frameGrewAroundTheFittedSize() const;
    void placeAtScreenCentre();
    // Where a window of this outer size lies centred on its screen.
    QPoint centredOnScreen(const QSize& outer) const;

    QWidget& m_window;
    const QSize m_outerSize;
    bool m_shownBefore = false;
    bool m_framed = false;
    // Outer sizes asked of the window manager since it framed the window.
    int m_fitRequests = 0;
    static constexpr int MaxFitRequests = 3;
    // The frame the size was last fitted to.
    QSize m_fittedFrame;
};
