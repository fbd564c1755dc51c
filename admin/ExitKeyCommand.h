#pragma once

#include "admin/AdminCommand.h"

// `exit-key`: lists the exit keys' ids and which is current (never a key), makes a new current one,
// retires an old one or shows one key's hex for copying to the other gates.
AdminCommand exitKeyCommand();
