/*
 * Runs the shared MARC import window in its books mode.
 */
#include "sources/marc/drMarcDlg.h"

namespace sources {

TfrmDrMarc::TfrmDrMarc(QWidget *parent, const QSqlDatabase &db)
    : MarcImportWindow(MarcImportKind::Books, db, parent)
{ }

} // namespace sources
