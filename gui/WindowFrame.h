#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame the window manager will draw around a top-level window that is created but not yet
// mapped, asked of the window manager itself, so that the window can be sized and placed by its
// outer size before it appears. Waits a short while for the answer; none when the platform or its
// window manager cannot tell (then the frame is known only once the window is on screen).
std::optional<QMargins> frameExtentsBeforeMapping(QWidget& window);
