// The book dialog's work on its row: loading and storing it, the automatic
// number, the look-ups of its fields, the pickers and the save.
#include "catalogue/books/BookCopies.h"
#include "catalogue/books/BookLookups.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/numbering/BookNumbering.h"
#include "catalogue/numbering/ShelfNumber.h"
#include "catalogue/pickers/FieldPickers.h"
#include "catalogue/pickers/OwnPicker.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookldDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace catalogue;

// ---- the row and the fields ------------------------------------------------

void TfrmAddBook::setValue(const QString &column, const QVariant &value)
{
    // The row is written first, then the picture is redrawn, so a cover copied from another book
    // shows at once.
    NumberedItemDialog::setValue(column, value);
    if (column == QStringLiteral("bookimage"))
        showCover(value);
}

void TfrmAddBook::loadFields()
{
    const ItemRecord *r = record();
    m_fields.load(r);
    // The initials follow the title but keep what was stored.
    if (r)
        DBEdit14->setText(RecordFields::shownText(r->value(QStringLiteral("拼音"))));
}

void TfrmAddBook::storeFields()
{
    m_fields.store(record());
}

void TfrmAddBook::showCover(const QVariant &picture)
{
    QPixmap pixmap;
    // A null value and bytes that do not decode as an image both clear the picture, so the
    // previous book's cover never stays.
    if (!picture.isNull() && pixmap.loadFromData(picture.toByteArray()))
        Image1->setPixmap(pixmap);
    else
        Image1->clear();
}

void TfrmAddBook::FormShow()
{
    NumberedItemDialog::FormShow();
    if (Tdm::exists()) {
        const struct
        {
            QComboBox *combo;
            const char *dictionary;
        } lists[] = { { DBComboBox1, "密级" },     { DBComboBox5, "存放位置" }, { DBComboBox4, "书籍开本" },
                      { DBComboBox2, "所属语种" }, { DBComboBox3, "印刷版面" }, { DBComboBox6, "馆藏地" } };
        for (const auto &l : lists) {
            // Each list has its own try, so a dictionary that cannot be read costs only its own
            // combo box.
            try {
                Tdm::instance().FillComboFromDictionary(l.combo, QString::fromUtf8(l.dictionary));
            } catch (const DbError &e) {
                Messages::instance().error(e.message());
            }
            // Text typed into the box is not added to its list when Enter is pressed.
            l.combo->setInsertPolicy(QComboBox::NoInsert);
        }
    }
    Panel3->setVisible(isAddMode());
    lockCopyCounts({ DBEdit12, DBEdit13 });
    CheckBox2->setChecked(false);
    loadFields();
    // Only a row being edited shows its stored picture; a new row opens without one.
    const ItemRecord *r = record();
    showCover(r && r->state() == ItemRecord::State::Edit ? r->value(QStringLiteral("bookimage"))
                                                         : QVariant());
    Saved = false;
    Edit2->clear();
    Edit12->clear();
    Edit2->setFocus();
}

// ---- number, publisher, class ---------------------------------------------

QString TfrmAddBook::getNum()
{
    return catalogue::getNum(database(), NumberKind::Book);
}

QString TfrmAddBook::getSsh(const QString &classCode)
{
    return catalogue::getSsh(database(), classCode, LoginState::instance().kindCondition(database()));
}

// True means a publisher was found and three columns were set. No match and a database error both
// return false and leave the row as it was. On a match the typed text also becomes 标准ISBN, even
// when it came from the number field.
bool TfrmAddBook::LookupPublisherByIsbn(QLineEdit *field)
{
    const QString typed = field->text();
    std::optional<Publisher> p;
    try {
        p = publisherOfIsbn(database(), typed);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return false;
    }
    if (!p)
        return false;
    setValue(QStringLiteral("出版社名"), p->name);
    setValue(QStringLiteral("出版地点"), p->place);
    setValue(QStringLiteral("标准ISBN"), typed);
    return true;
}

void TfrmAddBook::numberEntered()
{
    // A number may itself be an ISBN, so it is tried as one. publisherKeyOfIsbn takes only texts
    // of 10 or 13 characters, so a number of another length changes nothing.
    if (DBEdit1->text().isEmpty())
        SpeedButton3Click();
    else
        LookupPublisherByIsbn(DBEdit1);
    DBEdit3->setFocus();
}

void TfrmAddBook::isbnEntered()
{
    if (DBEdit3->text().isEmpty()) {
        DBEdit2->setFocus();
        return;
    }
    LookupPublisherByIsbn(DBEdit3);
    // duplicateCheck is false only when the user wanted to copy but cancelled the picker; the
    // focus then stays where it is.
    if (isAddMode() && CheckBox3->isChecked()
        && !duplicateCheck(booksWithIsbn(DBEdit3->text()),
                           QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？"),
                           sameIsbnCopyColumns()))
        return;
    DBEdit2->setFocus();
}

void TfrmAddBook::titleEntered()
{
    if (isAddMode() && CheckBox1->isChecked() && !DBEdit2->text().isEmpty()
        && !duplicateCheck(booksWithTitle(DBEdit2->text()),
                           QStringLiteral("检测到系统中已经存在相同名称的书籍,是否调出相应信息？"),
                           sameTitleCopyColumns()))
        return;
    DBEdit19->setFocus();
}

// The result says whether entry may go on, not whether a duplicate exists. It is true for no
// match, for a declined question, after a copy and also after a database error, so a failing check
// does not hold up the typing.
bool TfrmAddBook::duplicateCheck(const BoundSql &query, const QString &question, const QStringList &columns)
{
    QList<qint64> ids;
    try {
        ids = idsOf(database(), query);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return true;
    }
    if (ids.isEmpty()
        || !Messages::instance().confirm(question, QStringLiteral("提示"), Messages::Icon::Information))
        return true;
    qint64 id = ids.first();
    if (ids.size() > 1) {
        const std::optional<qint64> picked = pickAmong(query);
        if (!picked)
            return false;
        id = *picked;
    }
    copyFromBook(id, columns);
    return true;
}

std::optional<qint64> TfrmAddBook::pickAmong(const BoundSql &query, QWidget *anchor)
{
    auto *p = registryOrOwnPicker<TfrmSelBook>(QStringLiteral("frmSelBook"), this);
    if (!p->setDataSource(database(), query.sql, query.binds))
        return std::nullopt;
    // Puts the picker's top left corner at the bottom left corner of the anchor; without an anchor
    // it is not moved.
    if (anchor)
        p->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    p->exec();
    // The ID is tested for validity because an invalid value would convert to 0 and pass for a
    // real ID.
    if (!p->Picked || !p->value(QStringLiteral("ID")).isValid())
        return std::nullopt;
    return p->value(QStringLiteral("ID")).toLongLong();
}

void TfrmAddBook::copyFromBook(qint64 id, const QStringList &columns)
{
    // All columns are read before the first one is set, so a failing read leaves the row
    // untouched.
    QVariantMap row;
    try {
        row = readBook(database(), id, columns);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    for (const QString &c : columns) {
        // A column the read did not return is skipped, so the new book keeps its own value there.
        if (row.contains(c))
            setValue(c, row.value(c));
    }
}

void TfrmAddBook::fillShelfNumber()
{
    // The class comes from the row, so callers set 中图分类 first, as fillClass does. The new 种次号 then
    // goes into 索书号 together with the class.
    const QString code = text(QStringLiteral("中图分类"));
    const QString ssh = getSsh(code);
    setValue(QStringLiteral("种次号"), ssh);
    setValue(QStringLiteral("索书号"), callNumber(code, ssh));
}

void TfrmAddBook::fillClass(const QString &code, const QString &name)
{
    setValue(QStringLiteral("中图分类"), code);
    setValue(QStringLiteral("分类名称"), name);
    fillShelfNumber();
}

void TfrmAddBook::classEntered()
{
    const QString code = DBEdit6->text();
    if (code.isEmpty()) {
        SpeedButton1Click();
        return;
    }
    try {
        // An unknown code is not an error: what was typed stays, the name and shelf number are
        // left alone, and the focus still moves on.
        if (const std::optional<ClassMatch> m = lookupClass(database(), code))
            fillClass(m->code, m->name);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
    DBEdit7->setFocus();
}

void TfrmAddBook::SpeedButton1Click()
{
    const std::optional<NodeParts> parts = pickClass(this, database());
    if (!parts)
        return;
    fillClass(parts->code, parts->name);
    DBEdit5->setFocus();
}

void TfrmAddBook::sshEntered()
{
    // Here the 种次号 was typed by hand, so only 索书号 is rebuilt; calling fillShelfNumber would
    // replace the typed number.
    setValue(QStringLiteral("索书号"), callNumber(DBEdit6->text(), DBEdit23->text()));
}

void TfrmAddBook::publisherEntered()
{
    if (DBEdit8->text().isEmpty())
        SpeedButton4Click();
    else
        DBEdit4->setFocus();
}

void TfrmAddBook::SpeedButton4Click()
{
    if (takePublisher())
        DBEdit4->setFocus();
}

void TfrmAddBook::SpeedButton11Click()
{
    auto *p = registryOrOwnPicker<TfrmSelBookLd>(QStringLiteral("frmSelBookLd"), this);
    p->setDatabase(database());
    p->exec();
    if (!p->Picked)
        return;
    // The picker returns a book number and not an ID. Several books can share a number, hence the
    // second choice below.
    const BoundSql same = booksWithNumber(p->SelectedNo);
    QList<qint64> ids;
    try {
        ids = idsOf(database(), same);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    if (ids.isEmpty())
        return;
    qint64 id = ids.first();
    if (ids.size() > 1) {
        const std::optional<qint64> picked = pickAmong(same);
        if (!picked)
            return;
        id = *picked;
    }
    // Checked after the modal pickers and before the first write, because values can be set only
    // while the row is being edited.
    const ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    // These two describe the new book and are set apart from the copy, so they stay set even if
    // reading the other book fails.
    setValue(QStringLiteral("入库时间"), Clock::today());
    setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    copyFromBook(id, existingBookCopyColumns());
}

void TfrmAddBook::Button4Click()
{
    if (auto *w = WindowRegistry::instance().get<QDialog>(QStringLiteral("frmFindMorvBook")))
        w->exec();
}

// ---- save and cancel -------------------------------------------------------

bool TfrmAddBook::validNumbers()
{
    // The second check runs only once the first has passed.
    return numbersTyped() && m_copies->countTyped();
}

void TfrmAddBook::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    // The checks stop at the first that fails, and they run before storeFields, so a refused save
    // has not yet moved the typed texts into the row.
    if (!filled(DBEdit1, QStringLiteral("请输入书籍编号！"))
        || !filled(DBEdit2, QStringLiteral("请输入书籍名称！")) || !m_fields.datesTyped() || !validNumbers())
        return;
    storeFields();
    // Remembered here because it is needed again after stored(), when the row's state may no
    // longer tell an addition from an edit.
    const bool adding = r->state() == ItemRecord::State::Insert;
    try {
        if (adding) {
            const CopyPlan plan = m_copies->plan(DBEdit6->text(), DBEdit23->text(), DBEdit22->text());
            // The plan's values for the first book go into the row before r->values() is read, so
            // that book is stored with them. The further copies are passed beside it in the same
            // call, and the record takes the first ID.
            for (auto it = plan.first.cbegin(); it != plan.first.cend(); ++it)
                setValue(it.key(), it.value());
            const QList<qint64> ids = BookStore::storeNewBooks(database(), r->values(), plan.further);
            r->stored(ids.first());
        } else {
            // Only the changed columns are passed on, so the others are not rewritten with what
            // this dialog loaded.
            BookStore::storeEditedBook(database(), r->id(), r->changes());
            r->stored(r->id());
        }
    } catch (const DuplicateNumberError &e) {
        // The focus goes to the number so that another can be typed and the save repeated; the row
        // stays in editing.
        msg.warning(e.message());
        DBEdit1->setFocus();
        return;
    } catch (const DbError &e) {
        // Nothing was stored; the dialog keeps what was typed for a retry.
        msg.error(e.message());
        return;
    }
    // Stays true when the user goes on adding and a later save fails, so it means that at least
    // one save has succeeded since FormShow.
    Saved = true;
    if (adding)
        afterAdd();
    else {
        msg.info(QStringLiteral("书籍资料修改成功！"));
        accept();
    }
}

void TfrmAddBook::afterAdd()
{
    ItemRecord *r = record();
    if (!Messages::instance().confirm(QStringLiteral("书籍资料添加成功！是否继续添加？"),
                                      QStringLiteral("提示"), Messages::Icon::Information)) {
        accept();
        return;
    }
    // The next row is derived from the book just stored, so it must be built before beginInsert
    // replaces those values.
    const QVariantMap next = m_copies->nextRow(r->values());
    r->beginInsert(next);
    // beginInsert changes the record without going through setValue, so the fields and the cover
    // are both refreshed by hand.
    loadFields();
    showCover(next.value(QStringLiteral("bookimage")));
    Edit2->clear();
    Edit12->clear();
    DBEdit1->setFocus();
}
