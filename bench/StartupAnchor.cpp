#include "bench/AnchorWindow.h"
#include "gui/Fonts.h"

#include <QApplication>

// The floor the desk's start-up is measured against: the toolkit's own cost of one window with a
// line edit, in the font the desk uses.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    QWidget window;
    buildAnchorWindow(window, QStringLiteral("ctprint start-up anchor"));
    window.show();
    return app.exec();
}
