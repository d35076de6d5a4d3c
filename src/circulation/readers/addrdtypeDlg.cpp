/*
 * Lets the user enter or change one reader type's name, loan limits, fees and renewal rules, and
 * writes it to the database. A caller picks the mode with startAdd or startEdit, which fill the
 * fields; saving reads them back into a ReaderType and adds a row or updates the one stored under
 * the original name. One table, kNumbers, drives building, filling and reading, so its order,
 * numberEdits and the lists made by targets must stay in step. A failed check or a database error
 * leaves the dialog open with its input.
 */
#include "circulation/readers/addrdtypeDlg.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/TypedNumber.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using circulation::ReaderType;

namespace {

// The number fields in the dialog's order: label, unit, money or count.
struct NumberField
{
    const char *label;
    const char *unit;
    bool money;
};

// Entry i describes numberEdits[i]. The flag also chooses the list in Targets, and within each
// list the pointers follow the order here: entry 4, 书籍每日租金, is the first money entry and so maps
// to bookRent. Moving a row means moving its pointer too.
const NumberField kNumbers[] = {
    { "书籍借出册数：", "册", false },   { "书籍借出天数：", "天", false },
    { "期刊借出册数：", "册", false },   { "期刊借出天数：", "天", false },
    { "书籍每日租金：", "元/天", true }, { "书籍超期罚款：", "元/天", true },
    { "期刊每日租金：", "元/天", true }, { "期刊超期罚款：", "元/天", true },
    { "书籍续借次数：", "次", false },   { "书籍续借天数：", "天", false },
    { "期刊续借次数：", "次", false },   { "期刊续借天数：", "天", false },
};
// 无限制 stands after the periodical period.
constexpr int kUnlimitedAfter = 4;

// Pointers to the type's numbers in the order of kNumbers.
struct Targets
{
    QList<int *> counts;
    QList<Money *> money;
};

// The pointers lead into t, so the result is usable only while that object lives; both callers
// pass a named local.
Targets targets(ReaderType &t)
{
    return { { &t.bookQuota, &t.bookDays, &t.periodicalQuota, &t.periodicalDays, &t.bookRenewals,
               &t.bookRenewDays, &t.periodicalRenewals, &t.periodicalRenewDays },
             { &t.bookRent, &t.bookFine, &t.periodicalRent, &t.periodicalFine } };
}

} // namespace

TfrmAddRdType::TfrmAddRdType(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmAddRdType"));
    setWindowTitle(QStringLiteral("添加修改读者类型"));
    auto *form = new QFormLayout;
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FBFBC6; }"));
    form->addRow(QStringLiteral("读者类型名称："), DBEdit1);

    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({ QStringLiteral("否"), QStringLiteral("是") });

    auto *moneyValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,12}(\\.\\d{0,4})?")), this);
    auto *countValidator = new QIntValidator(-1000000, 1000000, this);
    // Tab follows the rows from top to bottom, though the combo is made first.
    QList<QWidget *> tabOrder { DBEdit1 };
    int n = 0;
    for (const NumberField &f : kNumbers) {
        // True just before entry 4 is added, which puts the combo row between 期刊借出天数 and 书籍每日租金.
        if (n == kUnlimitedAfter) {
            form->addRow(QStringLiteral("无借阅天数限制："), DBComboBox1);
            tabOrder << DBComboBox1;
        }
        auto *edit = new QLineEdit(this);
        // DBEdit1 is the name field, so entry 0 becomes DBEdit2 and entry 11 becomes DBEdit13.
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(n + 2));
        edit->setValidator(f.money ? static_cast<QValidator *>(moneyValidator) : countValidator);
        // The label without its closing colon, for the error message in readFields.
        edit->setProperty("fieldLabel", QString::fromUtf8(f.label).chopped(1));
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QString::fromUtf8(f.unit), this));
        form->addRow(QString::fromUtf8(f.label), row);
        numberEdits.append(edit);
        tabOrder << edit;
        ++n;
    }

    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without this, Enter in a line edit would press one of the buttons, as push buttons in a
    // QDialog are auto-default.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    tabOrder << BitBtn1 << BitBtn2;
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddRdType::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmAddRdType::BitBtn2Click);
    // Escape cancels through reject().
}

void TfrmAddRdType::fill(const ReaderType &type)
{
    DBEdit1->setText(type.name);
    // targets needs a type it can point into for writing, so the const argument is copied.
    ReaderType t = type;
    const Targets tg = targets(t);
    int counts = 0;
    int money = 0;
    for (int i = 0; i < numberEdits.size(); ++i) {
        // Each list has its own counter: at i = 8 both counters stand at 4, so 书籍续借次数 comes from
        // counts[4], bookRenewals.
        numberEdits[i]->setText(kNumbers[i].money ? tg.money[money++]->toString()
                                                  : QString::number(*tg.counts[counts++]));
    }
    // Any value other than 是, an empty one included, shows as 否.
    DBComboBox1->setCurrentText(type.unlimited == QStringLiteral("是") ? QStringLiteral("是")
                                                                       : QStringLiteral("否"));
}

void TfrmAddRdType::startAdd()
{
    m_adding = true;
    m_originalName.clear();
    fill(ReaderType());
}

void TfrmAddRdType::startEdit(const ReaderType &type)
{
    m_adding = false;
    // Kept apart from the field, since the user may rename the type and update still has to find
    // the old row.
    m_originalName = type.name;
    fill(type);
}

bool TfrmAddRdType::readFields(ReaderType *type)
{
    // Work goes into a local so that *type stays untouched when a field fails.
    ReaderType t;
    t.name = DBEdit1->text().trimmed();
    t.unlimited = DBComboBox1->currentText();
    const Targets tg = targets(t);
    int counts = 0;
    int money = 0;
    for (int i = 0; i < numberEdits.size(); ++i) {
        QLineEdit *e = numberEdits[i];
        const QString text = e->text().trimmed();
        bool ok = true;
        if (kNumbers[i].money) {
            // An empty field counts as zero; the same holds for the counts below.
            const auto m = text.isEmpty() ? std::optional<Money>(Money()) : TypedNumber::amount(text);
            ok = m.has_value();
            if (ok)
                *tg.money[money++] = *m;
        } else {
            const auto v = text.isEmpty() ? std::optional<int>(0) : TypedNumber::count(text);
            ok = v.has_value();
            if (ok)
                *tg.counts[counts++] = *v;
        }
        if (!ok) {
            Messages::instance().warning(e->property("fieldLabel").toString() + QStringLiteral("输入错误！"));
            e->setFocus();
            return false;
        }
    }
    *type = t;
    return true;
}

void TfrmAddRdType::FormShow()
{
    DBEdit1->setFocus();
}

void TfrmAddRdType::BitBtn1Click()
{
    if (DBEdit1->text().trimmed().isEmpty()) {
        Messages::instance().warning(QStringLiteral("请输入读者类型名称！"));
        DBEdit1->setFocus();
        return;
    }
    ReaderType t;
    if (!readFields(&t))
        return;
    const QSqlDatabase db = Tdm::orMain(m_db);
    try {
        if (m_adding)
            circulation::ReaderTypes::add(db, t);
        else
            circulation::ReaderTypes::update(db, m_originalName, t);
    } catch (const DbError &e) {
        // The dialog stays open with what was typed.
        Messages::instance().error(e.message());
        return;
    }
    // Reached only when the write threw no DbError, so an accepted dialog means a stored type.
    accept();
}

void TfrmAddRdType::BitBtn2Click()
{
    reject();
}
