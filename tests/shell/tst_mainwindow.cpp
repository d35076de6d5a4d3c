#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "FullDisk.h"
#include "MessagesRecorder.h"
#include "ModalDriver.h"
#include "ShellHome.h"
#include "Waits.h"
#include "core/Db.h"
#include "core/IniFile.h"
#include "core/InstallSettings.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/MenuTree.h"
#include "shell/Skins.h"
#include "shell/exitDlg.h"
#include "shell/loginDlg.h"
#include "shell/mainDlg.h"

namespace {
// Logs in through the form's own widgets, so rights, footer and background are set up by the real
// path. The operator must have been added before the call: the name is looked up in ComboBox1 as
// it stands after show(), and findText gives -1, no selection, for a name that is not there.
void logIn(const QString &name, const QString &password)
{
    Tfrmlogin *login = frmlogin();
    login->show();
    auto *combo = login->findChild<QComboBox *>(u"ComboBox1"_qs);
    combo->setCurrentIndex(combo->findText(name));
    login->findChild<QLineEdit *>(u"Edit1"_qs)->setText(password);
    login->BitBtn1Click();
}

// The tests count on every other right staying off by default, so this operator is refused
// whatever needs 系统管理, 系统查询 or 统计分析.
OperatorRights basicOnly()
{
    OperatorRights r;
    r.basicOperations = true;
    return r;
}

// A file that cannot be opened reads as empty, the same as a file without content, so a
// before-and-after comparison means something only when the first reading is known not to be
// empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Settings lines enough that a full disk stops the settings file, not the
// small lock file beside it.
QString paddedSettings()
{
    QString lines = u"[备注]\r\n"_qs;
    // Each line is 40 bytes: 6 for "note0=", 32 digits and the line end of 2. Eight of them add
    // 320 bytes to the section heading.
    for (int i = 0; i < 8; ++i)
        lines += u"note%1=0123456789ABCDEF0123456789ABCDEF\r\n"_qs.arg(i);
    return lines;
}

// Opens the file anew on each call, so the tests see what was written to disk and not what the
// window remembers. A key that was never written reads as empty.
QString settingsValue(ShellHome &h, const QString &section, const QString &key)
{
    IniFile ini;
    ini.open(h.path(u"set_ini/init_ini.ini"_qs));
    return ini.readString(section, key);
}
} // namespace

// QtTest runs each private slot as a test. The slot ending in _data supplies the rows for the slot
// of the same name without that ending, which then runs once for each row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void everyMenuNodeIsBuiltByObjectNameAndCaption()
    {
        ShellHome h(TestDb::Engine::SQLite);
        Tfrmmain *main = frmmain();
        QStringList groups;
        // The menu bar's actions come in display order, so this comparison fixes the order of the
        // top menus as well as their names.
        for (QAction *a : main->menuBar()->actions())
            groups << a->menu()->objectName();
        QCOMPARE(groups,
                 (QStringList { u"N1"_qs, u"N2"_qs, u"N22"_qs, u"N39"_qs, u"N123"_qs, u"N52"_qs, u"N13"_qs,
                                u"N72"_qs, u"N143"_qs, u"N14"_qs }));
        int items = 0;
        for (const MenuTree::Node &n : MenuTree::mainMenu()) {
            // Separators are left out of both the lookup and the count, which is compared with
            // itemNames() at the end.
            if (n.kind == MenuTree::Node::Kind::Separator)
                continue;
            if (n.kind == MenuTree::Node::Kind::Item) {
                QAction *a = main->findChild<QAction *>(n.name);
                QVERIFY2(a, qPrintable(n.name));
                // An item's text may carry its shortcut after a tab, and the tree's caption does
                // not: "书籍借阅\tF1" is cut to "书籍借阅" before the comparison.
                QCOMPARE(a->text().section(u'\t', 0, 0), n.caption);
                // The item's QObject parent must be the menu it sits in. An action created with
                // another parent would make the cast null here, even if the menu displayed it
                // correctly.
                QCOMPARE(qobject_cast<QMenu *>(a->parent())->objectName(), n.parent);
                ++items;
            } else {
                QMenu *m = main->findChild<QMenu *>(n.name);
                QVERIFY2(m, qPrintable(n.name));
                QCOMPARE(m->title(), n.caption);
            }
        }
        QCOMPARE(items, MenuTree::itemNames().size());
        QCOMPARE(main->findChild<QAction *>(u"N23"_qs)->text(), u"书籍借阅\tF1"_qs);
        // N64 has to exist, because the tree names it, but it stays hidden.
        QVERIFY(!main->findChild<QAction *>(u"N64"_qs)->isVisible());
        QCOMPARE(main->findChild<QToolButton *>(u"SpeedButton12"_qs)->text(), u"丢失罚款 【F12】"_qs);
        QCOMPARE(main->findChild<QToolButton *>(u"SpeedButton27"_qs)->text(), u"退出软件"_qs);
    }

    void onlyItemsWithACommandAreEnabled()
    {
        ShellHome h(TestDb::Engine::SQLite);
        Tfrmmain *main = frmmain();
        main->applyRights(OperatorRights::all()); // no item waits for a right
        auto enabled = [&](const QString &name) { return main->findChild<QAction *>(name)->isEnabled(); };
        for (const QString &name : { u"N20"_qs, u"N67"_qs, u"N134"_qs, u"N10"_qs, u"N12"_qs, u"N111"_qs,
                                     u"N19"_qs, u"N92"_qs, u"N93"_qs, u"N97"_qs, u"N116"_qs, u"N21"_qs,
                                     u"N99"_qs, u"N100"_qs, u"N144"_qs, u"N154"_qs, u"N101"_qs, u"N174"_qs })
            QVERIFY2(enabled(name), qPrintable(name));
        // Windows of later work, today's figures and the expiry query: no stub, disabled.
        for (const QString &name :
             { u"N3"_qs, u"N23"_qs, u"N124"_qs, u"N132"_qs, u"N121"_qs, u"N8"_qs, u"N49"_qs })
            QVERIFY2(!enabled(name), qPrintable(name));
        QVERIFY(!main->findChild<QToolButton *>(u"SpeedButton13"_qs)->isEnabled());
        QVERIFY(!main->findChild<QToolButton *>(u"SpeedButton28"_qs)->isEnabled());
        QVERIFY(main->findChild<QToolButton *>(u"SpeedButton27"_qs)->isEnabled());

        // A command registered later enables its item and its buttons at the next showing.
        WindowRegistry::instance().addCommand(u"N23"_qs, [] {});
        WindowRegistry::instance().addCommand(u"N3"_qs, [] {});
        // The enabled states were worked out before these two commands existed, so they have to be
        // worked out again before the checks below.
        main->refreshCommands();
        QVERIFY(enabled(u"N23"_qs));
        QVERIFY(main->findChild<QToolButton *>(u"SpeedButton1"_qs)->isEnabled());
        QVERIFY(main->findChild<QToolButton *>(u"SpeedButton28"_qs)->isEnabled());
        QVERIFY(main->findChild<QToolButton *>(u"SpeedButton13"_qs)->isEnabled());
    }

    // Each row gives the control to press, the command expected to run, and whether the operator
    // with basic rights gets through. Control and command differ where a button stands for a menu
    // item, as SpeedButton13 does for N3.
    void buttonsAndPopupRunTheirItemsThroughTheGate_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("runs"); // for an operator with 基本操作 only
        QTest::newRow("SpeedButton20 -> N165 (基本操作)") << u"SpeedButton20"_qs << u"N165"_qs << true;
        QTest::newRow("SpeedButton39 -> N63 (F12)") << u"SpeedButton39"_qs << u"N63"_qs << true;
        QTest::newRow("SpeedButton13 -> N3 (系统管理)") << u"SpeedButton13"_qs << u"N3"_qs << false;
        QTest::newRow("SpeedButton19 -> N61 (系统查询)") << u"SpeedButton19"_qs << u"N61"_qs << false;
        // This button has no menu item behind it: its command is registered under the button's own
        // name.
        QTest::newRow("SpeedButton23 今日数据 (系统查询)")
            << u"SpeedButton23"_qs << u"SpeedButton23"_qs << false;
        QTest::newRow("SpeedButton24 -> N122 (统计分析)") << u"SpeedButton24"_qs << u"N122"_qs << false;
        QTest::newRow("SpeedButton26 -> N156 (no right)") << u"SpeedButton26"_qs << u"N156"_qs << true;
        // N49 is an action and not a tool button, so the lookup for a button finds nothing and the
        // test goes on to trigger the action.
        QTest::newRow("popup N49 -> N57 (统计分析)") << u"N49"_qs << u"N57"_qs << false;
        QTest::newRow("menu N97 旧数据清理 (系统管理)") << u"N97"_qs << u"N97"_qs << false;
        QTest::newRow("menu N109 (no right)") << u"N109"_qs << u"N109"_qs << true;
        QTest::newRow("menu N176 (no right)") << u"N176"_qs << u"N176"_qs << true;
        QTest::newRow("menu N8 statistics submenu") << u"N8"_qs << u"N8"_qs << true;
    }
    void buttonsAndPopupRunTheirItemsThroughTheGate()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        QFETCH(bool, runs);
        ShellHome h(TestDb::Engine::SQLite);
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, basicOnly());
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        int count = 0;
        // Registered before the log-in, because nothing calls refreshCommands() afterwards: the
        // states checked below must already take this command into account.
        WindowRegistry::instance().addCommand(command, [&] { ++count; });
        MessagesRecorder::Scope rec;
        logIn(u"甲"_qs, u"a"_qs);
        Tfrmmain *main = frmmain();
        // A click on a disabled tool button does nothing, so a refused press shows up as a count
        // that has not moved.
        auto press = [&] {
            if (auto *b = main->findChild<QToolButton *>(button))
                b->click();
            else
                main->findChild<QAction *>(button)->trigger();
        };
        // What would do nothing looks disabled; the rankings button with its items.
        auto looksEnabled = [&] {
            if (auto *b = main->findChild<QToolButton *>(button))
                return b->isEnabled();
            const bool item = main->findChild<QAction *>(button)->isEnabled();
            if (button == u"N49"_qs)
                return item && main->findChild<QToolButton *>(u"SpeedButton25"_qs)->isEnabled();
            return item;
        };
        QCOMPARE(looksEnabled(), runs);
        press();
        QCOMPARE(count, runs ? 1 : 0);
        // With every right each of them runs.
        logIn(u"乙"_qs, u"b"_qs);
        QVERIFY(looksEnabled());
        press();
        // The count carries over from the first operator. For SpeedButton20 it goes from 1 to 2;
        // for SpeedButton13, refused the first time, from 0 to 1.
        QCOMPARE(count, runs ? 2 : 1);
        // A refusal is silent: neither the blocked press nor the ones that ran may bring up a
        // message.
        QCOMPARE(rec->entries.size(), 0);
    }

    void footerAndOverdueListFollowTheLogIn()
    {
        ShellHome h(TestDb::Engine::SQLite);
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, basicOnly());
        h.addOperator(u"乙"_qs, u"b"_qs, OperatorRights::all());
        // With this setting on, what decides about the list is the operator's right alone, which
        // is the difference between the two log-ins below.
        Db::exec(h.db(), u"UPDATE \"参数设置\" SET \"显示超期\" = ?"_qs, { u"是"_qs });
        int overdue = 0;
        WindowRegistry::instance().addCommand(u"N61"_qs, [&] { ++overdue; });
        MessagesRecorder::Scope rec;
        logIn(u"甲"_qs, u"a"_qs);
        Tfrmmain *main = frmmain();
        QCOMPARE(main->findChild<QLabel *>(u"Label1"_qs)->text(), u"操作员：  甲"_qs);
        QCOMPARE(main->findChild<QLabel *>(u"Label3"_qs)->text(), u"连接服务器失败！"_qs);
        // The delimiter is "#" here although the database is SQLite.
        QCOMPARE(main->DateDelimiter, u"#"_qs);
        QCOMPARE(overdue, 0); // no 系统查询: no list
        main->hide();
        logIn(u"乙"_qs, u"b"_qs);
        QCOMPARE(main->findChild<QLabel *>(u"Label1"_qs)->text(), u"操作员：  乙"_qs);
        // The second log-in runs N61 exactly once, with no press of a button or menu item.
        QCOMPARE(overdue, 1);
    }

    void backgroundPictureIsCopiedAndRemembered()
    {
        ShellHome h(TestDb::Engine::SQLite);
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(u"校园.png"_qs);
        // The unusual size serves as the picture's mark: finding 40 by 30 later shows that this
        // very picture was loaded.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(source));
        // The name ends like a picture but the content is text, so the refusal has to come from
        // reading the file and not from its suffix.
        QFile bad(elsewhere.filePath(u"bad.jpg"_qs));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();

        Tfrmmain *main = frmmain();
        MessagesRecorder::Scope rec;
        rec->fileNames.enqueue(QString()); // cancelled
        main->N21Click();
        QVERIFY(settingsValue(h, u"picturepath"_qs, u"pathstr"_qs).isEmpty());
        rec->fileNames.enqueue(bad.fileName());
        main->N21Click();
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Error);
        // A refused file must not be left behind in the photo folder either.
        QVERIFY(!QFile::exists(h.path(u"photo/bad.jpg"_qs)));

        rec->fileNames.enqueue(source);
        main->N21Click();
        QVERIFY(QFile::exists(h.path(u"photo/校园.png"_qs)));
        QCOMPARE(settingsValue(h, u"picturepath"_qs, u"pathstr"_qs), u"校园.png"_qs);
        QCOMPARE(main->backgroundPicture().size(), QSize(40, 30));

        // A name the settings file cannot keep in GBK is refused, not stored as "?".
        const QString outsideGbk = elsewhere.filePath(QString::fromUcs4(U"\U00020000图.png"));
        QVERIFY(img.save(outsideGbk));
        rec->fileNames.enqueue(outsideGbk);
        main->N21Click();
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Warning);
        QVERIFY(!QFile::exists(h.path(u"photo/"_qs + QFileInfo(outsideGbk).fileName())));
        // The refusal leaves the earlier choice in force instead of clearing it.
        QCOMPARE(settingsValue(h, u"picturepath"_qs, u"pathstr"_qs), u"校园.png"_qs);

        // The next log-in shows it again.
        h.removeOperators();
        h.addOperator(u"甲"_qs, u"a"_qs, OperatorRights::all());
        main->hide();
        logIn(u"甲"_qs, u"a"_qs);
        QCOMPARE(main->backgroundPicture().size(), QSize(40, 30));
    }

    void skinMenuWritesTheSettingAndAppliesAtOnce()
    {
        ShellHome h(TestDb::Engine::SQLite);
        // QFile::copy does not create folders, so the skin folder has to exist first.
        QDir().mkpath(h.path(u"skin"_qs));
        QVERIFY(QFile::copy(QStringLiteral(TSG_SOURCE_DIR) + u"/resources/home/skin/mdd_spring.ssk"_qs,
                            h.path(u"skin/mdd_spring.ssk"_qs)));
        Tfrmmain *main = frmmain();
        main->findChild<QAction *>(u"N149"_qs)->trigger();
        QCOMPARE(settingsValue(h, u"skin"_qs, u"s"_qs), u"mdd_spring.ssk"_qs);
        QCOMPARE(Skins::active(), u"mdd_spring.ssk"_qs);
        QVERIFY(!qApp->styleSheet().isEmpty());
        // A restart brings it back.
        frmlogin()->FormCreate();
        QCOMPARE(Skins::active(), u"mdd_spring.ssk"_qs);
        main->findChild<QAction *>(u"N154"_qs)->trigger();
        // Turning the skin off writes the word "无" and does not remove the key, so the next start
        // finds an explicit choice of no skin.
        QCOMPARE(settingsValue(h, u"skin"_qs, u"s"_qs), u"无"_qs);
        QVERIFY(qApp->styleSheet().isEmpty());
        frmlogin()->FormCreate();
        QCOMPARE(Skins::active(), u"无"_qs);
    }

    // A full disk: the skin and the picture are not kept, the window says so
    // with the settings file's name, and the file stays whole.
    void settingsThatCannotBeWrittenAreTold()
    {
        ShellHome h(TestDb::Engine::SQLite, paddedSettings());
        const QString file = h.path(u"set_ini/init_ini.ini"_qs);
        const QByteArray before = fileBytes(file);
        QTemporaryDir elsewhere;
        const QString picture = elsewhere.filePath(u"a.png"_qs);
        QImage img(1, 1, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(picture));
        // The limit below is the settings file's present size. The picture has to be smaller, so
        // that copying it still fits and the settings file is the one that cannot be written. This
        // also fails if the settings file could not be read, as its size would then be 0.
        QVERIFY(QFileInfo(picture).size() < before.size());

        Tfrmmain *main = frmmain();
        MessagesRecorder::Scope rec;
        rec->fileNames.enqueue(picture);
        {
            FullDisk disk(before.size());
            main->findChild<QAction *>(u"N149"_qs)->trigger();
            main->N21Click();
        }
        QCOMPARE(fileBytes(file), before);
        // One message for each of the two commands: the skin and the picture.
        QCOMPARE(rec->texts().size(), 2);
        for (const auto &e : std::as_const(rec->entries)) {
            // The recorder also keeps entries that are not messages on screen, and those carry no
            // error icon or file name to check.
            if (e.kind != u"show"_qs)
                continue;
            QCOMPARE(e.icon, Messages::Icon::Error);
            QVERIFY2(e.text.contains(file), qPrintable(e.text));
        }
        // Neither a half-written copy nor a lock file may stay beside the settings file. Hidden
        // files are listed too, so that one with a leading dot would be seen.
        QCOMPARE(QDir(h.path(u"set_ini"_qs)).entryList(QDir::Files | QDir::Hidden).filter(u"init_ini"_qs),
                 QStringList { u"init_ini.ini"_qs });
    }

    void everySkinValueHasAStyleSheet()
    {
        for (const QString &name :
             { u"DiamondBlue.ssk"_qs, u"SportsGreen.ssk"_qs, u"SportsOrange.ssk"_qs, u"mdd_spring.ssk"_qs,
               u"mdd_summer.ssk"_qs, u"mdd_autum.ssk"_qs, u"mdd_winter.ssk"_qs }) {
            QFile f(QStringLiteral(TSG_SOURCE_DIR) + u"/resources/home/skin/"_qs + name);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            // The .ssk files are read as style sheet text straight from the source tree. Looking
            // for the QMainWindow selector catches a file that is empty or holds something else.
            QVERIFY(f.readAll().contains("QMainWindow"));
        }
    }

    void maintenanceAndHelpCommands()
    {
        ShellHome h(TestDb::Engine::SQLite);
        MessagesRecorder::Scope rec;
        Tfrmmain *main = frmmain();
        main->findChild<QAction *>(u"N99"_qs)->trigger();
        main->findChild<QAction *>(u"N100"_qs)->trigger();
        QCOMPARE(rec->entries.at(0).kind, u"program"_qs);
        QCOMPARE(rec->entries.at(0).text.trimmed(), InstallSettings::instance().notepadProgram());
        QCOMPARE(rec->entries.at(1).text.trimmed(), InstallSettings::instance().calculatorProgram());
        // From here the recorder reports that a program failed to start, which brings out the
        // window's own error message.
        rec->programResult = false;
        main->findChild<QAction *>(u"N99"_qs)->trigger();
        QVERIFY(rec->lastText().startsWith(u"无法启动程序："_qs));

        rec->clear();
        main->findChild<QAction *>(u"N101"_qs)->trigger();
        QVERIFY(rec->lastText().startsWith(u"找不到文件："_qs));
        // An empty file is enough, since the recorder takes the request to open it and nothing
        // reads the content.
        QFile doc(h.path(u"help.doc"_qs));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        main->findChild<QAction *>(u"N101"_qs)->trigger();
        QCOMPARE(rec->entries.last().kind, u"document"_qs);
        QCOMPARE(rec->entries.last().text, h.path(u"help.doc"_qs));

        main->findChild<QAction *>(u"N93"_qs)->trigger();
        QCOMPARE(rec->entries.last().text, u"请使用《数据库还原工具！》"_qs);
        QCOMPARE(rec->entries.last().caption, u"提示"_qs);
        QCOMPARE(rec->entries.last().icon, Messages::Icon::Information);
    }

    // The help menu's web items open only the web addresses the installation names.
    void helpLinksOpenOnlyWebAddresses()
    {
        ShellHome h(TestDb::Engine::SQLite);
        MessagesRecorder::Scope rec;
        // A copy of the whole settings object, put back at the end because the instance is shared
        // with the tests that follow.
        const InstallSettings saved = InstallSettings::instance();
        const struct
        {
            QString address;
            QString kind; // what the recorder saw
            QString text;
        } cases[] = {
            { QString(), u"warning"_qs, u"安装设置中没有填写这个网址。"_qs },
            { u"https://lib.example.org/demo?a=1&b='x'"_qs, u"document"_qs,
              u"https://lib.example.org/demo?a=1&b='x'"_qs },
            { u"file:///usr/bin/xterm"_qs, u"warning"_qs, u"网址无效：file:///usr/bin/xterm"_qs },
            { u"/usr/bin/xterm"_qs, u"warning"_qs, u"网址无效：/usr/bin/xterm"_qs },
            { u"http://"_qs, u"warning"_qs, u"网址无效：http://"_qs },
        };
        for (const auto &c : cases) {
            QFile ini(h.path(u"links.ini"_qs));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // Both keys get the same address, so the two menu items tried below must give the same
            // result whichever key each one reads.
            ini.write(
                (u"[links]\r\nsupplierSite="_qs + c.address + u"\r\nwebDemo="_qs + c.address + u"\r\n"_qs)
                    .toUtf8());
            ini.close();
            QVERIFY(InstallSettings::instance().loadFrom(ini.fileName()));
            for (const QString &item : { u"N103"_qs, u"N113"_qs }) {
                rec->clear();
                frmmain()->findChild<QAction *>(item)->trigger();
                QCOMPARE(rec->entries.size(), 1);
                QCOMPARE(rec->entries.last().text, c.text);
                // Compares only whether a document was opened. A refused address may be recorded
                // under any other kind, so "warning" in the table need not match the recorder's
                // word.
                QCOMPARE(rec->entries.last().kind == u"document"_qs, c.kind == u"document"_qs);
            }
        }
        InstallSettings::instance() = saved;
    }

    void desksArePlacedAtTheWorkArea()
    {
        ShellHome h(TestDb::Engine::SQLite);
        Tfrmmain *main = frmmain();
        main->showMaximized();
        // Positions on the screen are settled only once the maximized window is really showing, so
        // the test waits before it reads any.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QWidget desk;
        desk.resize(200, 100);
        main->showDesk(&desk);
        QVERIFY(desk.isVisible());
        QCOMPARE(desk.pos(), main->workAreaOrigin());
        const QPoint origin = main->findChild<QLabel *>(u"Image1"_qs)->mapToGlobal(QPoint(0, 0));
        QCOMPARE(main->workAreaOrigin(), origin);
        // Below the toolbar, right of the picture buttons.
        QVERIFY(origin.y() >= main->findChild<QWidget *>(u"Panel1"_qs)->height());
        QVERIFY(origin.x() >= main->findChild<QWidget *>(u"Panel2"_qs)->width());
        // Moves the desk away while it is still visible, to show that showDesk places it again and
        // does not merely leave an open window where it is.
        desk.move(0, 0);
        main->showDesk(&desk);
        QCOMPARE(desk.pos(), origin);
    }

    // A placed window and a desk put their frames' corner on the work area's,
    // the first time and every time; a window never sized too (its first
    // show sizes it, which must not put its client area there instead).
    // Offscreen a frame is the window's own rectangle; under a window
    // manager (QT_QPA_PLATFORM=xcb) the same test checks the real frame.
    void placedWindowsPutTheirFrameAtTheWorkArea()
    {
        ShellHome h(TestDb::Engine::SQLite);
        Tfrmmain *main = frmmain();
        main->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QDialog placed(main);
        auto *layout = new QVBoxLayout(&placed);
        layout->addWidget(new QLabel(u"丢失罚款"_qs, &placed));
        QWidget desk;
        desk.setLayout(new QVBoxLayout);
        desk.layout()->addWidget(new QLabel(u"书籍借阅"_qs, &desk));
        // The first round meets windows that have never been sized, the second the same windows
        // with a size from their earlier showing. Both must land on the same point.
        for (int round = 0; round < 2; ++round) {
            QPoint framedAt;
            // Has to be set up before showPlaced, which does not return until the dialog is
            // closed. The reject() inside is what lets it return.
            ModalDriver::onNext<QDialog>([&](QDialog *d) {
                // A window manager adds the frame some time after the window appears. Until then
                // frame and client area are equal and the corner read would be the wrong one.
                // Offscreen no frame ever comes, so there is nothing to wait for.
                QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::platformName() == u"offscreen"_qs
                                             || d->frameGeometry() != d->geometry(),
                                         Waits::kLimitMs);
                framedAt = d->frameGeometry().topLeft();
                d->reject();
            });
            main->showPlaced(&placed);
            QCOMPARE(framedAt, main->workAreaOrigin());
            main->showDesk(&desk);
            QVERIFY(QTest::qWaitForWindowExposed(&desk));
            // Retried, because a window manager may move the window after it has been exposed.
            QTRY_COMPARE(desk.frameGeometry().topLeft(), main->workAreaOrigin());
            // Hidden so that the second round shows the desk anew.
            desk.hide();
        }

        // 退出选项 opens centred over the main window, the same every time.
        auto *exit = WindowRegistry::instance().get<TfrmExit>(u"frmExit"_qs);
        QList<QPoint> places;
        for (int round = 0; round < 2; ++round) {
            ModalDriver::onNext<TfrmExit>([&](TfrmExit *d) {
                QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::platformName() == u"offscreen"_qs
                                             || d->frameGeometry() != d->geometry(),
                                         Waits::kLimitMs);
                places << d->geometry().topLeft();
                d->BitBtn4Click();
            });
            exit->exec();
        }
        QCOMPARE(places.size(), 2);
        QCOMPARE(places.at(1), places.at(0));
        // Both centres are QRect centres, rounded down. A main window of 800 by 600 at (0, 0) has
        // its centre at (399, 299), a dialog of 200 by 100 at (99, 49), so the dialog opens at
        // (300, 250).
        QCOMPARE(places.at(0), main->geometry().center() - exit->rect().center());
    }

    // A box stands over the window that asks, also while the activation has
    // not come back to it yet after another box closed (the deduction's
    // "操作成功！" after its question).
    void aBoxStandsOverTheWindowThatAsks()
    {
        ShellHome h(TestDb::Engine::SQLite);
        Tfrmmain *main = frmmain();
        main->show();
        QDialog asking(main);
        QWidget *parentOfBox = nullptr;
        ModalDriver::onNext<QDialog>([&](QDialog *d) {
            // Leaves the application without an active window, as in the moment after another box
            // has closed. The box must then find its parent in some other way than by asking for
            // the active window.
            QApplication::setActiveWindow(nullptr);
            // The second driver is set up inside the first, just before info(), which blocks until
            // its box is accepted.
            ModalDriver::onNext<QMessageBox>([&](QMessageBox *box) {
                parentOfBox = box->parentWidget();
                box->accept();
            });
            DialogMessages().info(u"操作成功！"_qs);
            d->reject();
        });
        main->showPlaced(&asking);
        // The parent must be the dialog that asked and not the main window beneath it, or the box
        // could open behind the dialog.
        QCOMPARE(parentOfBox, &asking);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
