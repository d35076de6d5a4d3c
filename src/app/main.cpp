#include <QApplication>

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
    registry.createStartupWindows();
    // The log-in form is the main form: closing it ends the program.
    QWidget *login = registry.window(QStringLiteral("frmlogin"));
    login->setAttribute(Qt::WA_QuitOnClose, true);
    login->show();
    const int rc = QApplication::exec();
    registry.destroyWindows();
    return rc;
}
