#pragma once

#include <QList>
#include <QString>

class QWidget;

// The standard file dialog, through one place, so that tests can answer it in advance, as they
// answer message boxes.
class FileDialog
{
public:
    struct Asked
    {
        QString caption;
        QString suggestedPath;
        QString filter;
    };

    // The file the user chose to save to; empty when the dialog was cancelled.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                   const QString& filter);

    // Where a save dialog starts: the user's documents folder, or the home folder without one.
    static QString documentsFolder();

    // The next dialog is not shown but answered with this path (empty: cancelled).
    static void setNextAnswer(const QString& path);
    // The dialogs answered without being shown, oldest first; the list is emptied.
    static QList<Asked> takeAsked();
};
