// Start-up: the program from its start to the log-in window shown, against a
// bare Qt program that shows one QWidget, both run as processes in the same
// run, one right after the other in each round. A third program, a stock Qt
// log-in form with the same widgets and captions and nothing else, runs in
// the same rounds: its ratio to the bare window is what Qt needs for a window
// with text on this machine, and the program's ratio to it is what is ours.
// SQLite always; PostgreSQL too when TUSHUGUAN_TEST_PG names a server.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ShellHome.h"
#include "core/WindowRegistry.h"

namespace {

// On a shared machine a process start varies by a fifth from one second to
// the next: the ratio is taken within each round, whose two runs see the same
// machine, and its median over many rounds.
constexpr int kRounds = 31;

// Milliseconds from the start of the process to its line "shown", and to
// its line `last` (the program's "listed": its operators listed in the
// form); -1 when it never says so.
struct Times
{
    double shown = -1;
    double last = -1;
};

Times timesTo(const QString &program, const QStringList &args, const QProcessEnvironment &env,
              const QByteArray &last = "shown")
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Times at;
    QByteArray out;
    while (at.last < 0 && p.waitForReadyRead(20000)) {
        out += p.readAllStandardOutput();
        const double now = double(t.nsecsElapsed()) / 1e6;
        if (at.shown < 0 && out.contains("shown\n"))
            at.shown = now;
        if (out.contains(last + '\n'))
            at.last = now;
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    if (at.last < 0)
        std::fprintf(stderr, "%s did not show its window: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
    return at;
}

double timeToShown(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    return timesTo(program, args, env).shown;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void run(TestDb::Engine engine)
{
    bool ownSecondCatalogue = false;
    if (engine == TestDb::Engine::PostgreSQL)
        ownSecondCatalogue = TestDb::createPgDatabase(QStringLiteral("masternew")); // or it is there already
    std::vector<double> bare;
    std::vector<double> stock;
    std::vector<double> ours;
    std::vector<double> ratios;
    std::vector<double> stockRatios;
    std::vector<double> oursToStock;
    std::vector<double> listed;
    std::vector<double> listedToStock;
    {
        ShellHome home(engine); // a home folder with its settings and database
        WindowRegistry::instance().reset();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("TUSHUGUAN_HOME"));
        QProcessEnvironment ourEnv = env;
        ourEnv.insert(QStringLiteral("TUSHUGUAN_QUIT_AT_LOGIN"), QStringLiteral("1"));
        // One round first so that both start from warm caches.
        timeToShown(QStringLiteral(TSG_BARE_WINDOW), {}, env);
        timeToShown(QStringLiteral(TSG_STOCK_FORM), {}, env);
        const QStringList ourArgs { QStringLiteral("--home"), home.home() };
        timesTo(QStringLiteral(TSG_PROGRAM), ourArgs, ourEnv, "listed");
        for (int i = 0; i < kRounds; ++i) {
            const double b = timeToShown(QStringLiteral(TSG_BARE_WINDOW), {}, env);
            const double s = timeToShown(QStringLiteral(TSG_STOCK_FORM), {}, env);
            const Times t = timesTo(QStringLiteral(TSG_PROGRAM), ourArgs, ourEnv, "listed");
            const double o = t.shown;
            bare.push_back(b);
            stock.push_back(s);
            ours.push_back(o);
            listed.push_back(t.last);
            if (s > 0 && t.last > 0)
                listedToStock.push_back(t.last / s);
            if (b > 0 && o > 0)
                ratios.push_back(o / b);
            if (b > 0 && s > 0)
                stockRatios.push_back(s / b);
            if (s > 0 && o > 0)
                oursToStock.push_back(o / s);
        }
    }
    if (ownSecondCatalogue)
        TestDb::dropPgDatabase(QStringLiteral("masternew"));
    // What is ours: the program against the stock form, whose start is Qt's
    // for the same window; PostgreSQL adds the client library and a server.
    const double target = engine == TestDb::Engine::PostgreSQL ? 1.50 : 1.30;
    const double ratio = median(oursToStock);
    std::printf("[%s] start to the log-in window shown: %.1f ms; bare Qt window (one QWidget shown): %.1f ms, "
                "%.2fx; stock Qt log-in form, same widgets and captions, nothing else: %.1f ms, %.2fx the bare "
                "window; medians of %d rounds, each ratio taken in its round\n",
                qPrintable(TestDb::engineName(engine)), median(ours), median(bare), median(ratios), median(stock),
                median(stockRatios), kRounds);
    std::printf("[%s] the program against the stock form: %.2fx  (target <= %.2fx)%s\n",
                qPrintable(TestDb::engineName(engine)), ratio, target, ratio <= target ? "" : "  MISSED");
    // The form does not wait for a server: its operators are listed when the
    // database answers, which on a server comes after the form is drawn.
    std::printf("[%s] to the operators listed in the form: %.1f ms, %.2fx the stock form\n",
                qPrintable(TestDb::engineName(engine)), median(listed), median(listedToStock));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the home folder's data module and windows need one
    run(TestDb::Engine::SQLite);
    if (TestDb::postgresAvailable())
        run(TestDb::Engine::PostgreSQL);
    return 0;
}
