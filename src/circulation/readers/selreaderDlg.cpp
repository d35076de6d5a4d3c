/*
 * Offers the readers in a grid, narrowed by a search on one column, and hands back the number of
 * the chosen one. A caller enters through pickBelow, which finds the registered picker, places it
 * under the caller's edit and runs it modally. Each showing resets the search column and operator
 * and lists all readers; searching replaces the rows in the same grid. Choosing stores the number
 * and sets Picked before the dialog closes, and only Picked decides whether the caller gets a
 * number.
 */
#include "circulation/readers/selreaderDlg.h"

#include "circulation/readers/ReaderQueries.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

GridColumns pickerGridColumns()
{
    using F = GridColumn::Footer;
    auto c = [](const char *field, int width = 80) {
        return GridColumn::of(QString::fromUtf8(field), QString(), width);
    };
    // The footer begins with the word 合计, counts the readers under 读者编号, and adds up the deposits
    // and the numbers of loans.
    return { c("读者状态", 60).withFooter(F::Text, QStringLiteral("合计")),
             c("读者编号").withFooter(F::Count),
             c("读者姓名"),
             c("读者性别", 50),
             c("读者类型"),
             c("单位部门"),
             c("押金金额").withFooter(F::Sum).withFormat(QStringLiteral("￥,0.00")),
             c("出生日期"),
             c("办证日期"),
             c("截止日期"),
             c("联系电话"),
             c("电子邮件"),
             c("联系地址", 160),
             c("借阅次数", 60).withFooter(F::Sum),
             c("无限制", 50) };
}

} // namespace

TfrmSelReader::TfrmSelReader(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmSelReader"));
    setWindowTitle(QStringLiteral("选择读者"));
    resize(820, 420);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The texts of both boxes are handed back unchanged to pickerSearch, so the lists and the
    // search must agree on the same wording.
    ComboBox1->addItems(circulation::ReaderQueries::pickerColumns());
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(circulation::ReaderQueries::pickerOperators());
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("查询"));
    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("选择"));
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("取消"));
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDesignedColumns(pickerGridColumns());
    DBGridEh1->setShowFooter(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询字段："), this));
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(Edit1, 1);
    bar->addWidget(SpeedButton3);
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addWidget(DBGridEh1);

    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton3Click);
    // Return in the search text runs the search, the same as the button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmSelReader::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton1Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmSelReader::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmSelReader::SpeedButton2Click);
}

QSqlDatabase TfrmSelReader::db() const
{
    return Tdm::orMain(m_db);
}

void TfrmSelReader::open(const QString &sql, const QVariantList &binds)
{
    if (!DBGridEh1->open(db(), sql, binds))
        Messages::instance().error(DBGridEh1->lastError());
}

void TfrmSelReader::FormShow()
{
    Picked = false;
    // The box is not editable, so this selects an existing entry and changes nothing when the text
    // is not in the list. The literal must therefore match one of pickerOperators; the same holds
    // for the column below.
    ComboBox2->setCurrentText(QStringLiteral("模糊匹配"));
    ComboBox1->setCurrentText(QStringLiteral("读者编号"));
    const circulation::ListQuery q = circulation::ReaderQueries::all();
    open(q.sql, q.binds);
}

void TfrmSelReader::SpeedButton3Click()
{
    const auto q = circulation::ReaderQueries::pickerSearch(ComboBox1->currentText(),
                                                            ComboBox2->currentText(), Edit1->text());
    // Without a query for this input the rows already shown stay.
    if (q)
        open(q->sql, q->binds);
}

void TfrmSelReader::SpeedButton1Click()
{
    // With no reader to choose, the dialog stays open for another search.
    if (DBGridEh1->loadedRows() == 0)
        return;
    // With no current row the first one is taken: an index of -1 becomes 0, while 4 stays 4.
    const int row = std::max(DBGridEh1->currentRow(), 0);
    // The flag and the number must both be in place before accept, since pickBelowWith reads them
    // as soon as exec returns.
    Picked = true;
    SelectedNo = DBGridEh1->value(row, QStringLiteral("读者编号")).toString();
    accept();
}

void TfrmSelReader::SpeedButton2Click()
{
    Picked = false;
    reject();
}

std::optional<QString> TfrmSelReader::pickBelowWith(QWidget *edit)
{
    FormHelpers::placeBelow(this, edit);
    exec();
    // The flag is tested instead of the result of exec. SelectedNo may still hold the number of an
    // earlier pick after a cancel, so it counts only when Picked is true.
    if (!Picked)
        return std::nullopt;
    return SelectedNo;
}

std::optional<QString> TfrmSelReader::pickBelow(QWidget *edit)
{
    auto *picker = WindowRegistry::instance().get<TfrmSelReader>(QStringLiteral("frmSelReader"));
    // No registered picker looks the same to the caller as a cancelled choice.
    if (!picker)
        return std::nullopt;
    return picker->pickBelowWith(edit);
}
