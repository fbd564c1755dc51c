#pragma once

#include "core/ApplicationTitle.h"
#include "gui/Fonts.h"
#include "gui/MessageBox.h"

// What a suite that opens the windows sets up first, as the program does at start: the fonts,
// the title of its boxes, and every box answered by its default button instead of shown.
inline void prepareWindowTests()
{
    installFontSubstitutes();
    setApplicationTitle(QStringLiteral("Ctprint"));
    MessageBox::setAnswerAllByDefault(true);
}
