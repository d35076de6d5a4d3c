/*
 * Lets the user open a file of MARC records, lay them out as a table and write that table to the
 * database. Data moves in steps: the file's bytes become m_records, these and m_mapping become
 * m_preview, and the import reads m_preview alone. FormShow loads the mapping first, since the
 * columns and the preview depend on it. The table model holds a pointer into m_preview, so the
 * preview is replaced through setPreview. Long steps run under a WaitJob, which refuses to start
 * while another job holds the wait window.
 */
#include "sources/marc/MarcImportWindow.h"

#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/TfrmDaoChu.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace sources {

// The preview rows as a table: 100,000 rows cost no widget per cell.
class MarcPreviewModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<MarcMapping> &columns)
    {
        beginResetModel();
        m_columns = columns;
        endResetModel();
    }
    // Keeps the pointer, not a copy: the list must stay where it is while it is set, and a change
    // to it has to be bracketed by two calls, null first, as setPreview does.
    void setRows(const QList<QStringList> *rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children. Before the first
        // setRows there is no list, which counts as no rows.
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_rows || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        // value() gives an empty string where a row has fewer cells than there are columns. The
        // tooltip repeats the cell's text, so a value cut off by a narrow column can still be
        // read.
        return m_rows->at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows are numbered from 1 in the vertical header.
        if (orientation == Qt::Vertical)
            return section + 1;
        return m_columns.value(section).caption;
    }

private:
    QList<MarcMapping> m_columns;
    const QList<QStringList> *m_rows = nullptr;
};

namespace {

// One job in the wait window: its first text, then the step texts with the
// step number.
class WaitJob
{
public:
    // False when another job holds the wait window: this one must not start.
    bool start(const QString &text, const QString &stepText, int steps)
    {
        m_window = TfrmDaoChu::begin();
        if (!m_window)
            return false;
        m_window->setText(text);
        m_window->setSteps(stepText, steps);
        return true;
    }
    void step(int n)
    {
        // Does nothing without a window: Button1Click passes steps on even for a file whose job it
        // never started.
        if (m_window)
            m_window->reportStep(n);
    }
    MarcImporter::Progress progress()
    {
        // The callback holds this job's address, so the job must outlive the call it is handed to.
        // The total is ignored because start() has already set it.
        return [this](int n, int) { step(n); };
    }

private:
    std::unique_ptr<TfrmDaoChu> m_window;
};

QCheckBox *option(const char *name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(true);
    return c;
}

QLabel *value(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QPalette red = l->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(red);
    return l;
}

} // namespace

// Builds both variants of the window. For periodicals Button3 and CheckBox2 stay null, so each
// later use of them has to test for that.
MarcImportWindow::MarcImportWindow(MarcImportKind kind, const QSqlDatabase &db, QWidget *parent)
    : FormShowHook(parent), m_kind(kind), m_db(db)
{
    const bool books = kind == MarcImportKind::Books;
    setObjectName(books ? QStringLiteral("frmDrMarc") : QStringLiteral("frmDrMarcQk"));
    setWindowTitle(books ? QStringLiteral("导入图书marc数据") : QStringLiteral("导入期刊Marc数据"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1000, 640);
    setWindowState(Qt::WindowMaximized);

    auto *commands = new QGroupBox(QStringLiteral("操作"), this);
    commands->setObjectName(QStringLiteral("GroupBox1"));
    Button1 = FormHelpers::button(commands, "Button1", QStringLiteral("打开Marc数据"));
    Button4 = FormHelpers::button(commands, "Button4", QStringLiteral("预览Marc数据"));
    Button5 = FormHelpers::button(commands, "Button5", QStringLiteral("导入Marc数据到数据库"));
    if (books)
        Button3 = FormHelpers::button(commands, "Button3", QStringLiteral("导入Marc数据到预编库"));
    Button2 = FormHelpers::button(commands, "Button2", QStringLiteral("关  闭"));
    CheckBox1 = option("CheckBox1", books ? QStringLiteral("导入书籍价格") : QStringLiteral("导入期刊价格"),
                       commands);
    if (books)
        CheckBox2 = option("CheckBox2", QStringLiteral("自动获取种次号"), commands);
    CheckBox3 = option("CheckBox3", books ? QStringLiteral("书籍自动编号") : QStringLiteral("期刊自动编号"),
                       commands);

    auto *buttons = new QHBoxLayout;
    // This list sets the order on screen, which differs from the order of creation: the
    // pre-catalogue button, where there is one, stands before the close button.
    for (QPushButton *b : { Button1, Button4, Button5, Button3, Button2 }) {
        if (b)
            buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *options = new QHBoxLayout;
    for (QCheckBox *c : { CheckBox1, CheckBox2, CheckBox3 }) {
        if (c)
            options->addWidget(c);
    }
    options->addSpacing(24);
    Label16 = value("Label16", QStringLiteral("未打开！"), commands);
    Label6 = value("Label6", QStringLiteral("0"), commands);
    Label7 = value("Label7", QStringLiteral("0"), commands);
    const QList<QPair<QString, QLabel *>> states { { QStringLiteral("文件状态："), Label16 },
                                                   { QStringLiteral("Marc记录数："), Label6 },
                                                   { QStringLiteral("预览记录数："), Label7 } };
    for (const auto &[caption, label] : states) {
        options->addWidget(new QLabel(caption, commands));
        options->addWidget(label);
        options->addSpacing(12);
    }
    options->addStretch();
    auto *top = new QVBoxLayout(commands);
    top->addLayout(buttons);
    top->addLayout(options);

    ListView3 = new QTableView(this);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One fixed height for all rows, taken from the font, so that a long preview needs no
    // measuring of each row's contents.
    ListView3->verticalHeader()->setDefaultSectionSize(ListView3->fontMetrics().height() + 6);
    ListView3->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_model = new MarcPreviewModel(this);
    ListView3->setModel(m_model);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(commands);
    layout->addWidget(ListView3, 1);

    connect(Button1, &QPushButton::clicked, this, &MarcImportWindow::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &MarcImportWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &MarcImportWindow::Button5Click);
    if (Button3)
        connect(Button3, &QPushButton::clicked, this, &MarcImportWindow::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &MarcImportWindow::Button2Click);
}

MarcImportWindow::~MarcImportWindow() = default;

// Looked up at each use instead of once in the constructor, so an invalid m_db follows whatever
// main connection there is at that moment.
QSqlDatabase MarcImportWindow::database() const
{
    return Tdm::orMain(m_db);
}

// Starts a showing with no open file: the records are dropped, so a file has to be opened again
// before a new preview. Rows of an earlier preview survive if the mapping read now equals the one
// they were laid out with.
void MarcImportWindow::FormShow()
{
    Label6->setText(QStringLiteral("0"));
    Label7->setText(QStringLiteral("0"));
    Label16->setText(QStringLiteral("未打开！"));
    m_records.clear();
    MarcImporter importer(database(), m_kind);
    try {
        // Renumbering comes before reading, so that m_mapping holds the rows as they stand
        // afterwards.
        importer.renumberMapping();
        m_mapping = importer.readMapping();
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        // Without a mapping there are no columns, and the comparison below then drops a preview
        // that had some.
        m_mapping.clear();
    }
    // The rows stay for another showing, as long as they fit the columns.
    if (m_preview.columns != m_mapping)
        setPreview({});
    // The columns must be in the model before the loop, because the header can resize just those
    // sections it already has. A width of 0 or less keeps the default.
    m_model->setColumns(m_mapping);
    for (int c = 0; c < m_mapping.size(); ++c) {
        if (m_mapping[c].width > 0)
            ListView3->horizontalHeader()->resizeSection(c, m_mapping[c].width);
    }
}

void MarcImportWindow::setPreview(MarcPreview preview)
{
    // The model lets go of the old rows before they are overwritten. Otherwise its row count would
    // change outside a reset, and the view could ask for rows that are gone.
    m_model->setRows(nullptr);
    m_preview = std::move(preview);
    m_model->setRows(&m_preview.rows);
}

void MarcImportWindow::Button1Click()
{
    const QString path = Messages::instance().openFileName(QStringLiteral("打开Marc数据"), QString(),
                                                           QStringLiteral("iso (*.iso)"));
    // A cancelled dialog counts as a failed opening: the records read before are dropped, without
    // a message.
    if (path.isEmpty()) {
        Label6->setText(QStringLiteral("0"));
        Label16->setText(QStringLiteral("打开失败！"));
        m_records.clear();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Label6->setText(QStringLiteral("0"));
        Label16->setText(QStringLiteral("打开失败！"));
        m_records.clear();
        Messages::instance().warning(QStringLiteral("Marc文件打开失败：%1").arg(file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    {
        // Records back to back on one line are cut at their terminators.
        WaitJob job;
        // One newline is still allowed, so a file of joined records with a single line end after
        // the last one counts as one line. Its job gets as many steps as there are 0x1D record
        // terminators; a file with more lines is split without a wait window.
        const bool oneLine = bytes.count('\n') <= 1;
        if (oneLine
            && !job.start(QStringLiteral("系统正在为MARC数据换行......"),
                          QStringLiteral("系统正在为MARC数据换行... "), int(bytes.count(char(0x1D)))))
            return;
        m_records = splitMarcRecords(bytes, [&job](int n) { job.step(n); });
    }
    Label6->setText(QString::number(m_records.size()));
    Label16->setText(QStringLiteral("打开成功"));
    Messages::instance().warning(QStringLiteral("Marc数据打开成功！请点击【预览Marc数据】按钮！"));
    // Rows of the file before must not be imported under the new one, so they go. The empty
    // preview carries the current mapping, which keeps it equal in FormShow's comparison.
    MarcPreview empty;
    empty.columns = m_mapping;
    setPreview(empty);
    Label7->setText(QStringLiteral("0"));
}

void MarcImportWindow::Button4Click()
{
    if (m_records.isEmpty()) {
        Messages::instance().warning(QStringLiteral("请先打开Marc数据！"));
        return;
    }
    WaitJob job;
    if (!job.start(QStringLiteral("系统正在进行数据分析预览......"),
                   QStringLiteral("系统正在进行数据分析预览... "), int(m_records.size())))
        return;
    // The progress callback refers to job, which lives until this method returns. m_records is
    // left as it is, so the preview can be repeated.
    setPreview(MarcImporter::preview(m_records, m_mapping, job.progress()));
    // Can be lower than the record count in Label6, because an unreadable record gets no row: 100
    // records with 2 unreadable show 98.
    Label7->setText(QString::number(m_preview.rows.size()));
}

void MarcImportWindow::Button5Click()
{
    importInto(m_kind == MarcImportKind::Books ? MarcTarget::Books : MarcTarget::Periodicals);
}

void MarcImportWindow::Button3Click()
{
    // The slot is public and can be called without the button, so the kind is tested here as well.
    if (m_kind == MarcImportKind::Books)
        importInto(MarcTarget::PreCatalogue);
}

void MarcImportWindow::Button2Click()
{
    reject();
}

// Common path of both import buttons: a preview must exist, the user confirms, the importer checks
// the options against the target, and then the rows are written. Each of these steps can end it
// before import() is called.
void MarcImportWindow::importInto(MarcTarget target)
{
    Messages &messages = Messages::instance();
    if (m_preview.rows.isEmpty()) {
        messages.warning(QStringLiteral("请先预览Marc数据！"));
        return;
    }
    const bool preCatalogue = target == MarcTarget::PreCatalogue;
    if (!messages.yesNo(preCatalogue ? QStringLiteral("是否确定导入Marc数据到预编库？")
                                     : QStringLiteral("是否确定导入Marc数据到数据库？")))
        return;
    MarcImportOptions options;
    options.importPrice = CheckBox1->isChecked();
    // Periodicals have no such box, and the option is then off, although its default in
    // MarcImportOptions is true.
    options.shelfNumbers = CheckBox2 && CheckBox2->isChecked();
    options.autoNumber = CheckBox3->isChecked();
    MarcImporter importer(database(), m_kind);
    // An empty text means the import may go ahead; otherwise it is the reason shown to the user.
    // Asked before the wait window opens.
    const QString refusal = importer.check(m_preview, target, options);
    if (!refusal.isEmpty()) {
        messages.warning(refusal);
        return;
    }
    // Declared outside the block so that it outlives the job, whose wait window is released before
    // the closing message appears.
    MarcImportResult result;
    {
        WaitJob job;
        if (!job.start(preCatalogue ? QStringLiteral("系统正在将Marc数据导入预编库......")
                                    : QStringLiteral("系统正在将Marc数据导入数据库......"),
                       QStringLiteral("系统正在将Marc数据导入数据库... "), int(m_preview.rows.size())))
            return;
        result = importer.import(m_preview, target, options, job.progress());
    }
    // Unreadable records count as failed, so a warning can appear even when every preview row was
    // stored.
    if (result.failed() == 0 && !result.stopped())
        messages.info(result.message());
    else
        messages.warning(result.message());
}

} // namespace sources
