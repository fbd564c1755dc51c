#pragma once

#include "exitcheck/TicketSigner.h"

// The signer of a desk whose tickets carry no exit code, for the tests that are not about them.
inline const TicketSigner& noExitCodes()
{
    static const TicketSigner signer{ExitCodeConfig{}};
    return signer;
}
