/*
 * Looks up the back-office module's two exported functions by name when they are wanted and calls
 * them if found. Only registration reports a failed lookup; preparing then quietly does nothing.
 */
#include "app/BackOfficeModule.h"

#include "core/Messages.h"
#include "platform/Module.h"

namespace backOffice {

namespace {

using Entry = void();

Entry *entry(const char *symbol, QString *error)
{
    return platform::moduleFunction<Entry>(QStringLiteral("backoffice"), symbol, error);
}

} // namespace

void registerAll()
{
    QString error;
    if (Entry *registerThem = entry("tsg_registerBackOffice", &error))
        registerThem();
    else
        Messages::instance().error(error);
}

void prepare()
{
    // Its absence was said by registerAll().
    if (Entry *prepareThem = entry("tsg_prepareBackOffice", nullptr))
        prepareThem();
}

} // namespace backOffice
