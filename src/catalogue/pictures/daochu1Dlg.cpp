/*
 * Lays out a small frameless notice that stays on top, centres it when shown and hides it on a
 * mouse press.
 */
#include "catalogue/pictures/daochu1Dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

TfrmDaochu1::TfrmDaochu1(QWidget *parent)
    : FormShowHook(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmDaochu1"));
    setFixedSize(361, 82);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setStyleSheet(QStringLiteral("background-color: rgb(195,229,253);"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(12, 17, 48, 48);
    Image2->setScaledContents(true);
    Label1 = new QLabel(QStringLiteral("系统正在搜索封面图片,请稍后......"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 0, 280, 82);
    // Lets presses fall through the labels, which cover most of the window, to mousePressEvent
    // below.
    for (QLabel *l : { Image1, Image2, Label1 })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrmDaochu1::FormShow()
{
    // For this size rect().center() is (180, 40); an available area of 1920 by 1040 at the origin
    // puts the window at (779, 479).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmDaochu1::mousePressEvent(QMouseEvent *event)
{
    // Only hides the window; no download is stopped here.
    hide();
    event->accept();
}
