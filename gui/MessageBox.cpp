#include "gui/MessageBox.h"

namespace {
QList<QMessageBox::StandardButton> nextAnswers;
QList<MessageBox::Shown> shownBoxes;
bool answerAllByDefault = false;

} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    if (!nextAnswers.isEmpty() || answerAllByDefault) {
        shownBoxes.append({icon, title, text, buttons, defaultButton});
        return nextAnswers.isEmpty() ? defaultButton : nextAnswers.takeFirst();
    }
    const std::unique_ptr<QMessageBox> box = create(parent, icon, title, text, buttons, defaultButton);
    return QMessageBox::StandardButton(box->exec());
}

std::unique_ptr<QMessageBox> MessageBox::create(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setDefaultButton(defaultButton);
    box->setEscapeButton(defaultButton);
    return box;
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
