/*
 * Shows, minimises, restores and hides a window to check that FormShow runs for the program's own
 * shows and not for those the window system sends.
 */
#include <QtTest>

#include "core/FormShowHook.h"

#include <QDialog>

namespace {

class Window : public FormShowHook<QDialog>
{
public:
    int shows = 0;
    void FormShow() override { ++shows; }
};

// Counts the shows the window system sends: a restore from minimised sends
// one, as a window manager's does.
class SpontaneousShows : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && event->spontaneous())
            ++count;
        // False passes the event on, so the filter only observes.
        return false;
    }
};

} // namespace

class TestFormShowHook : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheProgramsShowRunsFormShow()
    {
        Window w;
        SpontaneousShows spontaneous;
        w.installEventFilter(&spontaneous);
        w.show();
        QCOMPARE(w.shows, 1);

        w.setWindowState(Qt::WindowMinimized);
        w.setWindowState(Qt::WindowNoState);
        // Without this the next check could pass with no such show ever sent.
        QCOMPARE(spontaneous.count, 1);
        QCOMPARE(w.shows, 1);

        w.hide();
        w.show();
        QCOMPARE(w.shows, 2);
    }
};

QTEST_MAIN(TestFormShowHook)
#include "tst_formshowhook.moc"
