/*
 * Passes windows to the registered host, or shows them directly when there is none.
 */
#include "core/Workspace.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace Workspace {

namespace {
// Not owned: whoever registers a host must call setHost(nullptr) before the host is destroyed.
Host *g_host = nullptr;
}

void setHost(Host *host)
{
    g_host = host;
}

Host *host()
{
    return g_host;
}

void showDesk(QWidget *window)
{
    if (!window)
        return;
    if (g_host) {
        g_host->showDesk(window);
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

int showPlaced(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    return g_host ? g_host->showPlaced(dialog) : dialog->exec();
}

} // namespace Workspace
