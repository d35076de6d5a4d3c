/*
 * Writes a reader from the dialog's data, either as a new row or over an existing one. Both paths
 * take their columns from editedColumns and their bound values from values, which walks the same
 * list, so marks and values stay in step. An insert goes through BookNumbering; an update runs in
 * a transaction and refuses a new number while loans are open.
 */
#include "circulation/readers/Readers.h"

#include "catalogue/numbering/BookNumbering.h"
#include "core/Db.h"
#include "core/Dialect.h"

namespace circulation {

namespace {

// The columns the reader dialog edits; 借阅次数 and 选中 belong to the
// desks and the list.
QStringList editedColumns()
{
    QStringList c = Readers::columns();
    c.removeAll(QStringLiteral("借阅次数"));
    c.removeAll(QStringLiteral("选中"));
    return c;
}

QVariantList values(const Dialect &d, const Reader &r)
{
    // A column added to Readers::columns() needs an entry here, because value() gives an invalid
    // QVariant for a name it does not find. An empty photo is bound as a typed null, not as a
    // zero-length blob.
    const QHash<QString, QVariant> byColumn = {
        { QStringLiteral("读者状态"), r.state },
        { QStringLiteral("读者编号"), r.number },
        { QStringLiteral("读者姓名"), r.name },
        { QStringLiteral("读者性别"), r.sex },
        { QStringLiteral("读者类型"), r.type },
        { QStringLiteral("单位部门"), r.department },
        { QStringLiteral("押金金额"), r.deposit.toDb() },
        { QStringLiteral("身份证号"), r.idNumber },
        { QStringLiteral("出生日期"), d.dateValue(r.birthDate) },
        { QStringLiteral("办证日期"), d.dateValue(r.issueDate) },
        { QStringLiteral("截止日期"), d.dateValue(r.expiryDate) },
        { QStringLiteral("联系电话"), r.phone },
        { QStringLiteral("电子邮件"), r.email },
        { QStringLiteral("联系地址"), r.address },
        { QStringLiteral("无限制"), r.unlimited },
        { QStringLiteral("拼音"), r.pinyin },
        { QStringLiteral("备注信息"), r.remarks },
        { QStringLiteral("照片"), r.photoName },
        { QStringLiteral("Image"),
          r.image.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.image) },
    };
    QVariantList v;
    for (const QString &c : editedColumns())
        v << byColumn.value(c);
    return v;
}

} // namespace

void Readers::add(const QSqlDatabase &db, const Reader &reader)
{
    const Dialect d = Dialect::of(db);
    QStringList cols;
    QStringList marks;
    for (const QString &c : editedColumns()) {
        cols << Dialect::quote(c);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral(R"(INSERT INTO "读者资料" (%1) VALUES (%2))")
                            .arg(cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    // The INSERT is handed over as a callback; it ignores the number passed to it and binds
    // reader.number.
    catalogue::BookNumbering::storeWithTypedNumber(
        db, catalogue::NumberKind::Reader, reader.number,
        [&](const QString &) { Db::exec(db, sql, values(d, reader)); });
}

void Readers::update(const QSqlDatabase &db, const QString &originalNumber, const Reader &reader)
{
    const Dialect d = Dialect::of(db);
    Db::Transaction tx(db);
    // The duplicate and loan checks run only for a real renumbering; on an ordinary edit the
    // unchanged number would otherwise collide with the reader's own row.
    if (reader.number.compare(originalNumber, Qt::CaseInsensitive) != 0) {
        if (catalogue::BookNumbering::numberExists(db, catalogue::NumberKind::Reader, reader.number))
            throw catalogue::DuplicateNumberError(catalogue::NumberKind::Reader, reader.number);
        // Loans point to the reader by number: renumbering would orphan them.
        // Locked first, so no desk lends to the old number meanwhile.
        switch (lock(db, originalNumber) ? deleteRefusal(db, originalNumber) : DeleteRefusal::Gone) {
        case DeleteRefusal::OpenBookLoans:
            throw DbError(QStringLiteral("此读者有书籍未归还，不能修改读者编号！"));
        case DeleteRefusal::OpenPeriodicalLoans:
            throw DbError(QStringLiteral("此读者有期刊未归还，不能修改读者编号！"));
        case DeleteRefusal::OpenAudioVisualLoans:
            throw DbError(QStringLiteral("此读者有音像制品未归还，不能修改读者编号！"));
        // Comes from a failed lock: deleteRefusal itself does not return this value.
        case DeleteRefusal::Gone:
            throw DbError(QStringLiteral("没有找到该读者编号！"));
        case DeleteRefusal::None:
            break;
        }
    }
    QStringList sets;
    for (const QString &c : editedColumns())
        sets << Dialect::quote(c) + QStringLiteral(" = ?");
    QVariantList binds = values(d, reader);
    // The old number goes last, for the WHERE mark after all SET marks; SET itself carries the new
    // number.
    binds << originalNumber;
    // Any count but one throws before the commit, so a reader deleted meanwhile is reported
    // instead of silently skipped.
    if (Db::execCount(db,
                      QStringLiteral(R"(UPDATE "读者资料" SET %1 WHERE "读者编号" = ?)")
                          .arg(sets.join(QLatin1String(", "))),
                      binds)
        != 1)
        throw DbError(QStringLiteral("没有找到该读者编号！"));
    tx.commit();
}

} // namespace circulation
