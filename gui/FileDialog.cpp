/*
 * Answers save dialogs from a queue while it holds anything, noting what was asked, and otherwise
 * opens the real one. Both lists are shared by all callers and last until taken.
 */
#include "gui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QList<QString> nextAnswers;
QList<FileDialog::Asked> askedDialogs;
} // namespace

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                    const QString& filter)
{
    // A queued empty path still counts as an answer: the list is tested, not the path.
    if (!nextAnswers.isEmpty()) {
        askedDialogs.append({caption, suggestedPath, filter});
        return nextAnswers.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

QString FileDialog::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void FileDialog::setNextAnswer(const QString& path)
{
    nextAnswers.append(path);
}

QList<FileDialog::Asked> FileDialog::takeAsked()
{
    return std::exchange(askedDialogs, {});
}
