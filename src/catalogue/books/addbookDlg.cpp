// The book dialog's form: fields, the source, cover and copy widgets, key
// navigation and the focus colour, and the buttons handed to the classes
// that do their work (IsbnChain, BookCover, BookCopies). The row's own
// look-ups and the save are in addbookActions.cpp.
#include "catalogue/books/addbookDlg.h"

#include "catalogue/books/BookCopies.h"
#include "catalogue/books/BookCover.h"
#include "catalogue/books/IsbnChain.h"
#include "catalogue/items/ItemForm.h"
#include "catalogue/pictures/fra_dbimg.h"
#include "core/DateField.h"
#include "core/FormHelpers.h"
#include "core/WindowRegistry.h"
#include "core/grid/TfrmDaoChu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace catalogue;

namespace {

using ItemForm::comboBox;

// A count with its up-down arrows.
QWidget *upDown(QWidget *parent, const char *name, QLineEdit *count)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The step of 1 comes first, so the up arrow sits above the down arrow.
    for (int step : { 1, -1 }) {
        auto *b = new QToolButton(w);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        // count is the context object, so the connection ends when the edit is destroyed.
        QObject::connect(b, &QToolButton::clicked, count, [count, step] {
            // Text that is not a number, or empty, reads as 0, and the clamp brings the result
            // into 1 to kMaxCopies: from an empty box, up gives 0 + 1 = 1 and down gives -1,
            // raised to 1. Only the arrows clamp; a typed number is not changed here.
            const int n = std::clamp(count->text().toInt() + step, 1, kMaxCopies);
            count->setText(QString::number(n));
        });
        l->addWidget(b);
    }
    return w;
}

} // namespace

TfrmAddBook *frmAddBook()
{
    return WindowRegistry::instance().get<TfrmAddBook>(QStringLiteral("frmAddBook"));
}

// Builds the widgets first and the helpers last, because setupNavigation, IsbnChain, BookCover and
// BookCopies are all handed pointers to widgets that must exist by then. The click handlers
// connected on the way go through m_isbn, m_cover and m_copies, so they can work only after the
// constructor's final steps.
TfrmAddBook::TfrmAddBook(QWidget *parent)
    : NumberedItemDialog(QStringLiteral("frmbook"), QStringLiteral("添加新书籍资料"),
                         QStringLiteral("书籍编号"), parent)
{
    setObjectName(QStringLiteral("frmAddBook"));
    setWindowTitle(QStringLiteral("添加修改书籍资料"));

    // The outside sources: ISBN and title search.
    GroupBox4
        = new QGroupBox(QStringLiteral("特色功能：输入ISBN号或书籍名称自动通过互联网查找书目信息"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *sources = new QHBoxLayout(GroupBox4);
    Edit2 = FormHelpers::edit(GroupBox4, "Edit2");
    Edit2->setPlaceholderText(QStringLiteral("13位ISBN号码"));
    Edit2->setToolTip(QStringLiteral("13位ISBN号码"));
    SpeedButton8 = FormHelpers::toolButton(GroupBox4, "SpeedButton8", QStringLiteral("查找"));
    SpeedButton15 = FormHelpers::toolButton(GroupBox4, "SpeedButton15", QStringLiteral("封面"));
    CheckBox8 = new QCheckBox(QStringLiteral("预编书库"), GroupBox4);
    CheckBox8->setObjectName(QStringLiteral("CheckBox8"));
    CheckBox8->setChecked(true);
    RadioButton6 = new QRadioButton(QStringLiteral("主服务器"), GroupBox4);
    RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
    RadioButton6->setChecked(true);
    // Both server radio buttons are hidden and left out of the row. They share GroupBox4 as
    // parent, so checking RadioButton6 keeps RadioButton3 off, and RadioButton3 is the one
    // IsbnChain is given.
    RadioButton6->hide();
    RadioButton3 = new QRadioButton(QStringLiteral("备用服务器"), GroupBox4);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->hide();
    Edit12 = FormHelpers::edit(GroupBox4, "Edit12");
    Edit12->setPlaceholderText(QStringLiteral("输入书名搜索"));
    Edit12->setToolTip(QStringLiteral("输入书名搜索"));
    SpeedButton16 = FormHelpers::toolButton(GroupBox4, "SpeedButton16", QStringLiteral("点击搜书名"));
    Label43 = new QLabel(QStringLiteral("等待搜索......"), GroupBox4);
    Label43->setObjectName(QStringLiteral("Label43"));
    for (QWidget *w : std::initializer_list<QWidget *> { Edit2, SpeedButton8, SpeedButton15, CheckBox8,
                                                         Edit12, SpeedButton16, Label43 })
        sources->addWidget(w);
    connect(SpeedButton8, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton8Click);
    connect(SpeedButton15, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton15Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton16Click);
    // Enter in Edit12 needs its own connection, since enterPressed has no branch for that box;
    // Enter in Edit2 does go through enterPressed.
    connect(Edit12, &QLineEdit::returnPressed, this, &TfrmAddBook::SpeedButton16Click);

    auto *body = new QWidget(this);
    buildFields(body);

    CheckBox3 = new QCheckBox(QStringLiteral("存在相同的ISBN，调出对应书籍资料"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("书名查重"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    auto *checks = new QHBoxLayout;
    checks->addWidget(CheckBox3);
    checks->addWidget(CheckBox1);
    checks->addStretch(1);

    // Makes Panel3, which the main layout takes further down, and the option widgets that
    // BookCopies receives.
    buildCopyOptions();

    // Bottom bar.
    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->addWidget(new QLabel(QStringLiteral("种次号："), Panel1));
    // This pair shares Panel1 as parent, so it is exclusive within itself and independent of the
    // server pair in GroupBox4. Both buttons are passed to BookCopies.
    RadioButton1 = new QRadioButton(QStringLiteral("递增"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("不变"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    bottom->addWidget(RadioButton1);
    bottom->addWidget(RadioButton2);
    SpeedButton10 = FormHelpers::toolButton(Panel1, "SpeedButton10", QStringLiteral("编号宽度"));
    SpeedButton11 = FormHelpers::toolButton(Panel1, "SpeedButton11", QStringLiteral("调用已有书籍"));
    SpeedButton13 = FormHelpers::toolButton(Panel1, "SpeedButton13", QStringLiteral("第二书目"));
    Button4 = new QPushButton(QStringLiteral("第二书目查询"), Panel1);
    Button4->setObjectName(QStringLiteral("Button4"));
    connect(SpeedButton13, &QToolButton::clicked, this, &TfrmAddBook::Button4Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAddBook::Button4Click);
    SpeedButton5 = FormHelpers::toolButton(Panel1, "SpeedButton5", QStringLiteral("保存"));
    BitBtn1 = new QPushButton(QStringLiteral("保存信息(&S)"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    SpeedButton6 = FormHelpers::toolButton(Panel1, "SpeedButton6", QStringLiteral("取消"));
    BitBtn2 = new QPushButton(QStringLiteral("取消退出(&C)"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them.
    // Here Enter starts look-ups and moves between fields, so that has to be off.
    for (QPushButton *b : { Button4, BitBtn1, BitBtn2 })
        b->setAutoDefault(false);
    bottom->addWidget(SpeedButton10);
    bottom->addWidget(SpeedButton11);
    bottom->addWidget(SpeedButton13);
    bottom->addWidget(Button4);
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton5);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(SpeedButton6);
    bottom->addWidget(BitBtn2);
    connectBottomButtons();
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmAddBook::BitBtn1Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfrmAddBook::BitBtn2Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox4);
    // The stretch of 1 gives the extra height to the fields; the other rows keep their own.
    layout->addWidget(body, 1);
    layout->addLayout(checks);
    layout->addWidget(Panel3);
    layout->addWidget(Panel1);

    // F2: the ISBN search box.
    auto *Action1 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    connect(Action1, &QShortcut::activated, Edit2, [this] { Edit2->setFocus(); });

    // Has to follow the bottom bar as well as the fields, because its table names BitBtn1 and
    // BitBtn2.
    setupNavigation();

    // The hooks let the ISBN search act on the dialog without knowing its class. fetchCover ends
    // in m_cover, which is made after m_isbn, so it must not be called before the constructor has
    // finished.
    IsbnChain::Dialog hooks;
    hooks.pickBook = [this](const BoundSql &query, QWidget *anchor) { return pickAmong(query, anchor); };
    hooks.copyBook = [this](qint64 id, const QStringList &columns) { copyFromBook(id, columns); };
    hooks.fillShelfNumber = [this] { fillShelfNumber(); };
    hooks.fetchCover = [this] { Button1Click(); };
    m_isbn = std::make_unique<IsbnChain>(
        *this, IsbnChain::Fields { Edit2, Edit12, CheckBox8, RadioButton3, Label43 }, std::move(hooks),
        LastIsbn);
    // fra_dbimg1 and ListView1 come from buildCoverButtons, which buildFields calls, so the cover
    // helper cannot be made before the fields.
    m_cover = std::make_unique<BookCover>(*this, BookCover::Fields { Edit2, fra_dbimg1, ListView1 }, LastIsbn,
                                          ImageSearchAddress);
    // Takes widgets from two places: the boxes of buildCopyOptions and the two number radio
    // buttons of the bottom bar.
    m_copies = std::make_unique<BookCopies>(*this,
                                            BookCopies::Fields { CheckBox4, Edit1, CheckBox2, CheckBox7,
                                                                 Edit10, Edit11, CheckBox6, CheckBox5,
                                                                 RadioButton1, RadioButton2 });
}

// Defined where the helpers' headers are included, because a unique_ptr needs the complete type to
// delete what it holds.
TfrmAddBook::~TfrmAddBook() = default;

// QDialog's accept and reject both end in done, so the camera is closed whether the dialog is
// saved, cancelled or closed from its title bar.
void TfrmAddBook::done(int result)
{
    m_cover->closeCamera(); // the camera window goes with the dialog
    QDialog::done(result);
}

// Creates the inputs, then lays them out and ties each to its column. The caption is not the
// column name: 分 类 号 is bound to 中图分类 and 分卷册号 to 当前本数, so changing a caption is harmless while
// changing the third argument of place changes the data.
void TfrmAddBook::buildFields(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    // Three fields to a row, each with a caption and an input, fill grid columns 0 to 5. The memo
    // row's span of 6 and the cover's column 6 depend on this number.
    ItemForm::FieldGrid fields(page, grid, m_fields, 3);

    // Qt's default tab order follows the order of creation, not the place in the grid, so moving
    // these lines can change where Tab goes.
    DBEdit1 = FormHelpers::edit(page, "DBEdit1");
    DBEdit2 = FormHelpers::edit(page, "DBEdit2");
    DBEdit3 = FormHelpers::edit(page, "DBEdit3");
    DBEdit19 = FormHelpers::edit(page, "DBEdit19");
    DBEdit8 = FormHelpers::edit(page, "DBEdit8");
    DBEdit4 = FormHelpers::edit(page, "DBEdit4");
    DBEdit9 = FormHelpers::edit(page, "DBEdit9");
    DBEdit10 = FormHelpers::edit(page, "DBEdit10");
    DBEdit5 = FormHelpers::edit(page, "DBEdit5");
    DBEdit11 = FormHelpers::edit(page, "DBEdit11");
    DBComboBox4 = comboBox(page, "DBComboBox4");
    DBComboBox2 = comboBox(page, "DBComboBox2");
    DBComboBox3 = comboBox(page, "DBComboBox3");
    DBEdit15 = FormHelpers::edit(page, "DBEdit15");
    DBEdit16 = FormHelpers::edit(page, "DBEdit16");
    DBEdit17 = FormHelpers::edit(page, "DBEdit17");
    DBEdit12 = FormHelpers::edit(page, "DBEdit12");
    DBEdit13 = FormHelpers::edit(page, "DBEdit13");
    DBComboBox1 = comboBox(page, "DBComboBox1");
    DBEdit6 = FormHelpers::edit(page, "DBEdit6");
    DBEdit7 = FormHelpers::edit(page, "DBEdit7");
    DBEdit23 = FormHelpers::edit(page, "DBEdit23");
    DBEdit22 = FormHelpers::edit(page, "DBEdit22");
    DBComboBox5 = comboBox(page, "DBComboBox5");
    DBComboBox6 = comboBox(page, "DBComboBox6");
    DBComboBox7 = comboBox(page, "DBComboBox7");
    // The one combo box whose choices are fixed here.
    DBComboBox7->addItems({ QStringLiteral("在馆"), QStringLiteral("不可借"), QStringLiteral("借出") });
    DBDateTimeEditEh1 = ItemForm::dateEdit(page, "DBDateTimeEditEh1");
    DBMemo2 = ItemForm::memo(page, "DBMemo2");
    DBMemo1 = ItemForm::memo(page, "DBMemo1");
    DBEdit18 = addHiddenFields(page, "DBEdit18");
    // Has to come before the place calls, which put SpeedButton3, SpeedButton4 and SpeedButton1
    // beside the number, publisher and class fields.
    addRowButtons(page, { RowButton::Number, RowButton::Publisher, RowButton::Class });

    markKeyFields({ DBEdit1, DBEdit2, DBEdit3 });
    // enterPressed does what these two tips announce: it sends Enter in DBEdit2 to titleEntered
    // and in DBEdit3 to isbnEntered.
    DBEdit2->setToolTip(QStringLiteral("敲回车键，进行书名查重！"));
    DBEdit3->setToolTip(QStringLiteral("敲回车键，检查相同ISBN！"));
    initialsFollow(DBEdit2);

    // Stands beside 种次号, where Enter calls sshEntered instead of moving on.
    auto *sshNote = new QLabel(QStringLiteral("回车修改"), page);
    fields.place(QStringLiteral("书籍编号："), DBEdit1, QStringLiteral("书籍编号"), SpeedButton3);
    fields.place(QStringLiteral("标准ISBN："), DBEdit3, QStringLiteral("标准ISBN"));
    fields.place(QStringLiteral("分卷册号："), DBEdit19, QStringLiteral("当前本数"));
    fields.place(QStringLiteral("书籍名称："), DBEdit2, QStringLiteral("书籍名称"));
    fields.place(QStringLiteral("出版社名："), DBEdit8, QStringLiteral("出版社名"), SpeedButton4);
    fields.place(QStringLiteral("作者信息："), DBEdit4, QStringLiteral("作者信息"));
    fields.place(QStringLiteral("出版地点："), DBEdit9, QStringLiteral("出版地点"));
    fields.place(QStringLiteral("书籍价格："), DBEdit5, QStringLiteral("书籍价格"));
    fields.place(QStringLiteral("书籍页码："), DBEdit11, QStringLiteral("书籍页码"));
    fields.place(QStringLiteral("出版日期："), DBEdit10, QStringLiteral("出版日期"));
    fields.place(QStringLiteral("书籍开本："), DBComboBox4, QStringLiteral("书籍开本"));
    fields.place(QStringLiteral("所属语种："), DBComboBox2, QStringLiteral("所属语种"));
    fields.place(QStringLiteral("配送物品："), DBEdit15, QStringLiteral("配送物品"));
    fields.place(QStringLiteral("书籍版次："), DBEdit16, QStringLiteral("书籍版次"));
    fields.place(QStringLiteral("印刷版面："), DBComboBox3, QStringLiteral("印刷版面"));
    fields.place(QStringLiteral("所属丛书："), DBEdit17, QStringLiteral("所属丛书"));
    fields.place(QStringLiteral("藏书总量："), DBEdit12, QStringLiteral("藏书总量"));
    fields.place(QStringLiteral("馆内剩余："), DBEdit13, QStringLiteral("馆内剩余"));
    fields.place(QStringLiteral("密    级："), DBComboBox1, QStringLiteral("密级"));
    fields.place(QStringLiteral("分 类 号："), DBEdit6, QStringLiteral("中图分类"), SpeedButton1);
    fields.place(QStringLiteral("分类名称："), DBEdit7, QStringLiteral("分类名称"));
    fields.place(QStringLiteral("种 次 号："), DBEdit23, QStringLiteral("种次号"), sshNote);
    fields.place(QStringLiteral("索 书 号："), DBEdit22, QStringLiteral("索书号"));
    fields.place(QStringLiteral("存放位置："), DBComboBox5, QStringLiteral("存放位置"));
    fields.place(QStringLiteral("馆 藏 地："), DBComboBox6, QStringLiteral("馆藏地"));
    fields.place(QStringLiteral("入库时间："), DBDateTimeEditEh1, QStringLiteral("入库时间"));
    fields.place(QStringLiteral("在馆状态："), DBComboBox7, QStringLiteral("在馆状态"));
    // The first row free under the fields. It places the memos and also sets the height of the
    // cover box, so it must be read after the last place call.
    const int row = fields.rowBelow();
    auto *memos = new QHBoxLayout;
    auto *summary = new QVBoxLayout;
    summary->addWidget(new QLabel(QStringLiteral("内容简介："), page));
    summary->addWidget(DBMemo2);
    auto *remarks = new QVBoxLayout;
    remarks->addWidget(new QLabel(QStringLiteral("备注信息："), page));
    remarks->addWidget(DBMemo1);
    memos->addLayout(summary);
    memos->addLayout(remarks);
    grid->addLayout(memos, row, 0, 1, 6);
    // The memos are put in the grid by hand and not through place, so they have to be bound to
    // their columns separately.
    m_fields.add(QStringLiteral("内容简介"), DBMemo2);
    m_fields.add(QStringLiteral("备注信息"), DBMemo1);

    QVBoxLayout *coverLayout = nullptr;
    QGroupBox *cover = addCoverBox(page, coverLayout);
    // Image1 and the box's layout must both be there by now, as buildCoverButtons uses them at
    // once.
    buildCoverButtons(cover);
    // Runs beside the fields and the memos: with row at 9 it spans 10 rows, 0 to 9. AlignTop keeps
    // the box at its own height instead of stretching it.
    grid->addWidget(cover, 0, 6, row + 1, 1, Qt::AlignTop);
}

// Makes the row of copy and volume choices. The check boxes are not exclusive by themselves;
// copyOption asks m_copies which choice counts.
void TfrmAddBook::buildCopyOptions()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *l = new QHBoxLayout(Panel3);
    // Reads Panel3 when it is called, so the panel has to be made before the first box.
    auto box = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, Panel3);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Allows digits only, but also an empty box and 0, and sets no upper limit. One validator
    // serves both count boxes and belongs to the dialog, because setValidator does not take
    // ownership.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    CheckBox4 = box("CheckBox4", QStringLiteral("书籍为复本："));
    Edit1 = FormHelpers::edit(Panel3, "Edit1");
    Edit1->setText(QStringLiteral("2"));
    Edit1->setValidator(digits);
    Edit1->setFixedWidth(40);
    // Needs Edit1 to exist already, since the arrows read and write that box directly.
    UpDown1 = upDown(Panel3, "UpDown1", Edit1);
    CheckBox2 = box("CheckBox2", QStringLiteral("复制本书"));
    CheckBox7 = box("CheckBox7", QStringLiteral("书籍为卷或集："));
    Edit10 = FormHelpers::edit(Panel3, "Edit10");
    Edit10->setText(QStringLiteral("2"));
    Edit10->setValidator(digits);
    Edit10->setFixedWidth(40);
    UpDown2 = upDown(Panel3, "UpDown2", Edit10);
    Edit11 = FormHelpers::edit(Panel3, "Edit11");
    Edit11->setText(QStringLiteral("卷"));
    Edit11->setFixedWidth(40);
    CheckBox6 = box("CheckBox6", QStringLiteral("书籍为上、下册录入"));
    CheckBox5 = box("CheckBox5", QStringLiteral("书籍为上、中、下册录入"));
    for (QWidget *w : std::initializer_list<QWidget *> { CheckBox4, Edit1, UpDown1, CheckBox2, CheckBox7,
                                                         Edit10, UpDown2, Edit11, CheckBox6, CheckBox5 })
        l->addWidget(w);
    l->addStretch(1);
}

// Answered by the copy helper from the current state of the widgets it was given, so it may be
// asked only after the constructor has run.
CopyOption TfrmAddBook::copyOption() const
{
    return m_copies->option();
}

int TfrmAddBook::copyCount() const
{
    return m_copies->count();
}

// Adds the picture commands under the cover and makes the two objects BookCover works with, the
// downloader and the address list. No signal of the downloader is connected here; it is handed
// over in the constructor.
void TfrmAddBook::buildCoverButtons(QWidget *cover)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    SpeedButton2 = FormHelpers::toolButton(cover, "SpeedButton2", QStringLiteral("选择图片"));
    SpeedButton7 = FormHelpers::toolButton(cover, "SpeedButton7", QStringLiteral("取消图片"));
    SpeedButton14 = FormHelpers::toolButton(cover, "SpeedButton14", QStringLiteral("放大图片"));
    SpeedButton19 = FormHelpers::toolButton(cover, "SpeedButton19", QStringLiteral("视频拍照"));
    for (QToolButton *b : { SpeedButton2, SpeedButton7, SpeedButton14, SpeedButton19 })
        buttons->addWidget(b);
    // Without a QVBoxLayout on the box the cast gives null and the buttons are never laid out.
    if (auto *l = qobject_cast<QVBoxLayout *>(cover->layout()))
        l->addLayout(buttons);
    Image1->setToolTip(QStringLiteral("放大封面图片"));
    // Lets the dialog see the picture's mouse events, so that the picture can react to them as its
    // tip suggests.
    Image1->installEventFilter(this);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton2Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton7Click);
    connect(SpeedButton14, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton14Click);
    connect(SpeedButton19, &QToolButton::clicked, this, &TfrmAddBook::SpeedButton19Click);

    fra_dbimg1 = new Tfra_dbimg(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({ QStringLiteral("地址") });
    // Made without a place in any layout and kept hidden: it serves as a store of addresses, not
    // as something to look at.
    ListView1->hide();
}

// Each row gives the targets for Enter, Down and Up in that order, and nullptr means no target.
// DBEdit1, DBEdit2, DBEdit3, DBEdit6, DBEdit8 and DBEdit23 have none for Enter because
// enterPressed handles it. From DBEdit13, for example, Enter goes to DBComboBox1 but Down skips it
// for DBEdit6. A new field has to be linked in from its neighbours' rows as well as its own.
void TfrmAddBook::setupNavigation()
{
    // Enter, Down and Up from each field, after the dialog's form.
    setMoves({
        { Edit2, { DBEdit1, DBEdit1, nullptr } },
        { DBEdit1, { nullptr, DBEdit3, nullptr } },
        { DBEdit3, { nullptr, DBEdit2, DBEdit1 } },
        { DBEdit2, { nullptr, DBEdit19, DBEdit3 } },
        { DBEdit19, { DBEdit8, DBEdit8, DBEdit2 } },
        { DBEdit8, { nullptr, DBEdit4, DBEdit19 } },
        { DBEdit4, { DBEdit9, DBEdit9, DBEdit8 } },
        { DBEdit9, { DBEdit5, DBEdit5, DBEdit4 } },
        { DBEdit5, { DBEdit11, DBEdit11, DBEdit9 } },
        { DBEdit11, { DBEdit10, DBEdit10, DBEdit5 } },
        { DBEdit10, { DBComboBox4, DBComboBox4, DBEdit11 } },
        { DBComboBox4, { DBComboBox2, DBComboBox2, nullptr } },
        { DBComboBox2, { DBEdit15, DBEdit15, nullptr } },
        { DBEdit15, { DBEdit16, DBEdit16, DBComboBox2 } },
        { DBEdit16, { DBComboBox3, DBComboBox3, DBEdit15 } },
        { DBComboBox3, { DBEdit17, DBEdit17, nullptr } },
        { DBEdit17, { DBEdit12, DBEdit12, DBComboBox3 } },
        { DBEdit12, { DBEdit13, DBEdit13, DBEdit17 } },
        { DBEdit13, { DBComboBox1, DBEdit6, DBEdit12 } },
        { DBComboBox1, { DBEdit6, nullptr, nullptr } },
        { DBEdit6, { nullptr, DBEdit7, DBEdit13 } },
        { DBEdit7, { DBEdit23, DBEdit23, DBEdit6 } },
        { DBEdit23, { nullptr, DBEdit22, DBEdit7 } },
        { DBEdit22, { nullptr, DBComboBox5, DBEdit23 } },
        { DBComboBox5, { DBComboBox6, DBComboBox1, nullptr } },
        { DBComboBox6, { DBMemo2, nullptr, nullptr } },
        { BitBtn1, { nullptr, BitBtn2, Edit2 } },
    });

    // DBEdit1, DBEdit2 and DBEdit3 are absent because buildFields gave them to markKeyFields.
    markAqua(
        { Edit2,    Edit12,   DBEdit4,     DBEdit5,     DBEdit6,     DBEdit7,     DBEdit8,     DBEdit9,
          DBEdit10, DBEdit11, DBEdit12,    DBEdit13,    DBEdit15,    DBEdit16,    DBEdit17,    DBEdit19,
          DBEdit22, DBEdit23, DBComboBox1, DBComboBox2, DBComboBox3, DBComboBox4, DBComboBox5, DBMemo1 });
}

// Runs the look-up that belongs to a field and returns true when it did. False means the field has
// no action of its own, which leaves Enter to the moves set in setupNavigation.
bool TfrmAddBook::enterPressed(QWidget *field)
{
    // A box with only spaces counts as empty and falls through to false, so Enter then follows the
    // table and goes on to DBEdit1.
    if (field == Edit2 && !Edit2->text().trimmed().isEmpty())
        SpeedButton8Click();
    else if (field == DBEdit1)
        numberEntered();
    else if (field == DBEdit3)
        isbnEntered();
    else if (field == DBEdit2)
        titleEntered();
    else if (field == DBEdit6)
        classEntered();
    else if (field == DBEdit23)
        sshEntered();
    else if (field == DBEdit8)
        publisherEntered();
    else
        return false;
    return true;
}

// ---- the outside sources and the cover ----------------------------------------

QSqlDatabase TfrmAddBook::catalogueServer() const
{
    return m_isbn->catalogueServer();
}

void TfrmAddBook::setCatalogueServer(const QSqlDatabase &server)
{
    // Copies of a QSqlDatabase refer to the same connection, so closing it elsewhere closes it for
    // the search too.
    m_isbn->setCatalogueServer(server);
}

// Comes from the button as well as from Enter. Only the Enter path checks for text, so searchIsbn
// can be called with Edit2 empty.
void TfrmAddBook::SpeedButton8Click()
{
    m_isbn->searchIsbn();
}

void TfrmAddBook::Button8Click()
{
    m_isbn->searchServer();
}

void TfrmAddBook::Button9Click()
{
    m_isbn->searchZ3950();
}

// Reached from the button and from Enter in Edit12, neither of which checks the text first.
void TfrmAddBook::SpeedButton16Click()
{
    m_isbn->searchTitle();
}

void TfrmAddBook::OnBookSearchDone(Z3950Search::Outcome outcome, const QString &error)
{
    m_isbn->searchDone(outcome, error);
}

// Also the target of the fetchCover hook, which is how an ISBN search gets the cover without
// knowing BookCover.
void TfrmAddBook::Button1Click()
{
    m_cover->fetch();
}

void TfrmAddBook::Button2Click()
{
    m_cover->takeFetched();
}

void TfrmAddBook::Button5Click()
{
    m_cover->searchImages();
}

void TfrmAddBook::Button7Click(const QString &pageText, const QUrl &page)
{
    m_cover->takeSearchResult(pageText, page);
}

// Takes the number from Edit2, which BookCover was given, whereas Button1Click starts a fetch
// without looking at the box here.
void TfrmAddBook::SpeedButton15Click()
{
    m_cover->fetchTyped();
}

void TfrmAddBook::SpeedButton2Click()
{
    m_cover->chooseFile();
}

void TfrmAddBook::SpeedButton7Click()
{
    m_cover->remove();
}

void TfrmAddBook::SpeedButton14Click()
{
    m_cover->enlarge();
}

void TfrmAddBook::SpeedButton19Click()
{
    m_cover->takePhoto();
}
