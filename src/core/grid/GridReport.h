#pragma once

#include "core/grid/GridPrintout.h"

class DBGridEh;
class QString;

// The grid print command: the preview window, shown modally and released.
void PrintGridReport(DBGridEh *grid, const QString &heading);
