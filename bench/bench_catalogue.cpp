// Class trees from a 20,000-row table, their cache written and read back, and
// numbered inserts (one transaction per item, and one for an import batch).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "TestDb.h"
#include "catalogue/CatalogueFixture.h"
#include "catalogue/numbering/BookNumbering.h"
#include "catalogue/trees/ClassTree.h"

using namespace catalogue;

namespace {
// Restarts the clock at each reading, so every figure covers just the work since the previous one.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestDb test(TestDb::Engine::SQLite);
    const QSqlDatabase db = test.db();
    fixture::clearClasses(db);
    fixture::setSystemInfo(db, { QStringLiteral("编号宽度"), QStringLiteral("编号值") }, { 8, 1 });

    // 20 roots, each with 20 children with 50 leaves each.
    const int classes = 20 + 20 * 20 + 20 * 20 * 50;
    QElapsedTimer t;
    t.start();
    {
        // The block commits and closes this transaction before the fill time is taken, so the tree
        // is built from committed rows.
        Db::Transaction tr(db);
        qint64 id = 0;
        // Ids are given depth first: root 1, its first child 2, that child's leaves 3 to 52, the
        // next child 53. Each root takes 1 + 20 * 51 = 1,021 ids, so the second root is 1,022 and
        // the last leaf 20,420, the same as the count in classes.
        for (int a = 0; a < 20; ++a) {
            const qint64 root = ++id;
            fixture::addClass(db, QStringLiteral("图书类型"), root, 0,
                              QStringLiteral("%1").arg(QChar('A' + a)), QStringLiteral("类%1").arg(a));
            for (int b = 0; b < 20; ++b) {
                const qint64 mid = ++id;
                fixture::addClass(db, QStringLiteral("图书类型"), mid, root,
                                  QStringLiteral("%1%2").arg(QChar('A' + a)).arg(b),
                                  QStringLiteral("子类%1").arg(b));
                for (int c = 0; c < 50; ++c)
                    fixture::addClass(db, QStringLiteral("图书类型"), ++id, mid,
                                      QStringLiteral("%1%2.%3").arg(QChar('A' + a)).arg(b).arg(c),
                                      QStringLiteral("细类%1").arg(c));
            }
        }
        tr.commit();
    }
    const double fill = ms(t);
    const ClassTree tree = ClassTrees::build(db, ClassKind::Book, true);
    const double build = ms(t);
    const QByteArray cache = ClassTrees::toCacheBytes(tree);
    const double write = ms(t);
    const ClassTrees::Loaded back = ClassTrees::fromCacheBytes(cache);
    const double read = ms(t);
    std::printf("class tree: %d rows filled in %.0f ms; built in %.1f ms (%d nodes); cache %lld bytes "
                "written in %.1f ms, "
                "read in %.1f ms (%d nodes)\n",
                classes, fill, build, nodeCount(tree), static_cast<long long>(cache.size()), write, read,
                nodeCount(back.tree));

    // A catalogue of 50,000 books already numbered.
    {
        Db::Transaction tr(db);
        // The OLD prefix keeps these numbers apart from the purely numbered ones; they are here to
        // give the table its size.
        for (int i = 0; i < 50000; ++i)
            fixture::addBook(db, QStringLiteral("OLD%1").arg(i), QStringLiteral("旧书"));
        tr.commit();
    }
    const int items = 2000;
    // Leaves the storing of the 50,000 old books out of the first numbering figure.
    t.restart();
    // The number is handed to the callback, which does the insert, so taking a number and storing
    // its book belong to one call.
    for (int i = 0; i < items; ++i)
        BookNumbering::storeWithNumber(
            db, NumberKind::Book, [&](const QString &n) { fixture::addBook(db, n, QStringLiteral("书")); });
    const double single = ms(t);
    {
        Db::Transaction tr(db);
        // Here the number is taken inside the transaction already open, so 2,000 numbers and their
        // books share a single commit, which the batch figure includes.
        for (int i = 0; i < items; ++i)
            fixture::addBook(db, BookNumbering::takeNumber(db, NumberKind::Book), QStringLiteral("书"));
        tr.commit();
    }
    const double batch = ms(t);
    // Times are in milliseconds, so they are divided by 1000 for the rate: 2,000 books in 500 ms
    // would print 4000/s.
    std::printf("numbered books: %d in own transactions in %.0f ms (%.0f/s); %d in one transaction in %.0f "
                "ms (%.0f/s)\n",
                items, single, items / (single / 1000.0), items, batch, items / (batch / 1000.0));
    return 0;
}
