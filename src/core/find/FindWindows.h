#pragma once

#include <QSqlDatabase>
#include <QString>

// The connection the condition windows work on: the one a caller set, else
// the data module's main connection.
QSqlDatabase conditionDatabase(const QSqlDatabase &set);

// Made on first use and kept for the run (the Parts' globals).
class TfrmFindTy;
class TfrmZhtj;
class TfrmFindTySel;
class TfrmFind;
TfrmFindTy *frmFindTy();
TfrmZhtj *frmZhtj();
TfrmFindTySel *frmFindTySel();
TfrmFind *frmFind();
