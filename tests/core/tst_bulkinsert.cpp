#include <QtTest>

#include "TestDb.h"
#include "Waits.h"
#include "core/BulkInsert.h"
#include "core/Db.h"
#include "core/Dialect.h"

namespace {

const QStringList kColumns { u"k"_qs, u"t"_qs, u"v"_qs, u"i"_qs, u"n"_qs, u"d"_qs,
                             u"ts"_qs, u"b"_qs, u"p"_qs };

void createTable(const QSqlDatabase &db, const QString &name)
{
    const Dialect d = Dialect::of(db);
    Db::exec(db, QStringLiteral("CREATE TABLE %1 (k %2 PRIMARY KEY, t %3, v %4, i %2, n %5, d %6, ts %7, "
                                "b %8, p %9)")
                     .arg(Dialect::quote(name), d.integerType(), d.memoType(), d.textType(5), d.numberType(),
                          d.dateType(), d.dateTimeType(), d.booleanType(), d.pictureType()));
}

// Every column of every row as text, with SQLite's storage class, so that a
// value stored in another form than through QSqlQuery shows.
QStringList dump(const QSqlDatabase &db, const QString &table)
{
    const bool sqlite = Dialect::of(db).isSqlite();
    QStringList select;
    for (const QString &c : kColumns) {
        select.append(Dialect::quote(c));
        if (sqlite)
            select.append(QStringLiteral("typeof(%1)").arg(Dialect::quote(c)));
    }
    QSqlQuery r = Db::exec(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY k")
                                   .arg(select.join(u", "_qs), Dialect::quote(table)));
    QStringList out;
    while (r.next()) {
        QStringList row;
        for (int i = 0; i < select.size(); ++i)
            row.append(r.isNull(i) ? u"<null>"_qs : r.value(i).toString());
        out.append(row.join(u'|'));
    }
    return out;
}

QVariantList row(int k, QVariantList rest)
{
    rest.prepend(k);
    return rest;
}

} // namespace

class TestBulkInsert : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // The rows a bulk insert stores are those the same values bound one by
    // one store, value for value.
    void storesWhatBoundValuesStore()
    {
        TestDb t(TestDb::currentEngine(), false);
        QSqlDatabase db = t.db();
        createTable(db, u"one"_qs);
        createTable(db, u"bulk"_qs);
        const QDate day(2024, 2, 29);
        const QDateTime stamp(day, QTime(13, 5, 7, 250));
        const QList<QVariantList> rows {
            row(1, { QString(), QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                     QByteArray() }),
            row(2, { u""_qs, u""_qs, u"12"_qs, 0.5, day, stamp, true, QByteArray("a\0b\\\"{", 6) }),
            row(3, { u"a \"quoted\" \\ {braced}, NULL"_qs, u"中文"_qs, u" 7 "_qs, u"3.25"_qs,
                     u"2024-03-01"_qs, u"2024-03-01 08:00:00"_qs, false, QVariant() }),
            row(4, { u"NULL"_qs, u"a\nb"_qs, 42, 1e-7, Dialect::of(db).dateValue(day),
                     Dialect::of(db).dateTimeValue(stamp), QVariant(), QVariant() }),
            row(5, { u"'; --"_qs, u"\"\\\"x\\"_qs, qlonglong(-3), qlonglong(1) << 40, QVariant(), QVariant(), QVariant(),
                     QVariant() }),
            // What the text form of a copy escapes, and its end-of-data mark.
            row(7, { u"tab\there\r\n\\N"_qs, u"\\.\n\\."_qs, QVariant(), QVariant(), QVariant(), QVariant(),
                     QVariant(), QByteArray("\t\n\\", 3) }),
            // Characters beyond the first plane (two UTF-16 units each).
            row(6, { u"\U00020BB7\U00020000 ü"_qs, u"\U00020BB7"_qs, u"-0"_qs, QVariant(), QVariant(), QVariant(),
                     QVariant(), QVariant() }),
        };

        QStringList marks(kColumns.size(), u"?"_qs);
        QStringList names;
        for (const QString &c : kColumns)
            names.append(Dialect::quote(c));
        for (const QVariantList &r : rows)
            Db::exec(db, QStringLiteral("INSERT INTO one (%1) VALUES (%2)")
                             .arg(names.join(u", "_qs), marks.join(u", "_qs)), r);

        QVariantList values;
        for (const QVariantList &r : rows)
            values += r;
        Db::BulkInsert bulk(db, u"bulk"_qs, kColumns);
        QVERIFY2(bulk.insert(values), qPrintable(bulk.lastError()));
        QCOMPARE(dump(db, u"bulk"_qs), dump(db, u"one"_qs));
        // The same with the rows' text made beforehand, as on another thread.
        createTable(db, u"made"_qs);
        Db::BulkInsert made(db, u"made"_qs, kColumns);
        QVERIFY2(made.insert(values, made.copyText(values)), qPrintable(made.lastError()));
        QCOMPARE(dump(db, u"made"_qs), dump(db, u"one"_qs));
    }

    // A write session leaves the connection's settings as it found them,
    // and the long log it let grow is copied back into the file after it.
    void writeSessionRestoresTheConnection()
    {
        TestDb t(TestDb::currentEngine(), false);
        QSqlDatabase db = t.db();
        if (!Dialect::of(db).isSqlite())
            QSKIP("SQLite's connection settings");
        Db::setUpSqliteConnection(db);
        createTable(db, u"bulk"_qs);
        const auto pragma = [&db](const char *name) { return Db::scalar(db, u"PRAGMA "_qs + QLatin1String(name)); };
        const QVariant cache = pragma("cache_size");
        const QVariant checkpoints = pragma("wal_autocheckpoint");
        const qint64 before = QFileInfo(t.databaseName()).size();
        {
            Db::BulkWriteSession session(db);
            // Copied back far more seldom than usual, but not never.
            const int during = pragma("wal_autocheckpoint").toInt();
            QVERIFY2(during > 10 * checkpoints.toInt(), qPrintable(QString::number(during)));
            Db::Transaction tx(db);
            Db::BulkInsert bulk(db, u"bulk"_qs, { u"k"_qs, u"t"_qs });
            QVariantList values;
            for (int k = 0; k < 20000; ++k)
                values << k << QString(300, QChar(u'a' + k % 26));
            QVERIFY2(bulk.insert(values), qPrintable(bulk.lastError()));
            tx.commit();
            QCOMPARE(QFileInfo(t.databaseName()).size(), before); // all still in the log
        }
        QCOMPARE(pragma("cache_size"), cache);
        QCOMPARE(pragma("wal_autocheckpoint"), checkpoints);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(t.databaseName()).size() > 6000000, Waits::kLimitMs);
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM bulk"_qs).toInt(), 20000);
    }

    // More rows than one statement holds, in order; a refused row refuses
    // its call, and the statements work again afterwards.
    void manyRowsAndRefusals()
    {
        TestDb t(TestDb::currentEngine(), false);
        QSqlDatabase db = t.db();
        createTable(db, u"bulk"_qs);
        Db::BulkInsert bulk(db, u"bulk"_qs, { u"k"_qs, u"t"_qs });
        QVariantList values;
        for (int k = 0; k < 2500; ++k)
            values << k << QString::number(k);
        QVERIFY2(bulk.insert(values), qPrintable(bulk.lastError()));
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM bulk WHERE CAST(k AS TEXT) = t"_qs).toInt(), 2500);

        Db::Transaction tx(db);
        Db::exec(db, u"SAVEPOINT s"_qs);
        QVERIFY(!bulk.insert({ 5000, u"new"_qs, 7, u"taken key"_qs }));
        QVERIFY(!bulk.lastError().isEmpty());
        Db::exec(db, u"ROLLBACK TO SAVEPOINT s"_qs);
        QVERIFY2(bulk.insert({ 5000, u"new"_qs }), qPrintable(bulk.lastError()));
        tx.commit();
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM bulk"_qs).toInt(), 2501);
        QCOMPARE(Db::scalar(db, u"SELECT t FROM bulk WHERE k = 7"_qs).toString(), u"7"_qs);

        // A text longer than its column (five characters) is never cut short:
        // PostgreSQL refuses the call, SQLite, which has no such limit, keeps it whole.
        Db::BulkInsert narrow(db, u"bulk"_qs, { u"k"_qs, u"v"_qs });
        const bool stored = narrow.insert({ 6000, u"五个字正好"_qs, 6001, u"六个字太长了"_qs });
        QCOMPARE(stored, Dialect::of(db).isSqlite());
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM bulk WHERE k >= 6000"_qs).toInt(), stored ? 2 : 0);
        if (stored)
            QCOMPARE(Db::scalar(db, u"SELECT v FROM bulk WHERE k = 6001"_qs).toString(), u"六个字太长了"_qs);
        QVERIFY2(narrow.insert({ 6002, u"五个字正好"_qs }), qPrintable(narrow.lastError()));
        QCOMPARE(Db::scalar(db, u"SELECT v FROM bulk WHERE k = 6002"_qs).toString(), u"五个字正好"_qs);
    }

    // Beside a read of the same connection still open (its rows fetched as
    // read, which the driver gives up for any later statement), the rows are
    // stored all the same.
    void besideAnOpenRead()
    {
        TestDb t(TestDb::currentEngine(), false);
        QSqlDatabase db = t.db();
        createTable(db, u"bulk"_qs);
        Db::BulkInsert bulk(db, u"bulk"_qs, { u"k"_qs, u"t"_qs });
        QVariantList values;
        for (int k = 0; k < 3000; ++k)
            values << k << QString::number(k);
        QVERIFY2(bulk.insert(values), qPrintable(bulk.lastError()));
        {
            QSqlQuery read = Db::exec(db, u"SELECT k FROM bulk ORDER BY k"_qs);
            QVERIFY(read.next());
            QVERIFY2(bulk.insert({ 5000, u"x"_qs, 5001, u"y"_qs }), qPrintable(bulk.lastError()));
        }
        QCOMPARE(Db::scalar(db, u"SELECT count(*) FROM bulk"_qs).toInt(), 3002);
        QCOMPARE(Db::scalar(db, u"SELECT t FROM bulk WHERE k = 5001"_qs).toString(), u"y"_qs);
    }
};

QTEST_GUILESS_MAIN(TestBulkInsert)
#include "tst_bulkinsert.moc"
