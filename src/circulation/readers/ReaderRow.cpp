/*
 * Maps the current row of a reader query to a Reader, looking columns up by name so their order
 * does not matter, and brings dates from either database to QDate.
 */
#include "circulation/readers/ReaderRow.h"

#include <QSqlRecord>

namespace circulation {

QDate dateOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The first ten characters are the date part: 2024-03-05 08:30:00 gives 2024-03-05. Text that
    // is not an ISO date gives an invalid QDate.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

Reader readerFromQuery(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    auto v = [&](const char *name) { return q.value(r.indexOf(QString::fromUtf8(name))); };
    Reader x;
    x.number = v("读者编号").toString();
    x.name = v("读者姓名").toString();
    x.pinyin = v("拼音").toString();
    x.sex = v("读者性别").toString();
    x.type = v("读者类型").toString();
    x.department = v("单位部门").toString();
    x.idNumber = v("身份证号").toString();
    x.birthDate = dateOf(v("出生日期"));
    x.issueDate = dateOf(v("办证日期"));
    x.expiryDate = dateOf(v("截止日期"));
    x.unlimited = v("无限制").toString();
    x.state = v("读者状态").toString();
    x.deposit = Money::fromVariant(v("押金金额"));
    x.loanCount = v("借阅次数").toInt();
    x.phone = v("联系电话").toString();
    x.address = v("联系地址").toString();
    x.email = v("电子邮件").toString();
    x.remarks = v("备注信息").toString();
    x.photoName = v("照片").toString();
    // List queries select no Image column, so x.image stays empty for them.
    if (r.indexOf(QStringLiteral("Image")) >= 0)
        x.image = v("Image").toByteArray();
    x.marked = v("选中").toBool();
    return x;
}

} // namespace circulation
