#pragma once

#include "circulation/desks/bookreturnDlg.h"

// "期刊归还": the return desk over the periodical tables, with the
// periodical rates of the reader's type and the deposit note "期刊租金罚款".
class Tfrmqikanreturn : public Tfrmbookreturn
{
    Q_OBJECT
public:
    explicit Tfrmqikanreturn(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

protected:
    // A number that is not lent and one that names no periodical are alike.
    std::optional<QString> borrowerOf(const QString &number) override;
};
