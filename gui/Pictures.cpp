#include "gui/Pictures.h"

#include <QImageReader>

QPixmap resourcePicture(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
