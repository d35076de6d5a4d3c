/*
 * Displays one picture stretched over a fixed-size window that stays on top. The picture is set
 * either as a ready pixmap or as encoded bytes, and FormShow centres the window.
 */
#include "catalogue/pictures/showpicDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TfrmShowPic::TfrmShowPic(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmShowPic"));
    setWindowTitle(QStringLiteral("放大"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    setFixedSize(242, 295);
}

void TfrmShowPic::setPicture(const QPixmap &picture)
{
    Image1->setPixmap(picture);
}

bool TfrmShowPic::setPictureData(const QByteArray &data)
{
    QPixmap picture;
    const bool ok = !data.isEmpty() && picture.loadFromData(data);
    // A failed decode clears the label, so the previous picture is not mistaken for the new one.
    Image1->setPixmap(ok ? picture : QPixmap());
    return ok;
}

void TfrmShowPic::FormShow()
{
    // Subtracts half the window's own size from the screen's centre to get the top-left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
