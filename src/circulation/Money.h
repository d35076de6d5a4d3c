#pragma once

#include "core/Money.h"

namespace circulation {
using ::Money;
}
