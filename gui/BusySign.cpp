/*
 * Pushes or pops one override cursor, so each true needs its own false.
 */
#include "gui/BusySign.h"

#include <QCursor>
#include <QGuiApplication>

void showBusySign(bool busy)
{
    if (busy) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}
