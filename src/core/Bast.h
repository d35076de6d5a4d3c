#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Splits classification node captions ("code*name") and keeps the
// delimiters of the database kind.
class TBast : public QObject
{
    Q_OBJECT
public:
    enum TDBObject { pAccess, pMSSQL };
    Q_ENUM(TDBObject)

    explicit TBast(QObject *parent = nullptr);

    TDBObject DBObject() const { return m_dbObject; }
    void setDBObject(TDBObject kind);
    QString dateDelimiter() const { return m_dateDelimiter; }
    QString stringDelimiter() const { return m_stringDelimiter; }

    // All parts between one-character separators, empty ones included; an
    // empty text gives no parts.
    static QStringList SplitString(const QString &text, const QString &separator);

private:
    TDBObject m_dbObject = pAccess;
    QString m_dateDelimiter = QStringLiteral("#");
    QString m_stringDelimiter = QStringLiteral("\"");
};
