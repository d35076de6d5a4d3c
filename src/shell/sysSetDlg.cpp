/*
 * Edits the program's parameters, which live in two places. Most are columns of [参数设置]: FormShow
 * loads them, and BitBtn1Click checks everything before a single UPDATE writes them together.
 * CheckBox5 belongs to the Settings object instead and is written the moment it is clicked, so
 * closing the dialog without saving does not take it back. The kind condition is plain text in
 * Edit5 that the four check boxes can compose, and after a save it is also handed to the login
 * form.
 */
#include "shell/sysSetDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/KindCondition.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Tdm.h"
#include "shell/NumberInput.h"
#include "shell/loginDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using FormHelpers::button;
using FormHelpers::edit;

TfrmsysSet::TfrmsysSet(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmsysSet"_s);
    setWindowTitle(u"系统参数设置"_s);

    Edit1 = edit(this, "Edit1");
    Edit1->setMaximumWidth(60);
    UpDown1 = new QWidget(this);
    UpDown1->setObjectName(u"UpDown1"_s);
    auto *updown = new QVBoxLayout(UpDown1);
    updown->setContentsMargins(0, 0, 0, 0);
    updown->setSpacing(0);
    auto *up = new QToolButton(UpDown1);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(18, 12);
    auto *down = new QToolButton(UpDown1);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(18, 12);
    updown->addWidget(up);
    updown->addWidget(down);
    // The arrows work on the text of Edit1, which stays the only holder of the value.
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });

    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    Edit4 = edit(this, "Edit4");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->addItems({ u"是"_s, u"否"_s });
    RadioButton1 = new QRadioButton(u"一对一"_s, this);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"一对多"_s, this);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    Edit5 = edit(this, "Edit5");
    auto check = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", u"书籍名称"_s);
    CheckBox2 = check("CheckBox2", u"出版社名"_s);
    CheckBox3 = check("CheckBox3", u"作者信息"_s);
    CheckBox4 = check("CheckBox4", u"ISBN"_s);
    // clicked is emitted for user actions and not for setChecked, so only a real click rewrites
    // Edit5.
    for (QCheckBox *c : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        connect(c, &QCheckBox::clicked, this, &TfrmsysSet::Button1Click);
    RadioButton3 = new QRadioButton(u"还书时扫描借书卡后显示出所有已借图书"_s, this);
    RadioButton3->setObjectName(u"RadioButton3"_s);
    RadioButton4 = new QRadioButton(u"先扫借书卡，在扫书籍条码"_s, this);
    RadioButton4->setObjectName(u"RadioButton4"_s);
    CheckBox5 = check("CheckBox5", u"启动软件时打开读写卡器"_s);
    // For the same reason, setting the box in FormShow or putting it back after a failed write
    // does not write the setting again.
    connect(CheckBox5, &QCheckBox::clicked, this, &TfrmsysSet::CheckBox5Click);

    auto *basic = new QGroupBox(u"基本参数"_s, this);
    auto *g = new QGridLayout(basic);
    // Each label is placed at row and its field at row++, so the label has to be added first;
    // swapping the two would put them on different lines.
    int row = 0;
    // Puts a field, an optional second widget and a unit label side by side; extra may be null.
    auto withUnit = [](QWidget *field, QWidget *extra, const QString &unit) {
        auto *h = new QHBoxLayout;
        h->addWidget(field);
        if (extra)
            h->addWidget(extra);
        h->addWidget(new QLabel(unit));
        h->addStretch();
        return h;
    };
    g->addWidget(new QLabel(u"读者证有效期："_s), row, 0);
    g->addLayout(withUnit(Edit1, UpDown1, u"年"_s), row++, 1);
    g->addWidget(new QLabel(u"书籍超期罚款："_s), row, 0);
    g->addLayout(withUnit(Edit2, nullptr, u"元/天"_s), row++, 1);
    g->addWidget(new QLabel(u"期刊超期罚款："_s), row, 0);
    g->addLayout(withUnit(Edit3, nullptr, u"元/天"_s), row++, 1);
    g->addWidget(new QLabel(u"书籍、期刊每页显示记录数量："_s), row, 0);
    g->addWidget(Edit4, row++, 1);
    g->addWidget(new QLabel(u"软件启动时显示到期超期记录："_s), row, 0);
    g->addWidget(ComboBox1, row++, 1);
    g->addWidget(new QLabel(u"编号条码与馆藏数量对应关系："_s), row, 0);
    auto *oneToOne = new QHBoxLayout;
    oneToOne->addWidget(RadioButton1);
    oneToOne->addWidget(RadioButton2);
    oneToOne->addStretch();
    g->addLayout(oneToOne, row++, 1);
    g->addWidget(new QLabel(u"一对一：表示一个编号或条码只对应一本书或期刊"_s), row++, 1);
    g->addWidget(new QLabel(u"一对多：表示一个编号或条码可对应多本书或期刊"_s), row++, 1);
    g->addWidget(new QLabel(u"书籍种类条件设置："_s), row, 0);
    g->addWidget(Edit5, row++, 1);
    auto *kinds = new QHBoxLayout;
    for (QCheckBox *c : { CheckBox1, CheckBox2, CheckBox3, CheckBox4 })
        kinds->addWidget(c);
    kinds->addStretch();
    g->addLayout(kinds, row++, 1);

    auto *returns = new QGroupBox(u"还书方式设置："_s, this);
    auto *rv = new QVBoxLayout(returns);
    rv->addWidget(RadioButton3);
    rv->addWidget(RadioButton4);

    BitBtn1 = button(this, "BitBtn1", u"保存(&E)"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = button(this, "BitBtn2", u"关闭(&C)"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmsysSet::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmsysSet::BitBtn2Click);
    auto *buttons = FormHelpers::buttonRow({ CheckBox5 }, { BitBtn1, BitBtn2 });

    auto *top = new QVBoxLayout(this);
    top->addWidget(basic);
    top->addWidget(returns);
    top->addLayout(buttons);

    // The two pairs are exclusive among themselves, not with each other.
    auto *copies = new QButtonGroup(this);
    copies->addButton(RadioButton1);
    copies->addButton(RadioButton2);
    auto *returnMode = new QButtonGroup(this);
    returnMode->addButton(RadioButton3);
    returnMode->addButton(RadioButton4);
}

// Moves the years by delta and keeps the result between 0 and 100. Text that is not a whole number
// counts as 0, so "up" on a blank field gives 1. The limit applies to the arrows alone: 250 typed
// by hand stays until "down" turns it into 100.
void TfrmsysSet::step(int delta)
{
    bool ok = false;
    int v = Edit1->text().trimmed().toInt(&ok);
    if (!ok)
        v = 0;
    Edit1->setText(QString::number(qBound(0, v + delta, 100)));
}

void TfrmsysSet::FormShow()
{
    Tdm &dm = Tdm::instance();
    try {
        QSqlQuery q = Db::exec(dm.ADOConnection1(), uR"(SELECT * FROM "参数设置")"_s);
        // Only the first row is used. Without one, the controls keep what they held before.
        if (q.next()) {
            const QSqlRecord r = q.record();
            Edit1->setText(r.value(u"有效期"_s).toString());
            Edit2->setText(r.value(u"书籍罚款"_s).toString());
            Edit3->setText(r.value(u"期刊罚款"_s).toString());
            Edit4->setText(r.value(u"分页记录"_s).toString());
            // A table without this column gets the default text, where a plain read would leave
            // the field blank.
            Edit5->setText(r.indexOf(u"种类条件"_s) >= 0 ? r.value(u"种类条件"_s).toString()
                                                         : KindCondition::defaultText());
            // A stored text other than the two choices gives index -1, an empty selection, and
            // BitBtn1Click then asks the user to choose.
            ComboBox1->setCurrentIndex(ComboBox1->findText(r.value(u"显示超期"_s).toString()));
            // Only 1 means one-to-one; null and other values select the other button.
            const bool one = r.value(u"一对一"_s).toInt() == 1;
            RadioButton1->setChecked(one);
            RadioButton2->setChecked(!one);
            const QVariant mode = r.value(u"还书"_s);
            // Only "0" selects RadioButton4. Null, another value or a missing column, which reads
            // as an invalid QVariant, falls back to RadioButton3.
            const bool second = !mode.isNull() && mode.isValid() && mode.toString().trimmed() == u"0"_s;
            RadioButton3->setChecked(!second);
            RadioButton4->setChecked(second);
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    // Outside the try block because it does not depend on the database: the box is filled even
    // when the query failed.
    CheckBox5->setChecked(dm.settings().read(Settings::openCardReader));
}

// Rebuilds the condition from the boxes in fixed order, whatever order they were clicked in; text
// typed into Edit5 is replaced. With the first and third box ticked it becomes "书籍名称,作者信息", and
// with none it is empty, which saving refuses.
void TfrmsysSet::Button1Click()
{
    QStringList names;
    if (CheckBox1->isChecked())
        names << u"书籍名称"_s;
    if (CheckBox2->isChecked())
        names << u"出版社名"_s;
    if (CheckBox3->isChecked())
        names << u"作者信息"_s;
    // The name written differs from the caption of the box, which reads just "ISBN".
    if (CheckBox4->isChecked())
        names << u"标准ISBN"_s;
    Edit5->setText(names.join(u','));
}

void TfrmsysSet::CheckBox5Click()
{
    Settings &settings = Tdm::instance().settings();
    if (!settings.write(Settings::openCardReader, CheckBox5->isChecked())) {
        Messages::instance().error(settings.errorString());
        // The box shows what the file still holds.
        CheckBox5->setChecked(settings.read(Settings::openCardReader));
    }
}

// Checks in three stages, blank fields, then the kind condition, then the numbers, and returns at
// the first failure. The table is therefore either updated with a full set of values or left
// alone.
void TfrmsysSet::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    auto required = [&](QWidget *field, const QString &text, const QString &message) {
        if (!text.trimmed().isEmpty())
            return true;
        msg.warning(message);
        field->setFocus();
        return false;
    };
    // The || chain stops at the first blank field, so the user gets one warning and the focus
    // lands on that field. Edit1 is not listed; integerOf reads it further down.
    if (!required(Edit2, Edit2->text(), u"请输入书籍超期罚款金额！"_s)
        || !required(Edit3, Edit3->text(), u"请输入期刊超期罚款金额！"_s)
        || !required(Edit4, Edit4->text(), u"请输入每页显示记录数！"_s)
        || !required(ComboBox1, ComboBox1->currentText(), u"请选择软件启动时是否显示到期超期记录！"_s)
        || !required(Edit5, Edit5->text(), u"请选择书籍种类条件！"_s))
        return;
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    const QString kinds = Edit5->text().trimmed();
    try {
        // The check is given the connection and can throw DbError, hence a try block of its own
        // ahead of the one for saving.
        if (!KindCondition::isValid(db, kinds)) {
            msg.warning(u"书籍种类输入错误！"_s);
            return;
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // The columns are numbers: refuse what they cannot hold before writing anything.
    qlonglong years = 0, perPage = 0;
    // The fines stay strings up to the binding and are not turned into floating point here.
    QString bookFine, periodicalFine;
    if (!FormHelpers::integerOf(Edit1, &years)
        || !NumberInput::nonNegativeDecimalOf(Edit2, &bookFine, u"书籍超期罚款金额不能小于0！"_s)
        || !NumberInput::nonNegativeDecimalOf(Edit3, &periodicalFine, u"期刊超期罚款金额不能小于0！"_s)
        || !NumberInput::positiveIntegerOf(Edit4, &perPage, u"每页显示记录数必须大于0！"_s))
        return;

    QString sql = uR"(UPDATE "参数设置" SET "有效期" = ?, "书籍罚款" = ?, "期刊罚款" = ?, "分页记录" = ?, )"
                  R"("显示超期" = ?, "种类条件" = ?, "一对一" = ?)"_s;
    // Bound by position, so these seven values must keep the order of the columns in the
    // statement.
    QVariantList values = { int(years),
                            bookFine,
                            periodicalFine,
                            int(perPage),
                            ComboBox1->currentText(),
                            kinds,
                            RadioButton1->isChecked() ? 1 : 0 };
    try {
        // This column is optional. Its SQL part and its value are added together, which keeps
        // placeholders and values equal in number, eight of each instead of seven.
        if (Db::column(db, u"参数设置"_s, u"还书"_s)) {
            sql += uR"(, "还书" = ?)"_s;
            // Mirrors FormShow, where 0 selects RadioButton4 and 1 selects RadioButton3.
            values << (RadioButton3->isChecked() ? 1 : 0);
        }
        // No WHERE clause limits the UPDATE, so fewer than one changed row means the table is
        // empty.
        if (Db::execCount(db, sql, values) < 1) {
            msg.error(u"[参数设置]中没有记录，无法保存！"_s);
            return;
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // The login form keeps its own copy of the condition. It is refreshed only after the UPDATE
    // succeeded, so a failed save leaves the old one in use; the pointer may be null, and then
    // there is nothing to refresh.
    if (Tfrmlogin *login = frmlogin())
        login->KindCondition = kinds;
    msg.info(u"保存成功！"_s);
    accept();
}

// Drops unsaved input. The table still holds the old values, and the next FormShow reads them
// back.
void TfrmsysSet::BitBtn2Click()
{
    reject();
}
