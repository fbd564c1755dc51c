#include "core/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationTitleFor(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

void setApplicationTitle(const QString& title)
{
    // The application name, not the display name: Qt would append a display name to every caption.
    QCoreApplication::setApplicationName(title);
}
