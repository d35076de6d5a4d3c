/*
 * Checks TMarc, which parses one MARC record held as a QString, through its public getters.
 * StoreMarcRecord reads leader, directory and data into a list whose first entry is the leader
 * itself, tagged hdr, so a record with five fields gives six. The counts inside a record may be in
 * GBK bytes or in characters, and the tests feed both kinds. Field names come from verifier tables
 * that depend on the record type; the tables and their line parser are tested as well. The later
 * tests damage one fixture at known offsets to fix what a broken record still gives.
 */
#include <QtTest>

#include "support/MarcBuilder.h"
#include "core/Gbk.h"
#include "sources/marc/MarcNames.h"
#include "sources/marc/MarcRecord.h"

using namespace sources;
using testsupport::buildMarc;
using testsupport::marcFixture;
using testsupport::dataField;
using testsupport::MarcCount;
using testsupport::MarcField;

namespace {

// The fields of the 173-byte fixture.
QList<MarcField> fields173()
{
    // Five directory entries of 12 put the directory terminator at 84 and the data at 85. In GBK
    // the fields take 10, 28, 25, 11 and 13 bytes with their terminators, 87 in all; 85 + 87 and
    // the record terminator make 173. The offsets used further down rest on this layout, so a
    // changed value here means changing them and the fixture file.
    return {
        {"001", "001234567"},
        {"010", dataField("  ", {{'a', "7-111-12345-6"}, {'d', "CNY25.00"}})},
        {"200", dataField("1 ", {{'a', "计算机程序设计"}, {'f', "张三"}})},
        {"606", dataField("0 ", {{'a', "计算机"}})},
        {"606", dataField("0 ", {{'a', "程序设计"}})},
    };
}

// Overwrites as many characters as value has, so the record keeps its length in characters and
// later positions stay true. It is also used on directory entries and field data, not just on the
// leader.
QString withLeaderField(QString record, int position, const QString &value)
{
    record.replace(position, value.size(), value);
    return record;
}

// Every field a parse produced lies inside the record it came from.
void verifyInside(const TMarc &marc)
{
    // A failing check leaves only this helper; the calling test is marked failed but goes on.
    for (const TField &f : marc.Fields()) {
        QVERIFY2(f.data.size() <= marc.Marc().size(), qPrintable(f.tag));
        // Strictly smaller, because the delimiter before a subfield belongs to the field's data
        // but not to the subfield's.
        for (const TSubField &s : f.subfields)
            QVERIFY(s.data.size() < f.data.size());
    }
}

} // namespace

class TestMarcRecord : public QObject
{
    Q_OBJECT

private slots:
    void fixtureIs173GbkBytes();
    void bothCountingModesGiveTheSameValues_data();
    void bothCountingModesGiveTheSameValues();
    void cnMarcCategoryAndControlFields();
    void usMarcKeeps008Whole();
    void unknownCategoryReads001AsDataField();
    void nonNumericBaseAddressGivesNoFields();
    void repeatedSubfieldsInOrder();
    void spacesAreKept();
    void oneCharacterDataFieldHasBlankIndicators();
    void dataWithoutDelimiterStaysWhole();
    void emptyPieceMatchesNoCode();
    void emptyTextKeepsThePreviousParse();
    void blankAndUntrimmedTags();
    void newComponent();
    void fieldAndSubfieldNames();
    void nameTables();
    void verifierLineFormat();
    void malformedRecords_data();
    void malformedRecords();
    void truncatedRecordKeepsWhatExists();
    void twoRecordsBackToBackReadTheFirst();
    void cutInsideADoubleByteCharacter();
};

void TestMarcRecord::fixtureIs173GbkBytes()
{
    const QByteArray bytes = marcFixture("cnmarc-173.iso");
    QCOMPARE(bytes.size(), 173);
    // Ties the builder to the stored file byte for byte, so tests that build their records use the
    // same layout as the fixture.
    QCOMPARE(testsupport::buildMarcGbk(fields173()), bytes);
}

void TestMarcRecord::bothCountingModesGiveTheSameValues_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("code");
    // This text is decoded, but its leader and directory still count GBK bytes; the second row
    // holds the same fields counted in characters.
    QTest::newRow("GBK bytes") << Gbk::decode(marcFixture("cnmarc-173.iso")) << int(TcAnsi);
    QTest::newRow("characters") << buildMarc(fields173(), MarcCount::Characters) << int(TcUnicode);
}

void TestMarcRecord::bothCountingModesGiveTheSameValues()
{
    QFETCH(QString, record);
    QFETCH(int, code);
    TMarc marc;
    marc.StoreMarcRecord(record);
    QCOMPARE(int(marc.MarcCode()), code);
    QCOMPARE(marc.MarcType(), mcCNMarc);
    // With 16 Chinese characters the text is 157 characters long, yet 173 is expected in both
    // modes: the length is given in bytes.
    QCOMPARE(marc.RecordLength(), 173);
    // The same in either mode, since everything before the data is plain ASCII.
    QCOMPARE(marc.BaseAddress(), 85);
    QCOMPARE(marc.Fields().size(), 6);
    QCOMPARE(marc.MarcID(), QStringLiteral("001234567"));
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"计算机程序设计"});
    QCOMPARE(marc.GetSubfieldValues("200", "f"), QStringList{"张三"});
    QCOMPARE(marc.GetSubfieldValues("010", "a"), QStringList{"7-111-12345-6"});
    QCOMPARE(marc.GetSubfieldValues("010", "d"), QStringList{"CNY25.00"});
    QCOMPARE(marc.GetSubfieldValues("606", "a"), (QStringList{"计算机", "程序设计"}));
    // An absent field and an absent subfield both give one empty string, so a caller can take the
    // first element without asking whether there is one.
    QCOMPARE(marc.GetSubfieldValues("700", "a"), QStringList{QString()});
    QCOMPARE(marc.GetSubfieldValues("200", "z"), QStringList{QString()});
    // The value of a data field starts at its first delimiter, without the indicators. The
    // literals are split because the letter a would otherwise be read as one more hex digit of the
    // escape.
    QCOMPARE(marc.GetFieldValues("606"),
             (QStringList{QStringLiteral("\x1f" "a计算机"), QStringLiteral("\x1f" "a程序设计")}));
    // Index 3 is field 200, after hdr, 001 and 010.
    QCOMPARE(marc.Fields().at(3).firstIndicator, QLatin1Char('1'));
    QCOMPARE(marc.Fields().at(3).secondIndicator, QLatin1Char(' '));
}

void TestMarcRecord::cnMarcCategoryAndControlFields()
{
    TMarc marc;
    marc.StoreMarcRecord(Gbk::decode(marcFixture("cnmarc-book.iso")));
    QCOMPARE(marc.MarcType(), mcCNMarc);
    QCOMPARE(marc.MarcCode(), TcAnsi);
    QCOMPARE(marc.MarcID(), QStringLiteral("CAL 012005012345"));
    QCOMPARE(marc.GetFieldValues("005"), QStringList{"20050312101500.0"});
    const TField &f005 = marc.Fields().at(2);
    QCOMPARE(f005.tag, QStringLiteral("005"));
    QVERIFY(f005.subfields.isEmpty());
    // A control field has no indicators: they show as blanks, and the first characters of the
    // value stay in the value.
    QCOMPARE(f005.firstIndicator, QLatin1Char(' '));
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"数据结构"});
    QCOMPARE(marc.GetSubfieldValues("200", "f"), QStringList{"严蔚敏, 吴伟民编著"});
    QCOMPARE(marc.GetSubfieldValues("690", "a"), QStringList{"TP311.12"});
}

void TestMarcRecord::usMarcKeeps008Whole()
{
    // The value holds runs of blanks that must come back unchanged; a parser that took two
    // indicators off would shorten it.
    const QString f008 = QStringLiteral("910710c19910701nju           00010 eng  ");
    TMarc marc;
    marc.StoreMarcRecord(buildMarc({{"001", "11224466"},
                                    {"008", f008},
                                    {"020", dataField("  ", {{'a', "0-13-110362-8"}})},
                                    {"245", dataField("10", {{'a', "How to program"}, {'c', "J. Collins"}})}},
                                   MarcCount::Characters));
    QCOMPARE(marc.MarcType(), mcUSMarc);
    QCOMPARE(marc.MarcCode(), TcUnicode);
    QCOMPARE(marc.GetFieldValues("008"), QStringList{f008});
    QVERIFY(marc.Fields().at(2).subfields.isEmpty());
    QCOMPARE(marc.GetSubfieldValues("245", "a"), QStringList{"How to program"});
    // Index 4 is 245, after hdr, 001, 008 and 020. Its names come from the US table, which has no
    // entry for 200.
    QCOMPARE(marc.Fields().at(4).shortName, QStringLiteral("题名"));
    QCOMPARE(marc.Fields().at(4).subfields.at(1).name, QStringLiteral("责任说明"));
    // 245 before 200 decides.
    marc.StoreMarcRecord(buildMarc({{"245", dataField("10", {{'a', "x"}})}, {"200", dataField("1 ", {{'a', "y"}})}},
                                   MarcCount::Characters));
    // The second store replaces the first parse. Both deciding fields are present, and the one
    // that comes first in the directory sets the type.
    QCOMPARE(marc.MarcType(), mcUSMarc);
}

void TestMarcRecord::unknownCategoryReads001AsDataField()
{
    TMarc marc;
    // With neither 200 nor 245 the type stays unknown and 001 is not treated as a control field,
    // so its first two digits are read as indicators.
    marc.StoreMarcRecord(buildMarc({{"001", "0012345"}, {"210", dataField("  ", {{'c', "出版社"}})}},
                                   MarcCount::GbkBytes));
    QCOMPARE(marc.MarcType(), mcUnKnown);
    const TField &f001 = marc.Fields().at(1);
    QCOMPARE(f001.firstIndicator, QLatin1Char('0'));
    QCOMPARE(f001.secondIndicator, QLatin1Char('0'));
    QVERIFY(f001.subfields.isEmpty());
    // The identifier is still whole, including the two digits that were read as indicators.
    QCOMPARE(marc.MarcID(), QStringLiteral("0012345"));
    QCOMPARE(marc.GetSubfieldValues("210", "c"), QStringList{"出版社"});
}

void TestMarcRecord::nonNumericBaseAddressGivesNoFields()
{
    TMarc marc;
    // Position 12 holds the base address. Without a number there the parse yields nothing, not
    // even the hdr entry.
    marc.StoreMarcRecord(withLeaderField(buildMarc(fields173(), MarcCount::Characters), 12, "abcde"));
    QVERIFY(marc.Fields().isEmpty());
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{QString()});
    QCOMPARE(marc.GetSubfieldValues("606", "a"), QStringList{QString()});
    // With no fields at all the two getters differ: this one gives an empty list,
    // GetSubfieldValues one empty string.
    QCOMPARE(marc.GetFieldValues("001"), QStringList());
}

void TestMarcRecord::repeatedSubfieldsInOrder()
{
    TMarc marc;
    marc.StoreMarcRecord(buildMarc({{"200", dataField("1 ", {{'a', "正题名一"}, {'a', "正题名二"}})},
                                    {"606", dataField("0 ", {{'a', "甲"}, {'x', "一"}, {'x', "二"}})},
                                    {"606", dataField("0 ", {{'x', "三"}})}},
                                   MarcCount::GbkBytes));
    QCOMPARE(marc.GetSubfieldValues("200", "a"), (QStringList{"正题名一", "正题名二"}));
    // Values follow the order of the fields and, within a field, of its subfields: 一 and 二 from
    // the first 606, then 三 from the second.
    QCOMPARE(marc.GetSubfieldValues("606", "x"), (QStringList{"一", "二", "三"}));
}

void TestMarcRecord::spacesAreKept()
{
    TMarc marc;
    marc.StoreMarcRecord(buildMarc({{"330", dataField("  ", {{'a', " 本书  介绍 了 "}})}}, MarcCount::GbkBytes));
    QCOMPARE(marc.GetSubfieldValues("330", "a"), QStringList{" 本书  介绍 了 "});
}

void TestMarcRecord::oneCharacterDataFieldHasBlankIndicators()
{
    TMarc marc;
    // One character cannot fill two indicators, so both are blank and the character stays as data.
    // The 200 field is there to make the record CNMARC.
    marc.StoreMarcRecord(buildMarc({{"200", dataField("1 ", {{'a', "书"}})}, {"300", "x"}}, MarcCount::GbkBytes));
    const TField &f = marc.Fields().at(2);
    QCOMPARE(f.data, QStringLiteral("x"));
    QCOMPARE(f.firstIndicator, QLatin1Char(' '));
    QCOMPARE(f.secondIndicator, QLatin1Char(' '));
}

void TestMarcRecord::dataWithoutDelimiterStaysWhole()
{
    TMarc marc;
    marc.StoreMarcRecord(buildMarc({{"200", dataField("1 ", {{'a', "书"}})}, {"300", "12附注"}}, MarcCount::GbkBytes));
    const TField &f = marc.Fields().at(2);
    // The first two characters serve twice: they are read as indicators and also stay in data.
    QCOMPARE(f.data, QStringLiteral("12附注"));
    QCOMPARE(f.firstIndicator, QLatin1Char('1'));
    QCOMPARE(f.secondIndicator, QLatin1Char('2'));
    QVERIFY(f.subfields.isEmpty());
}

void TestMarcRecord::emptyPieceMatchesNoCode()
{
    TMarc marc;
    // Between two delimiters in a row lies an empty piece, which becomes a subfield with a null
    // code ahead of the real one.
    marc.StoreMarcRecord(buildMarc({{"200", QStringLiteral("1 \x1f\x1f" "a书名")}}, MarcCount::GbkBytes));
    const TField &f = marc.Fields().at(1);
    QCOMPARE(f.subfieldCount(), 2);
    QVERIFY(f.subfields.at(0).code.isNull());
    QVERIFY(f.subfields.at(0).data.isEmpty());
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"书名"});
    // Asking for an empty code must not find that piece; the answer is the one for a missing
    // subfield.
    QCOMPARE(marc.GetSubfieldValues("200", ""), QStringList{QString()});
}

void TestMarcRecord::emptyTextKeepsThePreviousParse()
{
    TMarc marc;
    marc.StoreMarcRecord(Gbk::decode(marcFixture("cnmarc-173.iso")));
    // An empty text leaves the object as it was instead of clearing it, so the getters go on
    // answering for the previous record.
    marc.StoreMarcRecord(QString());
    QCOMPARE(marc.MarcID(), QStringLiteral("001234567"));
    QCOMPARE(marc.Fields().size(), 6);
    QCOMPARE(marc.GetSubfieldValues("606", "a").size(), 2);
}

void TestMarcRecord::blankAndUntrimmedTags()
{
    TMarc marc;
    marc.StoreMarcRecord(Gbk::decode(marcFixture("cnmarc-173.iso")));
    QCOMPARE(marc.GetSubfieldValues("", "a"), QStringList{QString()});
    QCOMPARE(marc.GetSubfieldValues("   ", "a"), QStringList{QString()});
    // Tags are compared as given: with a blank in front, 200 is not found.
    QCOMPARE(marc.GetSubfieldValues(" 200", "a"), QStringList{QString()});
    // This record has fields, so an unknown tag gives one empty string and not the empty list of a
    // record without any.
    QCOMPARE(marc.GetFieldValues("999"), QStringList{QString()});
}

void TestMarcRecord::newComponent()
{
    TMarc marc;
    // CNMARC is the type reported before anything is stored.
    QCOMPARE(marc.MarcType(), mcCNMarc);
    QVERIFY(marc.MarcID().isEmpty());
    QVERIFY(marc.Fields().isEmpty());
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{QString()});
    QCOMPARE(marc.GetFieldValues("200"), QStringList());
    QObject owner;
    // owner deletes this object when it leaves scope, so there is no delete here.
    auto *owned = new TMarc(&owner);
    QCOMPARE(owned->parent(), &owner);
}

void TestMarcRecord::fieldAndSubfieldNames()
{
    TMarc marc;
    marc.StoreMarcRecord(buildMarc({{"010", dataField("  ", {{'a', "7-111"}, {'d', "CNY1"}})},
                                    {"200", dataField("1 ", {{'a', "书"}, {'q', "?"}})},
                                    {"999", dataField("  ", {{'a', "本馆"}})}},
                                   MarcCount::GbkBytes));
    const TFields &f = marc.Fields();
    QCOMPARE(f.at(0).tag, QStringLiteral("hdr"));
    QCOMPARE(f.at(0).shortName, QStringLiteral("头标"));
    QCOMPARE(f.at(1).shortName, QStringLiteral("ISBN"));
    QCOMPARE(f.at(1).subfields.at(0).name, QStringLiteral("ISBN"));
    QCOMPARE(f.at(1).subfields.at(1).name, QStringLiteral("获得方式和/或定价"));
    QCOMPARE(f.at(2).shortName, QStringLiteral("题名"));
    QCOMPARE(f.at(2).fullName, QStringLiteral("题名与责任说明"));
    QCOMPARE(f.at(2).subfields.at(0).name, QStringLiteral("正题名"));
    // A code the table lacks has an empty name, while a tag it lacks gets 非标准字段 as both names.
    QVERIFY(f.at(2).subfields.at(1).name.isEmpty());
    QCOMPARE(f.at(3).shortName, QStringLiteral("非标准字段"));
    QCOMPARE(f.at(3).fullName, QStringLiteral("非标准字段"));
    QVERIFY(f.at(3).subfields.at(0).name.isEmpty());
}

void TestMarcRecord::nameTables()
{
    // No record is stored in this test, so the tables are loaded explicitly before they are read.
    TMarc::LoadVerifierTables();
    for (const QString &name : {QStringLiteral("CNMarc"), QStringLiteral("USMarc")}) {
        QCOMPARE(LoadTextResource(name).size(), 183);
        const TVerifiers &table = name == QLatin1String("CNMarc") ? cnMarcVerifiers() : usMarcVerifiers();
        // One entry per line of the resource: the parser must neither lose a line nor split one.
        QCOMPARE(table.lines().size(), 183);
        QCOMPARE(table.lines().first().tag, QStringLiteral("hdr"));
        QVERIFY(table.lines().first().subfields.isEmpty());
        QSet<QString> tags;
        for (const TVerifier &v : table.lines()) {
            QCOMPARE(v.tag.size(), 3);
            // Tags have to be unique, because FindVerifier looks an entry up by its tag alone.
            QVERIFY2(!tags.contains(v.tag), qPrintable(v.tag));
            tags.insert(v.tag);
            QVERIFY(!v.shortName.isEmpty());
            QVERIFY(!v.fullName.isEmpty());
        }
    }
    const TVerifier *isbn = cnMarcVerifiers().FindVerifier("010");
    QVERIFY(isbn);
    QVERIFY(!isbn->mandatory);
    QVERIFY(isbn->repeatable);
    QCOMPARE(isbn->firstIndicators, QStringLiteral("_"));
    QCOMPARE(isbn->secondIndicators, QStringLiteral("_"));
    QCOMPARE(isbn->subfields.size(), 4);
    const QString codes = QStringLiteral("abdz");
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(isbn->subfields.at(i).code, codes.at(i));
        QVERIFY(!isbn->subfields.at(i).mandatory);
        // i == 3 is code z, the one repeatable subfield of 010.
        QCOMPARE(isbn->subfields.at(i).repeatable, i == 3);
    }
    QCOMPARE(isbn->subfields.at(0).name, QStringLiteral("ISBN"));
    QVERIFY(usMarcVerifiers().FindVerifier("245"));
    // An unknown tag gives null. 200 belongs to the CNMARC table, so finding it here would mean
    // that the two tables were mixed.
    QVERIFY(!usMarcVerifiers().FindVerifier("200"));
}

void TestMarcRecord::verifierLineFormat()
{
    // Commas end the tag, the two names, the two flags, the two indicator sets and then each
    // subfield entry. An entry is a code, a mandatory flag, a repeatable flag and a name: a10款目要素
    // is code a, mandatory, not repeatable.
    TVerifier v = ParseVerifierLine("606,论题,论题名称主题,11,01,_,a10款目要素,x01论题复分,");
    QCOMPARE(v.tag, QStringLiteral("606"));
    QCOMPARE(v.shortName, QStringLiteral("论题"));
    QCOMPARE(v.fullName, QStringLiteral("论题名称主题"));
    QVERIFY(v.mandatory);
    QVERIFY(v.repeatable);
    QCOMPARE(v.firstIndicators, QStringLiteral("01"));
    QCOMPARE(v.subfields.size(), 2);
    QVERIFY(v.subfields.at(0).mandatory);
    QVERIFY(!v.subfields.at(0).repeatable);
    QCOMPARE(v.subfields.at(1).name, QStringLiteral("论题复分"));
    // Reading stops at the first empty entry, and where no comma follows.
    QCOMPARE(ParseVerifierLine("606,a,b,00,_,_,a00x,,b00y,").subfields.size(), 1);
    // b00y has no comma after it and is dropped: the comma closes an entry rather than separating
    // two.
    QCOMPARE(ParseVerifierLine("606,a,b,00,_,_,a00x,b00y").subfields.size(), 1);
    // The full name is taken even where the line ends without a comma, unlike a subfield entry.
    QCOMPARE(ParseVerifierLine("606,a,b").fullName, QStringLiteral("b"));
    // 300 letters are cut to 255; the next check shows a tag of five characters cut to three.
    QCOMPARE(ParseVerifierLine("60612,a," + QString(300, 'n') + ",").fullName.size(), 255);
    QCOMPARE(ParseVerifierLine("60612,a,b,").tag, QStringLiteral("606"));
}

void TestMarcRecord::malformedRecords_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("title");

    const QString good = Gbk::decode(marcFixture("cnmarc-173.iso"));
    const QString chars = buildMarc(fields173(), MarcCount::Characters);
    // Directory entries of the fixture begin at 24, 12 characters each.
    const auto entry = [](int i) { return 24 + (i - 1) * 12; };

    QTest::newRow("shorter than a leader") << QStringLiteral("00173nam") << 0 << QString();
    // The single entry is hdr, made from the leader alone.
    QTest::newRow("leader only") << good.left(24) << 1 << QString();
    QTest::newRow("base address 0") << withLeaderField(good, 12, "00000") << 0 << QString();
    QTest::newRow("base address blank") << withLeaderField(good, 12, "     ") << 0 << QString();
    QTest::newRow("negative base address") << withLeaderField(good, 12, "-0085") << 0 << QString();
    // The directory is read as far as the text goes: 157 characters less 24, divided by 12, are 11
    // entries, plus hdr.
    QTest::newRow("base address past the end") << withLeaderField(good, 12, "99999") << 1 + (good.size() - 24) / 12
                                               << QString();
    // 40 less 24 leaves room for one whole entry of 12; with hdr that makes 2.
    QTest::newRow("base address inside the directory") << withLeaderField(good, 12, "00040") << 2 << QString();
    QTest::newRow("base address 1") << withLeaderField(good, 12, "00001") << 1 << QString();
    // entry(3) is 48, the directory entry of field 200; adding 3 reaches its length digits and
    // adding 7 its start digits. Damage there keeps the field in the list but takes its value.
    QTest::newRow("non-digit length") << withLeaderField(good, entry(3) + 3, "00x5") << 6 << QString();
    QTest::newRow("non-digit start") << withLeaderField(good, entry(3) + 7, "0o038") << 6 << QString();
    QTest::newRow("zero length") << withLeaderField(good, entry(3) + 3, "0000") << 6 << QString();
    QTest::newRow("length past the end") << withLeaderField(good, entry(3) + 3, "9999") << 6
                                         << QStringLiteral("计算机程序设计");
    QTest::newRow("start past the end") << withLeaderField(good, entry(3) + 7, "99999") << 6 << QString();
    QTest::newRow("leader overstates its length") << withLeaderField(good, 0, "99999") << 6
                                                  << QStringLiteral("计算机程序设计");
    QTest::newRow("leader understates its length") << withLeaderField(good, 0, "00010") << 6
                                                   << QStringLiteral("计算机程序设计");
    QTest::newRow("characters, leader overstates") << withLeaderField(chars, 0, "00158") << 6
                                                   << QString(); // read as bytes: offsets off, values garbled
    // Five stray characters after the last entry move the data from 85 to 90, and the base address
    // is set to match. They are too few for an entry and are ignored.
    QTest::newRow("partial directory entry")
        << withLeaderField(good.left(84) + QStringLiteral("20000") + good.mid(84), 12, "00090") << 6
        << QStringLiteral("计算机程序设计");
    QTest::newRow("no directory terminator") << withLeaderField(good, 84, "0") << 6 << QStringLiteral("计算机程序设计");
    // Overwrites the tag of field 010. Three characters become six bytes, so byte offsets behind
    // them are off by three and the title is left unchecked.
    QTest::newRow("Chinese in the directory") << withLeaderField(good, entry(2), "书书书") << 6 << QString();
    // Position 100 lies inside 010$a; the 0x1D there must not end the record before field 200 is
    // read.
    QTest::newRow("NUL and terminators inside") << withLeaderField(good, 100, QStringLiteral("\x1d") + QChar(0)) << 6
                                                << QStringLiteral("计算机程序设计");
    QTest::newRow("only delimiters") << buildMarc({{"200", QString(40, QChar(0x1f))}}, MarcCount::GbkBytes) << 2
                                     << QString();
}

void TestMarcRecord::malformedRecords()
{
    QFETCH(QString, record);
    QFETCH(int, fields);
    QFETCH(QString, title);
    TMarc marc;
    marc.StoreMarcRecord(record);
    QCOMPARE(marc.Fields().size(), fields);
    verifyInside(marc);
    // An empty title in a row means that the value is not checked, not that it must be empty: the
    // row read in the wrong counting mode gives garbled text.
    if (!title.isEmpty())
        QCOMPARE(marc.GetSubfieldValues("200", "a").value(0), title);
    // The getters never fail: a first element always, and no field list only
    // for a record without fields.
    QVERIFY(!marc.GetSubfieldValues("200", "a").isEmpty());
    QVERIFY(!marc.GetSubfieldValues("606", "a").isEmpty());
    // Any record that yields fields has hdr among them, so the list is empty exactly for the rows
    // that expect 0 fields.
    QCOMPARE(marc.GetFieldValues("001").isEmpty(), fields == 0);
}

void TestMarcRecord::truncatedRecordKeepsWhatExists()
{
    const QByteArray whole = marcFixture("cnmarc-173.iso");
    TMarc marc;
    // Cut inside the second 606: the first one is whole, the second is cut.
    marc.StoreMarcRecord(Gbk::decode(whole.left(165)));
    QCOMPARE(marc.Fields().size(), 6);
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"计算机程序设计"});
    const QStringList subjects = marc.GetSubfieldValues("606", "a");
    QCOMPARE(subjects.size(), 2);
    QCOMPARE(subjects.at(0), QStringLiteral("计算机"));
    // The second 606 begins at 159, so six of its 13 bytes are left of the 165: two indicators,
    // the delimiter, the code and the two bytes of 程. The check accepts any beginning of the full
    // value.
    QVERIFY(QStringLiteral("程序设计").startsWith(subjects.at(1)));
    // Cut before the data area: every field is empty.
    marc.StoreMarcRecord(Gbk::decode(whole.left(90)));
    // Field 200 would start at 85 + 38 = 123, past the 90 bytes kept.
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{QString()});
    verifyInside(marc);
}

void TestMarcRecord::twoRecordsBackToBackReadTheFirst()
{
    const QString first = Gbk::decode(marcFixture("cnmarc-173.iso"));
    const QString second = Gbk::decode(marcFixture("cnmarc-book.iso"));
    TMarc marc;
    marc.StoreMarcRecord(first + second);
    QCOMPARE(marc.Fields().size(), 6);
    QCOMPARE(marc.GetSubfieldValues("200", "a"), QStringList{"计算机程序设计"});
    // 690 is in the second record only, so an empty result shows that reading stopped at the end
    // of the first.
    QCOMPARE(marc.GetSubfieldValues("690", "a"), QStringList{QString()});
}

void TestMarcRecord::cutInsideADoubleByteCharacter()
{
    // The 200 field's length cuts its last Chinese character in half: the half
    // byte is dropped, never joined with the next field's first byte.
    QString record = Gbk::decode(marcFixture("cnmarc-173.iso"));
    // 24 + 2 * 12 is the third directory entry and + 3 its length, 0025 in the fixture. The length
    // counts the field terminator, so 0024 leaves 23 bytes: 20 up to the author, both bytes of 张
    // and the first of 三.
    record = withLeaderField(record, 24 + 2 * 12 + 3, "0024");
    TMarc marc;
    marc.StoreMarcRecord(record);
    QCOMPARE(marc.GetSubfieldValues("200", "f"), QStringList{"张"});
    // The next field is found by the start in its own entry, so the shortened 200 does not move
    // it.
    QCOMPARE(marc.GetSubfieldValues("606", "a"), (QStringList{"计算机", "程序设计"}));
}

QTEST_GUILESS_MAIN(TestMarcRecord)
#include "tst_marcrecord.moc"
