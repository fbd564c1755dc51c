#include "platform/ExecutablePath.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <windows.h>

namespace {
// The longest path Windows has (UNICODE_STRING's limit), with its terminating zero.
constexpr DWORD LongestPath = 32768;
} // namespace

QString executablePath()
{
    // A path that does not fit is cut to the buffer, so the buffer grows until the path ends in it.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            // Qt follows symbolic links and junctions to the final file.
            return QFileInfo(QString::fromWCharArray(buffer.data(), qsizetype(length))).canonicalFilePath();
        }
        if (buffer.size() >= LongestPath) {
            return {};
        }
        buffer.resize(std::min<size_t>(buffer.size() * 2, LongestPath));
    }
}
