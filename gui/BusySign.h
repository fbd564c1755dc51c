#pragma once

// The application's busy cursor, shown while something goes on that the windows do not wait for
// (a receipt going out): the desk stays usable meanwhile, which the arrow beside it says.
void showBusySign(bool busy);
