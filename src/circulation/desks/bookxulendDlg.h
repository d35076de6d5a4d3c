/*
 * Sets up the shared renewal desk for book loans: the constructor passes the form name, title and
 * loan kind to RenewalDesk.
 */
#pragma once

#include "circulation/desks/RenewalDesk.h"

// "书籍续借": renews a reader's book loans.
class Tfrmbookxulend : public RenewalDesk
{
    Q_OBJECT
public:
    explicit Tfrmbookxulend(const QSqlDatabase &db = {}, QWidget *parent = nullptr)
        : RenewalDesk("frmbookxulend", QStringLiteral("书籍续借"), circulation::LoanKind::Book, db, parent)
    { }
};
