// The peer of bench_startup: a bare Qt program that shows one QWidget and
// says so on stdout at its first paint, then quits.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget w;
    FirstPaint watch;
    w.installEventFilter(&watch);
    w.resize(400, 300);
    w.show();
    return QApplication::exec();
}
