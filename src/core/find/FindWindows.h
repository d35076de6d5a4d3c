#pragma once

#include <QString>

class QWidget;

// Made on first use and kept for the run (the Parts' globals); each is
// defined beside its window.
class TfrmFindTy;
class TfrmZhtj;
class TfrmFindTySel;
class TfrmFind;
TfrmFindTy *frmFindTy();
TfrmZhtj *frmZhtj();
TfrmFindTySel *frmFindTySel();
TfrmFind *frmFind();

// The window registered under this name, registered first (made by `make` on
// first use) when nobody has: the accessors may run before the subsystems
// register their windows, as in tests.
QWidget *conditionWindow(const char *name, QWidget *(*make)(), bool atStartup = false);
