#include "core/Tdm.h"

#include "core/Clock.h"
#include "core/Db.h"
#include "core/DbConnect.h"
#include "core/Home.h"
#include "core/InstallSettings.h"
#include "core/Messages.h"
#include "core/PinyinCollation.h"
#include "core/Schema.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <utility>

namespace {
Tdm *g_instance = nullptr;
int g_counter = 0;
} // namespace

void splitServerAddress(const QString &address, QString *host, int *port)
{
    const QString a = address.trimmed();
    const int comma = a.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        *host = a.left(comma).trimmed();
        bool ok = false;
        const int p = a.mid(comma + 1).trimmed().toInt(&ok);
        *port = ok ? p : -1;
    } else {
        *host = a;
        *port = -1;
    }
}

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
    m_prefix = QStringLiteral("dm%1_").arg(++g_counter);
    g_instance = this;
}

Tdm::~Tdm()
{
    if (m_opening.joinable())
        m_opening.join();
    for (int n = 1; n <= 3; ++n) {
        const QString name = connectionName(n);
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    if (g_instance == this)
        g_instance = nullptr;
}

Tdm &Tdm::instance()
{
    Q_ASSERT(g_instance);
    return *g_instance;
}

bool Tdm::exists()
{
    return g_instance != nullptr;
}

QSqlDatabase Tdm::orMain(const QSqlDatabase &given)
{
    if (given.isValid() || !exists())
        return given;
    return instance().ADOConnection1();
}

QString Tdm::connectionName(int n) const
{
    return m_prefix + QStringLiteral("ADOConnection%1").arg(n);
}

QSqlDatabase Tdm::ADOConnection1() const
{
    waitForMainDatabase();
    return QSqlDatabase::database(connectionName(1), false);
}

QSqlDatabase Tdm::ADOConnection2()
{
    openServerConnections();
    return QSqlDatabase::database(connectionName(2), false);
}

QSqlDatabase Tdm::ADOConnection3()
{
    openServerConnections();
    return QSqlDatabase::database(connectionName(3), false);
}

bool Tdm::MarcServerConnected()
{
    openServerConnections();
    return m_marcServerConnected;
}

void Tdm::openServerConnections()
{
    // Only once the settings have been read, and only once.
    if (m_serversOpened || !m_settings.isOpen())
        return;
    m_serversOpened = true;
    openCatalogueServer();
    openSecondCatalogue();
}

bool Tdm::mainConnected() const
{
    // A session the server ended is opened again here, before the caller's unit.
    return Db::ensureConnected(ADOConnection1());
}

bool Tdm::fullListMode() const
{
    const QString code = InstallSettings::instance().detailModeCode();
    return !code.isEmpty() && ListMode == code;
}

bool Tdm::lightListMode() const
{
    return ListMode == QLatin1String("0");
}

void Tdm::DataModuleCreate()
{
    if (!readSettings())
        return;
    openMainDatabase();
    reportOpening();
    releaseReservationsOnce();
}

bool Tdm::readSettings()
{
    // 1. The settings file.
    // A file that holds no settings at all (empty, garbage) is refused as
    // one that cannot be opened: the program never runs on defaults in its
    // place, and nothing writes over it.
    if (!m_settings.open(Home::path(Home::kSettingsFile))) {
        Messages::instance().error(QStringLiteral("INI文件连接错误！\n\n") + m_settings.errorString());
        return false;
    }
    InstallSettings::instance().load();

    // 2. Connection values, branding and list mode.
    sn = m_settings.read(Settings::server);
    pw = m_settings.read(Settings::serverPassword);
    NeutralBranding = m_settings.read(Settings::neutralBranding);
    sa = m_settings.read(Settings::serverUser);
    dn = m_settings.read(Settings::database);
    ListMode = m_settings.find(Settings::listMode).value_or(InstallSettings::instance().detailModeCode());

    // 3. Section [a], enciphered. A value that cannot be deciphered is
    // reported and taken as empty; start-up goes on.
    const QList<QPair<const Settings::Secret *, QString *>> secrets = {
        { &Settings::z3950Host, &Z3950Host },         { &Settings::z3950Port, &Z3950Port },
        { &Settings::z3950Database, &Z3950Database }, { &Settings::z3950User, &Z3950User },
        { &Settings::z3950Password, &Z3950Password }, { &Settings::marcServerSource, &MarcServerSource },
    };
    QStringList failed;
    for (const auto &[key, field] : secrets) {
        const std::optional<QString> value = m_settings.read(*key);
        *field = value.value_or(QString());
        if (!value)
            failed.append(key->key.toString());
    }
    if (!failed.isEmpty())
        Messages::instance().error(
            QStringLiteral("设置文件[a]节的值无法解密：%1").arg(failed.join(QStringLiteral("，"))));

    // The kind of the main database (step 4 opens it).
    net = m_settings.read(Settings::net);
    if (net == 0) {
        DateDelimiter = QStringLiteral("#");
        IsAccess = true;
        m_dialect = Dialect(Dialect::Kind::SQLite);
    } else if (net == 1) {
        DateDelimiter = QStringLiteral("'");
        IsAccess = false;
        m_dialect = Dialect(Dialect::Kind::PostgreSQL);
    }
    return true;
}

void Tdm::openMainDatabase()
{
    // 4. The main database, of the two kinds that have one. 5. and 6., the
    // catalogue server and the second catalogue, are opened on first use
    // (openServerConnections).
    // 7., the expired reservations, waits for releaseReservationsOnce(): on
    // a server its statements would hold up the log-in form, which needs
    // none of them.
    const bool hasMain = net == 0 || net == 1;
    if (hasMain && !openMain())
        m_openingProblems.append(QStringLiteral("数据库连接错误！"));
    // A connection belongs to the thread that opened it: the windows use it
    // from this object's thread.
    const QString name = connectionName(1);
    if (QThread::currentThread() != thread() && QSqlDatabase::contains(name)) {
        if (QSqlDriver *driver = QSqlDatabase::database(name, false).driver())
            driver->moveToThread(thread());
    }
}

void Tdm::openMainDatabaseInBackground()
{
    m_opening = std::jthread([this] {
        openMainDatabase();
        QMetaObject::invokeMethod(
            this, [this] { waitForMainDatabase(); }, Qt::QueuedConnection);
    });
}

void Tdm::waitForMainDatabase() const
{
    if (!m_opening.joinable() || m_opening.get_id() == std::this_thread::get_id())
        return;
    m_opening.join();
    auto *self = const_cast<Tdm *>(this);
    self->reportOpening();
    emit self->mainDatabaseReady();
}

void Tdm::reportOpening()
{
    const QStringList problems = std::exchange(m_openingProblems, {});
    for (const QString &p : problems)
        Messages::instance().error(p);
}

void Tdm::releaseReservationsOnce()
{
    if (m_reservationsReleased || !mainConnected())
        return;
    m_reservationsReleased = true;
    try {
        // Another workstation starting at the same time releases the same
        // rows: a deadlock between the two is tried once more.
        Db::retryOnce([this] { releaseExpiredReservations(ADOConnection1(), Clock::today()); });
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

namespace {
// Opens a PostgreSQL connection at "host[,port]"; false when it fails.
bool openPostgres(const QString &connection, const QString &address, const QString &user,
                  const QString &password, const QString &database, int timeoutSeconds)
{
    QString host;
    int port = -1;
    splitServerAddress(address, &host, &port);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;").arg(timeoutSeconds)
                         + Db::postgresConnectOptions());
    return db.open();
}
} // namespace

namespace {
bool hasSqliteHeader(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}
} // namespace

bool Tdm::openSqlite(const QString &connection, const QString &file)
{
    // A missing file is an error, never a new empty database; so is one
    // without SQLite's header (an empty file would be made a database).
    if (!QFileInfo(file).isFile() || !hasSqliteHeader(file))
        return false;
    Db::configureSqliteLibrary();
    // Every connection writes to indexes in the pinyin order.
    PinyinCollation::registerWithEverySqliteConnection();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(QStringLiteral("file:%1?mode=rw").arg(file));
    // Other workstations write the same file: a writer waits its turn, up
    // to the lock wait limit.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kLockWaitMs));
    if (!db.open())
        return false;
    // Opening does not read the file: make sure it is a database.
    if (!Db::tryExec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        db.close();
        return false;
    }
    Db::setUpSqliteConnection(db);
    return true;
}

bool Tdm::openMain()
{
    if (net == 0)
        return openSqlite(connectionName(1), Home::path(Home::kDatabaseFile));
    return openPostgres(connectionName(1), sn, sa, pw, dn, 5);
}

void Tdm::openCatalogueServer()
{
    m_marcServerConnected = false;
    if (MarcServerSource.isEmpty())
        return;
    const InstallSettings &install = InstallSettings::instance();
    m_marcServerConnected = openPostgres(connectionName(3), MarcServerSource, install.catalogueServerUser(),
                                         install.catalogueServerPassword(), QStringLiteral("allmarc"), 3);
}

void Tdm::openSecondCatalogue()
{
    // Without a server there is no second catalogue to open.
    if (sn.trimmed().isEmpty())
        return;
    if (!openPostgres(connectionName(2), sn, sa, pw, QStringLiteral("masternew"), 5))
        Messages::instance().error(QStringLiteral("连接第二书目数据库(masternew)失败！"));
}

void Tdm::releaseExpiredReservations(const QSqlDatabase &db, const QDate &today)
{
    const Dialect d = Dialect::of(db);
    const QVariant day = d.dateValue(today);
    Db::Transaction tx(db);
    // Only reserved books, and only when no reservation still holds them.
    Db::exec(db,
             QStringLiteral(R"(UPDATE "书籍资料" SET "在馆状态" = '在馆' )"
                            R"(WHERE "在馆状态" = '已被预定' )"
                            R"(AND "ID" IN (SELECT "书籍索引" FROM "读者预定" WHERE "终止日期" < ?) )"
                            R"(AND "ID" NOT IN (SELECT "书籍索引" FROM "读者预定" )"
                            R"(WHERE "终止日期" >= ? AND "书籍索引" IS NOT NULL))"),
             { day, day });
    Db::exec(db, QStringLiteral(R"(DELETE FROM "读者预定" WHERE "终止日期" < ?)"), { day });
    tx.commit();
}

bool Tdm::FillComboFromDictionary(QComboBox *combo, const QString &name)
{
    return FillComboFromDictionary(combo, name, ADOConnection1());
}

bool Tdm::FillComboFromDictionary(QComboBox *combo, const QString &name, const QSqlDatabase &db)
{
    combo->clear();
    combo->setEditable(true);
    if (!Schema::dictionaryTables().contains(name)) {
        qWarning("not a dictionary: %s", qPrintable(name));
        return false;
    }
    const QString q = Dialect::quote(name);
    QSqlQuery query = Db::exec(db, QStringLiteral("SELECT %1 FROM %1").arg(q));
    while (query.next())
        combo->addItem(query.value(0).toString());
    return true;
}
