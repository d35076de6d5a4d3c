/*
 * Runs an import dialog in which opening a workbook, previewing it and storing it are separate
 * steps on shared state. openWorkbook fills m_sheet and m_headers, and both the preview and the
 * import work from these, not from the file or the text in Edit1. An empty m_headers is the sign
 * that nothing usable is loaded, so both steps test it before doing anything. The target table is
 * read from ComboBox1 at the moment it is needed, and the rows themselves are written by
 * importExcelRows.
 */
#include "sources/excel/drDlg.h"

#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/TfrmDaoChu.h"
#include "sources/excel/ExcelImport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace sources;

// Every widget gets the dialog as parent, so Qt deletes them with it and the public pointers need
// no cleanup. The inner layouts start without a parent and get one through addLayout.
TfrmDr::TfrmDr(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("frmDr"));
    setWindowTitle(QStringLiteral("数据导入"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(QStringLiteral("打开Excel文件"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(excelImportTables());
    BitBtn4 = new QPushButton(QStringLiteral("预览Excel数据"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn1 = new QPushButton(QStringLiteral("导入到数据库"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
    // Edit1 would press one of them.
    for (QPushButton *b : { Button1, BitBtn4, BitBtn1, BitBtn2 })
        b->setAutoDefault(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("要打开的Excel源文件："), this), 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(Button1, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("要导入的数据库表："), this), 1, 0);
    top->addWidget(ComboBox1, 1, 1);
    auto *memos = new QGridLayout;
    memos->addWidget(new QLabel(QStringLiteral("打开的Excel文件列名"), this), 0, 0);
    memos->addWidget(new QLabel(QStringLiteral("要导入的数据表字段名"), this), 0, 1);
    memos->addWidget(Memo1, 1, 0);
    memos->addWidget(Memo2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(memos);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(720, 540);

    connect(Button1, &QPushButton::clicked, this, &TfrmDr::Button1Click);
    // activated fires only when the user picks an entry, so the setCurrentIndex(-1) in FormShow
    // does not run ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, &TfrmDr::ComboBox1Change);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmDr::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDr::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QSqlDatabase TfrmDr::database() const
{
    return Tdm::orMain(m_db);
}

void TfrmDr::FormShow()
{
    Memo1->clear();
    Memo2->clear();
    Edit1->clear();
    // Index -1 makes currentText() empty, which ComboBox1Change and BitBtn1Click both read as "no
    // table chosen".
    ComboBox1->setCurrentIndex(-1);
}

void TfrmDr::Button1Click()
{
    Memo1->clear();
    const QString file = Messages::instance().openFileName(
        QStringLiteral("打开Excel文件"), QString(), QStringLiteral("Excel (*.xls *.XLS *.xlsx *.XLSX)"));
    if (file.isEmpty())
        return;
    openWorkbook(file);
}

// Reads into a local sheet after emptying the members, so a failed read leaves no older workbook
// behind: m_headers stays empty and preview and import both refuse.
bool TfrmDr::openWorkbook(const QString &fileName)
{
    Memo1->clear();
    Edit1->setText(fileName);
    ExcelSheet sheet;
    QString error;
    ListView1->clear();
    // setHeaderLabels adds columns but never removes them; without the reset, a sheet of 3 columns
    // opened after one of 5 would keep two old ones.
    ListView1->setColumnCount(0);
    m_headers.clear();
    m_sheet = {};
    if (!readExcelSheet(fileName, &sheet, &error)) {
        Messages::instance().error(error);
        return false;
    }
    m_sheet = std::move(sheet);
    m_headers = excelHeaders(m_sheet);
    ListView1->setHeaderLabels(m_headers);
    for (int c = 0; c < m_headers.size(); ++c)
        ListView1->setColumnWidth(c, 100);
    Memo1->setPlainText(m_headers.join(QLatin1Char('\n')));
    return true;
}

void TfrmDr::ComboBox1Change()
{
    Memo2->clear();
    const QString table = ComboBox1->currentText();
    if (table.isEmpty())
        return;
    QStringList names;
    // The names reach Memo2 only after the whole loop, so a DbError leaves it empty instead of
    // showing part of a table's columns.
    try {
        for (const QString &c : Db::columns(database(), table))
            names.append(c.trimmed());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    Memo2->setPlainText(names.join(QLatin1Char('\n')));
}

void TfrmDr::BitBtn4Click()
{
    if (m_headers.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请先打开Excel文件！"));
        Edit1->setFocus();
        return;
    }
    // Removes the items only; the header labels set by openWorkbook stay.
    ListView1->clear();
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->setText(QStringLiteral("系统正在预览Excel数据......"));
    wait->setSteps(QStringLiteral("系统正在预览Excel数据... "), m_sheet.lastRow());
    wait->show();
    QList<QTreeWidgetItem *> items;
    // Index 0 is the header row, so the data starts at 1, and r + 1 is the row number as the sheet
    // shows it. A sheet of 5 rows reports steps 2 to 5 and yields four items.
    for (int r = 1; r < m_sheet.lastRow(); ++r) {
        wait->reportStep(r + 1);
        QStringList texts;
        for (int c = 0; c < m_sheet.columnCount; ++c)
            texts.append(m_sheet.cell(r, c).trimmed());
        items.append(new QTreeWidgetItem(texts));
    }
    // The items have no owner until this call hands them to the tree. Adding them together also
    // spares the view an update for each row.
    ListView1->addTopLevelItems(items);
}

// Checks for a workbook first and a table second, then hands the loaded sheet to importExcelRows
// and turns its result into one of three messages: refused, stopped at a row, or done.
void TfrmDr::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    if (m_headers.isEmpty()) {
        msg.warning(QStringLiteral("请先打开Excel文件！"));
        Edit1->setFocus();
        return;
    }
    const QString table = ComboBox1->currentText();
    if (table.isEmpty()) {
        msg.show(QStringLiteral("请选择要导入的数据表！"), QStringLiteral("警告"), Messages::Icon::Warning);
        ComboBox1->setFocus();
        return;
    }
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->setText(QStringLiteral("系统正在导入到数据库......"));
    wait->setSteps(QStringLiteral("系统正在导入到数据库... "), m_sheet.lastRow());
    wait->show();
    // The callback holds a plain pointer, so wait must stay alive until importExcelRows has
    // returned.
    TfrmDaoChu *bar = wait.get();
    const ExcelImportResult result
        = importExcelRows(database(), table, m_sheet, [bar](int row) { bar->reportStep(row); });
    // Destroys the progress window before any of the messages below is shown.
    wait.reset();
    // Row 0 means the import was refused before writing, so the error is shown alone, without a
    // row number or a count.
    if (result.failed && result.failedRow == 0) {
        msg.show(result.error, QStringLiteral("警告"), Messages::Icon::Warning);
        return;
    }
    // Here a sheet row did fail; the count matters because the rows stored before it remain in the
    // table.
    if (result.failed) {
        msg.show(
            QStringLiteral("数据导入错误！请检查EXCEL表列名是否与数据库有相同的列名，或者数据库中已经存在相同"
                           "的号码，或者EXCEL文件某列格式不匹配！\n第%1行：%2\n已经导入%3条记录。")
                .arg(result.failedRow)
                .arg(result.error)
                .arg(result.stored),
            QStringLiteral("警告"), Messages::Icon::Warning);
        return;
    }
    msg.info(QStringLiteral("导入数据成功！共导入%1条记录。").arg(result.stored));
}
