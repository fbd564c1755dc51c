#include "gui/FileDialog.h"

#include <QFileDialog>

namespace {
QList<QString> nextAnswers;
QList<FileDialog::Asked> askedDialogs;
} // namespace

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                    const QString& filter)
{
    if (!nextAnswers.isEmpty()) {
        askedDialogs.append({caption, suggestedPath, filter});
        return nextAnswers.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

void FileDialog::setNextAnswer(const QString& path)
{
    nextAnswers.append(path);
}

QList<FileDialog::Asked> FileDialog::takeAsked()
{
    return std::exchange(askedDialogs, {});
}
