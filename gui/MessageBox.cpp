#include "gui/MessageBox.h"

#include <QAbstractButton>

namespace {
QList<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> shownBoxes;
bool answerAllByDefault = false;

// The desk's boxes label their buttons as the toolkit does in English, though Qt's Chinese
// translation is loaded for its own dialogs.
void keepEnglishButtonTexts(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {{QMessageBox::Ok, "OK"},
                                                                         {QMessageBox::Yes, "&Yes"},
                                                                         {QMessageBox::No, "&No"},
                                                                         {QMessageBox::Cancel, "Cancel"}};
    for (const auto& [which, text] : texts) {
        if (QAbstractButton* button = box.button(which)) {
            button->setText(QString::fromLatin1(text));
        }
    }
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    if (!nextAnswers.isEmpty() || answerAllByDefault) {
        shownBoxes.append({icon, title, text, buttons, defaultButton});
        return nextAnswers.isEmpty() ? defaultButton : nextAnswers.takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    keepEnglishButtonTexts(box);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswers.append(button);
}

void MessageBox::setAnswerAllByDefault(bool answer)
{
    answerAllByDefault = answer;
}

QList<MessageBox::Shown> MessageBox::takeShown()
{
    return std::exchange(shownBoxes, {});
}
