/*
 * Registers the label windows by name and the commands that open them. A command handler looks its
 * window up by that name only when it runs, so the names in the command table must match those
 * given to addWindow.
 */
#include "reports/labels/LabelRegistration.h"

#include "core/WindowRegistry.h"
#include "core/Workspace.h"
#include "reports/queries/allbookDlg.h"
#include "reports/queries/allqikanDlg.h"
#include "reports/queries/allreaderDlg.h"
#include "reports/labels/pSelfDlg.h"

namespace reports {

void registerLabelWindows()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(QStringLiteral("frmAllBook"), [] { return new TfrmAllBook; });
    r.addWindow(QStringLiteral("frmAllqikan"), [] { return new TfrmAllqikan; });
    r.addWindow(QStringLiteral("frmAllreader"), [] { return new TfrmAllreader; });
    r.addWindow(QStringLiteral("frmpSelf"), [] { return new TfrmpSelf; });

    // The three printing windows are placed over the work area; the gate of
    // 【条码打印】 applies to them, not to "自定义条形码打印".
    const QList<QPair<const char *, const char *>> placed
        = { { "N104", "frmAllBook" }, { "N105", "frmAllqikan" }, { "N106", "frmAllreader" } };
    // The handler keeps its own QString copy of the name, because it runs long after the loop
    // variables are gone. When get returns null, the command does nothing.
    for (const auto &[command, window] : placed) {
        const QString name = QString::fromLatin1(window);
        r.addCommand(QString::fromLatin1(command), [name] {
            if (auto *w = WindowRegistry::instance().get<QDialog>(name))
                Workspace::showPlaced(w);
        });
    }
    // Runs as a modal dialog through exec, unlike the three windows above.
    r.addCommand(QStringLiteral("N109"), [] {
        if (auto *w = WindowRegistry::instance().get<TfrmpSelf>(QStringLiteral("frmpSelf")))
            w->exec();
    });
}

} // namespace reports
