// The book dialog's outside sources: the ISBN chain (own books, the
// pre-catalogue, the catalogue server, Z39.50), the title search and the
// upload of what Z39.50 found to the catalogue server.
#include "catalogue/books/BookLookups.h"
#include "catalogue/books/IsbnLookup.h"
#include "catalogue/books/addbookDlg.h"
#include "catalogue/items/ItemForm.h"
#include "catalogue/pickers/OwnPicker.h"
#include "catalogue/pickers/selbookDlg.h"
#include "catalogue/pickers/selbookycDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "core/grid/TfrmDaoChu.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace catalogue;

namespace {

// Looks up a book by ISBN or title and fills the dialog's fields from the source that answers.
// SpeedButton8Click tries the local tables, then goes on to Button8Click for the catalogue server
// or Button9Click for Z39.50; Button8Click itself falls back to Button9Click. The Z39.50 searches
// finish later in OnBookSearchDone, so m_wait marks a search as running and m_titleSearch and
// m_searchedIsbn carry its kind and number across the gap. A successful fill from outside the own
// books applies the values, then derives the shelf numbers, then clears the ISBN box.
const QString kWaiting = QStringLiteral("等待搜索......");

} // namespace

// The flag decides, not the validity of m_server: a closed or invalid connection that was set on
// purpose is returned as it is and does not fall back to ADOConnection3. With no Tdm either, the
// result is an invalid QSqlDatabase.
QSqlDatabase TfrmAddBook::catalogueServer() const
{
    if (m_serverSet)
        return m_server;
    return Tdm::exists() ? Tdm::instance().ADOConnection3() : QSqlDatabase();
}

void TfrmAddBook::setCatalogueServer(const QSqlDatabase &server)
{
    m_server = server;
    m_serverSet = true;
}

// Both the look-up and the uploads test this first, so an unset or closed server merely skips
// their step.
bool TfrmAddBook::catalogueServerOpen() const
{
    const QSqlDatabase server = catalogueServer();
    return server.isValid() && server.isOpen();
}

// Reads 中图分类 back from the form, so the class must be filled in before this runs. With class TP312
// and a 种次号 of 5, the 索书号 becomes TP312/5.
void TfrmAddBook::fillShelfNumber()
{
    const QString code = text(QStringLiteral("中图分类"));
    const QString ssh = getSsh(code);
    setValue(QStringLiteral("种次号"), ssh);
    setValue(QStringLiteral("索书号"), code + QLatin1Char('/') + ssh);
}

// Last step of a successful fill. It empties Edit2, so whatever still needs the typed ISBN must
// read it earlier.
void TfrmAddBook::filledFromIsbn()
{
    Edit2->clear();
    DBEdit1->setFocus();
}

void TfrmAddBook::SpeedButton8Click()
{
    Messages &msg = Messages::instance();
    const QString t = Edit2->text().trimmed();
    // Counts characters after trimming, hyphens included: 9 are refused, 10 or more go on, so a
    // 10-digit ISBN is searched too.
    if (t.size() <= 9) {
        msg.warning(QStringLiteral("请输入13位ISBN号，不需要横线！"));
        Edit2->setFocus();
        return;
    }
    if (m_wait)
        return; // a search is running
    // Set before the sources are tried, so it holds the typed number whichever of them answers; a
    // title search may replace it in OnBookSearchDone.
    LastIsbn = t;

    // Own books.
    const BoundSql own = booksWithIsbn(t);
    QList<qint64> ids;
    try {
        ids = idsOf(database(), own);
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // Answering no does not end the look-up: the chain goes on to the pre-catalogue or the
    // servers, and the book is entered as new data.
    if (!ids.isEmpty()
        && msg.confirm(QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？"),
                       QStringLiteral("提示"), Messages::Icon::Information)) {
        qint64 id = ids.first();
        if (ids.size() > 1) {
            // Several books share the ISBN, so the user picks one. Cancelling ends the whole
            // look-up instead of moving on to the next source.
            const std::optional<qint64> picked = pickAmong(own, Edit2);
            if (!picked)
                return;
            id = *picked;
        }
        copyFromBook(id, ownBookCopyColumns());
        filledFromIsbn();
        return;
    }

    // Pre-catalogue.
    if (CheckBox8->isChecked()) {
        const BoundSql pre = preCatalogueWithIsbn(t);
        try {
            ids = idsOf(database(), pre);
        } catch (const DbError &e) {
            msg.error(e.message());
            return;
        }
        if (!ids.isEmpty()) {
            qint64 id = ids.first();
            if (ids.size() > 1) {
                const std::optional<qint64> picked = pickAmong(pre, Edit2);
                if (!picked)
                    return;
                id = *picked;
            }
            QVariantMap row;
            try {
                row = readPreCatalogue(database(), id);
            } catch (const DbError &e) {
                msg.error(e.message());
                return;
            }
            setValue(QStringLiteral("标准ISBN"), Edit2->text());
            applyValues(row);
            // Has to follow applyValues, because the numbers are built from the class that the row
            // brings.
            fillShelfNumber();
            filledFromIsbn();
            return;
        }
    }

    DBEdit1->setFocus();
    // RadioButton3 goes straight to Z39.50; otherwise the catalogue server is asked first.
    if (RadioButton3->isChecked())
        Button9Click();
    else
        Button8Click();
}

// Asks the catalogue server within this call, under a local notice instead of m_wait. A closed
// server, a failed query and an empty result lead alike to Button9Click, and the local notice is
// released before that search puts up its own.
void TfrmAddBook::Button8Click()
{
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->setText(QStringLiteral("系统正在连接到服务器1搜索，请稍后......"));
    wait->setMaximum(100);
    wait->setPosition(10);
    wait->show();
    if (!catalogueServerOpen()) {
        wait.reset();
        Button9Click();
        return;
    }
    QList<QVariantMap> rows;
    try {
        rows = catalogueServerBooks(catalogueServer(), Edit2->text());
    } catch (const DbError &) {
        rows.clear(); // a failing server falls through to Z39.50
    }
    if (rows.isEmpty()) {
        wait.reset();
        Button9Click();
        return;
    }
    wait->setPosition(100);
    wait->setText(QStringLiteral("搜索完成......"));
    wait.reset();
    QVariantMap chosen = rows.first();
    if (rows.size() > 1) {
        auto *p = registryOrOwnPicker<TfrmSelBookYc>(QStringLiteral("frmSelBookYc"), this);
        QStringList select;
        for (const QString &c : bookInfoColumns())
            select.append(Dialect::quote(c));
        // The picker runs its own query on the server for the same ISBN; its id is then matched
        // against the rows already read, which hold the values to be applied.
        if (!p->setDataSource(catalogueServer(),
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                  .arg(select.join(QLatin1String(", ")),
                                       Dialect::quote(QStringLiteral("bookinfo")),
                                       Dialect().equalsIgnoreCase(Dialect::quote(QStringLiteral("IsbnNo"))),
                                       Dialect::quote(QStringLiteral("id"))),
                              { serverIsbn(Edit2->text()) }))
            return;
        p->exec();
        if (!p->Picked)
            return;
        const QVariant id = p->value(QStringLiteral("id"));
        for (const QVariantMap &row : std::as_const(rows)) {
            if (row.value(QStringLiteral("id")) == id)
                chosen = row;
        }
    }
    applyValues(bookFromBookInfo(chosen));
    fillShelfNumber();
    Button1Click();
    filledFromIsbn();
}

void TfrmAddBook::Button9Click()
{
    if (m_wait)
        return; // a search is running
    // Tells OnBookSearchDone that an ISBN was searched, so a miss may be reported to the server.
    m_titleSearch = false;
    // The box stays editable while the search runs.
    m_searchedIsbn = Edit2->text().trimmed();
    // In the Bib-1 attribute set of Z39.50, use attribute 7 is the ISBN; the title search passes 4
    // for the title.
    startZ3950(QStringLiteral("系统正在连接到服务器2搜索，请稍后......"),
               Z3950Search::attributeQuery(7, m_searchedIsbn), 30);
}

void TfrmAddBook::SpeedButton16Click()
{
    Messages &msg = Messages::instance();
    const QString s = Edit12->text().trimmed();
    if (s.isEmpty()) {
        msg.warning(QStringLiteral("请输入书名！"));
        Edit12->setFocus();
        return;
    }
    // Measured in GBK bytes, where a Chinese character takes two: one character (2 bytes) or "ABC"
    // (3) is too short, two characters (4) or "ABCD" pass.
    if (Gbk::encode(s).size() <= 3) {
        msg.warning(QStringLiteral("书名太短！"));
        Edit12->setFocus();
        return;
    }
    if (m_wait)
        return; // a search is running
    m_titleSearch = true;
    startZ3950(QStringLiteral("系统正在按书名搜索，请稍后......"), Z3950Search::attributeQuery(4, s), 5);
}

void TfrmAddBook::startZ3950(const QString &waitText, const QString &query, int maxRecords)
{
    ItemForm::startZ3950(m_wait, this, waitText, query, Label43, maxRecords,
                         [this](Z3950Search::Outcome outcome, const QString &error) {
                             OnBookSearchDone(outcome, error);
                         });
}

// Completion of both searches. The notice is released before the check for a closed dialog,
// because a m_wait left set would make the next search return at once.
void TfrmAddBook::OnBookSearchDone(Z3950Search::Outcome outcome, const QString &error)
{
    Messages &msg = Messages::instance();
    Z3950Search *search = Z3950Search::instance();
    const bool found = outcome == Z3950Search::Outcome::Found && search && search->recordCount() > 0;
    if (m_wait) {
        m_wait->setPosition(100);
        m_wait->setText(QStringLiteral("搜索完成......"));
    }
    m_wait.reset();
    // The dialog closed meanwhile: the search changes nothing.
    const ItemRecord *r = record();
    if (!r || !r->isEditing() || !isVisible())
        return;

    if (found) {
        // Runs before the choice, so the found records go to the server even when the user then
        // picks none.
        uploadSearchResult();
        const QStringList row = search->choose();
        Label43->setText(kWaiting);
        // Nothing was picked: the fields and the typed ISBN stay as they were.
        if (row.isEmpty())
            return;
        applyValues(bookFromPickRow(row));
        fillShelfNumber();
        // A title search names the cover after the record it found.
        if (m_titleSearch) {
            // QStringList::value gives an empty string for a row that is too short, and LastIsbn
            // then keeps its earlier value.
            const QString isbn = serverIsbn(row.value(17));
            if (!isbn.isEmpty())
                LastIsbn = isbn;
        }
        Button1Click();
        filledFromIsbn();
        return;
    }

    Label43->setText(kWaiting);
    if (outcome != Z3950Search::Outcome::NoRecords) {
        // No answer is not "not found": nothing goes to NotFind.
        msg.warning(error.isEmpty() ? QStringLiteral("连接Z39.50服务器失败！")
                                    : QStringLiteral("连接Z39.50服务器失败！%1").arg(error));
        return;
    }
    bool uploaded = false;
    // Title searches are left out because m_searchedIsbn belongs to an ISBN search. The result of
    // recordNotFound decides which of the two messages appears.
    if (!m_titleSearch && catalogueServerOpen())
        uploaded = recordNotFound(catalogueServer(), m_searchedIsbn, Clock::now());
    msg.info(uploaded
                 ? QStringLiteral("未找到匹配记录！系统已经上传ISBN号到服务器，请2个工作日后在重新搜索！")
                 : QStringLiteral("未找到匹配记录！"));
}

// Sends the records one per call, so the notice can advance and the loop can stop at a row that is
// not accepted. The notice is optional here: without one the upload still runs.
void TfrmAddBook::uploadSearchResult()
{
    Z3950Search *search = Z3950Search::instance();
    if (!search || !catalogueServerOpen())
        return;
    const QList<QStringList> rows = search->records();
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (wait) {
        wait->setText(QStringLiteral("已经找到数据正在下载，请稍后......"));
        wait->setMaximum(int(rows.size()));
        wait->show();
    }
    int position = 0;
    for (const QStringList &row : rows) {
        if (wait)
            wait->setPosition(++position);
        if (uploadFound(catalogueServer(), { row }) != 1)
            break; // the first refused row ends the upload
    }
    if (wait) {
        wait->setPosition(int(rows.size()));
        wait->setText(QStringLiteral("下载完成......"));
    }
}
