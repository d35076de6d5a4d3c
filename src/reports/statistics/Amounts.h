#pragma once

#include "core/Money.h"

#include <QString>

namespace reports {


// An amount with a fixed number of decimals, halves rounded away from zero:
// "0.0" and "0.00" of the windows.
inline QString fixedText(Money amount, int decimals)
{
    return amount.fixed(decimals);
}

} // namespace reports
