#include "platform/SecretFile.h"

#include <QFileInfo>

bool SecretFile::keepsSecret(const QString& path, const QString& readerGroup)
{
    const QFileInfo file(path);
    return modeKeepsSecret(file.ownerId(), file.group(), file.permissions(), readerGroup);
}
