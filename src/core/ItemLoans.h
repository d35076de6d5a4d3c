#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The open loans of an item that the catalogue removes (a write-off, a
// delete from a list). The loans belong to circulation, which registers the
// implementation with the window registry at start-up; without one no
// table has loans.
class ItemLoans
{
public:
    struct Removal
    {
        QDate day; // the write-off's date, or today for a delete
        QString operatorName;
        bool oneToOne = true; // how an ended loan gives its copy back

        // A delete by the operator logged in, today, under the 一对一 switch.
        static Removal now(const QSqlDatabase &db);
    };

    virtual ~ItemLoans() = default;

    // Ends every open loan of these rows of an item table (书籍资料,
    // 期刊资料, 音像制品) as a return on the removal's day without rent or
    // fine, with the copy given back, inside the caller's transaction and
    // before the rows go; other tables have no loans. Throws DbError.
    virtual void endLoans(const QSqlDatabase &db, const QString &itemTable, const QList<qint64> &ids,
                          const Removal &removal)
        = 0;

    // The registered one's endLoans; nothing without one.
    static void end(const QSqlDatabase &db, const QString &itemTable, const QList<qint64> &ids,
                    const Removal &removal);
};
