/*
 * Builds the main window from the MenuTree tables and runs what the operator picks. Menu items,
 * pop-up items, toolbar buttons and function keys all end in runCommand under a command name;
 * m_menus, m_actions and m_buttons keep the widgets by name so that refreshCommands can enable
 * them later. A session begins with enterSession, which sets rights, branding and caption before
 * FormShow fills in the picture and footer. Closing passes through closeEvent and FormCloseQuery,
 * which may instead back up the database first or hand the desktop back to the log-in form.
 */
#include "shell/mainDlg.h"

#include "core/Clock.h"
#include "core/Db.h"
#include "core/FileWrite.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "shell/DatabaseBackup.h"
#include "shell/MenuTree.h"
#include "shell/Skins.h"
#include "shell/exitDlg.h"
#include "shell/loginDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::Literals::StringLiterals;

// The cast also gives nullptr when nothing is registered under the name or the window is of
// another type, so callers must test the result.
Tfrmmain *frmmain()
{
    return qobject_cast<Tfrmmain *>(WindowRegistry::instance().existing(u"frmmain"_s));
}

Tfrmmain::~Tfrmmain()
{
    // Only the current host is withdrawn: if another window has taken over the role, destroying
    // this one must not clear it.
    if (Workspace::host() == this)
        Workspace::setHost(nullptr);
}

Tfrmmain::Tfrmmain(QWidget *parent) : FormShowHook(parent)
{
    Workspace::setHost(this);
    setObjectName(u"frmmain"_s);
    setWindowTitle(u"图书馆管理系统"_s);
    resize(1280, 800);
    // The menus come first because the final applyRights walks m_menus, m_actions and m_buttons,
    // which the build methods fill.
    buildMenu();

    auto *central = new QWidget(this);
    central->setObjectName(u"central"_s);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(buildToolbar());
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(buildPictureButtons());
    middle->addWidget(buildWorkArea(), 1);
    v->addLayout(middle, 1);
    v->addWidget(buildFooter());
    setCentralWidget(central);

    // ActionList1: F1 to F12 run the function-key commands wherever the focus is.
    auto *list = new QObject(this);
    list->setObjectName(u"ActionList1"_s);
    for (int i = 0; i < 12; ++i) {
        auto *a = new QAction(list);
        a->setObjectName(u"Action%1"_s.arg(i + 1));
        // Qt numbers the function keys consecutively, so i = 0 gives F1 and i = 11 gives F12.
        a->setShortcut(QKeySequence(Qt::Key_F1 + i));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, i] { functionKey(i); });
        // A shortcut works only once its action is added to a widget; being a child of the list
        // object is not enough.
        addAction(a);
    }
    // Must stay last: refreshCommands uses the toolbar and picture buttons without a null test, so
    // they have to exist by now.
    applyRights(OperatorRights());
}

// Walks the table once, so a group or submenu has to stand before the nodes that name it as
// parent. Groups and submenus go into m_menus and plain items into m_actions, each under its node
// name, which for an item is also its command name.
void Tfrmmain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu1"_s);
    for (const MenuTree::Node &n : MenuTree::mainMenu()) {
        using K = MenuTree::Node::Kind;
        if (n.kind == K::Group) {
            QMenu *m = bar->addMenu(n.caption);
            m->setObjectName(n.name);
            m_menus.insert(n.name, m);
            continue;
        }
        // Gives nullptr for a parent not yet built, and the branches below use the pointer
        // unchecked; the order of the table is what keeps this valid.
        QMenu *parentMenu = m_menus.value(n.parent);
        if (n.kind == K::Separator) {
            parentMenu->addSeparator();
        } else if (n.kind == K::Submenu) {
            QMenu *m = parentMenu->addMenu(n.caption);
            m->setObjectName(n.name);
            m_menus.insert(n.name, m);
        } else {
            QAction *a = parentMenu->addAction(n.caption);
            a->setObjectName(n.name);
            a->setVisible(n.visible);
            // Copied for the lambda, which runs long after the loop variable is gone.
            const QString name = n.name;
            connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
            m_actions.insert(name, a);
        }
    }
    // Show the function keys beside their items; the keys themselves live in ActionList1.
    const QStringList &keys = MenuTree::functionKeyTargets();
    for (int i = 0; i < keys.size(); ++i) {
        // Text after a tab is drawn in the shortcut column without registering a key. A real
        // shortcut here as well would make the key ambiguous with the one in ActionList1, and Qt
        // would then trigger neither action.
        if (QAction *a = m_actions.value(keys.at(i)))
            a->setText(a->text() + u"\tF%1"_s.arg(i + 1));
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    for (const MenuTree::Alias &p : MenuTree::rankingsPopup()) {
        QAction *a = PopupMenu1->addAction(p.caption);
        a->setObjectName(p.name);
        // A pop-up item has a name of its own but runs the command of its target, so both are
        // needed: the name as key in m_actions, the target for runCommand.
        const QString target = p.target;
        connect(a, &QAction::triggered, this, [this, target] { runCommand(target); });
        m_actions.insert(p.name, a);
    }
}

QWidget *Tfrmmain::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(70);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    // The gradient runs over the same 70 pixels as the fixed height of the panel; change both
    // together.
    QLinearGradient g(0, 0, 0, 70);
    g.setColorAt(0, QColor(236, 244, 252));
    g.setColorAt(1, QColor(196, 218, 242));
    pal.setBrush(QPalette::Window, QBrush(g));
    Panel1->setPalette(pal);
    auto *h = new QHBoxLayout(Panel1);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSpacing(2);

    // Matched to the toolbar table by position. There are 15 icons and the index is not checked,
    // so a table with more than 15 buttons needs more icons here.
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogListView,
        QStyle::SP_DirHomeIcon,
        QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogInfoView,
        QStyle::SP_BrowserReload,
        QStyle::SP_MessageBoxWarning,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogNoButton,
        QStyle::SP_DialogDiscardButton,
        QStyle::SP_MessageBoxInformation,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_ArrowUp,
        QStyle::SP_MediaPlay,
        QStyle::SP_DialogCloseButton,
    };
    int i = 0;
    for (const MenuTree::Alias &b : MenuTree::toolbarButtons()) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setIcon(style()->standardIcon(icons[i++]));
        button->setIconSize(QSize(28, 28));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(64);
        const QString target = b.target;
        // Two targets are not command names: "popup" opens the rankings menu and "close" closes
        // the window. refreshCommands singles out the same two words.
        if (target == "popup"_L1)
            connect(button, &QToolButton::clicked, this, &Tfrmmain::SpeedButton25Click);
        else if (target == "close"_L1)
            connect(button, &QToolButton::clicked, this, &Tfrmmain::SpeedButton27Click);
        else
            connect(button, &QToolButton::clicked, this, [this, target] { runCommand(target); });
        m_buttons.insert(b.name, button);
        h->addWidget(button);
    }
    h->addStretch();

    // The hidden panel with the targets of the function keys.
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(u"Panel3"_s);
    auto *hidden = new QHBoxLayout(Panel3);
    const QStringList captions = MenuTree::functionKeyCaptions();
    for (int k = 0; k < 12; ++k) {
        auto *button = new QToolButton(Panel3);
        // These are SpeedButton1 to SpeedButton12, for F1 to F12. refreshCommands finds them by
        // these names, so the numbering must agree there.
        button->setObjectName(u"SpeedButton%1"_s.arg(k + 1));
        button->setText(captions.at(k));
        connect(button, &QToolButton::clicked, this, [this, k] { functionKey(k); });
        m_buttons.insert(button->objectName(), button);
        hidden->addWidget(button);
    }
    Panel3->hide();
    return Panel1;
}

QWidget *Tfrmmain::buildPictureButtons()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setFixedWidth(118);
    Panel2->setAutoFillBackground(true);
    QPalette pal = Panel2->palette();
    pal.setColor(QPalette::Window, QColor(222, 234, 248));
    Panel2->setPalette(pal);
    auto *v = new QVBoxLayout(Panel2);
    v->setContentsMargins(4, 6, 4, 6);
    v->setSpacing(2);
    auto *image3 = new QLabel(Panel2);
    image3->setObjectName(u"Image3"_s);
    v->addWidget(image3);
    const QStringList &targets = MenuTree::functionKeyTargets();
    for (int k = 0; k < 12; ++k) {
        auto *button = new QToolButton(Panel2);
        // Numbered from 28: k = 0 is SpeedButton28 for F1 and k = 11 is SpeedButton39 for F12.
        // refreshCommands repeats this sum.
        button->setObjectName(u"SpeedButton%1"_s.arg(28 + k));
        // Needs at least twelve function-key targets, each present in the menu tree, because the
        // result of find is used unchecked.
        button->setText(u"%1  F%2"_s.arg(MenuTree::find(targets.at(k))->caption).arg(k + 1));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(30);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, k] { functionKey(k); });
        m_buttons.insert(button->objectName(), button);
        v->addWidget(button);
    }
    v->addStretch();
    return Panel2;
}

QWidget *Tfrmmain::buildWorkArea()
{
    Panel5 = new QWidget(this);
    Panel5->setObjectName(u"Panel5"_s);
    Panel5->setAutoFillBackground(true);
    QPalette pal = Panel5->palette();
    pal.setColor(QPalette::Window, QColor(246, 249, 253));
    Panel5->setPalette(pal);
    Image1 = new QLabel(Panel5);
    Image1->setObjectName(u"Image1"_s);
    // The picture is stretched to fill the label, whatever its proportions.
    Image1->setScaledContents(true);
    auto *l = new QVBoxLayout(Panel5);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Image1);
    return Panel5;
}

QWidget *Tfrmmain::buildFooter()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(u"Panel4"_s);
    Panel4->setFixedHeight(24);
    auto *h = new QHBoxLayout(Panel4);
    h->setContentsMargins(6, 0, 6, 0);
    auto *image4 = new QLabel(Panel4);
    image4->setObjectName(u"Image4"_s);
    image4->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(16, 16));
    Label1 = new QLabel(Panel4);
    Label1->setObjectName(u"Label1"_s);
    Label3 = new QLabel(Panel4);
    Label3->setObjectName(u"Label3"_s);
    auto *line = new QLabel(u"欢迎使用图书馆管理系统"_s, Panel4);
    line->setObjectName(u"Label2"_s);
    h->addWidget(image4);
    h->addWidget(Label1);
    h->addSpacing(30);
    h->addWidget(Label3);
    h->addStretch();
    h->addWidget(line);
    return Panel4;
}

// The gate takes the rights first, since both the group menus and refreshCommands ask it. Enabling
// a group does not settle its single items, so they are refreshed afterwards.
void Tfrmmain::applyRights(const OperatorRights &rights)
{
    m_gate.applyRights(rights);
    for (const QString &group : MenuGate::rightGroups()) {
        if (QMenu *m = m_menus.value(group))
            m->setEnabled(m_gate.groupEnabled(group));
    }
    refreshCommands();
}

void Tfrmmain::applyBranding(bool neutral)
{
    // Hiding the menu action removes the title from its parent bar or menu. Both names must be
    // groups or submenus in the tree, or the lookup yields nullptr.
    m_menus.value(u"N14"_s)->menuAction()->setVisible(!neutral);
    m_menus.value(u"N143"_s)->menuAction()->setVisible(!neutral);
    Panel4->setVisible(!neutral);
}

void Tfrmmain::enterSession(const OperatorRights &rights, const QString &libraryName)
{
    applyRights(rights);
    applyBranding(Tdm::instance().NeutralBranding == 1);
    setWindowTitle(libraryName);
    // A window already on screen gets no new show event, so its contents are refreshed by a direct
    // call.
    if (isVisible())
        FormShow();
    else
        showMaximized();
}

void Tfrmmain::refreshCommands()
{
    WindowRegistry &r = WindowRegistry::instance();
    // What the gate would refuse looks disabled: an item, a button or a
    // pop-up item whose group is locked, and the items that test another
    // group than their own (旧数据清理, 【今日信息】).
    const auto runnable
        = [&](const QString &command) { return r.hasCommand(command) && m_gate.allows(command); };
    // Gathers whether at least one pop-up item can run; the toolbar button that opens the pop-up
    // is enabled only then.
    bool anyRanking = false;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // m_actions mixes two kinds of key. A key found in the tree is itself the command; the
        // others are pop-up names, whose target has to be looked up in the alias table.
        if (MenuTree::find(it.key())) {
            it.value()->setEnabled(runnable(it.key()));
            continue;
        }
        for (const MenuTree::Alias &p : MenuTree::rankingsPopup()) {
            if (p.name == it.key()) {
                const bool on = runnable(p.target);
                it.value()->setEnabled(on);
                anyRanking = anyRanking || on;
            }
        }
    }
    for (const MenuTree::Alias &b : MenuTree::toolbarButtons()) {
        if (b.target == "popup"_L1)
            m_buttons.value(b.name)->setEnabled(anyRanking);
        else if (b.target != "close"_L1)
            m_buttons.value(b.name)->setEnabled(runnable(b.target));
    }
    const QStringList &keys = MenuTree::functionKeyTargets();
    for (int k = 0; k < keys.size(); ++k) {
        const bool on = runnable(keys.at(k));
        // One function key has two buttons: for k = 2 these are SpeedButton3 on the hidden panel
        // and SpeedButton30 among the picture buttons, and both must show the same state.
        m_buttons.value(u"SpeedButton%1"_s.arg(k + 1))->setEnabled(on);
        m_buttons.value(u"SpeedButton%1"_s.arg(28 + k))->setEnabled(on);
    }
}

// The gate is asked again here even though refused commands look disabled, because function keys
// and direct calls such as the one in FormShow do not depend on a button's state. Exceptions end
// here as messages, since Qt does not support letting them escape from a slot into its event loop.
bool Tfrmmain::runCommand(const QString &name)
{
    if (!m_gate.allows(name))
        return false;
    try {
        return WindowRegistry::instance().run(name);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    } catch (const std::exception &e) {
        Messages::instance().error(QString::fromLocal8Bit(e.what()));
    }
    // Reached after a reported error: the command was allowed and started, so this still counts as
    // run.
    return true;
}

// The index is zero-based, 0 for F1 up to 11 for F12, and is not range-checked beyond Qt's own
// assertion.
void Tfrmmain::functionKey(int index)
{
    runCommand(MenuTree::functionKeyTargets().at(index));
}

// This slot and the ones up to SpeedButton12Click pass an index one below the number in their
// name.
void Tfrmmain::SpeedButton1Click()
{
    functionKey(0);
}
void Tfrmmain::SpeedButton2Click()
{
    functionKey(1);
}
void Tfrmmain::SpeedButton3Click()
{
    functionKey(2);
}
void Tfrmmain::SpeedButton4Click()
{
    functionKey(3);
}
void Tfrmmain::SpeedButton5Click()
{
    functionKey(4);
}
void Tfrmmain::SpeedButton6Click()
{
    functionKey(5);
}
void Tfrmmain::SpeedButton7Click()
{
    functionKey(6);
}
void Tfrmmain::SpeedButton8Click()
{
    functionKey(7);
}
void Tfrmmain::SpeedButton9Click()
{
    functionKey(8);
}
void Tfrmmain::SpeedButton10Click()
{
    functionKey(9);
}
void Tfrmmain::SpeedButton11Click()
{
    functionKey(10);
}
void Tfrmmain::SpeedButton12Click()
{
    functionKey(11);
}

void Tfrmmain::SpeedButton25Click()
{
    // Commands may have been registered since the last refresh, so the items are brought up to
    // date just before they are seen.
    refreshCommands();
    QToolButton *b = m_buttons.value(u"SpeedButton25"_s);
    // Opens at the lower left corner of the button and returns at once; the chosen item runs
    // through its own connection.
    PopupMenu1->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void Tfrmmain::SpeedButton27Click()
{
    // Takes the same path as the title bar's close button, through closeEvent and the exit dialog.
    close();
}

QPoint Tfrmmain::workAreaOrigin() const
{
    return Image1->mapToGlobal(QPoint(0, 0));
}

void Tfrmmain::placeAtWorkArea(QWidget *window)
{
    // A window never sized is sized by its first show after its native
    // window is made, and that puts it back by its client area: sized here,
    // the move stays the last word and places the frame.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    window->move(workAreaOrigin());
}

// Also serves a desk that is already open: it moves back to the corner, and raise and activate
// bring it forward where show alone would change nothing.
void Tfrmmain::showDesk(QWidget *window)
{
    placeAtWorkArea(window);
    window->show();
    window->raise();
    window->activateWindow();
}

// Blocks until the dialog is finished and returns its result code.
int Tfrmmain::showPlaced(QDialog *dialog)
{
    placeAtWorkArea(dialog);
    return dialog->exec();
}

void Tfrmmain::showBackground()
{
    Image1->setPixmap(m_background);
}

// Runs at every showing and reads everything afresh, so a new operator, picture or server state
// appears after a new log-in. Without a data module only the commands are refreshed.
void Tfrmmain::FormShow()
{
    refreshCommands();
    if (!Tdm::exists())
        return;
    Tdm &dm = Tdm::instance();
    DateDelimiter = dm.DateDelimiter;
    Tfrmlogin *login = frmlogin();
    const QString picture = login ? Home::safeBaseName(login->BackgroundPicture) : QString();
    // Emptied first, so that a missing name, a missing file or a failed load leaves a blank work
    // area and not the previous picture.
    m_background = QPixmap();
    if (!picture.isEmpty()) {
        const QString file = Home::path(u"photo/"_s + picture);
        if (QFileInfo(file).isFile())
            m_background.load(file);
    }
    showBackground();
    Label1->setText(u"操作员：  "_s + (login ? login->OperatorName : QString()));
    Label3->setText(dm.MarcServerConnected() ? u"连接服务器成功！"_s : u"连接服务器失败！"_s);
    // Comes last, when the desktop is filled in, because the command may open a window of its own.
    // It goes through the gate like a click.
    if (login && login->ShowOverdueAtStart == u"是"_s)
        runCommand(u"N61"_s);
}

// Loads the picture before anything is changed, copies it into the photo folder, then shows it and
// stores only its base name, from which FormShow rebuilds the path. Each failure up to the copy
// leaves the present background as it was.
void Tfrmmain::N21Click()
{
    Messages &msg = Messages::instance();
    const QString file = msg.openFileName(u"选择背景图片"_s, Home::path(u"photo"_s),
                                          u"图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"_s);
    if (file.isEmpty())
        return;
    QPixmap picture;
    if (!picture.load(file)) {
        msg.error(u"无法打开图片文件：%1"_s.arg(file));
        return;
    }
    const QString name = Home::safeBaseName(QFileInfo(file).fileName());
    if (Gbk::decode(Gbk::encode(name)) != name) {
        // The settings file keeps the name in GBK: it would come back as "?".
        msg.warning(u"图片文件名“%1”中有无法保存的字符，请改名后再选择！"_s.arg(name));
        return;
    }
    const QString target = Home::path(u"photo/"_s + name);
    // A file chosen from the photo folder itself needs no copy. If the target does not exist yet,
    // its canonical path is empty, so the two differ and the copy is made.
    if (QFileInfo(file).canonicalFilePath() != QFileInfo(target).canonicalFilePath()) {
        // The old file is replaced whole or stays as it was.
        QFile in(file);
        QString error;
        bool copied = false;
        if (!in.open(QIODevice::ReadOnly))
            error = in.errorString();
        else if (!QDir().mkpath(Home::path(u"photo"_s)))
            error = u"无法建立文件夹"_s;
        else
            copied = FileWrite::replace(target, in.readAll(), &error);
        if (!copied) {
            msg.error(u"无法保存图片文件：%1（%2）"_s.arg(target, error));
            return;
        }
    }
    m_background = picture;
    showBackground();
    // A failed write is reported, but the picture stays on screen for this run.
    if (Tdm::exists() && !Tdm::instance().settings().write(Settings::backgroundPicture, name))
        msg.error(Tdm::instance().settings().errorString());
    // FormShow reads the name from the log-in form, so without this the next showing would bring
    // back the old picture.
    if (Tfrmlogin *login = frmlogin())
        login->BackgroundPicture = name;
}

void Tfrmmain::selectSkin(const QString &fileName)
{
    // The skin is shown for this run even when it cannot be kept.
    if (Tdm::exists() && !Tdm::instance().settings().write(Settings::skin, fileName))
        Messages::instance().error(Tdm::instance().settings().errorString());
    if (fileName == Skins::none())
        Skins::clear();
    else
        Skins::apply(fileName);
}

bool Tfrmmain::FormCloseQuery()
{
    WindowRegistry &r = WindowRegistry::instance();
    auto *dialog = r.get<TfrmExit>(u"frmExit"_s);
    // With no exit dialog to ask, the window may close at once.
    if (!dialog)
        return true;
    dialog->exec();
    const QString choice = dialog->ExitChoice;
    if (choice == u"直接退出"_s)
        return true;
    if (choice == u"备份退出"_s) {
        // Without a data module the window closes and no backup is made.
        if (!Tdm::exists())
            return true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const DatabaseBackup::Result result = DatabaseBackup::run(Tdm::instance(), Clock::today());
        // The normal cursor returns before an error message can open.
        QApplication::restoreOverrideCursor();
        if (!result.ok) {
            // The program stays open so the operator can try again.
            Messages::instance().error(u"数据库备份失败！\n%1"_s.arg(result.error));
            return false;
        }
        return true;
    }
    if (choice == u"切换用户"_s) {
        switchUser();
        // The window is only hidden by the switch; refusing the close keeps it for the next
        // enterSession.
        return false;
    }
    // Any other choice, an empty one included, leaves the window open.
    return false;
}

void Tfrmmain::switchUser()
{
    // Nothing of the previous operator's may answer until the next log-in:
    // every window they had open is hidden (kept with its state), and the
    // log-in form is the only one left visible.
    Tfrmlogin *login = frmlogin();
    // The main window is among these and is hidden too. The log-in form is skipped, and shown at
    // the end once name and rights have been reset.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != login && w->isVisible())
            w->hide();
    }
    LoginState &state = LoginState::instance();
    state.OperatorName.clear();
    state.Rights = OperatorRights();
    if (login)
        login->show();
}

// The log-in form is closed only after the close is accepted; on a refusal the event is ignored
// and nothing else is touched.
void Tfrmmain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void Tfrmmain::FormClose()
{
    if (Tfrmlogin *login = frmlogin())
        login->close();
}
