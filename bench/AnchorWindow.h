#pragma once

#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

// The bare window the start-up benchmark measures the desk against: one line edit in the desk's
// window font (its substitute, WenQuanYi Micro Hei, is what both load and measure). Returns the
// window's layout, for a floor that adds to it.
inline QVBoxLayout* buildAnchorWindow(QWidget& window, const QString& title)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(19);
    window.setFont(font);
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    return layout;
}
