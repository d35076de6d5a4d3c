#include "core/PinyinCollation.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/SqliteHandle.h"

#include <QCollator>
#include <QLocale>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace PinyinCollation {

namespace {

const char kName[] = "tsg_pinyin";

// The collator the grid sorts loaded text with, so that both orders agree.
QCollator *newCollator()
{
    auto *c = new QCollator(QLocale(QLocale::Chinese, QLocale::China));
    c->setNumericMode(true);
    return c;
}

// The database's text is UTF-8: decoded here on the stack, where SQLite
// would allocate a UTF-16 copy of each side for every comparison.
QStringView decoded(QVarLengthArray<QChar, 256> &buffer, const void *text, int length)
{
    thread_local QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    buffer.resize(length); // never more UTF-16 units than UTF-8 bytes
    const QChar *end
        = utf8.appendToBuffer(buffer.data(), QByteArrayView(static_cast<const char *>(text), length));
    return QStringView(buffer.data(), end - buffer.data());
}

int compareUtf8(void *collator, int lengthA, const void *a, int lengthB, const void *b)
{
    QVarLengthArray<QChar, 256> x;
    QVarLengthArray<QChar, 256> y;
    return static_cast<QCollator *>(collator)->compare(decoded(x, a, lengthA), decoded(y, b, lengthB));
}

void deleteCollator(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

int registerOnOpen(sqlite3 *handle, char **, const sqlite3_api_routines *)
{
    return registerWith(handle) ? SQLITE_OK : SQLITE_ERROR;
}

} // namespace

QString quotedName()
{
    return QStringLiteral(R"("tsg_pinyin")");
}

void registerWithEverySqliteConnection()
{
    // Once per process; SQLite keeps one entry once however often it is given.
    static const int registered = sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOnOpen));
    Q_UNUSED(registered);
}

bool registerWith(sqlite3 *handle)
{
    if (!handle)
        return false;
    QCollator *collator = newCollator();
    if (sqlite3_create_collation_v2(handle, kName, SQLITE_UTF8, collator, compareUtf8, deleteCollator)
        != SQLITE_OK) {
        delete collator;
        return false;
    }
    return true;
}

bool existsOnPostgres(const QSqlDatabase &db, const QString &quotedName)
{
    try {
        return Db::scalar(db, QStringLiteral(R"(SELECT to_regcollation(?) IS NOT NULL)"), { quotedName })
            .toBool();
    } catch (const DbError &) {
        return false;
    }
}

bool ensure(const QSqlDatabase &db)
{
    if (Dialect::of(db).isSqlite()) {
        QSqlQuery list(db);
        if (!list.exec(QStringLiteral("PRAGMA collation_list")))
            return false;
        while (list.next()) {
            if (list.value(1).toString() == QLatin1String(kName))
                return true;
        }
        list.finish();
        // Registered once per connection: replacing it would expire every
        // prepared statement of the connection.
        return registerWith(Db::sqliteHandle(db));
    }
    // ICU's zh order is pinyin; the numeric option compares digits as the
    // grid's collator does.
    if (existsOnPostgres(db, quotedName()))
        return true;
    Db::tryExec(db, QStringLiteral(R"(CREATE COLLATION IF NOT EXISTS "tsg_pinyin"
(provider = icu, locale = 'zh-u-co-pinyin-kn-true'))"));
    return existsOnPostgres(db, quotedName());
}

} // namespace PinyinCollation
