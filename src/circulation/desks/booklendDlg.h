#pragma once

#include "circulation/desks/LendingDesk.h"
#include "circulation/loans/Lending.h"

#include <QDate>
#include <QList>

// "书籍借阅": lends books to one reader at a time. The reader passes the desk
// check, books join a pending list within the reader's quota, and one
// commit writes them all. The periodical desk is the same desk over the
// periodical tables.
class TfrmbookLend : public LendingDesk
{
    Q_OBJECT
public:
    explicit TfrmbookLend(const QSqlDatabase &db = {}, QWidget *parent = nullptr);

    QLineEdit *Edit12; // 允许续借
    QLineEdit *Edit9; // 标准ISBN (标准ISSN)
    QLineEdit *Edit8; // 书籍名称 (期刊名称)
    QToolButton *SpeedButton9; // item picker
    QToolButton *SpeedButton12; // current loans

    // The book IDs of the pending list, in list order.
    QList<qint64> pendingIds() const;

public slots:
    void SpeedButton12Click();
    void SpeedButton9Click();
    void Edit7Enter();
    void Edit8Enter();
    void Edit9Enter();
    void BitBtn1Click() override;
    void BitBtn2Click() override;

protected:
    TfrmbookLend(const circulation::ItemKind &items, const Profile &profile, int height,
                 const QSqlDatabase &db, QWidget *parent);

    // How the desk treats an empty field (true: go on with the add, which
    // stops), several items found (the one to lend, none to stop), and the
    // field after an add. The book desk moves to the next field, lets the
    // operator choose, and empties the number.
    virtual void emptyField(circulation::ItemField field);
    virtual std::optional<circulation::ItemRow> oneOf(const QList<circulation::ItemRow> &found,
                                                      circulation::ItemField field, const QString &text);
    virtual void added(circulation::ItemField field, QLineEdit *edit);
    // The field a quota or not-in-library refusal empties or selects and
    // focuses: the field used on the book desk.
    virtual QLineEdit *refusalField(QLineEdit *used) { return used; }

    void beforeShow() override;
    std::function<void()> readReader(const circulation::Reader &reader) override;
    void readerDropped() override;
    void cleared() override;

private:
    struct Pending
    {
        circulation::ItemRow book;
        QDate dueDate;
    };

    void addBook(circulation::ItemField field);
    void appendPending(const circulation::ItemRow &book);

    const circulation::ItemKind &m_items;
    circulation::LoanRules m_rules;
    int m_loans = 0;
    QList<Pending> m_pending;
};
