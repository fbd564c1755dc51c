#pragma once

#include <QString>

#include <cstdio>

// Text a command-line program writes to its standard output or error (stdout or stderr), which a
// console, a pipe or a file takes. On POSIX systems the locale's encoding, UTF-8; on Windows UTF-8 to
// a pipe or a file, and to a console its own wide characters, which show Chinese whatever code page
// it has (the ANSI code page would turn what it lacks into "?").
void writeConsoleText(std::FILE* stream, const QString& text);
