// The periodical dialog's work: showing and storing the row, the number,
// the pickers, pictures, the ISSN search and the save.
#include "catalogue/items/ItemForm.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/numbering/BookNumbering.h"
#include "catalogue/periodicals/QikanList.h"
#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/pickers/FieldPickers.h"
#include "catalogue/pickers/OwnPicker.h"
#include "catalogue/pickers/selqikanldDlg.h"
#include "catalogue/publishers/chubansheDlg.h"
#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/booktypeslDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/FileWrite.h"
#include "core/Home.h"
#include "core/LoginState.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/TextFunctions.h"
#include "core/WindowRegistry.h"
#include "core/grid/TfrmDaoChu.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace catalogue;

namespace {

// Idle text of Label25. The dialog's constructor spells out the same words, so a change here must
// be made there too. FormShow() and OnIssnSearchDone() put it back, because the running search is
// handed the label.
const QString kWaiting = QStringLiteral("等待搜索......");

// Compares paths first, then contents; sizes are checked before readAll(), so files of different
// length are not read. A file that cannot be opened counts as different, which makes the caller
// refuse it. Two absent files would both have an empty canonical path and compare equal, so call
// this only when one of them is known to exist.
bool sameFile(const QString &a, const QString &b)
{
    if (QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath())
        return true;
    QFile fa(a);
    QFile fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.size() == fb.size()
        && fa.readAll() == fb.readAll();
}

} // namespace

// Must run after m_fields.load(), since it reads the title from DBEdit3. A null record is treated
// like a row without stored initials.
void TfrmAddqikan::keepInitials()
{
    // The fields load in no fixed order: a stored value stays, otherwise the
    // initials follow the title as shown.
    const ItemRecord *r = record();
    const QString stored = r ? RecordFields::shownText(r->value(QStringLiteral("拼音"))) : QString();
    DBEdit14->setText(stored.isEmpty() ? PinyinInitials(DBEdit3->text()) : stored);
}

// Passing an empty name is how callers clear the picture: it fails the first test and hides
// Image1, as does a file that cannot be loaded. Only the base name counts, and it is looked up
// under bookpic/, so a file elsewhere must be copied there first.
void TfrmAddqikan::showPicture(const QString &fileName)
{
    QPixmap pixmap;
    const QString name = Home::safeBaseName(fileName);
    if (!name.isEmpty() && pixmap.load(Home::path(QStringLiteral("bookpic/") + name))) {
        Image1->setPixmap(pixmap);
        Image1->show();
    } else {
        Image1->clear();
        Image1->hide();
    }
}

// The combos are filled before m_fields.load(), so the row's own values are written last. The
// initials and the picture follow the load because they read fields that it sets.
void TfrmAddqikan::FormShow()
{
    NumberedItemDialog::FormShow();
    if (Tdm::exists()) {
        for (const auto &[combo, dictionary] : { std::pair { DBComboBox2, QStringLiteral("所属语种") },
                                                 std::pair { DBComboBox4, QStringLiteral("存放位置") } }) {
            // One try per dictionary: if the first cannot be read, the error is shown and the
            // second combo is still filled.
            try {
                Tdm::FillComboFromDictionary(combo, dictionary, database());
            } catch (const DbError &e) {
                Messages::instance().error(e.message());
            }
        }
    }
    lockCopyCounts({ DBEdit12, DBEdit13 });
    // Carrying values over to the next periodical has to be chosen anew each time the dialog is
    // shown.
    CheckBox1->setChecked(false);
    const ItemRecord *r = record();
    m_fields.load(r);
    keepInitials();
    // Only an existing row brings a picture along; a row being inserted starts without one.
    if (r && r->state() == ItemRecord::State::Edit)
        showPicture(DBEdit17->text());
    else
        showPicture({});
    Label25->setText(kWaiting);
    Edit1->clear();
    DBEdit1->setFocus();
}

// The catalogue:: prefix is needed here and in the two methods below: without it the name would
// resolve to the member itself, not to the shared numbering function.
int TfrmAddqikan::getNumLength()
{
    return catalogue::getNumLength(database(), NumberKind::Periodical);
}

QString TfrmAddqikan::getNum()
{
    return catalogue::getNum(database(), NumberKind::Periodical);
}

// For callers outside the save. BitBtn1Click() does not use it, since storeNewQikan() advances the
// counter together with the insert; calling both would advance it twice.
void TfrmAddqikan::incNum()
{
    catalogue::incNum(database(), NumberKind::Periodical);
}

// Code and name are set as a pair from one node, so they cannot disagree after a pick. A cancelled
// pick leaves both as they were.
void TfrmAddqikan::SpeedButton1Click()
{
    const std::optional<NodeParts> parts = pickClass(this, database());
    if (!parts)
        return;
    setValue(QStringLiteral("中图分类"), parts->code);
    setValue(QStringLiteral("分类名称"), parts->name);
    DBEdit8->setFocus();
}

void TfrmAddqikan::SpeedButton4Click()
{
    if (takePublisher())
        DBEdit10->setFocus();
}

void TfrmAddqikan::SpeedButton2Click()
{
    Messages &msg = Messages::instance();
    const QString chosen = msg.openFileName(QStringLiteral("选择图片"), Home::path(QStringLiteral("bookpic")),
                                            QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"));
    if (chosen.isEmpty())
        return;
    const QString name = Home::safeBaseName(QFileInfo(chosen).fileName());
    const QString target = Home::path(QStringLiteral("bookpic/") + name);
    if (QFileInfo::exists(target)) {
        // Another periodical may show that file: never overwrite it.
        if (!sameFile(chosen, target)) {
            msg.warning(
                QStringLiteral("图片文件夹中已经有另一个同名的图片【%1】，请更换文件名后再选择！").arg(name));
            return;
        }
    } else {
        // Copied whole or not at all: a full disk leaves no half picture.
        QFile in(chosen);
        QString error;
        if (!in.open(QIODevice::ReadOnly))
            error = in.errorString();
        else if (QDir().mkpath(Home::path(QStringLiteral("bookpic"))))
            FileWrite::replace(target, in.readAll(), &error);
        // A failed mkpath() sets no error text, so the target's existence is tested as well as the
        // message.
        if (!error.isEmpty() || !QFileInfo::exists(target)) {
            msg.warning(QStringLiteral("图片【%1】复制失败！%2").arg(name, error));
            return;
        }
    }
    // Reached only when the file is in place, so a failed copy leaves the row's former picture
    // name untouched.
    setValue(QStringLiteral("图片"), name);
    showPicture(name);
}

// Clears the name in the row but leaves the file in bookpic/, where another periodical may still
// use it.
void TfrmAddqikan::SpeedButton5Click()
{
    setValue(QStringLiteral("图片"), QString());
    showPicture({});
}

// Called from another window, by which time the row may have been saved or cancelled; then nothing
// happens. The file must already be under bookpic/, as nothing is copied here.
void TfrmAddqikan::takePicture(const QString &fileName)
{
    const ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    setValue(QStringLiteral("图片"), Home::safeBaseName(fileName));
    showPicture(fileName);
}

void TfrmAddqikan::SpeedButton6Click()
{
    if (DBEdit1->text().isEmpty()) {
        Messages::instance().info(QStringLiteral("请先输入期刊编号！"));
        DBEdit1->setFocus();
        return;
    }
    // The camera window registers this command when it is there.
    WindowRegistry::instance().run(QStringLiteral("frmAddqikan.camera"));
}

void TfrmAddqikan::SpeedButton13Click()
{
    WindowRegistry::instance().run(QStringLiteral("frmAddqikan.secondCatalogue"));
}

// Reads the whole source row before touching the form, so a database error or an unknown number
// (id 0) leaves the fields unchanged.
void TfrmAddqikan::SpeedButton11Click()
{
    auto *p = registryOrOwnPicker<TfrmSelQikanLd>(QStringLiteral("frmSelQikanLd"), this);
    p->setDatabase(database());
    p->exec();
    if (!p->Picked)
        return;
    QVariantMap row;
    try {
        const qint64 id = qikanIdOfNumber(database(), p->SelectedNo);
        if (id == 0)
            return;
        row = readRow(database(), qikanTable(), id, existingQikanCopyColumns());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    // Looked up after exec(), because the picker runs its own event loop and the row may have
    // stopped being edited meanwhile.
    const ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    for (const QString &c : existingQikanCopyColumns())
        setValue(c, row.value(c));
    // The copy is a new periodical on the shelf, whatever the source's loans.
    setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    // Comes after the loop so that it wins over a copied value. A source with 5 copies, 2 of them
    // left, gives the new periodical 5 left.
    setValue(QStringLiteral("馆内剩余"), row.value(QStringLiteral("馆藏总量")));
}

// ---- ISSN search -----------------------------------------------------------

void TfrmAddqikan::SpeedButton7Click()
{
    Messages &msg = Messages::instance();
    const QString issn = Edit1->text().trimmed();
    if (issn.isEmpty()) {
        msg.warning(QStringLiteral("请输入ISSN号！"));
        Edit1->setFocus();
        return;
    }
    // Only the length is tested, and hyphens count: 5 characters are refused, 6 go through.
    if (issn.size() <= 5) {
        msg.warning(QStringLiteral("请输入正确的ISSN号码！"));
        Edit1->setFocus();
        return;
    }
    // 8 is the Bib-1 use attribute for ISSN. The outcome is handled in OnIssnSearchDone(), which
    // also releases the wait window held by m_wait.
    ItemForm::startZ3950(
        m_wait, this, QStringLiteral("系统正在搜索期刊信息，请稍后......"),
        Z3950Search::attributeQuery(8, issn), Label25, 3,
        [this](Z3950Search::Outcome outcome, const QString &error) { OnIssnSearchDone(outcome, error); });
}

// Ends the wait first, then checks that the form can still take a result, and only then reports or
// fills in.
void TfrmAddqikan::OnIssnSearchDone(Z3950Search::Outcome outcome, const QString &error)
{
    Messages &msg = Messages::instance();
    Z3950Search *search = Z3950Search::instance();
    const ItemRecord *r = record();
    // A Found outcome without records counts as not found and ends in the default case below, with
    // the "no match" message.
    const bool found = outcome == Z3950Search::Outcome::Found && search && search->recordCount() > 0;
    if (found && m_wait) {
        m_wait->setPosition(100);
        m_wait->setText(QStringLiteral("搜索完成......"));
    }
    // Released before the early return and before any message or choice; otherwise the wait window
    // would outlive a search whose dialog was closed.
    m_wait.reset();
    // The user may have closed the dialog or ended the edit while the search ran; its result must
    // not be written into another row.
    if (!r || !r->isEditing() || !isVisible())
        return;
    Label25->setText(kWaiting);
    if (!found) {
        switch (outcome) {
        case Z3950Search::Outcome::ConnectFailed:
        case Z3950Search::Outcome::SearchFailed:
        case Z3950Search::Outcome::Busy:
            msg.warning(error.isEmpty() ? QStringLiteral("连接Z39.50服务器失败！")
                                        : QStringLiteral("连接Z39.50服务器失败！%1").arg(error));
            break;
        default:
            msg.info(QStringLiteral("未找到匹配记录！"));
            break;
        }
        return;
    }
    const QStringList row = search->choose();
    if (row.isEmpty())
        return;
    // Column 0 of the row is the title, so the numbered fields start one later: sub(17) reads
    // row[18]. QStringList::value() gives an empty string past the end, so a short row blanks
    // fields instead of failing.
    const auto sub = [&row](int k) { return row.value(k + 1); };
    setValue(QStringLiteral("标准ISSN"), sub(17));
    setValue(QStringLiteral("期刊名称"), row.value(0));
    setValue(QStringLiteral("出版社名"), sub(0));
    setValue(QStringLiteral("主编信息"), sub(1));
    setValue(QStringLiteral("出版地点"), sub(19));
    // An absent price becomes 0; the other fields take over an empty value as it is, replacing
    // what was typed.
    setValue(QStringLiteral("期刊价格"), sub(18).isEmpty() ? QStringLiteral("0") : sub(18));
    setValue(QStringLiteral("期刊页数"), sub(5));
    setValue(QStringLiteral("期刊开本"), sub(6));
    setValue(QStringLiteral("所属语种"), sub(7));
    setValue(QStringLiteral("中图分类"), sub(9));
    setValue(QStringLiteral("分类名称"), sub(10));
    setValue(QStringLiteral("备注信息"), sub(21));
    setValue(QStringLiteral("期刊刊期"), sub(20));
    setValue(QStringLiteral("配送物品"), sub(15).trimmed());
    // The search text is cleared only once a record was taken. After a failure or a cancelled
    // choice it stays for another try.
    Edit1->clear();
    DBEdit1->setFocus();
}

// ---- save and cancel -------------------------------------------------------

void TfrmAddqikan::BitBtn1Click()
{
    Messages &msg = Messages::instance();
    ItemRecord *r = record();
    if (!r || !r->isEditing())
        return;
    // The checks stop at the first failure, so the user gets one complaint at a time and the
    // record is not yet touched.
    if (!filled(DBEdit1, QStringLiteral("请输入期刊编号！"))
        || !filled(DBEdit3, QStringLiteral("请输入期刊名称！")) || !m_fields.datesTyped() || !numbersTyped())
        return;
    // Taken from the form now, because beginInsert() and load() further down replace what the
    // fields show.
    QVariantMap remembered;
    for (const QString &c : rememberedQikanColumns())
        remembered.insert(c, m_fields.text(c));
    m_fields.store(r);
    // Separate from the record's state: the state chooses insert or update, while the add mode
    // decides on the number advance and on the offer to continue.
    const bool adding = isAddMode();
    try {
        if (r->state() == ItemRecord::State::Insert) {
            // An edit of an empty list stores its blank row without a number advance.
            const qint64 id = adding ? storeNewQikan(database(), r->values())
                                     : RowStore::insertRow(database(), qikanTable(), r->values());
            // Called only after the database accepted the row. On an error this is skipped and the
            // dialog stays open, so the user can correct the entry and save again.
            r->stored(id);
        } else {
            storeEditedQikan(database(), r->id(), r->changes());
            r->stored(r->id());
        }
    } catch (const DbError &e) {
        msg.warning(e.message());
        DBEdit1->setFocus();
        return;
    }
    if (!adding) {
        msg.info(QStringLiteral("期刊资料修改成功！"));
        accept();
        return;
    }
    if (!msg.confirm(QStringLiteral("期刊资料添加成功！是否继续添加？"), QStringLiteral("提示"),
                     Messages::Icon::Information)) {
        accept();
        return;
    }
    // Presets go in first and insert() replaces equal keys, so with the box ticked the previous
    // periodical's value wins over a preset.
    QVariantMap next = newQikanPresets(Clock::today());
    if (CheckBox1->isChecked()) {
        for (auto it = remembered.cbegin(); it != remembered.cend(); ++it)
            next.insert(it.key(), it.value());
    }
    // The same record object is reused for the next row. Since it is in insert state and the
    // caption is unchanged, the next save takes the adding path again.
    r->beginInsert(next);
    m_fields.load(r);
    keepInitials();
    showPicture({});
    DBEdit1->setFocus();
}
