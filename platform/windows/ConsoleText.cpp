#include "platform/ConsoleText.h"

#include <io.h>
#include <windows.h>

namespace {
// The console the stream writes to; null when it goes to a pipe or a file.
HANDLE consoleOf(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0) {
        return nullptr;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}
} // namespace

void writeConsoleText(std::FILE* stream, const QString& text)
{
    // What the stream holds yet comes first.
    std::fflush(stream);
    if (const HANDLE console = consoleOf(stream)) {
        const auto* characters = reinterpret_cast<const wchar_t*>(text.utf16());
        DWORD left = DWORD(text.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console, characters, left, &written, nullptr) || written == 0) {
                return;
            }
            characters += written;
            left -= written;
        }
        return;
    }
    // The stream's text mode ends each line in CR LF, as Windows' programs do.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
