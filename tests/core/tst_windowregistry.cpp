#include <QLabel>
#include <QtTest>

#include "core/WindowRegistry.h"

namespace {
struct Greeting
{
    QString text;
};
} // namespace

// Registrations made later: the program registers the back office's windows,
// commands and services after its log-in form is drawn, and whatever asks
// for one of them first must find it there.
class TestWindowRegistry : public QObject
{
    Q_OBJECT
private slots:
    void init() { WindowRegistry::instance().reset(); }
    void cleanup() { WindowRegistry::instance().reset(); }

    void laterRegistrationsAreMadeByTheFirstLookupThatNeedsThem_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::newRow("window") << u"window"_qs;
        QTest::newRow("hasWindow") << u"hasWindow"_qs;
        QTest::newRow("run") << u"run"_qs;
        QTest::newRow("hasCommand") << u"hasCommand"_qs;
        QTest::newRow("service") << u"service"_qs;
        QTest::newRow("startupNames") << u"startupNames"_qs;
    }
    void laterRegistrationsAreMadeByTheFirstLookupThatNeedsThem()
    {
        QFETCH(QString, lookup);
        WindowRegistry &r = WindowRegistry::instance();
        QStringList made;
        int ran = 0;
        r.addWindow(u"early"_qs, [] { return new QLabel; });
        r.addLaterRegistration([&] {
            made << u"first"_qs;
            r.addWindow(u"late"_qs, [] { return new QLabel; }, true);
            r.addCommand(u"N1"_qs, [&] { ++ran; });
            r.setService<Greeting>(std::make_shared<Greeting>(Greeting { u"你好"_qs }));
            // A lookup while registering does not start the registrations again.
            QVERIFY(!r.window(u"absent"_qs));
        });
        r.addLaterRegistration([&] { made << u"second"_qs; });

        // What is registered already is found without them.
        QVERIFY(r.window(u"early"_qs));
        QVERIFY(r.existing(u"early"_qs));
        QVERIFY(made.isEmpty());

        if (lookup == u"window"_qs)
            QVERIFY(r.window(u"late"_qs));
        else if (lookup == u"hasWindow"_qs)
            QVERIFY(r.hasWindow(u"late"_qs));
        else if (lookup == u"run"_qs)
            QVERIFY(r.run(u"N1"_qs));
        else if (lookup == u"hasCommand"_qs)
            QVERIFY(r.hasCommand(u"N1"_qs));
        else if (lookup == u"service"_qs)
            QCOMPARE(r.service<Greeting>()->text, u"你好"_qs);
        else
            QCOMPARE(r.startupNames(), QStringList { u"late"_qs });
        QCOMPARE(made, (QStringList { u"first"_qs, u"second"_qs }));

        // Made once: the next miss finds nothing more to make.
        QVERIFY(!r.window(u"absent"_qs));
        QVERIFY(!r.completeRegistrations());
        QCOMPARE(made.size(), 2);
        QVERIFY(r.run(u"N1"_qs));
        QCOMPARE(ran, lookup == u"run"_qs ? 2 : 1);
    }

    void resetForgetsLaterRegistrations()
    {
        WindowRegistry &r = WindowRegistry::instance();
        bool made = false;
        r.addLaterRegistration([&] { made = true; });
        r.reset();
        QVERIFY(!r.hasCommand(u"N1"_qs));
        QVERIFY(!made);
    }
};

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
