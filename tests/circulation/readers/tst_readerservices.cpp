/*
 * Checks the reader services without windows: money parsing, reader types and their loan rules,
 * deleting, pinyin codes, look-ups, the desk check, searches, loans and deposits. Each test fills
 * a new database through the fixture helpers, calls a service and compares the return value and
 * the stored rows. The query builders return SQL with its bind values and do not run it, so local
 * helpers execute them. The expected values fix rules that callers rely on, such as which refusal
 * comes first, matching without regard to case, and exact decimals.
 */
#include <QtTest>

#include "ReaderFixture.h"
#include "TestDb.h"
#include "core/Money.h"
#include "circulation/desks/ReaderCheck.h"
#include "circulation/money/Deposits.h"
#include "circulation/readers/ReaderQueries.h"
#include "circulation/readers/ReaderRow.h"
#include "circulation/readers/ReaderTypes.h"
#include "circulation/readers/Readers.h"
#include "core/TextFunctions.h"

using namespace circulation;

namespace {

// For literals known to parse: the optional is dereferenced without a check, so a malformed text
// must not be passed.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Runs the query with its own binds and keeps the order of its rows, so callers check the ORDER BY
// too.
QStringList numbers(const QSqlDatabase &db, const ListQuery &query)
{
    QSqlQuery q = Db::exec(db, query.sql, query.binds);
    QStringList out;
    while (q.next())
        out << q.value(QStringLiteral("读者编号")).toString();
    return out;
}

// A table name cannot be a bound value, so it is quoted and put into the statement text.
qint64 count(const QSqlDatabase &db, const QString &table)
{
    return Db::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(Dialect::quote(table))).toLongLong();
}

} // namespace

class TestReaderServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    QSqlDatabase db;

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init()
    {
        t = std::make_unique<TestDb>(TestDb::currentEngine());
        db = t->db();
    }
    void cleanup()
    {
        // Releases this copy of the connection before the TestDb that owns it goes away.
        db = QSqlDatabase();
        t.reset();
    }

    // Each row gives a text, whether it is accepted, and its two printed forms. The shortest form
    // drops trailing zeros; the grouped one has commas between thousands and at least two
    // decimals, so 30 prints as 30.00 while 0.0025 keeps all four places.
    void moneyParsesAndPrintsExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shortest");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("integer") << u"30"_qs << true << u"30"_qs << u"30.00"_qs;
        QTest::newRow("blanks and plus") << u" +7.25 "_qs << true << u"7.25"_qs << u"7.25"_qs;
        QTest::newRow("leading point") << u".5"_qs << true << u"0.5"_qs << u"0.50"_qs;
        QTest::newRow("negative") << u"-1234567.1"_qs << true << u"-1234567.1"_qs << u"-1,234,567.10"_qs;
        QTest::newRow("four places") << u"0.0025"_qs << true << u"0.0025"_qs << u"0.0025"_qs;
        // Four decimals are the limit. A fifth is refused and not rounded away, so 0.00001 does
        // not quietly turn into zero.
        QTest::newRow("five places") << u"0.00001"_qs << false << QString() << QString();
        QTest::newRow("letters") << u"12元"_qs << false << QString() << QString();
        QTest::newRow("exponent") << u"1e3"_qs << false << QString() << QString();
        QTest::newRow("sign only") << u"-"_qs << false << QString() << QString();
        // These characters are digits to Unicode, but only the plain ASCII ones are accepted.
        QTest::newRow("full-width digits") << u"１２"_qs << false << QString() << QString();
    }
    void moneyParsesAndPrintsExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto v = Money::parse(text);
        QCOMPARE(v.has_value(), valid);
        // The printed forms exist only for accepted texts; a refused one has no value to read.
        if (valid) {
            QTEST(v->toString(), "shortest");
            QTEST(v->grouped(), "grouped");
        }
        // In binary floating point 0.1 + 0.2 is not equal to 0.3; with Money it is.
        QCOMPARE(m("0.1") + m("0.2"), m("0.3"));
        // Some databases return numbers as doubles, so the conversion has to round the noise in
        // the last digits away.
        QCOMPARE(Money::fromVariant(QVariant(0.30000000000000004)), m("0.3"));
        // A null column counts as zero, not as an error.
        QCOMPARE(Money::fromVariant(QVariant()), Money());
    }

    // Stores two types next to the seeded one and reads the loan rules derived from them, for a
    // limited, an unlimited and a missing type. It ends with a duplicate name, a rename and a
    // delete.
    void readerTypesStoreAndGiveLoanRules()
    {
        ReaderType student;
        student.name = u"学生"_qs;
        student.bookQuota = 3;
        student.bookDays = 20;
        student.bookRent = m("0.05");
        student.periodicalQuota = 2;
        student.periodicalFine = m("0.2");
        ReaderTypes::add(db, student);
        ReaderType staff;
        staff.name = u"教工"_qs;
        // A quota of 2 together with the unlimited flag: the rules must ignore the 2 and give
        // 1000, yet keep the fine of 0.1.
        staff.bookQuota = 2;
        staff.bookFine = m("0.1");
        staff.unlimited = u"是"_qs;
        ReaderTypes::add(db, staff);

        // The seeded type comes first: the database's order.
        QStringList inOrder;
        for (const ReaderType &rt : ReaderTypes::all(db))
            inOrder << rt.name;
        QCOMPARE(inOrder, (QStringList { u"普通读者"_qs, u"学生"_qs, u"教工"_qs }));

        const LoanRules books = ReaderTypes::bookRules(db, u"学生"_qs);
        QCOMPARE(books.quota, 3);
        QCOMPARE(books.days, 20);
        // Not set on the type above, so the default of zero comes back through the database.
        QCOMPARE(books.renewals, 0);
        QCOMPARE(books.dailyRent, m("0.05"));
        QCOMPARE(ReaderTypes::periodicalRules(db, u"学生"_qs).dailyFine, m("0.2"));

        // Unlimited: 1000 for the counts, the type's own rates.
        const LoanRules unlimited = ReaderTypes::bookRules(db, u"教工"_qs);
        QCOMPARE(unlimited.quota, 1000);
        QCOMPARE(unlimited.renewDays, 1000);
        QCOMPARE(unlimited.dailyFine, m("0.1"));
        // Missing: 1000 and no rates.
        const LoanRules missing = ReaderTypes::bookRules(db, u"已删除"_qs);
        // Callers tell a missing type from an unlimited one by typeFound, since both have a quota
        // of 1000.
        QVERIFY(!missing.typeFound);
        QCOMPARE(missing.quota, 1000);
        QCOMPARE(missing.dailyFine, Money());

        // A name another type has is the database's refusal.
        QVERIFY_THROWS_EXCEPTION(DbError, ReaderTypes::add(db, student));

        student.name = u"研究生"_qs;
        student.bookQuota = 8;
        // The row is found by its old name and takes the new one from the object, so this is a
        // rename and not a second type.
        ReaderTypes::update(db, u"学生"_qs, student);
        QVERIFY(!ReaderTypes::find(db, u"学生"_qs));
        QCOMPARE(ReaderTypes::find(db, u"研究生"_qs)->bookQuota, 8);
        QVERIFY(ReaderTypes::remove(db, u"研究生"_qs));
        // The result says whether a row was removed, so a repeated delete gives false and does not
        // throw.
        QVERIFY(!ReaderTypes::remove(db, u"研究生"_qs));
    }

    void expiryCountsYearsOf365Days()
    {
        // 3 × 365 = 1095 days. The span contains 29 February 2024 and three calendar years would
        // be 1096 days, so the result falls one day short of 1 March 2026.
        QCOMPARE(Readers::expiryAfter(QDate(2023, 3, 1), 3), QDate(2026, 2, 28));
        QCOMPARE(Readers::expiryAfter(QDate(2023, 3, 1), 0), QDate(2023, 3, 1));
    }

    // An empty message stands for a delete that goes through. The row with all three loans shows
    // that books are named before the other kinds.
    void deleteIsRefusedWithOpenLoans_data()
    {
        QTest::addColumn<bool>("book");
        QTest::addColumn<bool>("periodical");
        QTest::addColumn<bool>("audioVisual");
        QTest::addColumn<QString>("message");
        QTest::newRow("periodical only") << false << true << false << u"此读者有期刊未归还，不能删除！"_qs;
        QTest::newRow("book only") << true << false << false << u"此读者有书籍未归还，不能删除！"_qs;
        QTest::newRow("audio-visual only")
            << false << false << true << u"此读者有音像制品未归还，不能删除！"_qs;
        QTest::newRow("all: books first") << true << true << true << u"此读者有书籍未归还，不能删除！"_qs;
        QTest::newRow("none") << false << false << false << QString();
    }
    void deleteIsRefusedWithOpenLoans()
    {
        QFETCH(bool, book);
        QFETCH(bool, periodical);
        QFETCH(bool, audioVisual);
        QFETCH(QString, message);
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        if (book)
            fixture::lend(db, false, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"书"_qs));
        if (periodical)
            fixture::lend(db, true, u"R001"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"刊"_qs));
        // The loan is stored under r001 while the reader is R001, so the check for open loans must
        // compare numbers without regard to case.
        if (audioVisual)
            fixture::lendAudioVisual(db, u"r001"_qs, fixture::addAudioVisual(db, u"V1"_qs, u"碟"_qs));
        const DeleteRefusal refusal = Readers::remove(db, u"R001"_qs);
        QCOMPARE(Readers::refusalText(refusal), message);
        // The reader must still exist exactly when a refusal was given; a refused delete may not
        // remove anything.
        QCOMPARE(Readers::exists(db, u"R001"_qs), !message.isEmpty());
        // Deleted meanwhile: said, not taken for a delete.
        if (message.isEmpty())
            QCOMPARE(Readers::refusalText(Readers::remove(db, u"R001"_qs)), u"没有找到该读者编号！"_qs);
    }

    // Of four readers R3 is unmarked, R2 has a periodical (lent under r2) and R4 an audio-visual
    // item. Only R1 can go, so the result is 1 deleted and 2 kept.
    void batchDeleteKeepsMarkedReadersWithLoans()
    {
        fixture::addReader(db, u"R1"_qs, u"甲"_qs);
        fixture::addReader(db, u"R2"_qs, u"乙"_qs);
        fixture::addReader(db, u"R3"_qs, u"丙"_qs);
        fixture::addReader(db, u"R4"_qs, u"丁"_qs);
        fixture::lend(db, true, u"r2"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"刊"_qs));
        fixture::lendAudioVisual(db, u"R4"_qs, fixture::addAudioVisual(db, u"V1"_qs, u"碟"_qs));
        Readers::markAll(db);
        Readers::setMarked(db, u"R3"_qs, false);
        QCOMPARE(numbers(db, ReaderQueries::marked(db)), (QStringList { u"R1"_qs, u"R2"_qs, u"R4"_qs }));
        const BatchDeleteResult r = Readers::removeMarked(db);
        QCOMPARE(r.deleted, 1);
        QCOMPARE(r.keptWithLoans, 2);
        // R2 and R4 were kept for their loans, and R3 was not touched because it had no mark.
        QCOMPARE(numbers(db, ReaderQueries::all()), (QStringList { u"R2"_qs, u"R3"_qs, u"R4"_qs }));
        Readers::unmarkAll(db);
        QVERIFY(numbers(db, ReaderQueries::marked(db)).isEmpty());
    }

    void batchPinyinSkipsEmptyNames()
    {
        fixture::addReader(db, u"R1"_qs, u" 张三 "_qs, { { u"拼音"_qs, u"OLD"_qs } });
        fixture::addReader(db, u"R2"_qs, QString(), { { u"拼音"_qs, u"KEEP"_qs } });
        fixture::addReader(db, u"R3"_qs, u"李Li"_qs);
        QList<int> seen;
        // The callback packs its two arguments into one number, so 23 means row 2 of 3. Progress
        // also counts the reader without a name, while the returned 2 counts just the codes
        // written.
        QCOMPARE(Readers::fillPinyin(db, [&](int row, int total) { seen << row * 10 + total; }), 2);
        QCOMPARE(seen, (QList<int> { 13, 23, 33 }));
        // The blanks around the name are trimmed and the old code is overwritten.
        QCOMPARE(Readers::find(db, u"R1"_qs)->pinyin, u"ZS"_qs);
        QCOMPARE(Readers::find(db, u"R2"_qs)->pinyin, u"KEEP"_qs);
        // Only the Chinese character becomes an initial; Latin letters pass through with their
        // case unchanged.
        QCOMPARE(Readers::find(db, u"R3"_qs)->pinyin, u"LLi"_qs);
    }

    // The batch job writes in bulk; it must store what one UPDATE a reader
    // stores, for names and numbers that a bulk statement could misread.
    void batchPinyinStoresWhatRowByRowStores()
    {
        // Quotes, backslashes, braces, commas, tabs and the word NULL all have a meaning in some
        // bulk format, so they appear in names and in reader numbers. R02, R03 and R04 have an
        // empty, a null and a blank name.
        const QList<QPair<QString, QVariant>> readers {
            { u"R01"_qs, u"张三丰"_qs },
            { u"R02"_qs, QString(u""_qs) },
            { u"R03"_qs, QVariant() },
            { u"R04"_qs, u"   "_qs },
            { u"R05"_qs, u"Smith"_qs },
            { u"R06"_qs, u" 李Li 王 "_qs },
            { u"R07"_qs, u"O'Brien \"老\" 赵"_qs },
            { u"R08"_qs, u"a\\b\\\\c\\"_qs },
            { u"R09"_qs, u"{NULL},\"\""_qs },
            { u"R10"_qs, u"NULL"_qs },
            { u"R11"_qs, u"欧阳·娜娜 123"_qs },
            { u"R12"_qs, u"\t钱\t孙"_qs },
            { u"r'13"_qs, u"周"_qs },
            { u"R\\14\""_qs, u"吴"_qs },
            { u"{R15,x}"_qs, u"郑"_qs },
            { u"NULL"_qs, u"冯"_qs },
        };
        // The name is passed through the field map because the helper's own parameter is a string
        // and could not carry the null of R03. The code OLD shows later which rows were left
        // alone.
        for (const auto &[number, name] : readers)
            fixture::addReader(db, number, QString(), { { u"读者姓名"_qs, name }, { u"拼音"_qs, u"OLD"_qs } });
        // Enough plain readers for the job to write in more than one call.
        for (int i = 0; i < 1200; ++i)
            fixture::addReader(db, u"G"_qs + QString::number(i).rightJustified(5, u'0'), u"陈"_qs + QString::number(i));

        // Lists all codes in number order as one comparable text per reader. A null is written as
        // <null>, so it cannot pass for an empty string.
        const auto stored = [this] {
            QStringList out;
            QSqlQuery q = Db::exec(db, u"SELECT \"读者编号\", \"拼音\" FROM \"读者资料\" ORDER BY \"读者编号\""_qs);
            while (q.next())
                out << q.value(0).toString() + u'\t' + (q.value(1).isNull() ? u"<null>"_qs : q.value(1).toString());
            return out;
        };
        // 16 special readers and 1200 plain ones make 1216. The three without a usable name are
        // reported as progress but not written, so the job returns 1213.
        const int total = int(readers.size()) + 1200;
        int calls = 0;
        int last = 0;
        QCOMPARE(Readers::fillPinyin(db,
                                     [&](int row, int all) {
                                         ++calls;
                                         QCOMPARE(all, total);
                                         // Progress must go up by one each time, without gaps or
                                         // repeats, even though the rows are written in batches.
                                         QCOMPARE(row, last + 1);
                                         last = row;
                                     }),
                 total - 3);
        QCOMPARE(calls, total);
        const QStringList bulk = stored();

        // Puts each code back to OLD, so the second method starts from the same state and the two
        // results can be compared.
        Db::exec(db, u"UPDATE \"读者资料\" SET \"拼音\" = 'OLD'"_qs);
        {
            // One transaction around more than a thousand single updates; a commit for each would
            // be much slower.
            Db::Transaction tx(db);
            QList<QPair<QVariant, QString>> rows;
            QSqlQuery q = Db::exec(db, u"SELECT \"读者编号\", \"读者姓名\" FROM \"读者资料\""_qs);
            // All rows are collected before the first UPDATE, so the reading query is finished
            // while the table changes.
            while (q.next())
                rows.append({ q.value(0), q.value(1).toString().trimmed() });
            for (const auto &[number, name] : rows) {
                // Applies the same rule as the bulk job: a name that is empty after trimming keeps
                // its old code.
                if (!name.isEmpty())
                    Db::exec(db, u"UPDATE \"读者资料\" SET \"拼音\" = ? WHERE \"读者编号\" = ?"_qs,
                             { PinyinInitials(name), number });
            }
            tx.commit();
        }
        // Compares the whole table, so a code stored under the wrong reader number is noticed as
        // well as a wrong code.
        QCOMPARE(bulk, stored());
        const auto pinyin = [this](const QString &number) { return Readers::find(db, number)->pinyin; };
        QCOMPARE(pinyin(u"R01"_qs), u"ZSF"_qs);
        QCOMPARE(pinyin(u"R02"_qs), u"OLD"_qs);
        QCOMPARE(pinyin(u"R04"_qs), u"OLD"_qs);
        // Just the two Chinese characters change, to L and Z; the apostrophe, the quotes and the
        // blanks are stored as they were.
        QCOMPARE(pinyin(u"R07"_qs), u"O'Brien \"L\" Z"_qs);
        QCOMPARE(pinyin(u"R08"_qs), u"a\\b\\\\c\\"_qs);
        QCOMPARE(pinyin(u"R09"_qs), u"{NULL},\"\""_qs);
        QCOMPARE(pinyin(u"R\\14\""_qs), u"W"_qs);
        // A reader whose number is the text NULL is an ordinary reader, not a null key.
        QCOMPARE(pinyin(u"NULL"_qs), u"F"_qs);
    }

    void readerLookUps()
    {
        fixture::addReader(db, u"R002"_qs, u"王五"_qs, { { u"身份证号"_qs, u"110101198001011234"_qs } });
        fixture::addReader(
            db, u"R001"_qs, u"张三"_qs,
            { { u"身份证号"_qs, u"110101198001011234"_qs }, { u"出生日期"_qs, QDate(1980, 1, 1) } });
        // Two readers with one ID: the first by number.
        QCOMPARE(Readers::numberForIdCard(db, u" 110101198001011234 "_qs), u"R001"_qs);
        QCOMPARE(Readers::numberForIdCard(db, u"999"_qs), QString());
        // Blank input finds nobody, even if readers without an ID exist.
        QCOMPARE(Readers::numberForIdCard(db, u"  "_qs), QString());
        const auto r = Readers::find(db, u"r001"_qs);
        QVERIFY(r);
        // The look-up ignores case but returns the number as stored, not as typed.
        QCOMPARE(r->number, u"R001"_qs);
        QCOMPARE(r->birthDate, QDate(1980, 1, 1));
        QVERIFY(r->image.isEmpty());
    }

    // Each row names one reader of the set below and the expected refusal; an empty text means
    // that the desk accepts the reader.
    void deskCheckRefusesInOrder_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("checkExpiry");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("blank") << u"  "_qs << true << u"请输入读者编号！"_qs;
        QTest::newRow("unknown") << u"R9"_qs << true << u"没有找到该读者编号！"_qs;
        // This reader is both lost and past the expiry date, so the row fixes which of the two is
        // reported.
        QTest::newRow("lost beats expired") << u"LOST"_qs << true << u"该读者已经挂失！"_qs;
        QTest::newRow("cancelled") << u"GONE"_qs << true << u"该读者已经注销！"_qs;
        QTest::newRow("expired") << u"OLD"_qs << true << u"该读者已经过期！"_qs;
        // With checkExpiry off an expired reader passes, so that books can still be handed back.
        QTest::newRow("expired at a return desk") << u"OLD"_qs << false << QString();
        QTest::newRow("expires today") << u"TODAY"_qs << true << QString();
        QTest::newRow("unlimited with an old date") << u"FREE"_qs << true << QString();
    }
    void deskCheckRefusesInOrder()
    {
        QFETCH(QString, number);
        QFETCH(bool, checkExpiry);
        QFETCH(QString, refusal);
        const QDate today(2024, 5, 10);
        // Expired the day before, the smallest step past the limit. The reader TODAY, whose last
        // day is the current one, still passes.
        const QVariantMap expired { { u"无限制"_qs, u"否"_qs }, { u"截止日期"_qs, today.addDays(-1) } };
        QVariantMap lost = expired;
        lost.insert(u"读者状态"_qs, u"挂失"_qs);
        fixture::addReader(db, u"LOST"_qs, u"甲"_qs, lost);
        fixture::addReader(db, u"GONE"_qs, u"乙"_qs, { { u"读者状态"_qs, u"注销"_qs } });
        fixture::addReader(db, u"OLD"_qs, u"丙"_qs, expired);
        fixture::addReader(db, u"TODAY"_qs, u"丁"_qs,
                           { { u"无限制"_qs, u"否"_qs }, { u"截止日期"_qs, today } });
        // Has a date far in the past but no 否 for 无限制, so the date does not count.
        fixture::addReader(db, u"FREE"_qs, u"戊"_qs, { { u"截止日期"_qs, QDate(2000, 1, 1) } });
        // The day is passed in as an argument, so this check does not depend on the clock.
        const DeskReaderCheck c = checkDeskReader(db, number, today, checkExpiry);
        QCOMPARE(c.refusal, refusal);
        QCOMPARE(c.passed(), refusal.isEmpty());
    }

    // Compares three kinds of list: the quick search, the expired readers and the picker's search.
    // The readers are chosen so that each rule separates at least two of them.
    void listSearches()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs,
                           { { u"读者性别"_qs, u"男"_qs }, { u"拼音"_qs, u"ZS"_qs } });
        // The name contains a percent sign, which a LIKE pattern would treat as a wildcard.
        fixture::addReader(db, u"R002"_qs, u"张%"_qs, { { u"读者性别"_qs, u"女"_qs } });
        fixture::addReader(db, u"X100"_qs, u"李四"_qs,
                           { { u"无限制"_qs, u"否"_qs }, { u"截止日期"_qs, QDate(2020, 1, 1) } });
        fixture::addReader(db, u"X200"_qs, u"王五"_qs, { { u"截止日期"_qs, QDate(2020, 1, 1) } });
        using F = ReaderQueries::QuickField;
        QCOMPARE(numbers(db, ReaderQueries::quickSearch(F::Number, u"r00"_qs, true)),
                 (QStringList { u"R001"_qs, u"R002"_qs }));
        QCOMPARE(numbers(db, ReaderQueries::quickSearch(F::Number, u"r001"_qs, false)),
                 QStringList { u"R001"_qs });
        // Typed text is used as typed, and its wildcards are literal.
        QVERIFY(numbers(db, ReaderQueries::quickSearch(F::Number, u" R001"_qs, false)).isEmpty());
        // If the percent sign were not escaped, a partial search for it would return all four
        // readers instead of one.
        QCOMPARE(numbers(db, ReaderQueries::quickSearch(F::Name, u"%"_qs, true)), QStringList { u"R002"_qs });
        QCOMPARE(numbers(db, ReaderQueries::quickSearch(F::Pinyin, u"zs"_qs, false)),
                 QStringList { u"R001"_qs });

        // X100 and X200 have the same old date; only X100 is limited by 无限制 = 否, so only it is
        // listed.
        QCOMPARE(numbers(db, ReaderQueries::expired(db, QDate(2024, 1, 1))), QStringList { u"X100"_qs });

        auto picker = [&](const char *column, const char *op, const QString &value) {
            const auto q
                = ReaderQueries::pickerSearch(QString::fromUtf8(column), QString::fromUtf8(op), value);
            return q ? numbers(db, *q) : QStringList { u"<none>"_qs };
        };
        QCOMPARE(picker("读者性别", "=", u"男"_qs), QStringList { u"R001"_qs });
        // Readers whose sex is null are neither equal nor different.
        QCOMPARE(picker("读者性别", "<>", u"男"_qs), QStringList { u"R002"_qs });
        // Here the blanks around the text are trimmed, unlike in the quick search above.
        QCOMPARE(picker("读者姓名", "模糊匹配", u" 张 "_qs), (QStringList { u"R001"_qs, u"R002"_qs }));
        // Three ways to get no query at all: a column the picker does not offer, an operator it
        // does not know, and a blank value.
        QCOMPARE(picker("押金金额", "=", u"0"_qs), QStringList { u"<none>"_qs });
        QCOMPARE(picker("读者姓名", "like", u"张"_qs), QStringList { u"<none>"_qs });
        QCOMPARE(picker("读者姓名", "=", u"  "_qs), QStringList { u"<none>"_qs });
    }

    void readerLoansAndReturns()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs);
        fixture::addReader(db, u"R002"_qs, u"李四"_qs);
        fixture::lend(db, false, u"R001"_qs, fixture::addBook(db, u"B1"_qs, u"红楼梦"_qs));
        fixture::lend(db, false, u"R002"_qs, fixture::addBook(db, u"B2"_qs, u"水浒传"_qs));
        fixture::lend(db, true, u"R001"_qs, fixture::addPeriodical(db, u"Q1"_qs, u"读者"_qs));
        // Runs a query and reads one named column. The name arrives as UTF-8 bytes because it
        // holds Chinese characters.
        auto titles = [&](const ListQuery &query, const char *column) {
            QSqlQuery q = Db::exec(db, query.sql, query.binds);
            QStringList out;
            while (q.next())
                out << q.value(QString::fromUtf8(column)).toString();
            return out;
        };
        // Finds R001's book from a lower-case number and leaves out the one lent to R002.
        QCOMPARE(titles(ReaderQueries::currentBookLoans(u"r001"_qs), "书籍名称"),
                 QStringList { u"红楼梦"_qs });
        QCOMPARE(titles(ReaderQueries::currentPeriodicalLoans(u"R001"_qs), "期刊名称"),
                 QStringList { u"读者"_qs });
        // Nothing has been returned yet, so open loans must not appear among the returns.
        QVERIFY(titles(ReaderQueries::bookReturns(u"R001"_qs), "书籍名称").isEmpty());
        QVERIFY(titles(ReaderQueries::periodicalReturns(u"R001"_qs), "期刊名称").isEmpty());
        // An unknown reader gives an empty list, not an error.
        QVERIFY(titles(ReaderQueries::currentBookLoans(u"R404"_qs), "书籍名称").isEmpty());
    }

    // The error column is empty for an accepted text, and amount is then the value that has to be
    // parsed.
    void depositAmountRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("amount");
        QTest::newRow("empty") << u" "_qs << u"请输入充扣金额！"_qs << QString();
        // Exactly the text 0 is answered like an empty field; a zero written in another form is
        // taken as an amount.
        QTest::newRow("bare zero") << u"0"_qs << u"请输入充扣金额！"_qs << QString();
        // Other forms of zero pass: their row changes nothing.
        QTest::newRow("zero with places") << u"0.00"_qs << QString() << u"0"_qs;
        QTest::newRow("zero with a place") << u"0.0"_qs << QString() << u"0"_qs;
        QTest::newRow("two zeros") << u"00"_qs << QString() << u"0"_qs;
        QTest::newRow("not a number") << u"十元"_qs << u"金额输入错误！"_qs << QString();
        // The direction comes from the kind of the deposit, so the amount itself may not have a
        // sign.
        QTest::newRow("own minus sign") << u"-5"_qs << u"金额输入错误！"_qs << QString();
        QTest::newRow("positive") << u" 20.5 "_qs << QString() << u"20.5"_qs;
    }
    void depositAmountRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, amount);
        // Starts at 99 so that the accepted zeros prove something: a default of zero would look
        // right even if amountError had stored nothing.
        Money parsed = m("99");
        QCOMPARE(Deposits::amountError(text, &parsed), error);
        if (error.isEmpty())
            QCOMPARE(parsed, *Money::parse(amount));
    }

    // Follows one balance through several entries: 30 − 20 = 10, then 10 − 10.1 = −0.1, then −0.1
    // + 0.3 = 0.2. The ledger and the reader's balance are both checked along the way.
    void depositsWriteLedgerAndBalanceTogether()
    {
        fixture::addReader(db, u"R001"_qs, u"张三"_qs,
                           { { u"押金金额"_qs, 30 }, { u"读者类型"_qs, u"学生"_qs } });
        DepositRequest r;
        r.readerNo = u"r001"_qs;
        r.kind = DepositKind::Deduction;
        // The amount is positive also for a deduction; record applies the sign, and the ledger row
        // below holds −20.
        r.amount = m("20");
        r.date = QDate(2024, 5, 10);
        r.operatorName = u"admin"_qs;
        r.note = Deposits::bookRentNote();
        // The result is the new balance, or empty if there is no such reader.
        QCOMPARE(Deposits::record(db, r), std::optional<Money>(m("10")));
        QSqlQuery q
            = Db::exec(db,
                       u"SELECT \"读者编号\", \"读者姓名\", \"读者类型\", \"充押金额\", \"充值日期\", "
                       "\"操作员\", \"备注\" FROM \"读者充押金\""_qs);
        QVERIFY(q.next());
        // The request said r001; the ledger takes the number, the name and the type from the
        // reader's own row.
        QCOMPARE(q.value(0).toString(), u"R001"_qs);
        QCOMPARE(q.value(1).toString(), u"张三"_qs);
        QCOMPARE(q.value(2).toString(), u"学生"_qs);
        QCOMPARE(Money::fromVariant(q.value(3)), m("-20"));
        QCOMPARE(circulation::dateOf(q.value(4)), QDate(2024, 5, 10));
        QCOMPARE(q.value(5).toString(), u"admin"_qs);
        QCOMPARE(q.value(6).toString(), u"书籍租金罚款"_qs);
        QVERIFY(!q.next());
        // Ends the open SELECT before the next call writes to the same table.
        q.finish();

        // More than the balance leaves it negative; decimals stay exact.
        r.amount = m("10.1");
        QCOMPARE(Deposits::record(db, r), std::optional<Money>(m("-0.1")));
        // The same request is used again with another kind and amount; its other fields stay as
        // set above.
        r.kind = DepositKind::Charge;
        r.amount = m("0.3");
        QCOMPARE(Deposits::record(db, r), std::optional<Money>(m("0.2")));
        QCOMPARE(Deposits::balance(db, u"R001"_qs), std::optional<Money>(m("0.2")));

        // Deleting a ledger row leaves the balance.
        const qint64 first = Db::scalar(db, u"SELECT min(\"序号\") FROM \"读者充押金\""_qs).toLongLong();
        // Removes the oldest entry, the −20. The balance is a stored value and not a sum over the
        // ledger, so it stays at 0.2.
        QVERIFY(Deposits::removeEntry(db, first));
        QCOMPARE(count(db, u"读者充押金"_qs), 2);
        QCOMPARE(Deposits::balance(db, u"R001"_qs), std::optional<Money>(m("0.2")));

        // A zero amount writes its row and leaves the balance.
        r.amount = m("0");
        QCOMPARE(Deposits::record(db, r), std::optional<Money>(m("0.2")));
        QCOMPARE(count(db, u"读者充押金"_qs), 3);

        // No such reader: nothing written.
        r.readerNo = u"R404"_qs;
        QVERIFY(!Deposits::record(db, r));
        // Still three rows, so the refused request left no ledger entry without a reader.
        QCOMPARE(count(db, u"读者充押金"_qs), 3);
    }
};

QTEST_MAIN(TestReaderServices)
#include "tst_readerservices.moc"
