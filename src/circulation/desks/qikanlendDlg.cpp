/*
 * Turns the book lending desk into the periodical one. The constructor gives the base the
 * periodical item kind and a profile of its own, then shifts the object names of three buttons;
 * the overrides decide what happens on an empty field, on found rows and after an item was added.
 */
#include "circulation/desks/qikanlendDlg.h"

#include "core/Messages.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace circulation;

namespace {
DeskFrame::Profile profile()
{
    return { "frmqikanlend", QStringLiteral("期刊借阅"), Desk::PeriodicalLending,
             DeskFrame::itemListColumns(ItemKind::periodicals().noun)
                 + QList<QPair<QString, int>> { { QStringLiteral("应还日期"), 100 },
                                                { QStringLiteral("ID"), 1 } } };
}
} // namespace

Tfrmqikanlend::Tfrmqikanlend(const QSqlDatabase &db, QWidget *parent)
    : TfrmbookLend(ItemKind::periodicals(), profile(), 507, db, parent)
{
    // The periodical desk names its buttons otherwise: the reader picker is
    // SpeedButton8, the periodical picker SpeedButton5, the hidden card
    // button SpeedButton9.
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton8"));
    // Only object names move, the members stay: a lookup of the name "SpeedButton8" now yields the
    // member SpeedButton5, while code using the member SpeedButton8 still reaches the same button.
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton9"));
    SpeedButton9->setObjectName(QStringLiteral("SpeedButton5"));
}

void Tfrmqikanlend::emptyField(ItemField field)
{
    // A field that is neither number nor title is taken as the ISSN, here and in the message.
    QLineEdit *e = field == ItemField::Number ? Edit7 : field == ItemField::Title ? Edit8 : Edit9;
    Messages::instance().warning(field == ItemField::Number      ? QStringLiteral("请输入期刊编号！")
                                     : field == ItemField::Title ? QStringLiteral("请输入期刊名称！")
                                                                 : QStringLiteral("请输入ISSN！"));
    e->setFocus();
}

std::optional<ItemRow> Tfrmqikanlend::oneOf(const QList<ItemRow> &found, ItemField, const QString &)
{
    // Needs a non-empty list, since first() has no result for an empty one.
    return found.first();
}

void Tfrmqikanlend::added(ItemField, QLineEdit *e)
{
    // The text stays selected, ready for the next scan.
    e->selectAll();
    e->setFocus();
}
