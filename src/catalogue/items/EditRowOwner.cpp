/*
 * Finds a window by name and cross-casts it to EditRowOwner, null when it isn't one.
 */
#include "catalogue/items/EditRowOwner.h"

#include "core/WindowRegistry.h"

namespace catalogue {

EditRowOwner *editRowOwner(const QString &windowName)
{
    return dynamic_cast<EditRowOwner *>(WindowRegistry::instance().window(windowName));
}

} // namespace catalogue
