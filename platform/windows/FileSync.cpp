#include "platform/FileSync.h"

#include "platform/windows/SystemError.h"

#include <QDir>
#include <QFileDevice>

#include <io.h>
#include <windows.h>

QString syncFileData(QFileDevice& file)
{
    // Qt gives a C runtime descriptor for the file's handle.
    const HANDLE handle = file.handle() < 0 ? INVALID_HANDLE_VALUE : HANDLE(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        return windowsReason(ERROR_INVALID_HANDLE);
    }
    // The data with the file's size, and the disk's own write cache, as fsync(2).
    return FlushFileBuffers(handle) ? QString() : windowsReason(GetLastError());
}

QString syncFolderEntries(const QString& path)
{
    // NTFS journals a new or renamed entry, but writes its journal lazily: a power cut can still lose
    // the rename of the last seconds. Flushing the folder's own handle writes its entries and the
    // journal through. The flush needs the right to write in the folder, which whoever made an entry
    // in it has.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE folder =
        CreateFileW(name.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return windowsReason(GetLastError());
    }
    const QString problem = FlushFileBuffers(folder) ? QString() : windowsReason(GetLastError());
    CloseHandle(folder);
    return problem;
}

QString replaceFile(const QString& from, const QString& to)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? QString()
               : windowsReason(GetLastError());
}
