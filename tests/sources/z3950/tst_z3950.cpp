/*
 * Runs TQueryThread searches against a local yaz-ztest server and checks the outcome, the progress
 * texts and the rows that reach the pick list. search() builds a worker and connects its signals
 * to a SearchRun; waitFor() spins the event loop until the worker has completed once and been
 * deleted. The server lives for the whole run, while label, progress bar and pick list are new for
 * each test. The last test needs no server and converts record bytes directly.
 */
#include <QtTest>

#include "core/Gbk.h"
#include "core/WindowRegistry.h"
#include "core/Z3950Search.h"
#include "sources/marc/MarcRecord.h"
#include "sources/RegisterSources.h"
#include "sources/z3950/SelWebBookDlg.h"
#include "sources/z3950/Z3950QueryThread.h"
#include "support/MarcBuilder.h"
#include "support/Waits.h"
#include "support/ZtestServer.h"

#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>

using namespace sources;
using testsupport::marcFixture;
using Outcome = TQueryThread::Outcome;

namespace {

// The worker puts this in front of its progress texts, so the expected strings are built from it,
// for example "正在搜索:" followed by "5 / 25".
const QString kDisplay = QStringLiteral("正在搜索:");

// What one search did, seen from the main thread.
struct SearchRun
{
    // Becomes null by itself when the worker is deleted. Nothing here deletes a worker, so this is
    // how the tests see that it has gone.
    QPointer<TQueryThread> worker;
    QStringList texts;
    // A list and not a single value, so that a second completion would show.
    QList<Outcome> completions;
    // -1 means that no completion arrived, as distinct from a search that found 0.
    int hits = -1;
    int records = -1;
    QString error;
};

// At namespace scope because a Qt message handler is a plain function and cannot carry a pointer
// to the test object.
QStringList capturedMessages;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages.append(message);
}

} // namespace

class TestZ3950 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fetchesAtMostTheMaximum();
    void nothingFound();
    void nobodyListening();
    void silentServerTimesOut();
    void oneSearchAtATime();
    void passwordNeverShown();
    void emptyUserSendsNeitherUserNorPassword();
    void quotedTermsAreEscaped();
    void invalidQueryIsASearchFailure();
    void fillsTheRegisteredPickList();
    void utf8RecordsBecomeGbk();

private:
    // The returned run stays owned by m_runs and is valid until cleanup. An empty port means that
    // of the test server.
    SearchRun *search(const QString &query, int maxRecords, const QString &user = QString(),
                      const QString &password = QString(), const QString &port = QString(),
                      int timeout = 10);
    void waitFor(SearchRun &run);

    // Started once, so its log grows across the tests; a test that looks for its own entry has to
    // take the last one.
    ZtestServer m_server;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    TfrmSelWebBook *m_pickList = nullptr;
    // Held by pointer because the signal handlers keep the address of a run while further searches
    // make the vector grow.
    std::vector<std::unique_ptr<SearchRun>> m_runs;
};

void TestZ3950::initTestCase()
{
    QVERIFY2(m_server.start(), "yaz-ztest (package yaz) must be installed");
}

void TestZ3950::init()
{
    m_label = new QLabel;
    m_bar = new QProgressBar;
    m_pickList = new TfrmSelWebBook;
}

void TestZ3950::cleanup()
{
    // No worker may outlive its test, nor complete twice after it.
    for (const auto &run : m_runs)
        QTRY_VERIFY_WITH_TIMEOUT(run->worker.isNull(), Waits::kLimitMs);
    // The handlers write into these runs, so they may go once the workers have. If a wait above
    // times out, cleanup returns there and leaves the widgets alive for the worker still using
    // them.
    m_runs.clear();
    delete m_pickList;
    delete m_bar;
    delete m_label;
    // The busy state is shared by all workers; if it stayed set, the next test's search would end
    // as Busy.
    QVERIFY(!TQueryThread::isBusy());
}

SearchRun *TestZ3950::search(const QString &query, int maxRecords, const QString &user,
                             const QString &password, const QString &port, int timeout)
{
    auto run = std::make_unique<SearchRun>();
    SearchRun *r = run.get();
    auto *worker = new TQueryThread(m_server.host(), port.isEmpty() ? m_server.port() : port,
                                    QStringLiteral("Default"), query, user, password, kDisplay,
                                    m_label, maxRecords, false);
    // No start call follows: the tests rely on the worker getting under way by itself, and on
    // handlers connected after construction still catching its first text.
    worker->setPickList(m_pickList);
    worker->setProgressBar(m_bar);
    worker->setTimeout(timeout);
    r->worker = worker;
    // With this as context the handler runs in the test's thread, so the run needs no lock, but
    // signals sent from another thread arrive only while the event loop spins.
    connect(worker, &TQueryThread::progressText, this, [r](const QString &t) { r->texts.append(t); });
    // Reads the results from the worker itself, so the signal must be handled before the worker is
    // deleted.
    connect(worker, &TQueryThread::searchDone, this, [r, worker](Outcome o) {
        r->completions.append(o);
        r->hits = worker->hitCount();
        r->records = worker->recordCount();
        r->error = worker->errorText();
    });
    m_runs.push_back(std::move(run));
    return r;
}

void TestZ3950::waitFor(SearchRun &run)
{
    // Processes events while it waits; a plain sleep would keep queued signals from being
    // delivered.
    QTRY_VERIFY_WITH_TIMEOUT(!run.completions.isEmpty(), Waits::kLimitMs);
    // Once the worker is gone no second completion can come: one queued
    // before its deletion has been handled by then.
    QTRY_VERIFY_WITH_TIMEOUT(run.worker.isNull(), Waits::kLimitMs);
    QCOMPARE(run.completions.size(), 1);
}

void TestZ3950::fetchesAtMostTheMaximum()
{
    // The test server takes the number at the start of the term as its hit count, so "25 计算机"
    // finds 25 records, of which at most 5 may be fetched.
    SearchRun *run = search(Z3950Search::attributeQuery(4, QStringLiteral("25 计算机")), 5);
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::Found);
    QCOMPARE(run->hits, 25);
    QCOMPARE(run->records, 5);
    // Two connection texts and five counts, "1 / 25" to "5 / 25": the total shown is the number of
    // hits, not the fetch limit.
    QStringList expected{kDisplay + " :正在连接...", kDisplay + " 连接成功"};
    for (int i = 1; i <= 5; ++i)
        expected.append(kDisplay + QString::number(i) + " / 25");
    QCOMPARE(run->texts, expected);
    QCOMPARE(m_label->text(), QStringLiteral("正在搜索:5 / 25"));
    QCOMPARE(m_pickList->rowCount(), 5);
    QCOMPARE(m_pickList->Marc1->MarcType(), mcUSMarc);
    QVERIFY(!m_pickList->Marc1->MarcID().isEmpty());
    QCOMPARE(m_bar->value(), 80);
}

void TestZ3950::nothingFound()
{
    SearchRun *run = search(Z3950Search::attributeQuery(7, QStringLiteral("0")), 30);
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::NoRecords);
    QCOMPARE(run->hits, 0);
    // The connection itself worked, so its success text comes last and no count follows.
    QCOMPARE(run->texts.last(), kDisplay + " 连接成功");
    QCOMPARE(m_pickList->rowCount(), 0);
}

void TestZ3950::nobodyListening()
{
    SearchRun *run = search(Z3950Search::attributeQuery(7, QStringLiteral("5")), 30, QString(), QString(),
                            QString::number(ZtestServer::unusedPort()));
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::ConnectFailed);
    // A refused connection adds no progress text of its own; the reason is found in errorText
    // alone.
    QCOMPARE(run->texts, QStringList{kDisplay + " :正在连接..."});
    QCOMPARE(m_label->text(), kDisplay + " :正在连接...");
    QVERIFY(!run->error.isEmpty());
    QCOMPARE(m_pickList->rowCount(), 0);
}

void TestZ3950::silentServerTimesOut()
{
    // Listening but never answering: the kernel accepts, nobody replies.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which is read back below.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer clock;
    clock.start();
    SearchRun *run = search(Z3950Search::attributeQuery(7, QStringLiteral("5")), 30, QString(), QString(),
                            QString::number(silent.serverPort()), 1);
    waitFor(*run);
    // A server that stays silent gives the same outcome as one that is not there.
    QCOMPARE(run->completions.first(), Outcome::ConnectFailed);
    // The limit is loose so that a slow machine passes, yet it still catches a search that ignores
    // its time-out.
    QVERIFY2(clock.elapsed() < 15000, "the time-out must end the search");
    QCOMPARE(m_pickList->rowCount(), 0);
}

void TestZ3950::oneSearchAtATime()
{
    SearchRun *first = search(Z3950Search::attributeQuery(4, QStringLiteral("3 书")), 3);
    // Created before control returns to the event loop, while the first search still holds the
    // busy state.
    SearchRun *second = search(Z3950Search::attributeQuery(4, QStringLiteral("4 书")), 4);
    waitFor(*first);
    waitFor(*second);
    QCOMPARE(first->completions.first(), Outcome::Found);
    QCOMPARE(second->completions.first(), Outcome::Busy);
    QVERIFY(second->texts.isEmpty());
    // The refused search must add nothing: 3 rows, not 3 + 4.
    QCOMPARE(m_pickList->rowCount(), 3);
    QVERIFY(!TQueryThread::isBusy());
    // Once the first has ended, the next one runs.
    SearchRun *third = search(Z3950Search::attributeQuery(4, QStringLiteral("2 书")), 5);
    waitFor(*third);
    QCOMPARE(third->completions.first(), Outcome::Found);
    // A new search adds to the rows already there: 3 from the first and 2 from this one. Emptying
    // the list is left to the caller.
    QCOMPARE(m_pickList->rowCount(), 5);
}

void TestZ3950::passwordNeverShown()
{
    const QString password = QStringLiteral("S3cret-口令");
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    SearchRun *ok = search(Z3950Search::attributeQuery(4, QStringLiteral("2 x")), 2,
                           QStringLiteral("librarian"), password);
    waitFor(*ok);
    // The failing path is tried as well, because its error text is one more place where the
    // password could turn up.
    SearchRun *failed = search(Z3950Search::attributeQuery(4, QStringLiteral("2 x")), 2,
                               QStringLiteral("librarian"), password,
                               QString::number(ZtestServer::unusedPort()));
    waitFor(*failed);
    // Restored before the checks, since a failing check leaves the test at once and would keep the
    // handler installed.
    qInstallMessageHandler(previous);

    QCOMPARE(ok->completions.first(), Outcome::Found);
    // Shows that the login really reached the server; without that, the absence of the password
    // below would mean little.
    QVERIFY(m_server.log().contains(QStringLiteral("Auth idPass librarian")));
    for (const SearchRun *run : {ok, failed}) {
        for (const QString &t : run->texts)
            QVERIFY(!t.contains(password));
        QVERIFY(!run->error.contains(password));
    }
    for (const QString &m : std::as_const(capturedMessages))
        QVERIFY2(!m.contains(password), qPrintable(m));
}

void TestZ3950::emptyUserSendsNeitherUserNorPassword()
{
    SearchRun *run = search(Z3950Search::attributeQuery(4, QStringLiteral("1 x")), 1, QString(),
                            QStringLiteral("only-a-password"));
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::Found);
    const QStringList auth = m_server.log().split('\n').filter(QStringLiteral("[request] Auth"));
    QVERIFY(!auth.isEmpty());
    // A password without a user name must not be sent as half a login.
    QVERIFY2(auth.last().endsWith(QStringLiteral("Auth none")), qPrintable(auth.last()));
}

void TestZ3950::quotedTermsAreEscaped()
{
    // A quote and a backslash each get a backslash in front: the five characters a"b\c become the
    // seven a\"b\\c. Unescaped, the quote would end the term early.
    QCOMPARE(Z3950Search::attributeQuery(4, QStringLiteral("a\"b\\c")), QStringLiteral("@attr 1=4 \"a\\\"b\\\\c\""));
    QCOMPARE(Z3950Search::attributeQuery(7, QStringLiteral("9787111123456")),
             QStringLiteral("@attr 1=7 \"9787111123456\""));
    // A title with quotes and a backslash still makes one valid term.
    SearchRun *run = search(Z3950Search::attributeQuery(4, QStringLiteral("3 \"红楼梦\" 评\\注")), 3);
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::Found);
    QCOMPARE(run->records, 3);
}

void TestZ3950::invalidQueryIsASearchFailure()
{
    // @and needs two operands and @attr a term to apply to, so this cannot be parsed as a query.
    SearchRun *run = search(QStringLiteral("@and @attr 1=4"), 3);
    waitFor(*run);
    QCOMPARE(run->completions.first(), Outcome::SearchFailed);
    // The success text is missing: the bad query ends the search before a connection is reported,
    // yet the outcome is SearchFailed and not ConnectFailed.
    QCOMPARE(run->texts, QStringList{kDisplay + " :正在连接..."});
}

void TestZ3950::fillsTheRegisteredPickList()
{
    // Starts from an empty registry, so the window found below comes from registerAll and
    // createStartupWindows.
    WindowRegistry::instance().reset();
    registerAll();
    QVERIFY(WindowRegistry::instance().startupNames().contains(QStringLiteral("frmSelWebBook")));
    WindowRegistry::instance().createStartupWindows();
    auto *registered = WindowRegistry::instance().get<TfrmSelWebBook>(QStringLiteral("frmSelWebBook"));
    QVERIFY(registered);

    // Neither a pick list nor a label is given, so the records have to reach the window registered
    // as frmSelWebBook.
    auto *worker = new TQueryThread(m_server.host(), m_server.port(), QString(),
                                    Z3950Search::attributeQuery(4, QStringLiteral("2 x")), QString(), QString(),
                                    kDisplay, nullptr, 5, false);
    QSignalSpy done(worker, &TQueryThread::searchDone);
    QVERIFY(done.wait(Waits::kLimitMs));
    QCOMPARE(registered->rowCount(), 2);
    WindowRegistry::instance().reset();
}

void TestZ3950::utf8RecordsBecomeGbk()
{
    const QByteArray utf8 = marcFixture("cnmarc-utf8.iso");
    // Byte 9 of a MARC leader gives the character coding, with 'a' for Unicode. It must be blanked
    // along with the conversion, or a reader would decode GBK bytes as UTF-8.
    QCOMPARE(utf8.at(9), 'a');
    const QByteArray gbk = TQueryThread::toGbkRecord(utf8);
    QCOMPARE(gbk.at(9), ' ');
    TMarc marc;
    marc.StoreMarcRecord(Gbk::decode(gbk));
    QCOMPARE(marc.MarcCode(), TcAnsi);
    // These seven characters take 21 bytes in UTF-8 but 14 in GBK, so the field is found whole
    // only if the lengths and offsets in the directory were rebuilt.
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"计算机程序设计"});
    QCOMPARE(marc.GetSubfieldValues("200", "f"), QStringList{"张三"});
    // GBK records pass through untouched.
    const QByteArray plain = marcFixture("cnmarc-173.iso");
    QCOMPARE(TQueryThread::toGbkRecord(plain), plain);
}

QTEST_MAIN(TestZ3950)
#include "tst_z3950.moc"
