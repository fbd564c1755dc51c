#include "gui/WindowFrame.h"

// A platform without a way to ask: the frame is known once the window is on screen.
std::optional<QMargins> frameExtentsBeforeMapping(QWidget&)
{
    return std::nullopt;
}
