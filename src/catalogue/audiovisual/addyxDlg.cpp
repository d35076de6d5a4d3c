/*
 * Edits one audio-visual row through a form built from a table of captions and columns. The list
 * prepares the edit record and sets itself as owner; FormShow then copies the record into the
 * fields, and saving checks the fields, copies them back and stores the row. The picture takes
 * another path: choosing or clearing it changes the record at once, because 图片 is not one of the
 * form's fields. After an insert the dialog can stay open and begin the next record, blank or
 * copied from the saved one.
 */
#include "catalogue/audiovisual/addyxDlg.h"

#include "catalogue/audiovisual/AudioVisual.h"
#include "catalogue/items/EditRowOwner.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/publishers/Publishers.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/yinxiangtypeDlg.h"
#include "core/Clock.h"
#include "core/DateField.h"
#include "core/Db.h"
#include "core/FileWrite.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace catalogue;

namespace {

// Columns edited with an editable combo box. FormShow fills each from the dictionary of the same
// name and uses the field without a null check, so every name here must also appear in
// layoutFields.
const QStringList &comboColumns()
{
    static const QStringList c { QStringLiteral("密级"),     QStringLiteral("存放位置"),
                                 QStringLiteral("商品类型"), QStringLiteral("所属语种"),
                                 QStringLiteral("印刷版面"), QStringLiteral("区域类型") };
    return c;
}

// Field order on the first page: (caption, column).
const QList<QPair<QString, QString>> &layoutFields()
{
    // The position decides both the widget name and the grid cell, so moving an entry renames and
    // moves every field after it. 备注信息 must keep an even index (now 22): it spans three grid
    // columns from column 1, while an odd index would start the span at column 3 and widen the
    // grid.
    static const QList<QPair<QString, QString>> f {
        { QStringLiteral("编号"), QStringLiteral("编号") },
        { QStringLiteral("名称"), QStringLiteral("名称") },
        { QStringLiteral("标准ISBN"), QStringLiteral("ISBN") },
        { QStringLiteral("主演"), QStringLiteral("主演") },
        { QStringLiteral("价格"), QStringLiteral("价格") },
        { QStringLiteral("分类号"), QStringLiteral("分类号") },
        { QStringLiteral("分类名称"), QStringLiteral("分类名称") },
        { QStringLiteral("出版社名"), QStringLiteral("出版社名") },
        { QStringLiteral("出版地点"), QStringLiteral("出版地点") },
        { QStringLiteral("出版日期"), QStringLiteral("出版日期") },
        { QStringLiteral("导演"), QStringLiteral("导演") },
        { QStringLiteral("总数量"), QStringLiteral("总数量") },
        { QStringLiteral("存放位置"), QStringLiteral("存放位置") },
        { QStringLiteral("密级"), QStringLiteral("密级") },
        { QStringLiteral("商品类型"), QStringLiteral("商品类型") },
        { QStringLiteral("区域类型"), QStringLiteral("区域类型") },
        { QStringLiteral("印刷版面"), QStringLiteral("印刷版面") },
        { QStringLiteral("所属语种"), QStringLiteral("所属语种") },
        { QStringLiteral("配送物品"), QStringLiteral("配送物品") },
        { QStringLiteral("入库时间"), QStringLiteral("入库时间") },
        { QStringLiteral("剩余数量"), QStringLiteral("剩余数量") },
        { QStringLiteral("选择文件："), QStringLiteral("路径") },
        { QStringLiteral("备注信息"), QStringLiteral("备注信息") },
    };
    return f;
}

} // namespace

TfrmAddYx *frmAddYx()
{
    return WindowRegistry::instance().get<TfrmAddYx>(QStringLiteral("frmAddYx"));
}

// Creates the inputs from layoutFields and registers them in m_fields by column name; loading,
// saving and the input checks all reach them through that name. BitBtn2Click is inherited from the
// base dialog.
TfrmAddYx::TfrmAddYx(QWidget *parent)
    : ItemDialog(QString(), QStringLiteral("添加"), parent, RecordFields::DateMode::AlwaysDated)
{
    setObjectName(QStringLiteral("frmAddYx"));
    setWindowTitle(QStringLiteral("添加"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page1 = new QWidget(PageControl1);
    auto *g = new QGridLayout(page1);
    // Created before the loop, which places each of them beside the field it fills.
    SpeedButton1 = FormHelpers::toolButton(page1, "SpeedButton1", QStringLiteral("…"));
    SpeedButton4 = FormHelpers::toolButton(page1, "SpeedButton4", QStringLiteral("…"));
    SpeedButton3 = FormHelpers::toolButton(page1, "SpeedButton3", QStringLiteral("…"));
    int i = 0;
    for (const auto &[caption, column] : layoutFields()) {
        QWidget *field = nullptr;
        const QString name = QStringLiteral("DBEdit%1").arg(i + 1);
        if (comboColumns().contains(column)) {
            auto *c = new QComboBox(page1);
            c->setEditable(true);
            // Text typed by the user is accepted as the value but is not added to the drop-down
            // list.
            c->setInsertPolicy(QComboBox::NoInsert);
            field = c;
        } else if (column == QStringLiteral("入库时间")) {
            field = new DateField(page1);
        } else if (column == QStringLiteral("备注信息")) {
            auto *m = new QPlainTextEdit(page1);
            m->setFixedHeight(60);
            field = m;
        } else {
            field = new QLineEdit(page1);
        }
        field->setObjectName(name);
        m_fields.add(column, field);
        // The coloured background marks the two fields that BitBtn1Click refuses to leave blank.
        if (column == QStringLiteral("编号") || column == QStringLiteral("名称"))
            field->setStyleSheet(QStringLiteral("background: #FFFFC0;"));
        QWidget *cell = field;
        QToolButton *button = column == QStringLiteral("分类号") ? SpeedButton1
            : column == QStringLiteral("出版社名")               ? SpeedButton4
            : column == QStringLiteral("路径")                   ? SpeedButton3
                                                                 : nullptr;
        // Two fields share a grid row, each with a label column and an input column. 分类号 has index
        // 5, so it is DBEdit6 in row 2, with its label in column 2 and its input in column 3.
        const int row = i / 2;
        const int c = (i % 2) * 2;
        g->addWidget(new QLabel(caption, page1), row, c);
        if (button) {
            auto *box = new QHBoxLayout;
            box->addWidget(cell, 1);
            box->addWidget(button);
            g->addLayout(box, row, c + 1);
        } else if (column == QStringLiteral("备注信息")) {
            g->addWidget(cell, row, c + 1, 1, 3);
        } else {
            g->addWidget(cell, row, c + 1);
        }
        ++i;
    }
    PageControl1->addTab(page1, QStringLiteral("【基础信息】"));

    auto *page2 = new QWidget(PageControl1);
    auto *p = new QVBoxLayout(page2);
    Image1 = new QLabel(page2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(200, 260);
    // The picture is stretched to the fixed 200 by 260 label, whatever its own proportions.
    Image1->setScaledContents(true);
    SpeedButton2 = FormHelpers::button(page2, "SpeedButton2", QStringLiteral("选择图片"));
    SpeedButton7 = FormHelpers::button(page2, "SpeedButton7", QStringLiteral("取消图片"));
    p->addWidget(Image1);
    p->addLayout(FormHelpers::buttonRow({ SpeedButton2, SpeedButton7 }, {}));
    PageControl1->addTab(page2, QStringLiteral("【图片】"));

    CheckBox2 = new QCheckBox(QStringLiteral("复制当前信息"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BitBtn1 = FormHelpers::button(this, "BitBtn1", QStringLiteral("保存信息(&S)"));
    BitBtn2 = FormHelpers::button(this, "BitBtn2", QStringLiteral("取消退出(&C)"));
    // Push buttons in a dialog are auto-default, so Enter in a line edit could press one of them.
    // With this off, Enter neither saves nor cancels a half-filled form.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto *top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    top->addLayout(FormHelpers::buttonRow({ CheckBox2 }, { BitBtn1, BitBtn2 }));

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmAddYx::SpeedButton1Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmAddYx::SpeedButton4Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmAddYx::SpeedButton3Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmAddYx::SpeedButton2Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmAddYx::SpeedButton7Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmAddYx::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmAddYx::BitBtn2Click);
}

// Runs on showing, after the list has prepared the record. The combo lists are refilled first, so
// that the record's values are set last and remain in the edit boxes.
void TfrmAddYx::FormShow()
{
    for (const QString &c : comboColumns()) {
        auto *box = qobject_cast<QComboBox *>(m_fields.field(c));
        // Refilling may change the edit text, so it is put back. This matters when there is no
        // record; otherwise fromRecord overwrites it.
        const QString keep = box->currentText();
        Tdm::FillComboFromDictionary(box, c, database());
        box->setEditText(keep);
    }
    fromRecord();
    lockCopyCounts({ fieldOf(QStringLiteral("总数量")), fieldOf(QStringLiteral("剩余数量")) });
    const ItemRecord *r = record();
    // A new row starts without a picture; a changed one shows the file named in its 图片 column.
    showPicture(isAddMode() || !r ? QString() : Db::textOf(r->value(QStringLiteral("图片"))));
    // 编号 is on the first page, so it takes the focus just when that page is in front. The tab
    // itself is not switched here.
    if (PageControl1->currentIndex() == 0)
        m_fields.field(QStringLiteral("编号"))->setFocus();
}

// Overwrites every field from the record, so anything typed but not yet passed through toRecord is
// lost. Without a record the fields stay as they are.
void TfrmAddYx::fromRecord()
{
    const ItemRecord *r = record();
    if (!r)
        return;
    for (const QString &column : m_fields.columns())
        setText(column, Db::textOf(r->value(column)));
}

// Writes the fields into the record, not into the database. 入库时间 goes in as a date, or NULL if
// invalid, and everything else as text.
void TfrmAddYx::toRecord()
{
    ItemRecord *r = record();
    if (!r)
        return;
    for (const QString &column : m_fields.columns()) {
        if (column == QStringLiteral("入库时间")) {
            const QDate d = qobject_cast<DateField *>(m_fields.field(column))->date();
            r->setValue(column, d.isValid() ? QVariant(d) : QVariant());
            continue;
        }
        const QString t = text(column);
        // The old value decides what an empty field means. If 导演 was NULL and is still empty, NULL
        // is kept; if it held a name that was then cleared, an empty string is stored.
        const QVariant old = r->value(column);
        // A field left empty that was NULL stays NULL.
        r->setValue(column, t.isEmpty() && (old.isNull() || !old.isValid()) ? QVariant() : QVariant(t));
    }
}

// Shows a file from bookpic, or hides the label if the name is empty or the file is missing or
// unreadable. The name passes through the same safeBaseName as in SpeedButton2Click, so a saved
// picture is found again under the name it was given.
void TfrmAddYx::showPicture(const QString &name)
{
    m_picture = name;
    if (name.isEmpty()) {
        Image1->hide();
        return;
    }
    const QPixmap pix(Home::path(QStringLiteral("bookpic/") + Home::safeBaseName(name)));
    if (pix.isNull()) {
        Image1->hide();
        return;
    }
    Image1->setPixmap(pix);
    Image1->show();
}

// Takes class code and name together from the chosen tree node, so the two fields stay in step.
// Closing the tree without a pick changes nothing.
void TfrmAddYx::SpeedButton1Click()
{
    auto *tree = WindowRegistry::instance().get<TfrmYinXiangType>(QStringLiteral("frmYinXiangType"));
    if (!tree)
        return;
    tree->exec();
    if (!tree->Picked || tree->selectedText().isEmpty())
        return;
    const NodeParts parts = splitNodeText(tree->selectedText());
    setText(QStringLiteral("分类号"), parts.code);
    setText(QStringLiteral("分类名称"), parts.name);
    m_fields.field(QStringLiteral("密级"))->setFocus();
}

void TfrmAddYx::SpeedButton4Click()
{
    auto *p = WindowRegistry::instance().get<Tfrmchubanshe>(QStringLiteral("frmchubanshe"));
    if (!p)
        return;
    // The publisher window is given this dialog's database just when an owner has been set.
    if (owner())
        p->setDatabase(database());
    p->Button1->show();
    p->exec();
    if (!p->Picked)
        return;
    // A pick replaces all three fields, including an ISBN already typed.
    const Publisher chosen = p->current();
    setText(QStringLiteral("出版社名"), chosen.name);
    setText(QStringLiteral("出版地点"), chosen.place);
    setText(QStringLiteral("ISBN"), chosen.isbn);
    m_fields.field(QStringLiteral("商品类型"))->setFocus();
}

// Records the file name without its folder; the file itself is not copied. Cancelling keeps the
// old text.
void TfrmAddYx::SpeedButton3Click()
{
    const QString file = Messages::instance().openFileName(QStringLiteral("选择文件"), QString(), QString());
    if (!file.isEmpty())
        setText(QStringLiteral("路径"), QFileInfo(file).fileName());
}

// Decodes the chosen file, places an encoded copy in bookpic and then records its name. Each
// failure returns before the record is touched, so the row keeps its previous picture name.
void TfrmAddYx::SpeedButton2Click()
{
    const QString file
        = Messages::instance().openFileName(QStringLiteral("选择图片"), Home::path(QStringLiteral("bookpic")),
                                            QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    // The detected format is used again for encoding, so a JPEG is written as a JPEG; PNG is used
    // when none was reported.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull()) {
        Messages::instance().warning(QStringLiteral("图片文件不能读取！"));
        return;
    }
    const QString name = Home::safeBaseName(QFileInfo(file).fileName());
    QDir().mkpath(Home::path(QStringLiteral("bookpic")));
    const QString target = Home::path(QStringLiteral("bookpic/") + name);
    // A picture picked from bookpic itself is already in place. Skipping the write avoids encoding
    // it again, which would cost a JPEG some quality.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // Encoded in memory, then written whole: a full disk leaves no half picture.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QString error;
        // If encoding fails, replace is not called and error stays empty, which selects the
        // shorter message below.
        if (!image.save(&buffer, format.isEmpty() ? "PNG" : format.constData())
            || !FileWrite::replace(target, bytes, &error)) {
            Messages::instance().warning(
                error.isEmpty() ? QStringLiteral("图片保存失败！")
                                : QStringLiteral("图片保存失败：“%1”无法写入（%2）！").arg(target, error));
            return;
        }
    }
    // toRecord does not handle 图片, so the name must go into the record here. It reaches the
    // database with the next successful save.
    if (ItemRecord *r = record())
        r->setValue(QStringLiteral("图片"), name);
    showPicture(name);
}

void TfrmAddYx::SpeedButton7Click()
{
    // This clears the name in the record; the file in bookpic is left alone.
    if (ItemRecord *r = record())
        r->setValue(QStringLiteral("图片"), QString());
    showPicture(QString());
}

// Checks, stores, tells the list, and then closes or starts the next record. Each early return
// leaves the dialog open with the user's input still in the fields.
void TfrmAddYx::BitBtn1Click()
{
    Messages &m = Messages::instance();
    if (text(QStringLiteral("编号")).trimmed().isEmpty()) {
        m.warning(QStringLiteral("请输入编号！"));
        m_fields.field(QStringLiteral("编号"))->setFocus();
        return;
    }
    if (text(QStringLiteral("名称")).trimmed().isEmpty()) {
        m.warning(QStringLiteral("请输入名称！"));
        m_fields.field(QStringLiteral("名称"))->setFocus();
        return;
    }
    // The checks come before toRecord, so refused input does not reach the record.
    if (!m_fields.datesTyped() || !numbersTyped())
        return;
    ItemRecord *r = record();
    if (!r)
        return;
    toRecord();
    // Read once before stored() is called, so the branches after the save follow the mode in which
    // it began.
    const bool adding = isAddMode();
    qint64 id = 0;
    try {
        // An insert passes ID 0 and all values; an update passes the row's ID and just the changed
        // columns.
        id = AudioVisual::store(database(), adding ? 0 : r->id(), adding ? r->values() : r->changes());
    } catch (const DbError &e) {
        // The row stays in the dialog, unsaved, with the reason shown.
        m.error(e.message());
        return;
    }
    // Kept because fromRecord later replaces the field's text, while the copy below still needs
    // the number of the saved row.
    const QString savedNumber = text(QStringLiteral("编号"));
    // The record is marked stored before the list hears of it: the list's rowStored redraws its
    // picture, which it hides while the edit row is being edited.
    r->stored(id);
    if (owner())
        owner()->rowStored(id);
    if (!adding) {
        m.info(QStringLiteral("保存成功！"));
        accept();
        return;
    }
    if (!CheckBox2->isChecked()) {
        if (!m.confirm(QStringLiteral("保存成功！是否继续添加？（Y/N）"), QStringLiteral("提示"),
                       Messages::Icon::Information)) {
            accept();
            return;
        }
        setWindowTitle(QStringLiteral("添加"));
        // beginInsert must come before fromRecord, which would otherwise put the saved row's
        // values back on the form.
        r->beginInsert(AudioVisual::presets(Clock::today()));
        fromRecord();
        showPicture(QString());
        m_fields.field(QStringLiteral("编号"))->setFocus();
        return;
    }
    // With the copy box ticked no question is asked: the next entry opens at once, and the user
    // leaves with the cancel button.
    setWindowTitle(QStringLiteral("添加"));
    QVariantMap next { { QStringLiteral("入库时间"), Clock::today() },
                       { QStringLiteral("在馆状态"), QStringLiteral("在馆") } };
    // The values are read back from the database, not from the form. If that fails, the error is
    // shown and the next record starts with the two values above; the row already saved is
    // unaffected.
    try {
        const QVariantMap saved = AudioVisual::firstWithNumber(database(), savedNumber);
        for (const QString &c : AudioVisual::copyColumns())
            next.insert(c, saved.value(c));
    } catch (const DbError &e) {
        m.error(e.message());
    }
    r->beginInsert(next);
    fromRecord();
    // copyColumns leaves out 图片, so the picture of the saved row must not stay on view.
    showPicture(QString());
    m_fields.field(QStringLiteral("编号"))->setFocus();
}
