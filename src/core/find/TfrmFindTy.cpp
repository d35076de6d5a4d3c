/*
 * A dialog that builds a query condition from rows of field, operator and value, and hands it over
 * compiled with bound values. Choosing a field fills the operator list and shows the editor for
 * its kind; adding a row puts it into m_model and ListView1 together, and the memo is then
 * rewritten from the model. Accepting compiles the text of the memo, not the rows, so loaded or
 * hand-edited text counts too. TableNames and the database must be set before FormShow, which
 * empties the state and builds the catalog that m_field points into.
 */
#include "core/find/TfrmFindTy.h"

#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/FindWindows.h"
#include "core/find/SavedConditions.h"
#include "core/find/TfrmFindTySel.h"
#include "core/find/TfrmZhtj.h"
#include "core/grid/DBGridEh.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kTip = QStringLiteral("提示");

void warn(const QString &text, QWidget *focus)
{
    Messages::instance().warning(text, kTip);
    if (focus)
        focus->setFocus();
}
} // namespace

TfrmFindTy::TfrmFindTy(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmFindTy"));
    setWindowTitle(QStringLiteral("查询"));
    resize(640, 480);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ComboBox1 = new QComboBox(this);
    named(ComboBox1, "ComboBox1");
    ComboBox2 = new QComboBox(this);
    named(ComboBox2, "ComboBox2");
    Edit1 = new QLineEdit(this);
    named(Edit1, "Edit1");
    SpeedButton2 = new QPushButton(QStringLiteral("…"), this);
    named(SpeedButton2, "SpeedButton2");
    SpeedButton2->setFixedWidth(28);
    Edit2 = new QLineEdit(this);
    named(Edit2, "Edit2");
    // Each part of the pattern is optional, so "-12.5" passes and "1.2.3" does not, but a bare "-"
    // passes too. SpeedButton1Click therefore still tests the converted number.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d*")), Edit2));
    DateTimePicker1 = new DateField(this, DateField::Mode::Required);
    named(DateTimePicker1, "DateTimePicker1");
    ComboBox4 = new QComboBox(this);
    named(ComboBox4, "ComboBox4");
    ComboBox4->addItems({ QStringLiteral("并且"), QStringLiteral("或者") });
    SpeedButton1 = new QPushButton(QStringLiteral("＋添加条件(&A)"), this);
    named(SpeedButton1, "SpeedButton1");
    ListView1 = new QTreeWidget(this);
    named(ListView1, "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setToolTip(QStringLiteral("双击删除选中的行"));
    ListView1->setHeaderLabels({ QStringLiteral("查询字段"), QStringLiteral("比较符"), QStringLiteral("值"),
                                 QStringLiteral("关系"), QStringLiteral("sql") });
    ListView1->setColumnHidden(4, true);
    Memo1 = new QPlainTextEdit(this);
    named(Memo1, "Memo1");
    SpeedButton5 = new QPushButton(QStringLiteral("确定(&O)"), this);
    SpeedButton6 = new QPushButton(QStringLiteral("取消(&C)"), this);
    SpeedButton7 = new QPushButton(QStringLiteral("保存条件(&S)"), this);
    SpeedButton8 = new QPushButton(QStringLiteral("调入条件(&L)"), this);
    named(SpeedButton5, "SpeedButton5");
    named(SpeedButton6, "SpeedButton6");
    named(SpeedButton7, "SpeedButton7");
    named(SpeedButton8, "SpeedButton8");

    // The editors share one cell of the grid. showEditors hides those that do not fit the field,
    // and a hidden widget takes no room in the layout.
    auto *value = new QHBoxLayout;
    value->setSpacing(0);
    value->addWidget(Edit1);
    value->addWidget(SpeedButton2);
    value->addWidget(Edit2);
    value->addWidget(DateTimePicker1);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("查询字段"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("比较符"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("值"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("关系"), this), 0, 3);
    top->addWidget(ComboBox1, 1, 0);
    top->addWidget(ComboBox2, 1, 1);
    top->addLayout(value, 1, 2);
    top->addWidget(ComboBox4, 1, 3);
    top->addWidget(SpeedButton1, 1, 4);
    top->setColumnStretch(0, 2);
    top->setColumnStretch(2, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SpeedButton7);
    bottom->addWidget(SpeedButton8);
    bottom->addStretch();
    bottom->addWidget(SpeedButton5);
    bottom->addWidget(SpeedButton6);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListView1, 2);
    layout->addWidget(Memo1, 1);
    layout->addLayout(bottom);

    // activated comes from a choice by the user, not from clear, addItem or setCurrentIndex, so
    // refilling the boxes in code does not run these slots.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TfrmFindTy::ComboBox1Click);
    connect(ComboBox2, qOverload<int>(&QComboBox::activated), this, &TfrmFindTy::ComboBox2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton2Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton6Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TfrmFindTy::SpeedButton8Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TfrmFindTy::ListView1DblClick);
    showEditors(FieldKind::Text);
}

QSqlDatabase TfrmFindTy::database() const
{
    return Tdm::orMain(m_db);
}

// m_field is dropped first because it indexes the catalog that showField replaces below. The date
// delimiter follows the connection in use and is set before a row can be made.
void TfrmFindTy::FormShow()
{
    m_field = -1;
    m_currentField.clear();
    Accepted = false;
    m_compiled = {};
    m_model.clear();
    ListView1->clear();
    ComboBox1->clear();
    ComboBox2->clear();
    Edit1->clear();
    DateTimePicker1->setDate(Clock::today());
    Edit2->clear();
    ComboBox4->setCurrentIndex(0);
    Memo1->clear();
    m_model.setDateDelimiter(dateDelimiterOf(Dialect::of(database())));
    showField();
    ComboBox1->setFocus();
}

// If the tables cannot be read, the error is shown and the default-constructed catalog still goes
// to the model, so fields of an earlier table set do not linger. Each entry keeps its catalog
// index as item data, which ComboBox1Click reads back into m_field.
void TfrmFindTy::showField()
{
    FieldCatalog catalog;
    try {
        catalog = FieldCatalog::fromTables(database(), TableNames);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    m_model.setCatalog(catalog);
    ComboBox1->clear();
    for (int i = 0; i < catalog.size(); ++i)
        ComboBox1->addItem(catalog.textName(i), i);
    // The first item added to an empty combo box becomes current by itself; this puts the choice
    // back to none.
    ComboBox1->setCurrentIndex(-1);
}

FieldKind TfrmFindTy::currentKind() const
{
    return m_field >= 0 ? m_model.catalog().at(m_field).kind : FieldKind::Other;
}

void TfrmFindTy::showEditors(FieldKind kind)
{
    Edit1->setVisible(kind == FieldKind::Text);
    SpeedButton2->setVisible(kind == FieldKind::Text);
    Edit2->setVisible(kind == FieldKind::Number);
    DateTimePicker1->setVisible(kind == FieldKind::Date);
}

// Text fields start on their first operator. For numbers and dates the box is set back to -1, so
// SpeedButton1Click refuses the row until an operator is chosen. A field of kind Other leaves the
// list empty and is stopped by that same test.
void TfrmFindTy::ComboBox1Click()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    m_field = ComboBox1->currentData().toInt();
    m_currentField = ComboBox1->currentText().trimmed();
    ComboBox2->clear();
    switch (currentKind()) {
    case FieldKind::Text:
        showEditors(FieldKind::Text);
        ComboBox2->addItems(ConditionModel::textOperators());
        ComboBox2->setCurrentIndex(0);
        break;
    case FieldKind::Number:
        showEditors(FieldKind::Number);
        ComboBox2->addItems(ConditionModel::orderOperators());
        ComboBox2->setCurrentIndex(-1);
        break;
    case FieldKind::Date:
        showEditors(FieldKind::Date);
        ComboBox2->addItems(ConditionModel::orderOperators());
        ComboBox2->setCurrentIndex(-1);
        break;
    case FieldKind::Other:
        break; // no operators; the editors stay as they were
    }
    ComboBox2->setFocus();
}

void TfrmFindTy::ComboBox2Click()
{
    // isVisibleTo tests whether the editor would show with the dialog, so it follows showEditors
    // even while the dialog itself is hidden.
    if (Edit1->isVisibleTo(this))
        Edit1->setFocus();
    else if (Edit2->isVisibleTo(this))
        Edit2->setFocus();
    else
        DateTimePicker1->setFocus();
}

void TfrmFindTy::SpeedButton1Click()
{
    if (m_field < 0 || ComboBox1->currentIndex() < 0) {
        warn(QStringLiteral("请选择查询字段！"), ComboBox1);
        return;
    }
    if (ComboBox2->currentIndex() < 0 || ComboBox2->currentText().isEmpty()) {
        warn(QStringLiteral("请选择比较符！"), ComboBox2);
        return;
    }
    const bool textBox = Edit1->isVisibleTo(this);
    const bool numberBox = Edit2->isVisibleTo(this);
    QVariant value;
    if (textBox) {
        if (Edit1->text().trimmed().isEmpty()) {
            warn(QStringLiteral("请输入查询值！"), Edit1);
            return;
        }
        // Trimming serves the empty test alone; the value is kept as typed, so " ab " goes on with
        // its spaces.
        value = Edit1->text();
    } else if (numberBox) {
        const QString d = ConditionModel::numberText(Edit2->text());
        if (d.isEmpty()) {
            warn(QStringLiteral("请输入查询值！"), Edit2);
            return;
        }
        value = d;
    } else {
        if (!DateTimePicker1->checkTyped())
            return;
        value = DateTimePicker1->date();
    }
    // Index 1, 或者, joins with "or"; index 0 and no selection both mean "and".
    const bool andNext = ComboBox4->currentIndex() != 1;
    const ConditionRow row = m_model.makeRow(m_field, ComboBox2->currentText(), value, andNext);
    // The model and the list grow in step, so that a row has the same index in both;
    // ListView1DblClick relies on this. The tree owns the item.
    m_model.add(row);
    auto *item
        = new QTreeWidgetItem(ListView1,
                              { m_model.catalog().textName(m_field), row.op, row.shown,
                                andNext ? QStringLiteral("并且") : QStringLiteral("或者"), row.chunk });
    Q_UNUSED(item);
    // Field, operator, relation and date stay as they were for the next row.
    Edit1->clear();
    Edit2->clear();
    showIf();
    ComboBox1->setFocus();
}

// Replaces the whole memo, so text loaded or typed there lasts until the next row is added or
// removed.
void TfrmFindTy::showIf()
{
    Memo1->setPlainText(m_model.text());
}

void TfrmFindTy::ListView1DblClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    // The index is taken while the item is still in the tree. Deleting the item takes it out of
    // the list, so later rows move up there as well.
    const int i = ListView1->indexOfTopLevelItem(item);
    m_model.remove(i);
    delete item;
    showIf();
}

void TfrmFindTy::SpeedButton2Click()
{
    if (m_field < 0) {
        warn(QStringLiteral("请选择查询字段！"), ComboBox1);
        return;
    }
    // The distinct values come from the table that owns the field.
    const FieldInfo &f = m_model.catalog().at(m_field);
    const QString column = Dialect::quote(f.name);
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside a column name is
    // not taken for the table marker.
    const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1")
                            .arg(column, Dialect::quote(f.table));
    TfrmFindTySel *picker = frmFindTySel();
    if (!picker->setSource(database(), sql, {}, f.name) || picker->grid()->loadedRows() == 0)
        return;
    FormHelpers::placeBelow(picker, Edit1);
    picker->exec();
    if (picker->Picked) {
        const QVariant v = picker->pickedValue();
        if (v.isValid())
            Edit1->setText(GridQueryModel::displayText(v, GridColumn()));
    }
}

void TfrmFindTy::SpeedButton5Click()
{
    const QString text = Memo1->toPlainText();
    if (text.trimmed().isEmpty()) {
        warn(QStringLiteral("查询条件不能为空！"), ComboBox1);
        return;
    }
    // Compiled into a local first, so a faulty text leaves m_compiled and Condition as they were
    // and the dialog open.
    CompiledCondition c;
    QString error;
    if (!compileCondition(text, m_model.catalog(), Dialect::of(database()), &c, &error)) {
        warn(error, Memo1);
        return;
    }
    m_compiled = c;
    Condition = text;
    Accepted = true;
    accept();
}

void TfrmFindTy::SpeedButton6Click()
{
    Accepted = false;
    reject();
}

// The text is stored as it stands, without compiling; after loading it is checked when
// SpeedButton5Click accepts it. A cancelled or blank name ends without saving, a false result
// means the name is taken, and database errors are shown separately.
void TfrmFindTy::SpeedButton7Click()
{
    const QString text = Memo1->toPlainText();
    if (text.trimmed().isEmpty()) {
        warn(QStringLiteral("查询条件不能为空！"), ComboBox1);
        return;
    }
    QString name;
    if (!Messages::instance().inputText(QStringLiteral("输入"),
                                        QStringLiteral("输入要保存的条件名称：　　　　　"), &name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    try {
        if (!SavedConditions::save(database(), TableNames, name, text)) {
            Messages::instance().warning(QStringLiteral("此名称已经存在！请保存为其他名称！"), kTip);
            return;
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    Messages::instance().info(QStringLiteral("查询条件保存成功！"), kTip);
}

void TfrmFindTy::SpeedButton8Click()
{
    TfrmZhtj *saved = frmZhtj();
    // m_db goes over raw, since TfrmZhtj applies Tdm::orMain itself. TableName has to be set
    // before exec, because the FormShow of that window binds it in the list query.
    saved->setDatabase(m_db);
    saved->TableName = TableNames;
    saved->exec();
    if (saved->Picked)
        Memo1->setPlainText(saved->pickedText());
}

TfrmFindTy *frmFindTy()
{
    return qobject_cast<TfrmFindTy *>(
        conditionWindow("frmFindTy", []() -> QWidget * { return new TfrmFindTy; }));
}
