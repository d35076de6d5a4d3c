/*
 * Edits the stored format of three kinds of generated numbers, each with a width, a prefix, a
 * suffix and a value. One flat numbering ties the code together: edit n, from 1 to 12, belongs to
 * column kColumns[n - 1] and to group (n - 1) / 4, and building, loading and saving the form all
 * rely on it. FormShow fills the edits from the first row it reads. BitBtn1Click checks the groups
 * in turn, then writes the twelve values in one UPDATE, and accepts the dialog only when a row was
 * changed.
 */
#include "shell/setNumLengthDlg.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "core/Tdm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Edit n holds column kColumns[n - 1].
const char16_t *const kColumns[12]
    = { u"编号宽度",     u"前置字符",   u"后置字符",     u"编号值",       u"期刊编号宽度", u"期刊前置字符",
        u"期刊后置字符", u"期刊编号值", u"读者编号宽度", u"读者前置字符", u"读者后置字符", u"读者编号值" };

// Box title of one group of four edits, and the warnings BitBtn1Click shows when its width or
// value is blank or its width is too small.
struct Group
{
    const char16_t *title;
    const char16_t *noWidth;
    const char16_t *noValue;
    const char16_t *tooSmall;
};
// Entry g serves edits g * 4 + 1 to g * 4 + 4, so the order here must follow kColumns: g = 1
// covers edits 5 to 8.
const Group kGroups[3] = {
    { u"书籍编号设置", u"输入书籍编号宽度！", u"输入书籍编号数值！", u"书籍编号宽度太小！" },
    { u"期刊编号设置", u"输入期刊编号宽度！", u"输入期刊编号数值！", u"期刊编号宽度太小！" },
    { u"读者编号设置", u"输入读者编号宽度！", u"输入读者编号数值！", u"读者编号宽度太小！" },
};
} // namespace

TfrmSetNumLength::TfrmSetNumLength(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(u"frmSetNumLength"_s);
    setWindowTitle(u"设置编号宽度"_s);
    // Digits in the widths and values, Latin letters in the prefixes and suffixes.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this);
    auto *letters = new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z]*"_s), this);
    auto *groups = new QHBoxLayout;
    static const char16_t *const labels[4] = { u"编号宽度：", u"前置字符：", u"后置字符：", u"编号数值：" };
    for (int g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(QString::fromUtf16(kGroups[g].title), this);
        auto *form = new QFormLayout(box);
        for (int k = 0; k < 4; ++k) {
            // g = 1 and k = 3 give edit 8, the value of the second group. Counting starts at 1, so
            // Edit[0] stays null and must not be used.
            const int n = g * 4 + k + 1;
            Edit[n] = FormHelpers::edit(this, qPrintable(u"Edit%1"_s.arg(n)));
            // Both patterns also match an empty text, so the validators let a blank field pass and
            // BitBtn1Click has to look for it.
            Edit[n]->setValidator(k == 0 || k == 3 ? digits : letters);
            form->addRow(QString::fromUtf16(labels[k]), Edit[n]);
        }
        groups->addWidget(box);
    }
    BitBtn1 = FormHelpers::button(this, "BitBtn1", u"保存"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = FormHelpers::button(this, "BitBtn2", u"关闭"_s);
    BitBtn3 = FormHelpers::button(this, "BitBtn3", u"举例"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSetNumLength::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSetNumLength::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSetNumLength::BitBtn3Click);
    auto *buttons = FormHelpers::buttonRow({ BitBtn3 }, { BitBtn1, BitBtn2 });
    auto *top = new QVBoxLayout(this);
    top->addLayout(groups);
    top->addLayout(buttons);
}

void TfrmSetNumLength::FormShow()
{
    try {
        QSqlQuery q = Db::exec(Tdm::instance().ADOConnection1(), uR"(SELECT * FROM "系统信息")"_s);
        // Without a row, or without the column, an edit is cleared, so no text from an earlier
        // showing is left in it.
        const bool has = q.next();
        const QSqlRecord r = q.record();
        for (int n = 1; n <= 12; ++n) {
            const QString column = QString::fromUtf16(kColumns[n - 1]);
            Edit[n]->setText(has && r.indexOf(column) >= 0 ? r.value(column).toString() : QString());
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void TfrmSetNumLength::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    // Warns and puts the focus on the edit to correct; the callers return at once, so one problem
    // is shown at a time.
    auto refuse = [&](const char16_t *text, int focus) {
        msg.warning(QString::fromUtf16(text));
        Edit[focus]->setFocus();
    };
    for (int g = 0; g < 3; ++g) {
        const int w = g * 4 + 1;
        if (Edit[w]->text().trimmed().isEmpty())
            return refuse(kGroups[g].noWidth, w);
        if (Edit[w + 3]->text().trimmed().isEmpty())
            return refuse(kGroups[g].noValue, w + 3);
        // Lengths count GBK bytes, as the numbers are built.
        const qlonglong width = Edit[w]->text().trimmed().toLongLong();
        // The 1 reserves room for at least one digit: with "A" and "Z" a width of 2 is refused and
        // 3 passes. A width too long for qlonglong converts to 0 and is refused here as well.
        if (width < Gbk::byteLength(Edit[w + 1]->text()) + Gbk::byteLength(Edit[w + 2]->text()) + 1)
            return refuse(kGroups[g].tooSmall, w);
    }
    // The placeholders below are bound by position, so the values are gathered strictly in edit
    // order.
    QVariantList values;
    for (int n = 1; n <= 12; ++n) {
        const QString text = Edit[n]->text().trimmed();
        // Remainder 0 is a width and 3 a value: edits 5 and 8 are read as numbers, 6 and 7 as
        // text.
        const bool number = (n - 1) % 4 == 0 || (n - 1) % 4 == 3;
        if (number) {
            qlonglong v = 0;
            if (!FormHelpers::integerOf(Edit[n], &v))
                return;
            values << int(v);
        } else {
            values << text;
        }
    }
    try {
        // The columns of kColumns, in its order.
        if (Db::execCount(
                Tdm::instance().ADOConnection1(),
                uR"(UPDATE "系统信息" SET "编号宽度" = ?, "前置字符" = ?, "后置字符" = ?, "编号值" = ?, )"
                uR"("期刊编号宽度" = ?, "期刊前置字符" = ?, "期刊后置字符" = ?, "期刊编号值" = ?, )"
                uR"("读者编号宽度" = ?, "读者前置字符" = ?, "读者后置字符" = ?, "读者编号值" = ?)"_s,
                values)
            < 1) {
            // The UPDATE has no WHERE clause, so a count below 1 means the table is empty. The
            // dialog stays open with the input intact.
            msg.error(u"[系统信息]中没有记录，无法保存！"_s);
            return;
        }
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    msg.warning(u"保存成功！"_s);
    accept();
}

void TfrmSetNumLength::BitBtn2Click()
{
    reject();
}

// The width covers the whole number: 6 less one character each for "A" and "Z" leaves four digits,
// hence 0001.
void TfrmSetNumLength::BitBtn3Click()
{
    Messages::instance().show(u"如果编号宽度为６位，前置字符为“A”，后置字符为“Z”\n则书籍编号为【A0001Z】"_s,
                              u"举例"_s, Messages::Icon::Information);
}
