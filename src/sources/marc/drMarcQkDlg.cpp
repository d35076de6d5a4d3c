/*
 * Runs the shared MARC import window in its periodicals mode.
 */
#include "sources/marc/drMarcQkDlg.h"

namespace sources {

TfrmDrMarcQk::TfrmDrMarcQk(QWidget *parent, const QSqlDatabase &db)
    : MarcImportWindow(MarcImportKind::Periodicals, db, parent)
{ }

} // namespace sources
