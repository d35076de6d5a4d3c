#pragma once

#include "circulation/desks/booklendDlg.h"

// "期刊借阅": the lending desk over the periodical tables. Every periodical
// found by number, name or ISSN equals the text; the first one found is
// lent, and an empty field or a name not found is said in the desk's words.
class Tfrmqikanlend : public TfrmbookLend
{
    Q_OBJECT
public:
    explicit Tfrmqikanlend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

protected:
    void emptyField(circulation::ItemField field) override;
    std::optional<circulation::ItemRow> oneOf(const QList<circulation::ItemRow> &found,
                                              circulation::ItemField field, const QString &text) override;
    void added(circulation::ItemField field, QLineEdit *edit) override;
    QLineEdit *refusalField(QLineEdit *) override { return Edit7; }
};
