/*
 * Offers four ways to answer a request to exit and leaves the answer in ExitChoice as the caption
 * of the chosen button. All four buttons, cancel included, accept the dialog, so a caller must
 * read ExitChoice rather than the result code. Escape and the close box both arrive at reject,
 * where m_closing tells them apart.
 */
#include "shell/exitDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPushButton>

TfrmExit::TfrmExit(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("退出选项"));
    auto make = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default, so Enter could otherwise pick an exit choice
        // unasked.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 36);
        return b;
    };
    BitBtn2 = make("BitBtn2", QStringLiteral("备份退出"));
    BitBtn1 = make("BitBtn1", QStringLiteral("直接退出"));
    BitBtn3 = make("BitBtn3", QStringLiteral("切换用户"));
    BitBtn4 = make("BitBtn4", QStringLiteral("取消退出"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(BitBtn2, 0, 0);
    grid->addWidget(BitBtn1, 0, 1);
    grid->addWidget(BitBtn3, 1, 0);
    grid->addWidget(BitBtn4, 1, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmExit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmExit::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmExit::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmExit::BitBtn4Click);
}

void TfrmExit::FormShow()
{
    // Centred over the main window by its client area, the same every time:
    // the dialog's own centring guesses a frame it does not know at the
    // first showing.
    if (parentWidget()) {
        const QPoint client = parentWidget()->geometry().center() - rect().center();
        // move() places the frame, not the client area, so the frame's offset is taken off: with
        // an 8 by 30 offset, a client corner meant for (400, 300) needs move(392, 270).
        move(client - (geometry().topLeft() - frameGeometry().topLeft()));
    }
    // The close box leaves this choice.
    ExitChoice = QStringLiteral("直接退出");
    m_closing = false;
}

void TfrmExit::choose(QPushButton *button)
{
    // The caption doubles as the returned value, so rewording a button changes what callers
    // compare with.
    ExitChoice = button->text();
    QDialog::accept();
}

void TfrmExit::BitBtn1Click()
{
    choose(BitBtn1);
}

void TfrmExit::BitBtn2Click()
{
    choose(BitBtn2);
}

void TfrmExit::BitBtn3Click()
{
    choose(BitBtn3);
}

void TfrmExit::BitBtn4Click()
{
    choose(BitBtn4);
}

void TfrmExit::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        BitBtn4Click();
}

void TfrmExit::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent calls reject() on a visible dialog; the flag, set just for that call,
    // keeps the choice preset in FormShow from becoming a cancel.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}
