// Eight desk processes x 500 lending and return cycles over 200 books and
// 100 readers, on one SQLite file and (with TUSHUGUAN_TEST_PG) on
// PostgreSQL: prints the time and fails on any error or disagreement.

#include "DeskLoad.h"
#include "TestDb.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    QList<TestDb::Engine> engines { TestDb::Engine::SQLite };
    if (TestDb::postgresAvailable())
        engines << TestDb::Engine::PostgreSQL;
    for (TestDb::Engine e : engines) {
        TestDb t(e);
        const deskload::Size size;
        deskload::seed(t.db(), size);
        const deskload::Outcome o = deskload::run(t.db(), size);
        const QStringList wrong = deskload::inconsistencies(t.db(), o);
        std::printf("%s: %d processes x %d cycles in %.1f s: %lld lending commits (%lld books), %lld books "
                    "returned, %lld refusals, %lld errors, %lld disagreements\n",
                    qPrintable(TestDb::engineName(e)), size.processes, size.cycles, o.seconds,
                    static_cast<long long>(o.lendings), static_cast<long long>(o.loans),
                    static_cast<long long>(o.returns), static_cast<long long>(o.refusals),
                    static_cast<long long>(o.errors.size()), static_cast<long long>(wrong.size()));
        for (const QString &line : o.errors.mid(0, 5) + wrong.mid(0, 5))
            std::printf("  %s\n", qPrintable(line));
        if (!o.errors.isEmpty() || !wrong.isEmpty())
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
