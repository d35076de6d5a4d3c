#include <QApplication>

#include "core/Home.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("图书馆管理系统"));
    Home::resolve(QApplication::arguments());
    return 0;
}
