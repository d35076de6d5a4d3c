#pragma once

#include "core/FormShowHook.h"
#include "core/Workspace.h"
#include "shell/MenuGate.h"
#include "shell/SessionWindow.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

// The librarian's desktop: the menu tree, the toolbar, the picture buttons
// and function keys, the work area with its background picture, and the
// footer. Every command goes through the gate and then the command table of
// the window registry.
class Tfrmmain : public FormShowHook<QMainWindow>, public Workspace::Host, public SessionWindow
{
    Q_OBJECT
public:
    explicit Tfrmmain(QWidget *parent = nullptr);
    ~Tfrmmain() override;

    // A copy of the data module's delimiter, taken at every showing.
    QString DateDelimiter;

    MenuGate &gate() { return m_gate; }
    const MenuGate &gate() const { return m_gate; }
    // Enables and disables the right-bearing groups and the buttons that
    // run their commands, both ways.
    void applyRights(const OperatorRights &rights);
    // Neutral branding hides the help and skin menus and the footer.
    void applyBranding(bool neutral);
    void enterSession(const OperatorRights &rights, const QString &libraryName) override;
    // Enables each menu item, button and pop-up item whose command is
    // registered and the gate lets run.
    void refreshCommands();
    // The gate, then the registered command; false when nothing ran.
    bool runCommand(const QString &name);

    // Screen position of the work area's corner, where desks are placed.
    QPoint workAreaOrigin() const;
    void placeAtWorkArea(QWidget *window);
    // A desk: modeless, at the work area's corner, brought to the front.
    void showDesk(QWidget *window) override;
    // A modal window at the work area's corner.
    int showPlaced(QDialog *dialog) override;

    // The skin menu's action: writes the setting and applies it at once.
    void selectSkin(const QString &fileName);
    QPixmap backgroundPicture() const { return m_background; }

public slots:
    void FormShow() override;
    // Asks the exit dialog; true when the window may close.
    bool FormCloseQuery();
    void FormClose();
    void N21Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton25Click();
    void SpeedButton27Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void switchUser();
    QWidget *buildToolbar();
    QWidget *buildPictureButtons();
    QWidget *buildWorkArea();
    QWidget *buildFooter();
    void functionKey(int index);
    void showBackground();

    MenuGate m_gate;
    QHash<QString, QMenu *> m_menus; // groups and submenus
    QHash<QString, QAction *> m_actions; // items, popup items, function keys
    QHash<QString, QToolButton *> m_buttons;
    QMenu *PopupMenu1 = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel3 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel5 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QPixmap m_background;
};

// The global main window, nullptr before it exists.
Tfrmmain *frmmain();
