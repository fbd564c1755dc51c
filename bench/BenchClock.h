#pragma once

#include <chrono>

// Wall milliseconds since a moment of the steady clock.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
