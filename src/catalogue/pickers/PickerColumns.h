#pragma once

#include "core/grid/GridColumn.h"

// The grid columns of the item pickers, with their footers.
namespace catalogue {

GridColumns selBookColumns();
GridColumns selBookLdColumns();
GridColumns selQikanLdColumns();
GridColumns selBookYcColumns();

} // namespace catalogue
