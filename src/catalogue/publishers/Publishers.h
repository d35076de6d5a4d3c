#pragma once

#include "catalogue/pickers/PickerSearch.h"

#include <QSqlDatabase>
#include <QString>

// The publisher table "出版社": ISBN prefix (the key), name and place.
namespace catalogue {

struct Publisher
{
    QString isbn;
    QString name;
    QString place;
};

enum class PublisherFilter { Isbn, Name };

// The list's rows: those whose ISBN (or name) contains the text, in ISBN
// order; an empty text gives every row whose column is not NULL.
PickerQuery publisherRows(PublisherFilter by, const QString &text, const QSqlDatabase &db);

// "请输入ISBN！" / "请输入出版社名称！", or empty when the row can be stored.
QString publisherInputError(const Publisher &p);

// Each refuses what publisherInputError refuses (DbError with its text);
// a duplicate ISBN is the database's error.
void insertPublisher(const QSqlDatabase &db, const Publisher &p);
// originalIsbn: the key the row had when it was opened.
void updatePublisher(const QSqlDatabase &db, const QString &originalIsbn, const Publisher &p);
void deletePublisher(const QSqlDatabase &db, const QString &isbn);

} // namespace catalogue
