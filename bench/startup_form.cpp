// The second peer of bench_startup: a stock Qt log-in form with the widgets
// and Chinese captions of the program's own, and nothing else (no settings,
// database or threads). What Qt itself needs before a window with text is
// drawn (the font configuration, the fonts, text layout) shows as its ratio
// to the bare window.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/FirstPaint.h"

namespace {
class Banner : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(120, 170, 220));
        QFont f = font();
        f.setPointSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 30, width(), 90), Qt::AlignCenter, QStringLiteral("图书馆管理系统"));
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Banner w;
    w.setWindowTitle(QStringLiteral("登录"));
    w.setFixedSize(520, 340);
    QFont unhinted = w.font(); // as the program's form draws its text
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    w.setFont(unhinted);
    auto *operators = new QComboBox(&w);
    operators->addItem(QStringLiteral("管理员"));
    operators->setMinimumWidth(200);
    auto *password = new QLineEdit(&w);
    password->setEchoMode(QLineEdit::Password);
    auto *logIn = new QToolButton(&w);
    logIn->setText(QStringLiteral("登 录"));
    auto *cancel = new QToolButton(&w);
    cancel->setText(QStringLiteral("取 消"));
    auto *enter = new QPushButton(QStringLiteral("登录(&E)"), &w);
    auto *escape = new QPushButton(QStringLiteral("取消(&C)"), &w);
    enter->hide();
    escape->hide();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), operators);
    form->addRow(QStringLiteral("密  码："), password);
    auto *clicks = new QHBoxLayout;
    clicks->addStretch();
    clicks->addWidget(logIn);
    clicks->addSpacing(16);
    clicks->addWidget(cancel);
    clicks->addStretch();
    auto *top = new QVBoxLayout(&w);
    top->setContentsMargins(60, 150, 60, 30);
    top->addLayout(form);
    top->addLayout(clicks);
    top->addStretch();
    QuitAtFirstPaint watch;
    w.installEventFilter(&watch);
    w.show();
    return QApplication::exec();
}
