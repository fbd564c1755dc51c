#pragma once

// The states of the database a fixture starts the windows on.
enum class DatabaseState
{
    Ready,
    Missing,
    WrongPassword
};
