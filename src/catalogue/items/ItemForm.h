#pragma once

#include "core/Z3950Search.h"

#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;
class DateField;
class TfrmDaoChu;

namespace catalogue {

class RecordFields;

// The parts an item dialog's form is made of (books, periodicals): its
// fields, their grid of captions, the focus colour (the reader dialog's too)
// and the Z39.50 search under the wait window.
namespace ItemForm {

// An editable box; a typed text is not added to its items.
QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items = {});
// A date field, empty for no date.
DateField *dateEdit(QWidget *parent, const char *name);
QPlainTextEdit *memo(QWidget *parent, const char *name);

// Caption and field pairs, `columns` pairs a row; each field is the one of
// its column in the dialog's fields.
class FieldGrid
{
public:
    FieldGrid(QWidget *page, QGridLayout *grid, RecordFields &fields, int columns);
    // extra: a button or note at the field's right.
    void place(const QString &caption, QWidget *field, const QString &column, QWidget *extra = nullptr);
    // The first row below the pairs.
    int rowBelow() const { return m_column == 0 ? m_row : m_row + 1; }

private:
    QWidget *m_page;
    QGridLayout *m_grid;
    RecordFields &m_fields;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

// A field that is aqua while it has the focus, and `unfocused` (a style
// sheet colour; empty: its own) otherwise. One style sheet with a focus
// rule, set once: a field restyled on its focus events crashes Qt 6.4 when
// a box's list takes the focus as it opens.
void markAqua(QWidget *field, const QString &unfocused = {});
// Installs the dialog's event filter on a field, and on an editable box's line edit.
void watch(QWidget *field, QObject *filter);
// For a dialog's event filter: the field an event is about (an editable
// box's line edit speaks for its box), nullptr for no widget.
QWidget *fieldOf(QObject *watched);

// Starts a Z39.50 search on the data module's server under the wait window,
// kept in `wait` until the dialog's done handler drops it. Nothing starts
// without a registered search or while one is running.
void startZ3950(std::unique_ptr<TfrmDaoChu> &wait, QObject *context, const QString &waitText,
                const QString &query, QLabel *progressLabel, int maxRecords, Z3950Search::Done done);

} // namespace ItemForm

} // namespace catalogue
