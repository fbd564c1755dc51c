#pragma once

#include "core/Error.h"
#include "gui/ErrorBox.h"

#include <QObject>

#include <exception>

// Runs a handler body. An error that escapes it ends the body there and is shown in the standard
// error box; the caller carries on as if the handler had returned.
template <typename Body> void guarded(Body&& body) noexcept
{
    try {
        body();
    } catch (const Error& error) {
        showStandardError(error.message());
    } catch (const std::exception& error) {
        showStandardError(QString::fromUtf8(error.what()));
    }
}

// The rest of a handler that waited for something (a receipt going out): the failure it was handed,
// or one of the body's own, is shown in the standard error box; the body runs only without one.
template <typename Body> void guardedAfter(const std::exception_ptr& failure, Body&& body) noexcept
{
    guarded([&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
        body();
    });
}

// Connects a signal to a handler of the receiver that runs guarded: the one way a window's
// handlers are dispatched from signals.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}
