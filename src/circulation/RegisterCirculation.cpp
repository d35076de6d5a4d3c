#include "circulation/RegisterCirculation.h"

namespace circulation {

void registerAll() { }

} // namespace circulation
