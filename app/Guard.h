#pragma once

#include "app/Error.h"
#include "app/ErrorBox.h"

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
