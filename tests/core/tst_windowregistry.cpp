/*
 * Exercises the one shared window registry: windows made on demand by factories, the start-up
 * list, teardown, commands and services. The factories count or log their calls, so the tests can
 * check when and in which order windows come and go. As all tests use the same instance, it is
 * reset around each of them.
 */
#include <QLabel>
#include <QtTest>

#include "core/WindowRegistry.h"

namespace {
struct Greeting
{
    QString text;
};
} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT
private slots:
    void init() { WindowRegistry::instance().reset(); }
    void cleanup() { WindowRegistry::instance().reset(); }

    // A window is made once, on first use, under its name; a factory that
    // asks for another registered window on the way keeps both.
    void windowsAreMadeOnFirstUse()
    {
        WindowRegistry &r = WindowRegistry::instance();
        int made = 0;
        r.addWindow(u"frmInner"_qs, [&] {
            ++made;
            return new QLabel;
        });
        r.addWindow(u"frmOuter"_qs, [&] {
            // The outer factory is still running when it asks for the inner window, so the
            // registry has to cope with a nested call to window().
            auto *w = new QLabel;
            r.window(u"frmInner"_qs)->setParent(w);
            return w;
        });
        // Registering runs no factory, and existing() only looks: it must not make the window.
        QVERIFY(!r.existing(u"frmOuter"_qs));
        QVERIFY(!r.window(u"frmNone"_qs));

        QWidget *outer = r.window(u"frmOuter"_qs);
        QVERIFY(outer);
        QCOMPARE(outer->objectName(), u"frmOuter"_qs);
        QCOMPARE(r.existing(u"frmOuter"_qs), outer);
        QCOMPARE(r.window(u"frmOuter"_qs), outer);
        QCOMPARE(r.existing(u"frmInner"_qs)->parent(), outer);
        QCOMPARE(r.window(u"frmInner"_qs), r.existing(u"frmInner"_qs));
        // The inner window was asked for twice, by the outer factory and by the line above, but
        // its factory ran once.
        QCOMPARE(made, 1);
    }

    // The start-up windows in registration order; at the end, the newest
    // goes first, so a window may still use an older one while it goes.
    void startupOrderAndTeardown()
    {
        WindowRegistry &r = WindowRegistry::instance();
        QStringList events;
        const auto watched = [&](const QString &name) {
            return [&events, name] {
                events << u"made "_qs + name;
                auto *w = new QLabel;
                // The lambda holds events by reference, so the windows must be gone before this
                // test returns; destroyWindows() below sees to that.
                QObject::connect(w, &QObject::destroyed, [&events, name] { events << u"gone "_qs + name; });
                return w;
            };
        };
        r.addWindow(u"frmmain"_qs, watched(u"frmmain"_qs), true);
        r.addWindow(u"frmbook"_qs, watched(u"frmbook"_qs));
        r.addWindow(u"frmlogin"_qs, watched(u"frmlogin"_qs), true);
        QCOMPARE(r.startupNames(), (QStringList { u"frmmain"_qs, u"frmlogin"_qs }));

        // Made ahead of the start-up windows though registered second, so that teardown shows
        // whether it follows the order of making or of registering.
        r.window(u"frmbook"_qs);
        r.createStartupWindows();
        r.destroyWindows();
        // Made book, main, login; gone login, main, book. By registration order main would have
        // gone last.
        QCOMPARE(events,
                 (QStringList { u"made frmbook"_qs, u"made frmmain"_qs, u"made frmlogin"_qs,
                                u"gone frmlogin"_qs, u"gone frmmain"_qs, u"gone frmbook"_qs }));
        QVERIFY(!r.existing(u"frmbook"_qs));
        // Teardown removes the window but keeps its registration.
        QVERIFY(r.hasWindow(u"frmbook"_qs));
    }

    void commandsAndServices()
    {
        WindowRegistry &r = WindowRegistry::instance();
        int ran = 0;
        r.addCommand(u"N23"_qs, [&] { ++ran; });
        r.setService<Greeting>(std::make_shared<Greeting>(Greeting { u"你好"_qs }));
        QVERIFY(r.hasCommand(u"N23"_qs));
        QVERIFY(r.run(u"N23"_qs));
        // An unknown command is reported by false and runs nothing, so ran stays at 1.
        QVERIFY(!r.run(u"N24"_qs));
        QCOMPARE(ran, 1);
        QCOMPARE(r.service<Greeting>()->text, u"你好"_qs);

        r.reset();
        QVERIFY(!r.hasCommand(u"N23"_qs));
        QVERIFY(!r.service<Greeting>());
    }
};

// The windows are QLabel widgets, which need a QApplication; the guiless main would not provide
// one.
QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
