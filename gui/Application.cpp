/*
 * Prepares the program for the desk's windows and passes event delivery through guarded().
 */
#include "gui/Application.h"

#include "core/ApplicationTitle.h"
#include "gui/Fonts.h"
#include "gui/Guard.h"
#include "gui/Translations.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{}

void Application::prepareDeskWindows()
{
    installDeskTranslations();
    setApplicationTitle(applicationTitleFor(applicationFilePath()));
    installFontSubstitutes();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the delivery throws, so the event then counts as not handled.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
