#pragma once

#include <QApplication>

// The desk's application object. Handlers guard themselves; this catches whatever escapes anyway,
// since Qt must not see an exception cross its event loop.
class CTPRINT_DESK_API Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // What every program with the desk's windows starts with, before any window or message is
    // made: the desk's Chinese, the title from the program's name and the fonts' substitutes.
    void prepareDeskWindows();

    bool notify(QObject* receiver, QEvent* event) override;
};
