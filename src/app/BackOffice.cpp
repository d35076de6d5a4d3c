// The back office as a module of the program, libtsg_backoffice.so: the
// catalogue, the circulation, the sources and the reports. The program loads
// it once its log-in form is drawn (BackOfficeModule.h); the module's code
// uses core's, the platform layer's and the shell's from the program, so
// there is one copy of their state.
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "reports/RegisterReports.h"
#include "sources/marc/MarcRecord.h"
#include "sources/RegisterSources.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void tsg_registerBackOffice()
{
    catalogue::registerAll();
    circulation::registerAll();
    sources::registerAll();
    reports::registerAll();
}

// What the back office reads later and is worth building while the operator
// types: the MARC name tables.
extern "C" Q_DECL_EXPORT void tsg_prepareBackOffice()
{
    sources::TMarc::LoadVerifierTables();
}
