#include "gui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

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

// Room in a window manager's title bar besides the title: the window's icon and three buttons, each
// about one and a half lines of the title font wide, with the gaps and padding around them.
constexpr int TitleBarItemsInLines = 10;

// A box is at least as wide as its title, as a window manager draws it (bold), and the title bar's
// buttons, or the window manager cuts the title short. QMessageBox sizes itself to its layout when
// shown, so the width goes in there.
void makeRoomForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        return;
    }
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics title(font);
    const int width = title.horizontalAdvance(box.windowTitle()) + TitleBarItemsInLines * title.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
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
    keepEnglishButtonTexts(*box);
    makeRoomForTitle(*box);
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
