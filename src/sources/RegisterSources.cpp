#include "sources/RegisterSources.h"

namespace sources {

void registerAll()
{
}

} // namespace sources
