// The peer of bench_startup: a bare Qt program that shows one QWidget and
// says so on stdout at its first paint, then quits.
#include <QApplication>
#include <QWidget>

#include "app/FirstPaint.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    QuitAtFirstPaint watch;
    w.installEventFilter(&watch);
    w.resize(400, 300);
    w.show();
    return QApplication::exec();
}
