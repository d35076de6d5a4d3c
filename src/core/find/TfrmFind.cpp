/*
 * Lets the user build a condition row by row from three input lines, for text, number and date
 * fields, and compiles it to SQL with bound values. setFields() must run first to fill the catalog
 * and the field lists; FormShow() then resets the window for a new query. Each add button checks
 * its inputs and hands them to addRow(), which puts the row in both the model and the visible
 * list. Confirming joins the model's rows into one text and compiles it against the same catalog.
 * Accepted tells the caller whether the results count.
 */
#include "core/find/TfrmFind.h"

#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/FindWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void warn(const QString &text, QWidget *focus)
{
    Messages::instance().warning(text, QStringLiteral("提示"));
    focus->setFocus();
}

// addRow() reads the relation by position, with index 1 meaning "or", so this order must stay.
const QStringList kRelations { QStringLiteral("并且"), QStringLiteral("或者") };
} // namespace

TfrmFind::TfrmFind(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("查询"));
    resize(680, 440);
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise a button with the focus would become the default and take Enter away from
        // BitBtn1.
        b->setAutoDefault(false);
        return b;
    };
    const QStringList order = ConditionModel::orderOperators();
    ComboBox1 = combo("ComboBox1", {});
    // "=" must stay first, because FormShow() selects index 0 as the starting operator.
    ComboBox2 = combo("ComboBox2", { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("模糊匹配") });
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox4 = combo("ComboBox4", kRelations);
    Button1 = button("Button1", QStringLiteral("添加条件(&A)"));
    ComboBox3 = combo("ComboBox3", {});
    ComboBox5 = combo("ComboBox5", order);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Limits typing to an optional minus, digits and one point. A lone "-" still passes, so
    // Button2Click() checks the value again.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), Edit2));
    ComboBox6 = combo("ComboBox6", kRelations);
    Button2 = button("Button2", QStringLiteral("添加条件(&B)"));
    ComboBox7 = combo("ComboBox7", {});
    ComboBox8 = combo("ComboBox8", order);
    DateTimePicker1 = new DateField(this, DateField::Mode::Required);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    ComboBox9 = combo("ComboBox9", kRelations);
    Button5 = button("Button5", QStringLiteral("添加条件(&C)"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({ QStringLiteral("查询字段"), QStringLiteral("查询方法"),
                                 QStringLiteral("查询内容"), QStringLiteral("并且或者"),
                                 QStringLiteral("sql") });
    ListView1->setColumnHidden(4, true);
    Button3 = button("Button3", QStringLiteral("删除条件(&D)"));
    Button4 = button("Button4", QStringLiteral("删除全部(&F)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("确定查询"));
    BitBtn1->setDefault(true);
    BitBtn2 = button("BitBtn2", QStringLiteral("取消返回"));

    auto *lines = new QGridLayout;
    lines->addWidget(new QLabel(QStringLiteral("文本字段："), this), 0, 0);
    lines->addWidget(ComboBox1, 0, 1);
    lines->addWidget(ComboBox2, 0, 2);
    lines->addWidget(Edit1, 0, 3);
    lines->addWidget(ComboBox4, 0, 4);
    lines->addWidget(Button1, 0, 5);
    lines->addWidget(new QLabel(QStringLiteral("数值字段："), this), 1, 0);
    lines->addWidget(ComboBox3, 1, 1);
    lines->addWidget(ComboBox5, 1, 2);
    lines->addWidget(Edit2, 1, 3);
    lines->addWidget(ComboBox6, 1, 4);
    lines->addWidget(Button2, 1, 5);
    lines->addWidget(new QLabel(QStringLiteral("日期字段："), this), 2, 0);
    lines->addWidget(ComboBox7, 2, 1);
    lines->addWidget(ComboBox8, 2, 2);
    lines->addWidget(DateTimePicker1, 2, 3);
    lines->addWidget(ComboBox9, 2, 4);
    lines->addWidget(Button5, 2, 5);
    lines->setColumnStretch(1, 2);
    lines->setColumnStretch(3, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lines);
    layout->addWidget(ListView1, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TfrmFind::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmFind::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmFind::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmFind::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmFind::Button4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmFind::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmFind::BitBtn2Click);
}

QSqlDatabase TfrmFind::database() const
{
    return Tdm::orMain(m_db);
}

// Call this before the window is shown: setCatalog() drops the model's rows, and FormShow() then
// clears the visible list to match.
void TfrmFind::setFields(const QString &table, const QStringList &text, const QStringList &number,
                         const QStringList &date)
{
    TableName = table;
    m_model.setCatalog(FieldCatalog::fromLists(database(), table, text, number, date));
    ComboBox1->clear();
    ComboBox3->clear();
    ComboBox7->clear();
    const FieldCatalog &c = m_model.catalog();
    for (int i = 0; i < c.size(); ++i) {
        QComboBox *list = c.at(i).kind == FieldKind::Number ? ComboBox3
            : c.at(i).kind == FieldKind::Date               ? ComboBox7
                                                            : ComboBox1;
        // The item carries its catalog index, as its position in the combo box can differ: after
        // two text fields, the first number field is item 0 of ComboBox3 but index 2 in the
        // catalog.
        list->addItem(c.at(i).name, i);
    }
}

void TfrmFind::FormShow()
{
    // The window is kept between uses, so the last query's state must go. Condition keeps its old
    // text; read it only when Accepted is true.
    Accepted = false;
    m_compiled = {};
    m_model.clear();
    ListView1->clear();
    m_model.setDateDelimiter(dateDelimiterOf(Dialect::of(database())));
    for (QComboBox *c : { ComboBox1, ComboBox3, ComboBox7 })
        c->setCurrentIndex(-1);
    for (QComboBox *c : { ComboBox4, ComboBox6, ComboBox9 })
        c->setCurrentIndex(0);
    for (QComboBox *c : { ComboBox2, ComboBox5, ComboBox8 })
        c->setCurrentIndex(0); // "="
    Edit1->clear();
    Edit2->clear();
    DateTimePicker1->setDate(Clock::today());
    ComboBox1->setFocus();
}

// The caller must have checked that a field is selected: without one, currentData() is invalid and
// toInt() gives 0, which would silently mean the catalog's first field.
void TfrmFind::addRow(QComboBox *fields, QComboBox *ops, const QVariant &value, QComboBox *relation)
{
    const bool andNext = relation->currentIndex() != 1;
    const ConditionRow row
        = m_model.makeRow(fields->currentData().toInt(), ops->currentText(), value, andNext);
    // The model and the list both append, so a row has the same index in both. Button3Click()
    // depends on this.
    m_model.add(row);
    new QTreeWidgetItem(ListView1,
                        { m_model.catalog().at(row.field).name, row.op, row.shown,
                          andNext ? QStringLiteral("并且") : QStringLiteral("或者"), row.chunk });
}

void TfrmFind::Button1Click()
{
    if (ComboBox1->currentIndex() < 0) {
        warn(QStringLiteral("查询字段不能为空！"), ComboBox1);
        return;
    }
    if (ComboBox2->currentIndex() < 0) {
        warn(QStringLiteral("查询方法不能为空！"), ComboBox2);
        return;
    }
    // Trimming serves only this test; the value goes on as typed, with its outer spaces.
    if (Edit1->text().trimmed().isEmpty()) {
        warn(QStringLiteral("查询内容不能为空！"), Edit1);
        return;
    }
    addRow(ComboBox1, ComboBox2, Edit1->text(), ComboBox4);
    ComboBox1->setCurrentIndex(-1);
    Edit1->clear();
    ComboBox1->setFocus();
}

void TfrmFind::Button2Click()
{
    if (ComboBox3->currentIndex() < 0) {
        warn(QStringLiteral("查询字段不能为空！"), ComboBox3);
        return;
    }
    if (ComboBox5->currentIndex() < 0) {
        warn(QStringLiteral("查询方法不能为空！"), ComboBox5);
        return;
    }
    // Brings the number into the form the grammar reads, such as ".5" to "0.5". Input like "-"
    // gives an empty result and is refused as if nothing had been typed.
    const QString d = ConditionModel::numberText(Edit2->text());
    if (d.isEmpty()) {
        warn(QStringLiteral("查询内容不能为空！"), Edit2);
        return;
    }
    addRow(ComboBox3, ComboBox5, d, ComboBox6);
    ComboBox3->setCurrentIndex(-1);
    Edit2->clear();
    ComboBox3->setFocus();
}

// Unlike the other two lines, this one keeps its field and date after adding, so a range on one
// field needs only a new operator and date for its second row.
void TfrmFind::Button5Click()
{
    if (ComboBox7->currentIndex() < 0) {
        warn(QStringLiteral("查询字段不能为空！"), ComboBox7);
        return;
    }
    if (ComboBox8->currentIndex() < 0) {
        warn(QStringLiteral("查询方法不能为空！"), ComboBox8);
        return;
    }
    if (!DateTimePicker1->checkTyped())
        return;
    addRow(ComboBox7, ComboBox8, DateTimePicker1->date(), ComboBox9);
}

void TfrmFind::Button3Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    // The index must be taken while the item is still in the list; deleting the item then removes
    // it from the list too.
    m_model.remove(ListView1->indexOfTopLevelItem(item));
    delete item;
}

void TfrmFind::Button4Click()
{
    m_model.clear();
    ListView1->clear();
}

void TfrmFind::BitBtn1Click()
{
    if (m_model.rows().isEmpty()) {
        warn(QStringLiteral("查询条件不能为空！"), ComboBox1);
        return;
    }
    const QString text = m_model.text();
    QString error;
    CompiledCondition c;
    // On failure the window stays open with its rows, and the results are not touched, so the user
    // can change the rows and try again.
    if (!compileCondition(text, m_model.catalog(), Dialect::of(database()), &c, &error)) {
        Messages::instance().warning(error, QStringLiteral("提示"));
        return;
    }
    // The results are set before accept(), so whoever reacts to the dialog's closing finds them
    // complete.
    m_compiled = c;
    Condition = text;
    Accepted = true;
    accept();
}

void TfrmFind::BitBtn2Click()
{
    Accepted = false;
    reject();
}

// Gives null if the window registered under this name is of another class. The lambda captures
// nothing, which lets it convert to the plain function pointer that conditionWindow() takes.
TfrmFind *frmFind()
{
    return qobject_cast<TfrmFind *>(conditionWindow("frmFind", []() -> QWidget * { return new TfrmFind; }));
}
