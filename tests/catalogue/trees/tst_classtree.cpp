/*
 * Covers the class tree from table to cache file and back, and the filter that a picked class puts
 * on the books. ClassRows changes rows, ClassTrees builds nested ClassNode lists from them and
 * turns those into cache text, and classFilter() turns a node's text into an SQL condition. Node
 * text has the form code*name, which is why a star is refused in either part. Expected trees are
 * written by hand with node() and compared whole, so order and nesting are checked along with the
 * texts.
 */
#include <QtTest>

#include "CatalogueFixture.h"
#include "FullDisk.h"
#include "TestDb.h"
#include "catalogue/trees/ClassTree.h"
#include "core/Gbk.h"

using namespace catalogue;

namespace {

const QString kBookTypes = u"图书类型"_qs;

struct Fixture
{
    TestDb test;
    QSqlDatabase db;
    // The classes are cleared first because the tests compare whole trees and exact row counts.
    Fixture() : test(TestDb::currentEngine()), db(test.db()) { fixture::clearClasses(db); }
};

// A small tree: A, A/A1, A/A1/A11, A/A2, B; rows inserted out of order.
void addSampleClasses(const QSqlDatabase &db, const QString &table = kBookTypes)
{
    // The numbers are the row's ID and its parent's ID, with 0 for a top-level class. A2 and A11
    // are inserted before their parents 2 and 6, and A1 has a higher ID than A2 (6 against 3), so
    // neither insertion order nor ID order gives the expected tree.
    fixture::addClass(db, table, 5, 0, u"B"_qs, u"哲学"_qs);
    fixture::addClass(db, table, 3, 2, u"A2"_qs, u"马克思著作"_qs);
    fixture::addClass(db, table, 2, 0, u"A"_qs, u"马列主义"_qs);
    fixture::addClass(db, table, 4, 6, u"A11"_qs, u"选集"_qs);
    fixture::addClass(db, table, 6, 2, u"A1"_qs, u"列宁著作"_qs);
    // The rows above carry explicit IDs. The generated IDs have to continue after them, or a later
    // ClassRows::insert could collide with one.
    fixture::syncIds(db, table);
}

// The default id of 0 matches trees built without IDs and trees read from a cache.
ClassNode node(const QString &text, const ClassTree &children = {}, qint64 id = 0)
{
    return ClassNode { text, id, children };
}

ClassTree sampleTree()
{
    return { node(u"A*马列主义"_qs,
                  { node(u"A1*列宁著作"_qs, { node(u"A11*选集"_qs) }), node(u"A2*马克思著作"_qs) }),
             node(u"B*哲学"_qs) };
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty file, so a test that
    // must tell them apart checks existence itself.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns only from this helper; the calling test carries on after a failure here.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestClassTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void buildsFromTheTableInCodeOrder()
    {
        Fixture t;
        addSampleClasses(t.db);
        QCOMPARE(ClassTrees::build(t.db, ClassKind::Book, false), sampleTree());
        const ClassTree withIds = ClassTrees::build(t.db, ClassKind::Book, true);
        // A sorts first by code although B was inserted before it, so the first root has ID 2. Its
        // first child is A1, whose only child A11 has ID 4.
        QCOMPARE(withIds.at(0).id, 2);
        QCOMPARE(withIds.at(0).children.at(0).children.at(0).id, 4);
        // Class 6 (A1) is itself left out; its children become the top level of the result.
        QCOMPARE(ClassTrees::buildBelow(t.db, ClassKind::Book, 6, false), ClassTree { node(u"A11*选集"_qs) });
        // The other table is a tree of its own.
        QVERIFY(ClassTrees::build(t.db, ClassKind::AudioVisual, false).isEmpty());
    }

    void cyclesAndBadParentsCannotLoop()
    {
        Fixture t;
        addSampleClasses(t.db);
        fixture::addClass(t.db, kBookTypes, 10, 11, u"X"_qs, u"环一"_qs); // 10 <-> 11: reached by no root
        fixture::addClass(t.db, kBookTypes, 11, 10, u"Y"_qs, u"环二"_qs);
        // Row 12 is its own parent, 13 names a parent that does not exist, and 14 below has a null
        // parent. None has the parent 0 of a root, so none may show up in the tree.
        fixture::addClass(t.db, kBookTypes, 12, 12, u"Z"_qs, u"自己"_qs);
        fixture::addClass(t.db, kBookTypes, 13, 99, u"W"_qs, u"无父"_qs);
        fixture::insertRow(t.db, kBookTypes, { u"ID"_qs, u"父号"_qs, u"分类号"_qs, u"分类名称"_qs },
                           { 14, QVariant(), u"N"_qs, u"空父"_qs });
        // A row with ID 0 would be the parent of every root, itself included.
        fixture::addClass(t.db, kBookTypes, 0, 0, u"0"_qs, u"零"_qs);
        QCOMPARE(ClassTrees::build(t.db, ClassKind::Book, false), sampleTree());

        // Started inside the loop, the walk goes 10, 11 and back to 10, and has to list each ID
        // once. The self-parented row 12 likewise counts as one deletion.
        QCOMPARE(ClassRows::subtreeIds(t.db, ClassKind::Book, 10).size(), 2);
        QCOMPARE(ClassRows::removeSubtree(t.db, ClassKind::Book, 12), 1);
    }

    void cacheFormIsGbkTabsAndCrLf()
    {
        const QByteArray bytes = ClassTrees::toCacheBytes(sampleTree());
        // One tab per level, and CR LF after each line including the last.
        QCOMPARE(
            bytes,
            Gbk::encode(u"A*马列主义\r\n\tA1*列宁著作\r\n\t\tA11*选集\r\n\tA2*马克思著作\r\nB*哲学\r\n"_qs));
        QCOMPARE(ClassTrees::fromCacheBytes(bytes).tree, sampleTree());
        QVERIFY(ClassTrees::toCacheBytes({}).isEmpty());
        // Text that would break the line structure is flattened, so the cache still reads back.
        const ClassTree odd { node(u"  C*多\t行\r\n名"_qs) };
        // Leading blanks are dropped, and the tab, CR and LF each become one space, which is why
        // two spaces stand before the last character.
        QCOMPARE(ClassTrees::fromCacheBytes(ClassTrees::toCacheBytes(odd)).tree,
                 ClassTree { node(u"C*多 行  名"_qs) });
    }

    void readsTheCacheByItsRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QString>("structure"); // depth-first, "(" and ")" around children
        QTest::addColumn<QString>("error"); // empty: read whole
        // One space counts as one level, just like one tab.
        QTest::newRow("spaces for tabs")
            << u"A*a\n A1*b\n  A11*c\nB*d\n"_qs << 4 << u"A*a(A1*b(A11*c))B*d"_qs << QString();
        // The space and the tab before C add up to level 2, one below B.
        QTest::newRow("mixed tab and space") << u"A\n\tB\n \tC\n"_qs << 3 << u"A(B(C))"_qs << QString();
        QTest::newRow("back two levels") << u"A\n\tB\n\t\tC\nD\n"_qs << 4 << u"A(B(C))D"_qs << QString();
        QTest::newRow("blank lines skipped") << u"A\r\n\r\n\tB\r\n"_qs << 2 << u"A(B)"_qs << QString();
        // B is at level 1, so the next line may be at level 2 at most. C at level 3 ends the load,
        // and D is dropped as well although its own level would be valid, leaving 2 nodes.
        QTest::newRow("jump stops the load")
            << u"A\n\tB\n\t\t\tC\nD\n"_qs << 2 << u"A(B)"_qs << u"第3行的层级(3)无效：C"_qs;
        // The first line is a root whatever its indent; the next is measured from it.
        QTest::newRow("first line indented")
            << u"\t\tA\n\tB\n\t\t\tC\n"_qs << 2 << u"A(B)"_qs << u"第3行的层级(3)无效：C"_qs;
        QTest::newRow("empty file") << QString() << 0 << QString() << QString();
    }
    void readsTheCacheByItsRules()
    {
        QFETCH(QString, text);
        QFETCH(int, nodes);
        QFETCH(QString, structure);
        QFETCH(QString, error);
        const ClassTrees::Loaded loaded = ClassTrees::fromCacheBytes(Gbk::encode(text));
        // A std::function rather than auto, because the lambda calls itself through the captured
        // name. A root A with a child B gives "A(B)"; siblings follow each other without a
        // separator.
        std::function<QString(const ClassTree &)> shape = [&](const ClassTree &tree) {
            QString s;
            for (const ClassNode &n : tree)
                s += n.text + (n.children.isEmpty() ? QString() : u"("_qs + shape(n.children) + u")"_qs);
            return s;
        };
        QCOMPARE(nodeCount(loaded.tree), nodes);
        QCOMPARE(shape(loaded.tree), structure);
        QCOMPARE(loaded.error, error);
    }

    void loadOrBuildKeepsAnExistingCache()
    {
        Fixture t;
        const QString path = t.test.dir() + u"/excel/tree.txt"_qs;
        // An empty table gives an empty cache, which stays in use after classes are added.
        ClassTrees::Loaded first = ClassTrees::loadOrBuild(t.db, ClassKind::Book, path);
        QVERIFY(first.ok());
        QVERIFY(first.tree.isEmpty());
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        addSampleClasses(t.db);
        QVERIFY(ClassTrees::loadOrBuild(t.db, ClassKind::Book, path).tree.isEmpty());

        // Only a missing file makes loadOrBuild read the table again, so the cache has to be
        // removed before the new classes appear.
        QVERIFY(QFile::remove(path));
        QCOMPARE(ClassTrees::loadOrBuild(t.db, ClassKind::Book, path).tree, sampleTree());
        QCOMPARE(readFile(path), ClassTrees::toCacheBytes(sampleTree()));

        // The table still holds the sample classes, yet the text in the file wins.
        writeFile(path, Gbk::encode(u"全部图书\r\n"_qs));
        QCOMPARE(ClassTrees::loadOrBuild(t.db, ClassKind::Book, path).tree,
                 ClassTree { node(u"全部图书"_qs) });
    }

    // A full disk: the cache that was there stays whole, and the error names it.
    void fullDiskKeepsTheOldCache()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tree.txt"_qs);
        const QByteArray before = Gbk::encode(u"全部图书\r\n"_qs);
        writeFile(path, before);
        QString error;
        // Starts as true so that the check below can pass only on a false returned by saveCache.
        bool saved = true;
        {
            // The inner block ends the FullDisk object before the old file is read back and the
            // folder listed.
            FullDisk disk(before.size());
            saved = ClassTrees::saveCache(path, sampleTree(), &error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(readFile(path), before);
        // Hidden files are listed too, so a leftover temporary file would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"tree.txt"_qs });
    }

    void rowsAreWrittenWithBoundValuesAndCheckedInput()
    {
        Fixture t;
        addSampleClasses(t.db);
        // The quote and the comment dashes in the code must be stored as ordinary text. The new ID
        // lies above 6, the highest in the sample.
        const qint64 id = ClassRows::insert(t.db, ClassKind::Book, 5, u"B1'; --"_qs, u"中国哲学"_qs);
        QVERIFY(id > 6);
        QCOMPARE(ClassTrees::buildBelow(t.db, ClassKind::Book, 5, true),
                 ClassTree { node(u"B1'; --*中国哲学"_qs, {}, id) });
        ClassRows::update(t.db, ClassKind::Book, id, u"B2"_qs, u"东方哲学"_qs);
        QCOMPARE(ClassTrees::buildBelow(t.db, ClassKind::Book, 5, false),
                 ClassTree { node(u"B2*东方哲学"_qs) });

        // The four calls below break the rules in turn: a star in the code, a star in the name, a
        // blank code, and a star in an update. The unchanged count and the unchanged node show
        // that a refused call writes nothing.
        const int before = fixture::count(t.db, kBookTypes);
        QVERIFY_THROWS_EXCEPTION(DbError, ClassRows::insert(t.db, ClassKind::Book, 0, u"C*1"_qs, u"名"_qs));
        QVERIFY_THROWS_EXCEPTION(DbError, ClassRows::insert(t.db, ClassKind::Book, 0, u"C"_qs, u"名*称"_qs));
        QVERIFY_THROWS_EXCEPTION(DbError, ClassRows::insert(t.db, ClassKind::Book, 0, u" "_qs, u"名"_qs));
        QVERIFY_THROWS_EXCEPTION(DbError, ClassRows::update(t.db, ClassKind::Book, id, u"B2"_qs, u"*"_qs));
        QCOMPARE(fixture::count(t.db, kBookTypes), before);
        QCOMPARE(ClassTrees::buildBelow(t.db, ClassKind::Book, 5, false),
                 ClassTree { node(u"B2*东方哲学"_qs) });
    }

    void deletingAClassRemovesItsSubtree()
    {
        Fixture t;
        addSampleClasses(t.db);
        // Class 2 goes together with A1, A2 and A11, which makes 4 rows and leaves only B.
        QCOMPARE(ClassRows::removeSubtree(t.db, ClassKind::Book, 2), 4);
        QCOMPARE(ClassTrees::build(t.db, ClassKind::Book, false), ClassTree { node(u"B*哲学"_qs) });
        QCOMPARE(fixture::count(t.db, kBookTypes), 1);
    }

    void classFilterFindsTheCodeAndEverythingBelow()
    {
        Fixture t;
        fixture::addBook(t.db, u"1"_qs, u"甲"_qs, u"I247"_qs);
        fixture::addBook(t.db, u"2"_qs, u"乙"_qs, u"I247.5"_qs);
        fixture::addBook(t.db, u"3"_qs, u"丙"_qs, u"I2"_qs);
        fixture::addBook(t.db, u"4"_qs, u"丁"_qs, u"K204"_qs);
        const Dialect d = Dialect::of(t.db);
        // The filter's condition is placed in the SQL text while its values travel as binds. The
        // sort gives the lists a fixed order to compare.
        auto numbers = [&](const ClassFilter &f) {
            QStringList out;
            QSqlQuery q = Db::exec(
                t.db, u"SELECT \"书籍编号\" FROM \"书籍资料\" WHERE %1 ORDER BY 1"_qs.arg(f.where), f.binds);
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        const ClassFilter f = classFilter(u"I247*中国小说"_qs, u"中图分类"_qs, u"全部图书"_qs, d);
        QCOMPARE(f.action, ClassFilter::Action::Filter);
        QCOMPARE(f.code, u"I247"_qs);
        // Book 1 has the code itself and book 2 a longer code beginning with it. Book 3 has the
        // shorter I2, a class above, and is not found.
        QCOMPARE(numbers(f), (QStringList { u"1"_qs, u"2"_qs }));
        // The code's length counts characters, not GBK bytes.
        fixture::addBook(t.db, u"5"_qs, u"戊"_qs, u"文学史"_qs);
        // The code has two characters but four GBK bytes. Comparing the first four characters
        // would take in the whole three-character code of book 5 and miss it.
        QCOMPARE(numbers(classFilter(u"文学*文学"_qs, u"中图分类"_qs, u"全部图书"_qs, d)),
                 QStringList { u"5"_qs });
        // A quote in the code is only a value.
        QCOMPARE(numbers(classFilter(u"I' OR '1'='1*x"_qs, u"中图分类"_qs, u"全部图书"_qs, d)),
                 QStringList());

        // The text given for the whole collection asks for no restriction, whereas an empty text
        // asks for nothing to be done.
        QCOMPARE(classFilter(u"全部图书"_qs, u"中图分类"_qs, u"全部图书"_qs, d).action,
                 ClassFilter::Action::ShowAll);
        QCOMPARE(classFilter(QString(), u"中图分类"_qs, u"全部图书"_qs, d).action, ClassFilter::Action::None);
    }
};

QTEST_GUILESS_MAIN(TestClassTree)
#include "tst_classtree.moc"
