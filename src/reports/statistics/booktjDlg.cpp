/*
 * Shows five totals for the books selected by a filter. The opener sets WhereText and
 * KindCondition before showing the dialog; FormShow resets the figures, and Button1Click computes
 * them all from one bookTotals call. Nothing is counted until that button is pressed.
 */
#include "reports/statistics/booktjDlg.h"

#include "catalogue/books/BookList.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Money.h"
#include "core/Tdm.h"
#include "reports/statistics/StatsWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace reports;

namespace {
// NULL, as a sum over no books gives, and values that do not convert both become "0".
QString wholeText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok && !v.isNull() ? QString::number(n) : QStringLiteral("0");
}
} // namespace

TfrmbookTj::TfrmbookTj(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmbookTj"));
    setWindowTitle(QStringLiteral("书籍统计"));
    auto label = [this](const char *name) {
        auto *l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label17 = label("Label17");
    Label9 = label("Label9");
    Label12 = label("Label12");
    Label14 = label("Label14");
    Label7 = label("Label7");
    Button1 = new QPushButton(QStringLiteral("开始统计"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default; turning that off here leaves Enter to Button1.
    Button2->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("馆藏总量："), Label17);
    form->addRow(QStringLiteral("借出数量："), Label9);
    form->addRow(QStringLiteral("剩余数量："), Label12);
    form->addRow(QStringLiteral("书籍种类:"), Label14);
    form->addRow(QStringLiteral("图书总价："), Label7);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so it grows with longer figures and cannot be
    // resized by hand.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TfrmbookTj::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmbookTj::Button2Click);
}

void TfrmbookTj::FormShow()
{
    // The dialog can be shown again with a different filter, and figures from the last count would
    // not belong to it.
    for (QLabel *l : { Label17, Label9, Label12, Label14, Label7 })
        l->setText(QStringLiteral("0"));
}

void TfrmbookTj::Button1Click()
{
    const QSqlDatabase db = Tdm::orMain(m_db);
    catalogue::BookTotals t;
    try {
        // One snapshot: the five figures agree with each other.
        Db::Transaction tx(db);
        t = catalogue::bookTotals(db, WhereText, true, LoginState::instance().oneToOne(db), KindCondition);
        tx.commit();
    } catch (const DbError &e) {
        // The labels are set only after the commit, so a failed count leaves their texts as they
        // were.
        Messages::instance().error(e.message());
        return;
    }
    Label12->setText(wholeText(t.remaining));
    Label9->setText(wholeText(t.lent));
    Label17->setText(t.copies.isNull() ? QStringLiteral("0") : Money::fromVariant(t.copies).toString());
    Label14->setText(wholeText(t.kinds));
    Label7->setText(catalogue::priceTotalText(t.price));
    // A problem with the title grouping comes back in the result instead of as an exception. The
    // figures are already on show when it is reported.
    if (!t.kindError.isEmpty())
        Messages::instance().error(t.kindError);
}

void TfrmbookTj::Button2Click()
{
    reject();
}
