#pragma once

#include "core/Error.h"

#include <QString>

#include <functional>

// The message of the Error an action throws; empty when it succeeds.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}
