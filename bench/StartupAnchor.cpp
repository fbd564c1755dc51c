#include "gui/Fonts.h"

#include <QApplication>
#include <QFont>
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
    // The desk's window font: its substitute (WenQuanYi Micro Hei) is what both load and measure.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(19);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("ctprint start-up anchor"));
    auto* line = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(line);
    window.show();
    return app.exec();
}
