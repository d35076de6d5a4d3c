/*
 * Deletes return records of books, periodicals or both for a range of days. FormShow resets the
 * form, and BitBtn1Click turns the two dates into bounds shared by both statements, then runs a
 * table's delete only if its box is ticked and its question confirmed. The dialog closes as
 * accepted after the last job, but stays open after a bad date or a database error.
 */
#include "shell/clearDlg.h"

#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmClear::TfrmClear(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmClear"_s);
    setWindowTitle(u"旧数据清理"_s);
    auto date = [this](const char *name) {
        auto *d = new DateField(this, DateField::Mode::Required);
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    DateTimePicker2 = date("DateTimePicker2");
    CheckBox1 = new QCheckBox(u"书籍归还记录"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox2 = new QCheckBox(u"期刊归还记录"_s, this);
    CheckBox2->setObjectName(u"CheckBox2"_s);

    auto *box = new QGroupBox(u"选择清理表"_s, this);
    auto *v = new QVBoxLayout(box);
    v->addWidget(new QLabel(u"要清理的时间段："_s));
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(u"从"_s));
    range->addWidget(DateTimePicker1);
    range->addWidget(new QLabel(u"到"_s));
    range->addWidget(DateTimePicker2);
    v->addLayout(range);
    auto *checks = new QHBoxLayout;
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    v->addLayout(checks);
    v->addWidget(new QLabel(u"清理记录会提高软件运行效率"_s));

    BitBtn1 = FormHelpers::button(this, "BitBtn1", u"开始清理(&E)"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = FormHelpers::button(this, "BitBtn2", u"取消关闭(&C)"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmClear::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmClear::BitBtn2Click);
    auto *buttons = FormHelpers::buttonRow({}, { BitBtn1, BitBtn2 });
    auto *top = new QVBoxLayout(this);
    top->addWidget(box);
    top->addLayout(buttons);
}

// Dates and ticks start afresh, so a range or table chosen at an earlier showing cannot carry over
// into a new deletion.
void TfrmClear::FormShow()
{
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
}

void TfrmClear::BitBtn1Click()
{
    if (!DateTimePicker1->checkTyped() || !DateTimePicker2->checkTyped())
        return;
    Messages &msg = Messages::instance();
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    const Dialect d = Dialect::of(db);
    // Both days included, whatever time of day a return row carries.
    const QVariant from = d.dateValue(DateTimePicker1->date());
    // The upper bound is the midnight after the last day and is itself excluded: for 1 to 31 March
    // it is 1 April, so a return at 23:59 on 31 March goes and one at 00:00 on 1 April stays. A
    // first day later than the last matches no row.
    const QVariant until = d.dateValue(DateTimePicker2->date().addDays(1));
    struct Job
    {
        QCheckBox *box;
        const char16_t *question;
        const char16_t *statement;
    };
    // Both statements must keep their placeholders in the order from, until, because the loop
    // binds the same pair to each.
    const Job jobs[] = {
        { CheckBox1, u"是否确定清理书籍归还记录？",
          uR"(DELETE FROM "书籍归还清单" WHERE "归还日期" >= ? AND "归还日期" < ?)" },
        { CheckBox2, u"是否确定清理期刊归还记录？",
          uR"(DELETE FROM "期刊归还清单" WHERE "归还日期" >= ? AND "归还日期" < ?)" },
    };
    // Declining one question skips that table only. An error ends the loop, with an earlier job's
    // delete already executed.
    for (const Job &job : jobs) {
        if (!job.box->isChecked()
            || !msg.confirm(QString::fromUtf16(job.question), u"确认"_s, Messages::Icon::Question))
            continue;
        try {
            Db::exec(db, QString::fromUtf16(job.statement), { from, until });
        } catch (const DbError &e) {
            msg.error(e.message());
            return;
        }
    }
    msg.info(u"操作完成！"_s);
    accept();
}

void TfrmClear::BitBtn2Click()
{
    reject();
}
