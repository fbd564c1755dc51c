#pragma once

class QWidget;

// Windows are laid out in design pixels for a window font of a given text height. Where the font
// measures otherwise on this screen, every child's position and size and the window's own size
// are scaled by that ratio, rounded as the design tools do.
void scaleToWindowFont(QWidget& window, int designTextHeight);

int scaledDesignPixels(int pixels, int actualTextHeight, int designTextHeight);
