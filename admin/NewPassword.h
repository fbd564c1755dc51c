#pragma once

#include <QString>

// A new random database password: 32 characters of [A-Za-z0-9], about 190 bits, and nothing that
// needs quoting anywhere.
QString generatePassword();
