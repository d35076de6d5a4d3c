/*
 * Looks up a book's data in one source after another and puts what it finds into the dialog's row.
 * searchIsbn tries the own books, then the pre-catalogue if ticked, then hands over to
 * searchServer or, with the backup server chosen, directly to searchZ3950. searchServer itself
 * falls through to searchZ3950 when the server is closed, fails or has no match. A Z39.50 search
 * ends in searchDone, which learns from m_titleSearch and m_searchedIsbn what was asked. While
 * m_wait is set a search is running, and the entry points that check it refuse to start another.
 */
#include "catalogue/books/IsbnChain.h"

#include "catalogue/books/BookLookups.h"
#include "catalogue/books/IsbnLookup.h"
#include "catalogue/items/ItemRecord.h"
#include "catalogue/items/ItemForm.h"
#include "catalogue/items/NumberedItemDialog.h"
#include "catalogue/pickers/OwnPicker.h"
#include "catalogue/pickers/selbookycDlg.h"
#include "core/Clock.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Gbk.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/grid/TfrmDaoChu.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace catalogue {

namespace {

const QString kWaiting = QStringLiteral("等待搜索......");

} // namespace

IsbnChain::IsbnChain(NumberedItemDialog &dialog, const Fields &fields, Dialog hooks, QString &lastIsbn)
    : m_dialog(dialog), m_fields(fields), m_hooks(std::move(hooks)), m_lastIsbn(lastIsbn)
{ }

IsbnChain::~IsbnChain() = default;

QSqlDatabase IsbnChain::catalogueServer() const
{
    // The flag is separate from the connection's validity, so setting an invalid connection means
    // "no server" and does not fall back to Tdm.
    if (m_serverSet)
        return m_server;
    return Tdm::exists() ? Tdm::instance().ADOConnection3() : QSqlDatabase();
}

void IsbnChain::setCatalogueServer(const QSqlDatabase &server)
{
    m_server = server;
    m_serverSet = true;
}

bool IsbnChain::catalogueServerOpen() const
{
    const QSqlDatabase server = catalogueServer();
    return server.isValid() && server.isOpen();
}

void IsbnChain::filled()
{
    // This empties the ISBN box, so whatever still needs the typed text, such as the server query
    // or the row's 标准ISBN, must read it before this call.
    m_fields.isbn->clear();
    m_dialog.DBEdit1->setFocus();
}

void IsbnChain::searchIsbn()
{
    Messages &msg = Messages::instance();
    QLineEdit *box = m_fields.isbn;
    const QString t = box->text().trimmed();
    // The length is taken after trimming and includes hyphens: 9 characters are refused, 10 go on.
    if (t.size() <= 9) {
        msg.warning(QStringLiteral("请输入13位ISBN号，不需要横线！"));
        box->setFocus();
        return;
    }
    if (m_wait)
        return; // a search is running
    // Set before any source is asked, because the cover fetched after a later hit is named by it.
    m_lastIsbn = t;
    const QSqlDatabase db = m_dialog.database();

    // Own books.
    const BoundSql own = booksWithIsbn(t);
    QList<qint64> ids;
    try {
        ids = idsOf(db, own);
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    // Declining the question does not end the search; it goes on to the pre-catalogue and the
    // servers. Cancelling the picker below does end it.
    if (!ids.isEmpty()
        && msg.confirm(QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？"),
                       QStringLiteral("提示"), Messages::Icon::Information)) {
        qint64 id = ids.first();
        if (ids.size() > 1) {
            const std::optional<qint64> picked = m_hooks.pickBook(own, box);
            if (!picked)
                return;
            id = *picked;
        }
        m_hooks.copyBook(id, ownBookCopyColumns());
        filled();
        return;
    }

    // Pre-catalogue.
    if (m_fields.preCatalogue->isChecked()) {
        const BoundSql pre = preCatalogueWithIsbn(t);
        try {
            ids = idsOf(db, pre);
        } catch (const DbError &e) {
            msg.error(e.message());
            return;
        }
        // A pre-catalogue hit is taken without a question, and no hit falls through to the
        // servers.
        if (!ids.isEmpty()) {
            qint64 id = ids.first();
            if (ids.size() > 1) {
                const std::optional<qint64> picked = m_hooks.pickBook(pre, box);
                if (!picked)
                    return;
                id = *picked;
            }
            QVariantMap row;
            try {
                row = readPreCatalogue(db, id);
            } catch (const DbError &e) {
                msg.error(e.message());
                return;
            }
            // readPreCatalogue does not return 标准ISBN, so the typed text is applied separately.
            // The row has to be in place before fillShelfNumber, which derives its numbers from
            // 中图分类.
            m_dialog.applyValues({ { QStringLiteral("标准ISBN"), box->text() } });
            m_dialog.applyValues(row);
            m_hooks.fillShelfNumber();
            filled();
            return;
        }
    }

    m_dialog.DBEdit1->setFocus();
    if (m_fields.backupServer->isChecked())
        searchZ3950();
    else
        searchServer();
}

void IsbnChain::searchServer()
{
    std::unique_ptr<TfrmDaoChu> wait = TfrmDaoChu::begin();
    if (!wait)
        return;
    wait->setText(QStringLiteral("系统正在连接到服务器1搜索，请稍后......"));
    wait->setMaximum(100);
    wait->setPosition(10);
    wait->show();
    if (!catalogueServerOpen()) {
        // This wait window is released first because the Z39.50 search brings its own in m_wait.
        wait.reset();
        searchZ3950();
        return;
    }
    QList<QVariantMap> rows;
    try {
        rows = catalogueServerBooks(catalogueServer(), m_fields.isbn->text());
    } catch (const DbError &) {
        rows.clear(); // a failing server falls through to Z39.50
    }
    if (rows.isEmpty()) {
        wait.reset();
        searchZ3950();
        return;
    }
    wait->setPosition(100);
    wait->setText(QStringLiteral("搜索完成......"));
    wait.reset();
    QVariantMap chosen = rows.first();
    if (rows.size() > 1) {
        auto *p = registryOrOwnPicker<TfrmSelBookYc>(QStringLiteral("frmSelBookYc"), &m_dialog);
        QStringList select;
        for (const QString &c : bookInfoColumns())
            select.append(Dialect::quote(c));
        // The picker repeats the columns, condition and order of catalogueServerBooks, so what the
        // user sees corresponds to the rows already read. Only the id comes back from it.
        if (!p->setDataSource(catalogueServer(),
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                  .arg(select.join(QLatin1String(", ")),
                                       Dialect::quote(QStringLiteral("bookinfo")),
                                       Dialect().equalsIgnoreCase(Dialect::quote(QStringLiteral("IsbnNo"))),
                                       Dialect::quote(QStringLiteral("id"))),
                              { serverIsbn(m_fields.isbn->text()) }))
            return;
        p->exec();
        if (!p->Picked)
            return;
        const QVariant id = p->value(QStringLiteral("id"));
        // The full row is found again by id. If none matches, chosen stays the first row.
        for (const QVariantMap &row : std::as_const(rows)) {
            if (row.value(QStringLiteral("id")) == id)
                chosen = row;
        }
    }
    // The order matters: the class must be in the row before the shelf number is computed, and
    // filled comes last because it empties the ISBN box.
    m_dialog.applyValues(bookFromBookInfo(chosen));
    m_hooks.fillShelfNumber();
    m_hooks.fetchCover();
    filled();
}

void IsbnChain::searchZ3950()
{
    if (m_wait)
        return; // a search is running
    // Both fields are set before the start because searchDone reads them when the search
    // completes.
    m_titleSearch = false;
    // The box stays editable while the search runs.
    m_searchedIsbn = m_fields.isbn->text().trimmed();
    startZ3950(QStringLiteral("系统正在连接到服务器2搜索，请稍后......"),
               Z3950Search::attributeQuery(7, m_searchedIsbn), 30);
}

void IsbnChain::searchTitle()
{
    Messages &msg = Messages::instance();
    const QString s = m_fields.title->text().trimmed();
    if (s.isEmpty()) {
        msg.warning(QStringLiteral("请输入书名！"));
        m_fields.title->setFocus();
        return;
    }
    // GBK takes one byte for an ASCII character and two for a Chinese one. A single Chinese
    // character (2 bytes) or "C++" (3) is refused, while two Chinese characters (4) pass.
    if (Gbk::encode(s).size() <= 3) {
        msg.warning(QStringLiteral("书名太短！"));
        m_fields.title->setFocus();
        return;
    }
    if (m_wait)
        return; // a search is running
    m_titleSearch = true;
    startZ3950(QStringLiteral("系统正在按书名搜索，请稍后......"), Z3950Search::attributeQuery(4, s), 5);
}

void IsbnChain::startZ3950(const QString &waitText, const QString &query, int maxRecords)
{
    // The callback captures this, so the chain must outlive a running search. m_wait is handed
    // over to hold the wait window until searchDone resets it.
    ItemForm::startZ3950(
        m_wait, &m_dialog, waitText, query, m_fields.status, maxRecords,
        [this](Z3950Search::Outcome outcome, const QString &error) { searchDone(outcome, error); });
}

void IsbnChain::searchDone(Z3950Search::Outcome outcome, const QString &error)
{
    Messages &msg = Messages::instance();
    Z3950Search *search = Z3950Search::instance();
    const bool found = outcome == Z3950Search::Outcome::Found && search && search->recordCount() > 0;
    if (m_wait) {
        m_wait->setPosition(100);
        m_wait->setText(QStringLiteral("搜索完成......"));
    }
    // Released before the checks below, so that a new search can start even when this result is
    // dropped.
    m_wait.reset();
    // The dialog closed meanwhile: the search changes nothing.
    const auto *r = m_dialog.record();
    if (!r || !r->isEditing() || !m_dialog.isVisible())
        return;

    if (found) {
        // The upload comes before the choice, so the found records go to the server even if the
        // user then picks none.
        uploadSearchResult();
        const QStringList row = search->choose();
        m_fields.status->setText(kWaiting);
        if (row.isEmpty())
            return;
        m_dialog.applyValues(bookFromPickRow(row));
        m_hooks.fillShelfNumber();
        // A title search names the cover after the record it found.
        if (m_titleSearch) {
            // Index 17 is the 标准ISBN of a pick row: the caption sits at 0, so sub-item 16 is at
            // 17. A record without an ISBN leaves the previous m_lastIsbn in place.
            const QString isbn = serverIsbn(row.value(17));
            if (!isbn.isEmpty())
                m_lastIsbn = isbn;
        }
        m_hooks.fetchCover();
        filled();
        return;
    }

    m_fields.status->setText(kWaiting);
    if (outcome != Z3950Search::Outcome::NoRecords) {
        // No answer is not "not found": nothing goes to NotFind.
        msg.warning(error.isEmpty() ? QStringLiteral("连接Z39.50服务器失败！")
                                    : QStringLiteral("连接Z39.50服务器失败！%1").arg(error));
        return;
    }
    bool uploaded = false;
    // Title searches have no ISBN to record. The ISBN that was searched is sent, not the box's
    // present text, which may have been edited meanwhile. The message speaks of an upload only if
    // the insert succeeded.
    if (!m_titleSearch && catalogueServerOpen())
        uploaded = recordNotFound(catalogueServer(), m_searchedIsbn, Clock::now());
    msg.info(uploaded
                 ? QStringLiteral("未找到匹配记录！系统已经上传ISBN号到服务器，请2个工作日后在重新搜索！")
                 : QStringLiteral("未找到匹配记录！"));
}

void IsbnChain::uploadSearchResult()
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
        // One row goes in per call so that the bar can advance between inserts; a result other
        // than 1 means the server refused the row.
        if (uploadFound(catalogueServer(), { row }) != 1)
            break; // the first refused row ends the upload
    }
    if (wait) {
        // The bar is set to its end here because a refused row leaves the loop early.
        wait->setPosition(int(rows.size()));
        wait->setText(QStringLiteral("下载完成......"));
    }
}

} // namespace catalogue
