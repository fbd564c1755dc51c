#pragma once

#include "core/Error.h"

// A hand-over that failed after part of the receipt had reached the printer: some of it may be
// on paper, in the guest's hand.
class ReceiptIncomplete : public Error
{
public:
    using Error::Error;
};
