/*
 * Completes an error's punctuation and shows it through MessageBox, so answers prepared there
 * apply here too.
 */
#include "gui/ErrorBox.h"

#include "core/ApplicationTitle.h"
#include "gui/MessageBox.h"

QString standardErrorText(const QString& message)
{
    // back() needs at least one character.
    if (!message.isEmpty() && message.back() > u'.') {
        return message + u'.';
    }
    return message;
}

void showStandardError(const QString& message)
{
    MessageBox::show(nullptr, QMessageBox::Critical, applicationTitle(), standardErrorText(message),
                     QMessageBox::Ok, QMessageBox::Ok);
}
