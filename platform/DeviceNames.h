#pragma once

#include <QString>

// Whether the text names one of the system's devices rather than a file (COM3, \\.\COM10 on Windows;
// none on POSIX systems, whose devices are files in /dev), so that it is not taken as a path relative
// to the settings.
bool isDeviceName(const QString& text);
