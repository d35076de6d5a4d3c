#pragma once

#include "core/Dialect.h"
#include "core/Settings.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <thread>

class QComboBox;

// The data module: the settings file, the three connections and the
// settings that the windows read. Created first, freed last.
class Tdm : public QObject
{
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The instance that the windows use (the Parts' global `dm`).
    static Tdm &instance();
    static bool exists();
    // The connection a window or service works on: the one it was given
    // (tests, tools), else the main connection (none without a data module).
    static QSqlDatabase orMain(const QSqlDatabase &given);

    // Reads the settings, opens the main connection and releases expired
    // reservations; failures are shown through the messages seam.
    void DataModuleCreate();
    // The same in steps, so that the program can open the database on a
    // thread of its own while it builds the log-in form: readSettings()
    // (steps 1 to 3 and the database kind, false when the settings file
    // cannot be opened and nothing else is to be done) where messages are
    // shown; openMainDatabase() on any thread, which keeps its failures and
    // hands the connection to this object's thread when it is done;
    // reportOpening() where messages are shown, which says what failed; then
    // releaseReservationsOnce() on this object's thread.
    bool readSettings();
    void openMainDatabase();
    void reportOpening();
    // The program's way: openMainDatabase() on a thread of its own, so that
    // the log-in form is drawn while a server is still being connected to.
    // Until that thread has ended, mainDatabaseOpening() is true on this
    // object's thread; its end (queued here when the thread is done, or at
    // once in waitForMainDatabase()) reports what failed and then emits
    // mainDatabaseReady(). The connection accessors wait for it, so the
    // connection is never used half open.
    void openMainDatabaseInBackground();
    bool mainDatabaseOpening() const { return m_opening.joinable(); }
    void waitForMainDatabase() const;
    // Releases the expired reservations on the main connection, the first
    // time it is called with the connection open; a failure is shown. The
    // program calls it just after the log-in form is drawn and again before
    // a log-in goes on, so that no desk opens before it has run.
    void releaseReservationsOnce();
    // Opens the catalogue server (silently) and the second catalogue, once:
    // the program calls it just after the log-in form is drawn, and the two
    // accessors below on first use, so that a slow or absent server never
    // holds up the log-in form.
    void openServerConnections();

    QSqlDatabase ADOConnection1() const; // main database
    QSqlDatabase ADOConnection2(); // second catalogue "masternew"
    QSqlDatabase ADOConnection3(); // catalogue server "allmarc"
    // The main database can be used (Db::ensureConnected).
    bool mainConnected() const;
    Dialect dialect() const { return m_dialect; }

    Settings &settings() { return m_settings; }
    bool settingsOpen() const { return m_settings.isOpen(); }

    // True when ListMode is the installation's detail-mode code.
    bool fullListMode() const;
    // True in the light mode ("0").
    bool lightListMode() const;

    // Fills an editable drop-down from a one-column dictionary; names other
    // than the known dictionaries are refused.
    bool FillComboFromDictionary(QComboBox *combo, const QString &name);
    // The same from a given connection (windows that were handed one).
    static bool FillComboFromDictionary(QComboBox *combo, const QString &name, const QSqlDatabase &db);

    // Opens an existing SQLite database file the way the main connection is
    // opened (busy time-out of the lock wait limit, WAL); false for a missing
    // file or one that is not a database, which is then left as it was.
    static bool openSqlite(const QString &connection, const QString &file);

    // Frees "已被预定" books whose reservations all ended before today and
    // deletes the ended reservations, in one transaction.
    static void releaseExpiredReservations(const QSqlDatabase &db, const QDate &today);

    // Fields read by the windows; written once by DataModuleCreate.
    QString DateDelimiter;
    bool IsAccess = false;
    // Whether the catalogue server is connected (opened on first use).
    bool MarcServerConnected();
    int NeutralBranding = 0;
    QString ListMode;
    QString Z3950Host;
    QString Z3950Port;
    QString Z3950Database;
    QString Z3950User;
    QString Z3950Password;
    QString MarcServerSource;
    // [setnet]
    int net = 0;
    QString sn;
    QString sa;
    QString pw;
    QString dn;

signals:
    void mainDatabaseReady();

private:
    bool openMain();
    void openCatalogueServer();
    void openSecondCatalogue();
    QString connectionName(int n) const;

    Settings m_settings;
    Dialect m_dialect;
    bool m_marcServerConnected = false;
    bool m_serversOpened = false;
    bool m_reservationsReleased = false;
    QString m_prefix;
    QStringList m_openingProblems;
    mutable std::jthread m_opening;
};

// Splits "host[,port]" as the settings write a server address.
void splitServerAddress(const QString &address, QString *host, int *port);
