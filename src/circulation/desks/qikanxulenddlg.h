/*
 * Sets up the shared renewal desk for periodical loans: the constructor passes the form name,
 * title and loan kind to RenewalDesk.
 */
#pragma once

#include "circulation/desks/RenewalDesk.h"

// "期刊续借": renews a reader's periodical loans.
class Tfrmqikanxulend : public RenewalDesk
{
    Q_OBJECT
public:
    explicit Tfrmqikanxulend(const QSqlDatabase &db = {}, QWidget *parent = nullptr)
        : RenewalDesk("frmqikanxulend", QStringLiteral("期刊续借"), circulation::LoanKind::Periodical, db,
                      parent)
    { }
};
