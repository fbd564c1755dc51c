#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <memory>

// Every message box of the program goes through here, so that tests can answer boxes in advance
// and see which boxes would have been shown.
class MessageBox
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);

    // The box show() would show, not yet shown.
    static std::unique_ptr<QMessageBox> create(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton);

    // The next box is not shown but answered with this button.
    static void setNextAnswer(QMessageBox::StandardButton button);
    // In tests every unanswered box is answered with its default button instead of blocking.
    static void setAnswerAllByDefault(bool answer);
    // The boxes answered without being shown, oldest first; the list is emptied.
    static QList<Shown> takeShown();
};
