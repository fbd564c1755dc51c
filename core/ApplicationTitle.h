#pragma once

#include <QString>

// The title of boxes and of the task-bar button: the executable's file name, cut before its first
// ".", every character after the first in lower case.
QString applicationTitleFor(const QString& executablePath);

// The running program's title; set by setApplicationTitle() at start-up.
QString applicationTitle();
void setApplicationTitle(const QString& title);
