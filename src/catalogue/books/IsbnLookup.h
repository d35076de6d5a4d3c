#pragma once

#include "catalogue/items/PagedList.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

// The book dialog's ISBN chain against the sources outside the book table:
// the pre-catalogue, the catalogue server ("allmarc": bookinfo, NotFind) and
// the rows of a Z39.50 pick list. No widgets; every value is bound.
namespace catalogue {

// The select list of the catalogue-server look-up.
QStringList bookInfoColumns();

// What the own-books step copies (标准ISBN and the same-ISBN columns).
QStringList ownBookCopyColumns();

// Pre-catalogue rows with this ISBN (Latin letters without regard to case).
BoundSql preCatalogueWithIsbn(const QString &isbn);
// What a pre-catalogue hit copies (标准ISBN is the typed text, set apart).
QVariantMap readPreCatalogue(const QSqlDatabase &db, qint64 id);

// The ISBN as the catalogue server keys it: trimmed, and normalised when it
// has hyphens (a text NormalizeIsbn does not convert stays as it is).
QString serverIsbn(const QString &typed);

// bookinfo rows whose IsbnNo is the ISBN; throws DbError.
QList<QVariantMap> catalogueServerBooks(const QSqlDatabase &server, const QString &typed);

// A price text as the book takes it: getJG's number, "0" when it is none.
QString storablePrice(const QString &text);

// Book columns of a bookinfo row, and of a pick-list row ([0] the caption,
// [k + 1] sub-item k).
QVariantMap bookFromBookInfo(const QVariantMap &row);
QVariantMap bookFromPickRow(const QStringList &texts);

// The values of the 18 bookinfo columns an upload writes, for a pick-list row.
QVariantList uploadValues(const QStringList &texts);

// Inserts one bookinfo row per pick-list row, in order; the first refused
// insert ends the upload. Returns the rows stored.
int uploadFound(const QSqlDatabase &server, const QList<QStringList> &rows);

// One NotFind row; false when the server refused it.
bool recordNotFound(const QSqlDatabase &server, const QString &isbn, const QDateTime &now);

} // namespace catalogue
