#include "gui/Fonts.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

// The floor the desk's start-up is measured against: the toolkit's own cost of one window with a
// line edit, in the font the desk uses.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    QWidget window;
    window.setWindowTitle(QStringLiteral("ctprint start-up anchor"));
    auto* line = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(line);
    window.show();
    return app.exec();
}
