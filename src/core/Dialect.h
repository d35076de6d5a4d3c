#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Hides the differences between the embedded SQLite file and PostgreSQL.
// SQL text uses standard double-quoted identifiers on both engines.
class Dialect
{
public:
    enum class Kind { SQLite, PostgreSQL };

    explicit Dialect(Kind kind = Kind::SQLite) : m_kind(kind) { }
    static Dialect of(const QSqlDatabase &db);

    Kind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == Kind::SQLite; }
    bool isPostgres() const { return m_kind == Kind::PostgreSQL; }

    // "name" with embedded quotes doubled: the one quoting helper, for names
    // that come from data, settings or a profile. Constant names stand quoted
    // in the statement's text.
    static QString quote(const QString &identifier);
    QString boolLiteral(bool value) const;
    // Column type names for the schema.
    QString autoNumberPrimaryKey() const;
    QString textType(int width) const;
    QString memoType() const;
    QString integerType() const;
    QString numberType() const;
    QString dateType() const;
    QString dateTimeType() const;
    QString booleanType() const;
    QString pictureType() const;

    // Values bound for date columns: ISO text on SQLite, native on PostgreSQL.
    QVariant dateValue(const QDate &date) const;
    QVariant dateTimeValue(const QDateTime &dateTime) const;

    // Case-insensitive equality for Latin letters: lower(col) = lower(?).
    QString equalsIgnoreCase(const QString &quotedColumn,
                             const QString &placeholder = QStringLiteral("?")) const;
    // LIKE that ignores the case of Latin letters.
    QString likeIgnoreCase(const QString &quotedColumn,
                           const QString &placeholder = QStringLiteral("?")) const;
    // Prefix test without LIKE wildcards: substr(col, 1, n) = ?, n the prefix length.
    QString startsWith(const QString &quotedColumn, int prefixLength) const;
    // " FOR UPDATE" on PostgreSQL, to lock the rows a unit reads before it
    // judges them; nothing on SQLite, where the immediate unit holds the file.
    QString forUpdate() const;
    // "LIMIT n OFFSET m"
    static QString limitOffset(qint64 limit, qint64 offset = 0);

private:
    Kind m_kind;
};

// Escapes % _ and \ so a value can be used inside a LIKE pattern (ESCAPE '\').
QString likeEscape(const QString &value);
