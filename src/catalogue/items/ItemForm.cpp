/*
 * Helpers for building item forms: they create named fields, lay them out in caption and field
 * pairs while registering each under its column, and route focus colours and events. The last one
 * starts a Z39.50 search behind a wait window that the caller owns.
 */
#include "catalogue/items/ItemForm.h"

#include "catalogue/items/RecordFields.h"
#include "core/DateField.h"
#include "core/Tdm.h"
#include "core/grid/TfrmDaoChu.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace catalogue::ItemForm {

QComboBox *comboBox(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Text typed by the user stays a value of the field and is not added to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

DateField *dateEdit(QWidget *parent, const char *name)
{
    auto *d = new DateField(parent);
    d->setObjectName(QLatin1String(name));
    return d;
}

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    return m;
}

FieldGrid::FieldGrid(QWidget *page, QGridLayout *grid, RecordFields &fields, int columns)
    : m_page(page), m_grid(grid), m_fields(fields), m_columns(columns)
{ }

void FieldGrid::place(const QString &caption, QWidget *field, const QString &column, QWidget *extra)
{
    auto *label = new QLabel(caption, m_page);
    label->setBuddy(field);
    // Each form column takes two grid cells, the caption and then the field: form column 1 uses
    // cells 2 and 3.
    m_grid->addWidget(label, m_row, m_column * 2, Qt::AlignRight);
    if (extra) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(1);
        pair->addWidget(field, 1);
        pair->addWidget(extra);
        m_grid->addLayout(pair, m_row, m_column * 2 + 1);
    } else {
        m_grid->addWidget(field, m_row, m_column * 2 + 1);
    }
    m_fields.add(column, field);
    // Fields fill a row from left to right, so the order of the place calls is the layout. With
    // two columns, every second call moves to the next row.
    if (++m_column == m_columns) {
        m_column = 0;
        ++m_row;
    }
}

// Adds to the field's existing style sheet, and the object name must be set first, since the rules
// select by it.
void markAqua(QWidget *field, const QString &unfocused)
{
    // By the field's name, so that neither a box's list nor a field's
    // calendar takes the colour.
    Q_ASSERT(!field->objectName().isEmpty());
    const QString self = QLatin1Char('#') + field->objectName();
    QString sheet = field->styleSheet();
    if (!unfocused.isEmpty())
        sheet += QStringLiteral(" %1 { background-color: %2; }").arg(self, unfocused);
    sheet += QStringLiteral(" %1:focus { background-color: aqua; }").arg(self);
    field->setStyleSheet(sheet.trimmed());
}

void watch(QWidget *field, QObject *filter)
{
    field->installEventFilter(filter);
    // In an editable combo box the inner line edit has the keyboard input, so a filter on the box
    // alone would miss its key events. fieldOf maps that line edit back to its box.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

QWidget *fieldOf(QObject *watched)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return nullptr;
    // The comparison with lineEdit() keeps other children of a combo box from being taken for it.
    if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()); combo && combo->lineEdit() == w)
        return combo;
    return w;
}

void startZ3950(std::unique_ptr<TfrmDaoChu> &wait, QObject *context, const QString &waitText,
                const QString &query, QLabel *progressLabel, int maxRecords, Z3950Search::Done done)
{
    Z3950Search *search = Z3950Search::instance();
    // A wait window that is still set marks a running search. It is not released here, so the
    // caller must reset it when the search ends, or later calls return at once.
    if (!search || wait)
        return;
    wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->setText(waitText);
    wait->setMaximum(100);
    wait->setPosition(10);
    wait->show();
    Z3950Search::Request request;
    // Without a Tdm instance the request keeps its default connection values.
    if (Tdm::exists()) {
        const Tdm &dm = Tdm::instance();
        request.host = dm.Z3950Host;
        request.port = dm.Z3950Port;
        request.database = dm.Z3950Database;
        request.user = dm.Z3950User;
        request.password = dm.Z3950Password;
    }
    request.query = query;
    request.displayName = QStringLiteral("正在搜索:");
    request.progressLabel = progressLabel;
    request.maxRecords = maxRecords;
    search->start(request, context, std::move(done));
}

} // namespace catalogue::ItemForm
