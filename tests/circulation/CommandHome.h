#pragma once

#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "core/WindowRegistry.h"
#include "shell/mainDlg.h"

// The main window (over a ShellHome) with the catalogue's and circulation's
// windows registered and every right granted, so its commands run as the
// menu runs them.
inline Tfrmmain *mainWithAllCommands()
{
    catalogue::registerAll();
    circulation::registerAll();
    WindowRegistry::instance().createStartupWindows();
    Tfrmmain *main = frmmain();
    main->applyRights(OperatorRights::all());
    main->refreshCommands();
    return main;
}
