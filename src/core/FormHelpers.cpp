/*
 * Builds widgets, number checks and ORDER BY texts for the windows to share. placeBelow moves a
 * picker and leaves the window relation to tieTo. The number checks report bad input themselves
 * and put the focus back, so a caller just stops on false. insertionOrder with a table name falls
 * back to the form without one.
 */
#include "core/FormHelpers.h"

#include <QApplication>
#include <QHBoxLayout>

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Messages.h"
#include "core/SchemaModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QWindow>

namespace FormHelpers {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog a push button is auto-default otherwise, and Enter in a field could press it.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *edit(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

void tieTo(QWidget *window, QWidget *owner)
{
    QWidget *top = owner ? owner->window() : QApplication::activeWindow();
    // A window cannot be its own transient parent, and a top window without a native handle offers
    // nothing to tie to: both count as no owner.
    if (top == window || (top && !top->windowHandle()))
        top = nullptr;
    if (!top && !window->windowHandle())
        return;
    window->winId(); // its native window, to tie before it is shown
    // Without an owner the null parent clears a tie left from an earlier showing.
    window->windowHandle()->setTransientParent(top ? top->windowHandle() : nullptr);
}

void placeBelow(QWidget *picker, QWidget *field)
{
    // A field 24 high with its corner at screen point (100, 200) puts the picker at (100, 224).
    if (field)
        picker->move(field->mapToGlobal(QPoint(0, field->height())));
    tieTo(picker, field);
}

bool integerOf(QLineEdit *edit, qlonglong *value)
{
    const QString text = edit->text().trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Parsed as 64 bits but held to the int range: 3000000000 parses and is still refused, with
    // *value untouched.
    if (!ok || v < INT_MIN || v > INT_MAX) {
        Messages::instance().error(QStringLiteral("“%1”不是有效的整数！").arg(edit->text()));
        edit->setFocus();
        return false;
    }
    *value = v;
    return true;
}

bool decimalOf(QLineEdit *edit, QString *value)
{
    // Takes 2, 0.1, 2. and .5 with an optional sign; refuses a lone point, 1e5 and 1,5. The caller
    // gets text, so no digit is lost to binary rounding.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString text = edit->text().trimmed();
    if (!number.match(text).hasMatch()) {
        Messages::instance().error(QStringLiteral("“%1”不是有效的数值！").arg(edit->text()));
        edit->setFocus();
        return false;
    }
    *value = text;
    return true;
}

QString insertionOrder(const QSqlDatabase &db)
{
    return Dialect::of(db).isPostgres() ? QStringLiteral(" ORDER BY ctid")
                                        : QStringLiteral(" ORDER BY rowid");
}

QString insertionOrder(const QSqlDatabase &db, const QString &table)
{
    // The schema names the key column; the connected database decides whether it is there.
    if (const Schema::Table *t = Schema::findTable(Schema::Database::Main, table)) {
        for (const Schema::Column &c : t->columns) {
            if (c.type != Schema::Type::AutoKey)
                continue;
            // A database from before the key was added has only its rows' order.
            if (const std::optional<QString> key = Db::column(db, table, c.name))
                return QStringLiteral(" ORDER BY ") + Dialect::quote(*key);
            break;
        }
    }
    return insertionOrder(db);
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, bool autoRaise)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(autoRaise);
    return b;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> left, std::initializer_list<QWidget *> right)
{
    auto *row = new QHBoxLayout;
    for (QWidget *w : left)
        row->addWidget(w);
    row->addStretch();
    for (QWidget *w : right)
        row->addWidget(w);
    return row;
}

} // namespace FormHelpers
