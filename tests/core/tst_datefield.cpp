#include <QtTest>

#include "FieldDriving.h"
#include "MessagesRecorder.h"
#include "core/Clock.h"
#include "core/DateField.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A field beside another one, in a shown and active window.
struct Form
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    DateField *field;

    explicit Form(DateField::Mode mode = DateField::Mode::Optional) : field(new DateField(&window, mode))
    {
        auto *l = new QVBoxLayout(&window);
        l->addWidget(before);
        l->addWidget(field);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the form did not become active");
    }
    // Into the field by Tab, as a user moves on from the field before.
    void tabIn()
    {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }
    QToolButton *arrow() const { return field->findChild<QToolButton *>(); }
};

} // namespace

class TestDateField : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }

    void typedIntoAnEmptyField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // after leaving the field
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole date") << u"1990-01-02"_qs << u"1990-01-02"_qs << QDate(1990, 1, 2) << true;
        QTest::newRow("year end") << u"2024-12-31"_qs << u"2024-12-31"_qs << QDate(2024, 12, 31) << true;
        QTest::newRow("digits only") << u"19900102"_qs << u"1990-01-02"_qs << QDate(1990, 1, 2) << true;
        QTest::newRow("short parts") << u"1990-1-2"_qs << u"1990-01-02"_qs << QDate(1990, 1, 2) << true;
        QTest::newRow("partly typed") << u"1990-01"_qs << u"1990-01"_qs << QDate() << false;
        QTest::newRow("no such day") << u"2023-02-29"_qs << u"2023-02-29"_qs << QDate() << false;
        QTest::newRow("letters refused") << u"ab/c"_qs << QString() << QDate() << true;
        QTest::newRow("nothing") << QString() << QString() << QDate() << true;
    }
    void typedIntoAnEmptyField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        QFETCH(bool, complete);
        Form f;
        f.tabIn();
        QCOMPARE(QApplication::focusWidget(), f.field);
        QTest::keyClicks(f.field, typed);
        QCOMPARE(f.field->date(), date); // also before the field is left
        QTest::keyClick(f.field, Qt::Key_Tab);
        QCOMPARE(f.field->text(), shown);
        QCOMPARE(f.field->date(), date);
        QCOMPARE(f.field->isComplete(), complete);
        QCOMPARE(f.field->isEmpty(), shown.isEmpty());
    }

    // A field entered by Tab has its date selected: typing replaces it, and
    // the keys a user clears a field with leave it empty.
    void retypedAndCleared()
    {
        Form f;
        f.field->setDate(QDate(2020, 5, 6));
        f.tabIn();
        QTest::keyClicks(f.field, u"2021-07-08"_qs);
        QCOMPARE(f.field->date(), QDate(2021, 7, 8));
        QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.field, Qt::Key_Backspace);
        QVERIFY(f.field->isEmpty() && f.field->isComplete() && !f.field->date().isValid());
        f.field->setDate(QDate()); // an invalid date empties it
        QVERIFY(f.field->text().isEmpty());
    }

    // Entered by a click, as its window opens or by the program, the field
    // has its date selected too: what is typed replaces it.
    void clickedIntoAndRetyped()
    {
        Form f;
        f.field->setDate(QDate(2020, 5, 6));
        f.before->setFocus();
        QTest::mouseClick(f.field, Qt::LeftButton, Qt::NoModifier, QPoint(8, f.field->height() / 2));
        QCOMPARE(QApplication::focusWidget(), f.field);
        QTest::keyClicks(f.field, u"2024-12-31"_qs);
        QCOMPARE(f.field->date(), QDate(2024, 12, 31));
        // A second click places the cursor, as in any field.
        QTest::mouseClick(f.field, Qt::LeftButton, Qt::NoModifier, QPoint(8, f.field->height() / 2));
        QVERIFY(!f.field->hasSelectedText());

        for (const Qt::FocusReason reason : { Qt::OtherFocusReason, Qt::ActiveWindowFocusReason }) {
            f.before->setFocus();
            f.field->setFocus(reason);
            QTest::keyClicks(f.field, u"2021-07-08"_qs);
            QCOMPARE(f.field->date(), QDate(2021, 7, 8));
        }
    }

    // A required field starts on today. What is typed stays as typed,
    // however the field is left: an unfinished or emptied text is no date,
    // never the date the field showed before.
    void requiredFieldKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveBy");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("date");
        QTest::newRow("whole date") << u"2024-12-31"_qs << int(Qt::Key_Tab) << u"2024-12-31"_qs
                                    << QDate(2024, 12, 31);
        QTest::newRow("digits only") << u"20241231"_qs << int(Qt::Key_Tab) << u"2024-12-31"_qs
                                     << QDate(2024, 12, 31);
        QTest::newRow("short parts, Enter")
            << u"2024-1-2"_qs << int(Qt::Key_Return) << u"2024-01-02"_qs << QDate(2024, 1, 2);
        QTest::newRow("emptied") << QString() << int(Qt::Key_Tab) << QString() << QDate();
        QTest::newRow("unfinished") << u"2024-12-"_qs << int(Qt::Key_Tab) << u"2024-12-"_qs << QDate();
        QTest::newRow("no such day") << u"2023-02-29"_qs << int(Qt::Key_Tab) << u"2023-02-29"_qs << QDate();
        QTest::newRow("unfinished, Enter") << u"2024-1"_qs << int(Qt::Key_Return) << u"2024-1"_qs << QDate();
        QTest::newRow("emptied, Enter") << QString() << int(Qt::Key_Return) << QString() << QDate();
    }
    void requiredFieldKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, leaveBy);
        QFETCH(QString, shown);
        QFETCH(QDate, date);
        Form f(DateField::Mode::Required);
        QCOMPARE(f.field->date(), QDate(2024, 6, 1)); // today until set
        f.field->setDate(QDate(2020, 5, 6));
        f.tabIn();
        QTest::keyClick(f.field, Qt::Key_Backspace);
        QTest::keyClicks(f.field, typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(leaveBy));
        QCOMPARE(f.field->text(), shown);
        QCOMPARE(f.field->date(), date);
        QCOMPARE(f.field->isComplete(), date.isValid());
        f.field->setDate(QDate()); // an invalid date changes nothing
        QCOMPARE(f.field->text(), shown);
    }

    // A command run while the field shows an unfinished text, whether the
    // field still has the focus or not, is refused with a warning, not run
    // on the date it showed before.
    void requiredFieldRefusesAnUnfinishedText()
    {
        MessagesRecorder::Scope rec;
        Form f(DateField::Mode::Required);
        f.field->setDate(QDate(2020, 5, 6));
        QVERIFY(f.field->checkTyped());
        f.tabIn();
        QTest::keyClicks(f.field, u"2024-12"_qs);
        QVERIFY(!f.field->date().isValid());
        QVERIFY(!f.field->isComplete());
        f.before->setFocus();
        QCOMPARE(f.field->text(), u"2024-12"_qs);
        QVERIFY(!f.field->checkTyped());
        QCOMPARE(rec->lastText(), u"日期输入错误！请按yyyy-MM-dd输入日期。"_qs);
        QCOMPARE(QApplication::focusWidget(), f.field);
        QCOMPARE(f.field->selectedText(), u"2024-12"_qs);
    }

    // The arrow opens the calendar on the field's date, else on today; a
    // date chosen there is the field's.
    void calendarByTheMouse()
    {
        Form f;
        QToolButton *arrow = f.arrow();
        QVERIFY(arrow && arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTRY_VERIFY(f.field->calendarPopup() && f.field->calendarPopup()->isVisible());
        QCOMPARE(f.field->calendar()->selectedDate(), QDate(2024, 6, 1));
        QTest::keyClick(f.field->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Right);
        QTest::keyClick(f.field->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Return);
        QTRY_VERIFY(!f.field->calendarPopup()->isVisible());
        QCOMPARE(f.field->date(), QDate(2024, 6, 2));

        f.field->setDate(QDate(1990, 1, 2));
        f.field->setFocus();
        QTest::keyClick(f.field, Qt::Key_F4);
        QTRY_VERIFY(f.field->calendarPopup()->isVisible());
        QCOMPARE(f.field->calendar()->selectedDate(), QDate(1990, 1, 2));
        QTest::keyClick(f.field->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Escape);
        QTRY_VERIFY(!f.field->calendarPopup()->isVisible());
        QCOMPARE(f.field->date(), QDate(1990, 1, 2));

        f.field->setEnabled(false); // a disabled field opens nothing
        f.field->showCalendar();
        QVERIFY(!f.field->calendarPopup()->isVisible());
    }

    // A save asks whether the field holds no date or a whole one.
    void checkTypedWarnsOfAPartlyTypedDate()
    {
        MessagesRecorder::Scope rec;
        Form f;
        f.before->setFocus();
        QVERIFY(f.field->checkTyped(u"出生日期"_qs)); // empty
        f.field->setDate(QDate(1990, 1, 2));
        QVERIFY(f.field->checkTyped(u"出生日期"_qs));
        QVERIFY(rec->entries.isEmpty());
        FieldDriving::retype(f.field, u"1990-0"_qs);
        f.before->setFocus();
        QVERIFY(!f.field->checkTyped(u"出生日期"_qs));
        QCOMPARE(rec->lastText(), u"出生日期输入错误！请按yyyy-MM-dd输入日期。"_qs);
        QCOMPARE(QApplication::focusWidget(), f.field);
    }
};

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
