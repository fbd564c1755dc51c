#pragma once

#include <QApplication>

// The desk's application object. Handlers guard themselves; this catches whatever escapes anyway,
// since Qt must not see an exception cross its event loop.
class CTPRINT_DESK_API Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
