/*
 * Adds to the desk frame what the lending desks share: reader fields, two commands and the rows of
 * the reader panel. A derived desk calls the pieces in turn: the constructor makes the fields,
 * addCommands the buttons and keys, and lendingReaderGrid puts the fields into the panel.
 */
#include "circulation/desks/LendingDesk.h"

#include "circulation/desks/DeskWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace circulation;

LendingDesk::LendingDesk(const Profile &profile, const QSqlDatabase &db, QWidget *parent)
    : DeskFrame(profile, db, parent)
{
    using namespace DeskWidgets;
    ComboBox1 = readerNameBox();
    Edit5 = edit(this, "Edit5", true);
    Edit6 = edit(this, "Edit6", true);
    Edit10 = edit(this, "Edit10", true);
    Edit10->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
}

void LendingDesk::addCommands()
{
    // The buttons are null until this runs, so a desk must call it before it uses them in its
    // layout.
    BitBtn1 = DeskWidgets::button(this, "BitBtn1", QStringLiteral("借阅【F5】"));
    BitBtn2 = DeskWidgets::button(this, "BitBtn2", QStringLiteral("删除【F6】"));
    connect(BitBtn1, &QPushButton::clicked, this, &LendingDesk::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &LendingDesk::BitBtn2Click);
    // The key calls the slot itself, not the button, so disabling the button doesn't disable the
    // key. The call is virtual and reaches the derived desk's version.
    addKey(Qt::Key_F5, [this] { BitBtn1Click(); });
    addKey(Qt::Key_F6, [this] { BitBtn2Click(); });
}

QGridLayout *LendingDesk::lendingReaderGrid()
{
    QGridLayout *g = readerGrid();
    // Columns go in steps of two because each call places a caption and its field.
    place(g, QStringLiteral("读者编号【F2】"), numberRow(), 0, 0);
    place(g, QStringLiteral("读者姓名"), ComboBox1, 0, 2);
    place(g, QStringLiteral("读者性别"), Edit3, 1, 0);
    place(g, QStringLiteral("读者类型"), Edit4, 1, 2);
    place(g, QStringLiteral("身份证号"), idRow(), 2, 0, 3);
    place(g, QStringLiteral("可借数量"), Edit5, 3, 0);
    place(g, QStringLiteral("可借天数"), Edit6, 3, 2);
    return g;
}

void LendingDesk::clearReaderCounts()
{
    // Edit10 is emptied here too, although the derived desk places it.
    for (QLineEdit *e : { Edit5, Edit6, Edit10 })
        e->clear();
}
