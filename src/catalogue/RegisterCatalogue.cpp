#include "catalogue/RegisterCatalogue.h"

namespace catalogue {

void registerAll()
{
}

} // namespace catalogue
