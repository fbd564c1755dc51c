#pragma once

#include <QString>

class QWidget;

// Types the text into the widget as key events; characters beyond ASCII arrive as events that
// carry their text, since QTest's key clicks know ASCII only.
void typeText(QWidget* widget, const QString& text);

// Replaces the field's text from the keyboard, as the attendant does: focus, select all, type.
void retypeText(QWidget* field, const QString& text);
