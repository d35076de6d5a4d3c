#pragma once

class QDialog;
class QWidget;

// Where the subsystems place their windows: over the main window's work
// area. The main window hosts it; without one (tools, tests of a lone
// window) desks show plainly and placed dialogs run modally.
namespace Workspace {

class Host
{
public:
    virtual ~Host() = default;
    virtual void showDesk(QWidget *window) = 0;
    virtual int showPlaced(QDialog *dialog) = 0;
};

// The main window registers itself here while it exists.
void setHost(Host *host);
Host *host();

// A modeless desk window at the work area's corner, on top.
void showDesk(QWidget *window);
// A modal dialog at the work area's corner; returns its result.
int showPlaced(QDialog *dialog);

} // namespace Workspace
