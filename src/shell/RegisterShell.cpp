/*
 * Registers the shell's windows, menu commands and command gate with WindowRegistry. registerAll
 * ties the object names used in MenuTree to small functions that run only when a command is
 * called, so they look up the main window, the settings and the database at that moment. The
 * helpers above it open registered dialogs, or run a backup, a schema upgrade, a program, a
 * document or a web address and report trouble through Messages.
 */
#include "shell/RegisterShell.h"

#include "core/Clock.h"
#include "core/CommandGate.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Messages.h"
#include "core/RegisterCore.h"
#include "core/SchemaUpgrade.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/DatabaseBackup.h"
#include "shell/clearDlg.h"
#include "shell/exitDlg.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"
#include "shell/nameDlg.h"
#include "shell/passwordDlg.h"
#include "shell/setManDlg.h"
#include "shell/setNumLengthDlg.h"
#include "shell/setZdDlg.h"
#include "shell/sysSetDlg.h"
#include "shell/yyDayDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace shell {

namespace {

// A window reached from another is refused as its menu item is: by the
// main window's gate, with the rights of the operator logged in.
class MainMenuGate : public CommandGate
{
public:
    // Without a main window there is no gate to ask, so each command is refused, even one that
    // tests no right.
    bool allows(const QString &command) const override
    {
        const Tfrmmain *main = frmmain();
        return main && main->gate().allows(command);
    }
};

// frmmain() is called when the factory runs, not at registration, when the main window need not
// exist yet.
template <class T> void addDialog(const QString &name)
{
    // Parented to the main window so they stay above it.
    WindowRegistry::instance().addWindow(name, [] { return new T(frmmain()); });
}

// T must be the type registered under this name. When the registry gives no window, the command
// does nothing.
template <class T> void modal(const QString &name)
{
    if (auto *d = WindowRegistry::instance().get<T>(name))
        d->exec();
}

// Leaves the showing to the main window where there is one, and falls back to a plain modal dialog
// otherwise.
template <class T> void placed(const QString &name)
{
    auto *d = WindowRegistry::instance().get<T>(name);
    if (!d)
        return;
    if (Tfrmmain *main = frmmain())
        main->showPlaced(d);
    else
        d->exec();
}

void backupNow()
{
    if (!Tdm::exists())
        return;
    // The backup runs in this thread and holds up the window until it ends, hence the wait cursor.
    // It is restored before the message, which would otherwise appear under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DatabaseBackup::Result r = DatabaseBackup::run(Tdm::instance(), Clock::today());
    QApplication::restoreOverrideCursor();
    if (r.ok)
        Messages::instance().info(u"数据库备份成功！\n%1"_s.arg(r.file));
    else
        Messages::instance().error(u"数据库备份失败！\n%1"_s.arg(r.error));
}

// 【帮助】"升级程序": a database made by an older version gets what this one reads.
void upgradeSchema()
{
    Messages &m = Messages::instance();
    if (!Tdm::exists()) {
        m.warning(u"没有打开数据库，不能升级！"_s);
        return;
    }
    SchemaUpgrade::Options o;
    o.initialWebPassword = InstallSettings::instance().initialWebPassword();
    o.homeDir = Home::dir();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SchemaUpgrade::Result r = SchemaUpgrade::run(Tdm::instance().ADOConnection1(), o);
    QApplication::restoreOverrideCursor();
    // A failed upgrade may still have added part of the schema; the message lists each piece that
    // could not be added on its own line.
    if (r.ok())
        m.info(u"升级成功！"_s);
    else
        m.error(u"升级没有全部完成，以下内容未能加上：\n"_s + r.errors.join(u'\n'));
}

void startProgram(const QString &program)
{
    // An empty setting gives the same warning as a program that does not start, without trying to
    // start it.
    if (program.isEmpty() || !Messages::instance().startProgram(program, {}))
        Messages::instance().warning(u"无法启动程序：%1"_s.arg(program));
}

void openDocument(const QString &relative)
{
    const QString file = Home::path(relative);
    // Tested first so that a missing file gets its own message, apart from a file that exists but
    // cannot be opened. A folder of that name counts as missing.
    if (!QFileInfo(file).isFile()) {
        Messages::instance().warning(u"找不到文件：%1"_s.arg(file));
        return;
    }
    if (!Messages::instance().openDocument(file))
        Messages::instance().warning(u"无法打开文件：%1"_s.arg(file));
}

// An address the installation names, in the default browser; only web
// addresses, so a setting cannot make the item open a local program or file.
void openLink(const QString &address)
{
    if (address.isEmpty()) {
        Messages::instance().warning(u"安装设置中没有填写这个网址。"_s);
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        Messages::instance().warning(u"网址无效：%1"_s.arg(address));
        return;
    }
    if (!Messages::instance().openDocument(address))
        Messages::instance().warning(u"无法打开网址：%1"_s.arg(address));
}

} // namespace

void registerAll()
{
    WindowRegistry &r = WindowRegistry::instance();
    // The log-in form first: it is the main form; then the main window,
    // then the shared dialogs of core.
    r.addWindow(
        u"frmlogin"_s, [] { return new Tfrmlogin; }, /*atStartup=*/true);
    r.addWindow(
        u"frmmain"_s, [] { return new Tfrmmain; }, /*atStartup=*/true);
    core::registerAll();
    r.setService<CommandGate>(std::make_shared<MainMenuGate>());
    addDialog<TfrmExit>(u"frmExit"_s);
    addDialog<TfrmsysSet>(u"frmsysSet"_s);
    addDialog<TfrmSetNumLength>(u"frmSetNumLength"_s);
    addDialog<TfrmName>(u"frmName"_s);
    addDialog<TfrmyyDay>(u"frmyyDay"_s);
    addDialog<TfrmSetMan>(u"frmSetMan"_s);
    addDialog<TfrmSetZd>(u"frmSetZd"_s);
    addDialog<TfrmClear>(u"frmClear"_s);
    addDialog<TfrmPassword>(u"frmPassword"_s);

    // 【系统设置】
    r.addCommand(u"N20"_s, [] { modal<TfrmsysSet>(u"frmsysSet"_s); });
    r.addCommand(u"N67"_s, [] { modal<TfrmSetNumLength>(u"frmSetNumLength"_s); });
    r.addCommand(u"N134"_s, [] { placed<TfrmSetZd>(u"frmSetZd"_s); });
    r.addCommand(u"N10"_s, [] { modal<TfrmName>(u"frmName"_s); });
    r.addCommand(u"N12"_s, [] { modal<TfrmyyDay>(u"frmyyDay"_s); });
    r.addCommand(u"N111"_s, [] { modal<TfrmSetMan>(u"frmSetMan"_s); });
    // Closes the main window instead of ending the application directly, so its own close handling
    // still applies.
    r.addCommand(u"N19"_s, [] {
        if (Tfrmmain *main = frmmain())
            main->close();
    });

    // 【系统维护】
    r.addCommand(u"N92"_s, backupNow);
    // Nothing is restored here; the operator is only told to use the separate restore tool.
    r.addCommand(u"N93"_s, [] { Messages::instance().info(u"请使用《数据库还原工具！》"_s); });
    r.addCommand(u"N97"_s, [] { modal<TfrmClear>(u"frmClear"_s); });
    r.addCommand(u"N116"_s, [] { modal<TfrmPassword>(u"frmPassword"_s); });
    r.addCommand(u"N21"_s, [] {
        if (Tfrmmain *main = frmmain())
            main->N21Click();
    });
    r.addCommand(u"N99"_s, [] { startProgram(InstallSettings::instance().notepadProgram()); });
    r.addCommand(u"N100"_s, [] { startProgram(InstallSettings::instance().calculatorProgram()); });

    // 【选择皮肤】
    const std::pair<const char *, const char *> skins[] = {
        { "N144", "DiamondBlue.ssk" },  { "N149", "mdd_spring.ssk" },
        { "N150", "mdd_summer.ssk" },   { "N151", "mdd_autum.ssk" },
        { "N152", "mdd_winter.ssk" },   { "N146", "SportsGreen.ssk" },
        { "N147", "SportsOrange.ssk" }, { "N154", "无" },
    };
    for (const auto &[item, file] : skins) {
        // Decoded as UTF-8 because N154 passes the word "无" in place of a file name. The lambda
        // captures this QString by value, since it runs long after the loop has ended.
        const QString skin = QString::fromUtf8(file);
        r.addCommand(QString::fromLatin1(item), [skin] {
            if (Tfrmmain *main = frmmain())
                main->selectSkin(skin);
        });
    }

    // 【帮助】
    r.addCommand(u"N101"_s, [] { openDocument(u"help.doc"_s); });
    r.addCommand(u"N174"_s, [] { openDocument(u"about.doc"_s); });
    // The address is read at the click, so an empty or malformed setting is reported then and does
    // not hinder start-up.
    r.addCommand(u"N103"_s, [] { openLink(InstallSettings::instance().supplierSite()); });
    r.addCommand(u"N113"_s, [] { openLink(InstallSettings::instance().webDemo()); });
    r.addCommand(u"N177"_s, upgradeSchema);
}

} // namespace shell
