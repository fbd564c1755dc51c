#include "admin/AdminCommand.h"

#include "platform/ConsoleText.h"

void CommandLine::expectArguments(qsizetype count, const QString& what) const
{
    if (arguments.size() != count) {
        throw UsageError(what);
    }
}

void report(const QString& text)
{
    writeConsoleText(stdout, text + QLatin1Char('\n'));
}
