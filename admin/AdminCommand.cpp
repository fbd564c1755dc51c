#include "admin/AdminCommand.h"

#include <cstdio>

void CommandLine::expectArguments(qsizetype count, const QString& what) const
{
    if (arguments.size() != count) {
        throw UsageError(what);
    }
}

void report(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}
