#include "platform/ConsoleText.h"

void writeConsoleText(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}
