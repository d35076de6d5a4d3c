#pragma once

// Books for the book list and dialog tests: rows with chosen columns, a
// trigger that makes one book's delete fail, and a small cover picture.

#include "catalogue/CatalogueFixture.h"
#include "core/Db.h"
#include "core/Dialect.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QVariantMap>

#include <functional>

namespace books {

// Inserts a book with these columns; returns its ID.
inline qint64 addBook(const QSqlDatabase &db, const QVariantMap &values)
{
    return fixture::insertRowId(db, QStringLiteral("书籍资料"), values);
}

// Books B01..Bn, titles 书n, in class "TP3" + n % 3 (TP30, TP31, TP32).
inline QList<qint64> addNumberedBooks(const QSqlDatabase &db, int n)
{
    QList<qint64> ids;
    Db::Transaction t(db);
    for (int i = 1; i <= n; ++i)
        ids.append(
            addBook(db,
                    { { QStringLiteral("书籍编号"), QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')) },
                      { QStringLiteral("书籍名称"), QStringLiteral("书%1").arg(i) },
                      { QStringLiteral("中图分类"), QStringLiteral("TP3%1").arg(i % 3) } }));
    t.commit();
    return ids;
}

inline QByteArray pngPicture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// DDL and functions go unprepared on PostgreSQL.
inline void execRaw(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Deleting the book with this number fails inside the database.
inline void failDeleteOf(const QSqlDatabase &db, const QString &number)
{
    if (Dialect::of(db).isSqlite()) {
        execRaw(db,
                QStringLiteral(
                    "CREATE TRIGGER tsg_fail BEFORE DELETE ON \"书籍资料\" WHEN old.\"书籍编号\" = '%1' "
                    "BEGIN SELECT RAISE(ABORT, 'delete refused'); END")
                    .arg(number));
    } else {
        execRaw(db,
                QStringLiteral(
                    "CREATE FUNCTION tsg_fail() RETURNS trigger AS $$ BEGIN IF OLD.\"书籍编号\" = '%1' "
                    "THEN RAISE EXCEPTION 'delete refused'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql")
                    .arg(number));
        execRaw(db,
                QStringLiteral(
                    "CREATE TRIGGER tsg_fail BEFORE DELETE ON \"书籍资料\" FOR EACH ROW EXECUTE FUNCTION "
                    "tsg_fail()"));
    }
}

// Inserting a book with this title fails inside the database.
inline void failInsertOf(const QSqlDatabase &db, const QString &title)
{
    if (Dialect::of(db).isSqlite()) {
        execRaw(db,
                QStringLiteral(
                    "CREATE TRIGGER tsg_fail_insert BEFORE INSERT ON \"书籍资料\" WHEN new.\"书籍名称\" = "
                    "'%1' BEGIN SELECT RAISE(ABORT, 'insert refused'); END")
                    .arg(title));
    } else {
        execRaw(db,
                QStringLiteral(
                    "CREATE FUNCTION tsg_fail_insert() RETURNS trigger AS $$ BEGIN IF NEW.\"书籍名称\" = "
                    "'%1' THEN RAISE EXCEPTION 'insert refused'; END IF; RETURN NEW; END $$ LANGUAGE "
                    "plpgsql")
                    .arg(title));
        execRaw(db,
                QStringLiteral(
                    "CREATE TRIGGER tsg_fail_insert BEFORE INSERT ON \"书籍资料\" FOR EACH ROW EXECUTE "
                    "FUNCTION tsg_fail_insert()"));
    }
}

inline QVariant valueOf(const QSqlDatabase &db, const QString &table, const QString &column,
                        const QString &where, const QVariantList &binds = {})
{
    return Db::scalar(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(fixture::q(column), fixture::q(table), where),
        binds);
}

inline int bookNumberValue(const QSqlDatabase &db)
{
    return Db::scalar(db, QStringLiteral("SELECT \"编号值\" FROM \"系统信息\"")).toInt();
}

// Runs fn on the modal dialog of type T as soon as it is shown.
template <class T> void onDialog(std::function<void(T *)> fn, int triesLeft = 6000)
{
    QTimer::singleShot(10, [fn, triesLeft] {
        if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget()))
            fn(dlg);
        else if (triesLeft > 0)
            onDialog<T>(fn, triesLeft - 1);
    });
}

// Types text one character at a time (keyClicks aborts on Chinese text).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace books
