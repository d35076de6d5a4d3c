#include <QApplication>

#include "app/FirstPaint.h"
#include "catalogue/RegisterCatalogue.h"
#include "circulation/RegisterCirculation.h"
#include "core/Home.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "reports/RegisterReports.h"
#include "shell/RegisterShell.h"
#include "sources/RegisterSources.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    QApplication::setApplicationDisplayName(QStringLiteral("图书馆管理系统"));
    Home::resolve(QApplication::arguments());

    Tdm dm;
    dm.DataModuleCreate();

    shell::registerAll();
    catalogue::registerAll();
    circulation::registerAll();
    sources::registerAll();
    reports::registerAll();

    WindowRegistry &registry = WindowRegistry::instance();
    // The log-in form now; the other windows that live for the whole run are
    // made when first asked for, through the same accessors. Making them
    // shows, reads and writes nothing, so the program behaves as if they were
    // made here, and the log-in form comes sooner.
    QWidget *login = registry.window(QStringLiteral("frmlogin"));
    // The log-in form is the main form: closing it ends the program.
    login->setAttribute(Qt::WA_QuitOnClose, true);
    if (qEnvironmentVariableIsSet("TUSHUGUAN_QUIT_AT_LOGIN"))
        login->installEventFilter(new QuitAtFirstPaint(login));
    // The server connections and the main window (menus, tool bar, pictures)
    // just after the log-in form has been drawn, while the operator types; a
    // log-in that comes first makes them on the spot.
    login->installEventFilter(new OnFirstPaint(login, OnFirstPaint::When::AfterPaint, [&dm] {
        dm.openServerConnections();
        WindowRegistry::instance().window(QStringLiteral("frmmain"));
    }));
    login->show();
    const int rc = QApplication::exec();
    registry.destroyWindows();
    return rc;
}
