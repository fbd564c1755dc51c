#pragma once

#include <QPixmap>
#include <QString>

// One of the program's own pictures (PNG files in its resources), read by Qt's built-in PNG
// reader alone. Left to guess the format, Qt first loads every image format plugin installed to
// ask whether it reads the file, which at start-up costs more than building the desk window.
QPixmap resourcePicture(const QString& path);
