#pragma once

#include "catalogue/items/PagedList.h"
#include "catalogue/publishers/Publishers.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The look-ups of the book dialog: publisher by ISBN, class by code, books
// with the same ISBN or title, and the column lists that are copied from an
// existing book. Every searched text is a bound value.
namespace catalogue {

// The publisher key of an ISBN as typed: "7-" and the publisher code, whose
// length follows its first digit (0: 2, 1-3: 3, 5: 4, 8: 5, other: none).
// It starts at character 5 of a 13-character text and at character 2 of a
// 10-character one; other lengths give nothing.
std::optional<QString> publisherKeyOfIsbn(const QString &trimmed);
// The publisher whose ISBN prefix is that key.
std::optional<Publisher> publisherOfIsbn(const QSqlDatabase &db, const QString &isbnText);

struct ClassMatch
{
    QString code;
    QString name;
};
// A class code in "图书类型", else in the classification list "ztfl".
std::optional<ClassMatch> lookupClass(const QSqlDatabase &db, const QString &code);

// Books with the same ISBN / title (Latin letters without regard to case).
BoundSql booksWithIsbn(const QString &isbn);
BoundSql booksWithTitle(const QString &title);
BoundSql booksWithNumber(const QString &number);
// The IDs such a query finds, read whole.
QList<qint64> idsOf(const QSqlDatabase &db, const BoundSql &query);

// What the same-ISBN check copies into the new book; the same-title check
// copies the same list with 标准ISBN in place of 书籍名称.
QStringList sameIsbnCopyColumns();
QStringList sameTitleCopyColumns();
// What "copy from an existing book" takes (never 书籍编号, 馆藏地 or ID).
QStringList existingBookCopyColumns();

} // namespace catalogue
