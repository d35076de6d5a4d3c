#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Makes the main database as an older version left it: without the columns
// and tables the upgrade adds (公告栏 included, which some installations
// never had), with a reader type, an open loan, a book and two operators
// "zhang" and "admin" (in that order, plain password "x").
// extraOperatorColumns: further text columns of [管理员].
void createOlderMainDatabase(const QSqlDatabase &db, const QStringList &extraOperatorColumns = {});
