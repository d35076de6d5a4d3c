#pragma once

#include "core/HomeLock.h"

#include <QStringList>

// What the program checks as it starts, each in its own step of main().
namespace StartChecks {

// The exit statuses the manual page lists.
constexpr int kNoHome = 1;
constexpr int kNoDisplay = 2;
constexpr int kBeingRestored = 3;

// Writes text on stderr at once (before Qt, or where no window shows).
void say(const QString &text);

// The command line as Qt will see it, for the checks made before Qt starts.
QStringList arguments(int argc, char *argv[]);

// Qt ends a program that finds no display with an abort and its own advice
// ("Reinstalling the application may fix this problem"). While one of these
// lives (around the QApplication's construction), such an end is said in
// our words on stderr, with Qt's reasons, and the program ends with
// `status`; Qt's messages of the platform plugins are held until then and
// handed on when Qt has started. Without a settings file (`homeSaid`: the
// home's message is on stderr already) nothing more is said.
class DisplayGuard
{
public:
    DisplayGuard(int status, bool homeSaid);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
};

// Holds the home for the run (core/HomeLock.h); false, after saying so on
// stderr and in a message box, while the installation tool restores its
// database.
bool holdHome(HomeLock &lock);

// Says on stderr and in the log which font package the program needs when
// no font covers Chinese (every caption would be boxes). The program goes on.
void noticeMissingChineseFont();

} // namespace StartChecks
