// The periodical dialog's form: fields, key navigation and the focus colour.
// The work (numbering, pickers, pictures, ISSN search, save) is in
// addqikanActions.cpp.
#include "catalogue/periodicals/addqikanDlg.h"

#include "catalogue/items/ItemForm.h"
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
#include <QToolButton>
#include <QVBoxLayout>

using namespace catalogue;

namespace {

using ItemForm::comboBox;

} // namespace

// The name must match the one registerQikanWindows() registers.
TfrmAddqikan *frmAddqikan()
{
    return WindowRegistry::instance().get<TfrmAddqikan>(QStringLiteral("frmAddqikan"));
}

// The caption is more than display text: it marks the add mode, so a caller that changes the title
// also changes how the save behaves. The title set below repeats the string given to the base
// class, and the two must stay equal. Fields and buttons are made first, and setupNavigation()
// runs last because it collects their pointers.
TfrmAddqikan::TfrmAddqikan(QWidget *parent)
    : NumberedItemDialog(QStringLiteral("frmqiKan"), QStringLiteral("添加新期刊资料"),
                         QStringLiteral("期刊编号"), parent)
{
    setObjectName(QStringLiteral("frmAddqikan"));
    setWindowTitle(QStringLiteral("添加新期刊资料"));

    auto *GroupBox2 = new QGroupBox(QStringLiteral("特色功能：输入ISSN号自动通过互联网查找期刊信息"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *search = new QHBoxLayout(GroupBox2);
    search->addWidget(new QLabel(QStringLiteral("ISSN号码："), GroupBox2));
    // Not bound to a column: this is only the search term. The ISSN stored with the row is
    // DBEdit2, which a successful search fills.
    Edit1 = FormHelpers::edit(GroupBox2, "Edit1");
    Edit1->setPlaceholderText(QStringLiteral("8位ISSN号码"));
    Edit1->setToolTip(QStringLiteral("8位ISSN号码"));
    SpeedButton7 = FormHelpers::toolButton(GroupBox2, "SpeedButton7", QStringLiteral("查找"));
    // Same words as kWaiting in addqikanActions.cpp, which restores them after a search.
    Label25 = new QLabel(QStringLiteral("等待搜索......"), GroupBox2);
    Label25->setObjectName(QStringLiteral("Label25"));
    search->addWidget(Edit1);
    search->addWidget(SpeedButton7);
    search->addWidget(Label25, 1);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton7Click);

    auto *body = new QWidget(this);
    buildFields(body);

    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpeedButton10 = FormHelpers::toolButton(Panel1, "SpeedButton10", QStringLiteral("编号宽度"));
    SpeedButton11 = FormHelpers::toolButton(Panel1, "SpeedButton11", QStringLiteral("调用已有期刊"));
    CheckBox1 = new QCheckBox(QStringLiteral("复制上本信息"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpeedButton13 = FormHelpers::toolButton(Panel1, "SpeedButton13", QStringLiteral("第二书目"));
    BitBtn1 = FormHelpers::button(Panel1, "BitBtn1", QStringLiteral("保存信息(&S)"));
    BitBtn2 = FormHelpers::button(Panel1, "BitBtn2", QStringLiteral("取消退出(&C)"));
    // With autoDefault on, Enter in a line edit would press one of these buttons, and could save a
    // half-filled form. Enter is needed for moving on and for starting the ISSN search.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto *bottom = FormHelpers::buttonRow({ SpeedButton10, SpeedButton11, CheckBox1, SpeedButton13 },
                                          { BitBtn1, BitBtn2 });
    Panel1->setLayout(bottom);
    // The buttons shared with other item dialogs are wired by the base class, so they must exist
    // by now. SpeedButton13 has its slot in this class and is connected separately.
    connectBottomButtons();
    connect(SpeedButton13, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton13Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox2);
    layout->addWidget(body, 1);
    layout->addWidget(Panel1);

    setupNavigation();
}

// Defined here rather than in the header because m_wait owns a TfrmDaoChu, which the header only
// forward-declares; deleting it needs the full type included above.
TfrmAddqikan::~TfrmAddqikan() = default;

// Makes the widgets, then places them. FieldGrid gets m_fields, so place() both lays a field out
// and ties it to its column; from then on load() and store() cover it. A field that is placed
// without being tied to a column would show but never be saved.
void TfrmAddqikan::buildFields(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    // Two caption-and-field pairs to a row, taking grid columns 0 to 3. The memo's span of three
    // and the picture box in column 4 rely on this.
    ItemForm::FieldGrid fields(page, grid, m_fields, 2);

    // Qt's default tab order follows the order of creation, so moving a line here also moves its
    // tab stop.
    DBEdit1 = FormHelpers::edit(page, "DBEdit1");
    DBEdit2 = FormHelpers::edit(page, "DBEdit2");
    DBEdit3 = FormHelpers::edit(page, "DBEdit3");
    DBEdit4 = FormHelpers::edit(page, "DBEdit4");
    DBEdit5 = FormHelpers::edit(page, "DBEdit5");
    DBEdit6 = FormHelpers::edit(page, "DBEdit6");
    DBEdit7 = FormHelpers::edit(page, "DBEdit7");
    DBEdit8 = FormHelpers::edit(page, "DBEdit8");
    DBEdit9 = FormHelpers::edit(page, "DBEdit9");
    DBEdit10 = FormHelpers::edit(page, "DBEdit10");
    DBEdit11 = FormHelpers::edit(page, "DBEdit11");
    DBEdit12 = FormHelpers::edit(page, "DBEdit12");
    DBEdit13 = FormHelpers::edit(page, "DBEdit13");
    DBComboBox1 = comboBox(page, "DBComboBox1",
                           { QStringLiteral("每日"), QStringLiteral("周刊"), QStringLiteral("半月刊"),
                             QStringLiteral("月刊"), QStringLiteral("双月刊"), QStringLiteral("季刊"),
                             QStringLiteral("年刊") });
    // Left empty, like DBComboBox4: FormShow() fills both from their dictionaries. The other two
    // combos have fixed choices.
    DBComboBox2 = comboBox(page, "DBComboBox2");
    DBComboBox3 = comboBox(page, "DBComboBox3",
                           { QStringLiteral("64开"), QStringLiteral("32开"), QStringLiteral("16开"),
                             QStringLiteral("8开"), QStringLiteral("4开") });
    DBEdit15 = FormHelpers::edit(page, "DBEdit15");
    DBEdit16 = FormHelpers::edit(page, "DBEdit16");
    DBComboBox4 = comboBox(page, "DBComboBox4");
    DBDateTimeEditEh1 = ItemForm::dateEdit(page, "DBDateTimeEditEh1");
    DBMemo1 = ItemForm::memo(page, "DBMemo1");
    // Holds the picture's file name without showing it; FormShow() reads it to find the picture of
    // an existing row.
    DBEdit17 = addHiddenFields(page, "DBEdit17");
    // Has to come before the place() calls, which are handed the number, class and publisher
    // buttons.
    addRowButtons(page, { RowButton::Number, RowButton::Class, RowButton::Publisher });

    // The same two fields that BitBtn1Click() refuses to leave empty; keep both places in step.
    markKeyFields({ DBEdit1, DBEdit3 });
    initialsFollow(DBEdit3);

    // The third argument is the column name, the key that setValue() and the save use as well.
    // Renaming one here without the others would cut the field off from its value.
    fields.place(QStringLiteral("期刊编号："), DBEdit1, QStringLiteral("期刊编号"), SpeedButton3);
    fields.place(QStringLiteral("标准ISSN："), DBEdit2, QStringLiteral("标准ISSN"));
    fields.place(QStringLiteral("期刊名称："), DBEdit3, QStringLiteral("期刊名称"));
    fields.place(QStringLiteral("主编信息："), DBEdit4, QStringLiteral("主编信息"));
    fields.place(QStringLiteral("期刊价格："), DBEdit5, QStringLiteral("期刊价格"));
    fields.place(QStringLiteral("中图分类："), DBEdit6, QStringLiteral("中图分类"), SpeedButton1);
    fields.place(QStringLiteral("分类名称："), DBEdit7, QStringLiteral("分类名称"));
    fields.place(QStringLiteral("出版社名："), DBEdit8, QStringLiteral("出版社名"), SpeedButton4);
    fields.place(QStringLiteral("出版地点："), DBEdit9, QStringLiteral("出版地点"));
    fields.place(QStringLiteral("期刊刊次："), DBEdit10, QStringLiteral("期刊刊次"));
    fields.place(QStringLiteral("总刊次数："), DBEdit11, QStringLiteral("总刊次数"));
    fields.place(QStringLiteral("馆藏总量："), DBEdit12, QStringLiteral("馆藏总量"));
    fields.place(QStringLiteral("馆内剩余："), DBEdit13, QStringLiteral("馆内剩余"));
    fields.place(QStringLiteral("期刊刊期："), DBComboBox1, QStringLiteral("期刊刊期"));
    fields.place(QStringLiteral("所属语种："), DBComboBox2, QStringLiteral("所属语种"));
    fields.place(QStringLiteral("期刊开本："), DBComboBox3, QStringLiteral("期刊开本"));
    fields.place(QStringLiteral("配送物品："), DBEdit15, QStringLiteral("配送物品"));
    fields.place(QStringLiteral("期刊页数："), DBEdit16, QStringLiteral("期刊页数"));
    fields.place(QStringLiteral("存放位置："), DBComboBox4, QStringLiteral("存放位置"));
    fields.place(QStringLiteral("入库时间："), DBDateTimeEditEh1, QStringLiteral("入库时间"));
    const int row = fields.rowBelow();
    auto *notes = new QLabel(QStringLiteral("内容附注："), page);
    notes->setBuddy(DBMemo1);
    grid->addWidget(notes, row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(DBMemo1, row, 1, 1, 3);
    // The memo is laid out by hand to span the row, so its column has to be added by hand too.
    m_fields.add(QStringLiteral("备注信息"), DBMemo1);

    QVBoxLayout *pictureLayout = nullptr;
    QGroupBox *picture = addCoverBox(page, pictureLayout);
    SpeedButton2 = FormHelpers::toolButton(picture, "SpeedButton2", QStringLiteral("选择图片"));
    SpeedButton5 = FormHelpers::toolButton(picture, "SpeedButton5", QStringLiteral("取消图片"));
    SpeedButton6 = FormHelpers::toolButton(picture, "SpeedButton6", QStringLiteral("视频照相"));
    for (QToolButton *b : { SpeedButton2, SpeedButton5, SpeedButton6 })
        pictureLayout->addWidget(b);
    pictureLayout->addStretch(1);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton2Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfrmAddqikan::SpeedButton6Click);
    // The box spans from the top row through the memo's row: if that is row 10, the span is 11
    // rows, 0 to 10.
    grid->addWidget(picture, 0, 4, row + 1, 1, Qt::AlignTop);
}

// For each widget the entry holds the next one for Down and the previous one for Up: DBEdit2 leads
// to DBEdit3 and DBEdit1. value(i + 1) yields null past the end, where at() would be out of range,
// so DBComboBox3 has no next and the first chain does not run into the second.
void TfrmAddqikan::setupNavigation()
{
    // Down and Up along the two chains of the form; the ends do nothing.
    const QList<QWidget *> first
        = { DBEdit1, DBEdit2,  DBEdit3,  DBEdit4,  DBEdit5,  DBEdit6,     DBEdit7,     DBEdit8,
            DBEdit9, DBEdit10, DBEdit11, DBEdit12, DBEdit13, DBComboBox1, DBComboBox2, DBComboBox3 };
    const QList<QWidget *> second = { DBEdit15, DBEdit16, DBComboBox4 };
    QHash<QWidget *, Move> moves;
    for (const QList<QWidget *> &chain : { first, second }) {
        for (int i = 0; i < chain.size(); ++i)
            moves.insert(chain.at(i), { nullptr, chain.value(i + 1), i > 0 ? chain.at(i - 1) : nullptr });
    }
    // DBComboBox4 stays in the chain so that Down from DBEdit16 reaches it, but its own moves are
    // emptied. This must follow the loop, whose entry it replaces.
    moves.insert(DBComboBox4, {});
    moves.insert(Edit1, {}); // Enter runs the ISSN search
    setMoves(moves);
    // activated is sent only when the user picks an entry, so filling the combo or loading a row
    // does not pull the focus to the memo.
    connect(DBComboBox4, &QComboBox::activated, DBMemo1, [this] { DBMemo1->setFocus(); });

    // Leaves out DBEdit1 and DBEdit3, which carry the key-field marking instead: 16 widgets less
    // 2, plus the 3 added below, make 17.
    QList<QWidget *> aqua = first.mid(1);
    aqua.removeOne(DBEdit3);
    aqua += { DBEdit15, DBEdit16, Edit1 };
    markAqua(aqua, QStringLiteral("white"));
}

// True means Enter has been dealt with. For any other field the answer is false, which leaves the
// key to the usual moves.
bool TfrmAddqikan::enterPressed(QWidget *field)
{
    if (field != Edit1)
        return false;
    SpeedButton7Click();
    return true;
}
