/*
 * Drives the ID-card reader and the card reader/writer against simulator libraries, which log each
 * call and return results the tests can set. Most tests choose a library, prepare results or card
 * data, run one operation and compare its outcome with the call log. The ID-card object is made
 * anew for each test, while the card library is static state that cleanup clears.
 */
#include <QtTest>

#include "DeviceSim.h"
#include "core/Gbk.h"
#include "platform/CardReaderWriter.h"
#include "platform/IdCardReader.h"

#include <stdexcept>

namespace {
// The log lines expected for the option calls. Their order matters, as the whole log is compared
// as one list.
const QStringList kOptions = {
    u"Syn_SetSexType 1"_qs,       u"Syn_SetNationType 1"_qs,      u"Syn_SetBornType 3"_qs,
    u"Syn_SetUserLifeBType 3"_qs, u"Syn_SetUserLifeEType 3 1"_qs, u"Syn_SetPhotoPath 1 []"_qs,
    u"Syn_SetPhotoType 1"_qs,     u"Syn_SetPhotoName 0"_qs,
};

// The calls up to the options. The number returned by Syn_FindReader is the port passed to the
// later calls, so 1001 gives "Syn_OpenPort 1001".
QStringList openAndOptions(int port)
{
    return QStringList { u"Syn_FindReader"_qs, u"Syn_OpenPort %1"_qs.arg(port) } + kOptions;
}
} // namespace

class TestCardDevices : public QObject
{
    Q_OBJECT

    IdCardReaderApi *api = nullptr;
    int beeps = 0;

    // Runs one read; the site records the name it was given.
    IdCardReaderApi::Result read(QString *name = nullptr)
    {
        // The callback runs only when a record was read, so name stays as it was after any
        // failure.
        return api->ReadIdCard([&](const TIdCardRecord &r) {
            if (name)
                *name = Gbk::decode(idCardField(r.Name));
        });
    }

private slots:
    void init()
    {
        api = new IdCardReaderApi;
        beeps = 0;
        api->setBeep([this] { ++beeps; });
    }
    void cleanup()
    {
        delete api;
        api = nullptr;
        // The library is set for the whole class and not per object, so without this the next test
        // would inherit it.
        CardReaderWriter::setLibrary(QString());
    }

    void recordFieldsEndAtNulOrFieldEnd()
    {
        TIdCardRecord r;
        // No byte is NUL, so a field that is read past its end would run on into its neighbour.
        std::memset(&r, 'x', sizeof r);
        // Puts a NUL after two characters; the "cd" behind it must not show up in the result.
        std::memcpy(r.Sex, "ab\0cd", 5);
        QCOMPARE(idCardField(r.Sex), QByteArray("ab"));
        // A field filled to its last byte has no NUL, so its size alone ends it: 32 bytes here,
        // 255 for the file name.
        QCOMPARE(idCardField(r.Name), QByteArray(32, 'x'));
        QCOMPARE(idCardField(r.PhotoFileName).size(), 255);
    }

    void fullReadRunsTheSequenceAndClosesThePort()
    {
        DeviceSim sim;
        sim.setIdCard(u"张三"_qs, u"男"_qs, u"19800101"_qs, u"北京市东城区"_qs, u"110101198001011234"_qs,
                      u"/tmp/zp.bmp"_qs);
        api->BindIdCardReaderApi(DeviceSim::library(u"tsg_idcard_sim"_qs));
        QVERIFY(api->isUsable());
        QString name;
        QStringList callsInSite;
        const auto result = api->ReadIdCard([&](const TIdCardRecord &r) {
            name = Gbk::decode(idCardField(r.Name));
            // The log is taken inside the callback, because after ReadIdCard returns it could not
            // show whether the close came before or after this step.
            callsInSite = sim.calls(u"idcard"_qs);
        });
        QCOMPARE(result, IdCardReaderApi::Result::Read);
        QCOMPARE(name, u"张三"_qs);
        QCOMPARE(beeps, 1);
        const QStringList expected = openAndOptions(1001)
            + QStringList { u"Syn_SetMaxRFByte 1001 80 0"_qs, u"Syn_StartFindIDCard 1001 0"_qs,
                            u"Syn_SelectIDCard 1001 0"_qs, u"Syn_ReadMsg 1001 0"_qs };
        // The site step runs before the port is closed.
        QCOMPARE(callsInSite, expected);
        // The close is the one call added after the site step.
        QCOMPARE(sim.calls(u"idcard"_qs), expected + QStringList { u"Syn_ClosePort 1001"_qs });
    }

    void failuresOfTheSequence_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        using R = IdCardReaderApi::Result;
        QTest::newRow("no reader found")
            << u"Syn_FindReader"_qs << 0 << int(R::NoReader) << QStringList { u"Syn_FindReader"_qs };
        // 1000 and 1 are both turned down while the simulator's usual 1001 is used. The sequence
        // stops before the port is opened, so there is nothing to close.
        QTest::newRow("reader on port 1000")
            << u"Syn_FindReader"_qs << 1000 << int(R::PortNotUsed) << QStringList { u"Syn_FindReader"_qs };
        QTest::newRow("reader on port 1")
            << u"Syn_FindReader"_qs << 1 << int(R::PortNotUsed) << QStringList { u"Syn_FindReader"_qs };
        // The options are still sent after the failed open and the port is still closed, but no
        // card is looked for.
        QTest::newRow("port does not open")
            << u"Syn_OpenPort"_qs << 5 << int(R::OpenFailed)
            << openAndOptions(1001) + QStringList { u"Syn_ClosePort 1001"_qs };
        // The whole sequence runs and the port is closed, but the site step is not called and the
        // name stays empty.
        QTest::newRow("card not read") << u"Syn_ReadMsg"_qs << 1 << int(R::ReadFailed)
                                       << openAndOptions(1001)
                + QStringList { u"Syn_SetMaxRFByte 1001 80 0"_qs, u"Syn_StartFindIDCard 1001 0"_qs,
                                u"Syn_SelectIDCard 1001 0"_qs, u"Syn_ReadMsg 1001 0"_qs,
                                u"Syn_ClosePort 1001"_qs };
        // Results that are documented as ignored change nothing.
        QTest::newRow("select fails, ignored") << u"Syn_SelectIDCard"_qs << 7 << int(R::Read)
                                               << openAndOptions(1001)
                + QStringList { u"Syn_SetMaxRFByte 1001 80 0"_qs, u"Syn_StartFindIDCard 1001 0"_qs,
                                u"Syn_SelectIDCard 1001 0"_qs, u"Syn_ReadMsg 1001 0"_qs,
                                u"Syn_ClosePort 1001"_qs };
    }
    void failuresOfTheSequence()
    {
        QFETCH(QString, entry);
        QFETCH(int, code);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        DeviceSim sim;
        sim.setIdCard(u"李四"_qs, u"女"_qs, u"19900101"_qs, QString(), u"1"_qs, QString());
        // Only the entry point of this row gets a set result; the others keep the simulator's
        // defaults, 1001 for Syn_FindReader and 0 elsewhere.
        sim.setResult(u"idcard"_qs, entry, code);
        api->BindIdCardReaderApi(DeviceSim::library(u"tsg_idcard_sim"_qs));
        QString name;
        QCOMPARE(int(read(&name)), result);
        QCOMPARE(sim.calls(u"idcard"_qs), calls);
        // The name is filled by the site step alone, so this shows that the step runs for Read and
        // for no other result.
        QCOMPARE(name.isEmpty(), result != int(IdCardReaderApi::Result::Read));
        // The beep sounds once a reader is found, whatever follows.
        QCOMPARE(beeps, result == int(IdCardReaderApi::Result::NoReader) ? 0 : 1);
    }

    void portClosedWhenTheSiteStepThrows()
    {
        DeviceSim sim;
        api->BindIdCardReaderApi(DeviceSim::library(u"tsg_idcard_sim"_qs));
        // The exception must reach the caller unchanged, and the port must be closed on its way
        // out.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, api->ReadIdCard([](const TIdCardRecord &) {
            throw std::runtime_error("site failed");
        }));
        QCOMPARE(sim.calls(u"idcard"_qs).last(), u"Syn_ClosePort 1001"_qs);
    }

    void missingLibraryOrEntryPointIsNoReaderAndCallsNothing_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("no library named") << QString();
        QTest::newRow("library absent") << u"/nonexistent/libSynIDCardAPI.so"_qs;
        // This library loads and has Syn_FindReader but lacks Syn_ReadMsg; one missing entry point
        // is enough to make the reader unusable.
        QTest::newRow("entry point missing") << DeviceSim::library(u"tsg_idcard_partial_sim"_qs);
    }
    void missingLibraryOrEntryPointIsNoReaderAndCallsNothing()
    {
        QFETCH(QString, library);
        DeviceSim sim;
        api->BindIdCardReaderApi(library);
        QVERIFY(!api->isUsable());
        QCOMPARE(read(), IdCardReaderApi::Result::NoReader);
        // An empty log shows that the check comes before the first device call, even where
        // Syn_FindReader could have been called.
        QCOMPARE(sim.calls(u"idcard"_qs), QStringList());
        QCOMPARE(beeps, 0);
    }

    void partialLibraryResolvesWhatItHas()
    {
        // Loaded and usable are different states: here the library is loaded and each entry point
        // can be asked for by name, though a read would report no reader.
        api->BindIdCardReaderApi(DeviceSim::library(u"tsg_idcard_partial_sim"_qs));
        QVERIFY(api->isLoaded());
        QVERIFY(api->isResolved("Syn_FindReader"));
        QVERIFY(api->isResolved("Syn_GetBmp"));
        QVERIFY(!api->isResolved("Syn_ReadMsg"));
    }

    void cardWriteSendsTextAndNulOnChannelTwo()
    {
        DeviceSim sim;
        CardReaderWriter::setLibrary(DeviceSim::library(u"tsg_card_sim"_qs));
        QCOMPARE(CardReaderWriter::HCE300_Write("R001"), 0);
        QCOMPARE(sim.calls(u"card"_qs), QStringList { u"HCE300_Write 2"_qs });
        const QByteArray card = sim.card();
        // The device always gets the full buffer of 251 bytes, not just the text and its NUL.
        QCOMPARE(card.size(), CardReaderWriter::BufferSize);
        // The length is given because QByteArray would otherwise stop at the NUL and compare four
        // bytes only.
        QCOMPARE(card.left(5), QByteArray("R001\0", 5));
    }

    void cardReadTakesTextUpToNulUntrimmed_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QByteArray>("text");
        // Six characters of text, the NUL and seven bytes behind it make 14; only the first six
        // may come back, blanks included.
        QTest::newRow("trailing blanks kept") << QByteArray("R002  \0garbage", 14) << QByteArray("R002  ");
        // The simulator hands over at most 251 of the 300 bytes, and with no NUL among them all
        // 251 are text.
        QTest::newRow("no NUL: whole buffer") << QByteArray(300, 'A') << QByteArray(251, 'A');
        // Nothing is copied into the buffer here, so the text is empty only if the buffer starts
        // with a NUL before the device is called.
        QTest::newRow("empty card") << QByteArray() << QByteArray();
    }
    void cardReadTakesTextUpToNulUntrimmed()
    {
        QFETCH(QByteArray, card);
        QFETCH(QByteArray, text);
        DeviceSim sim;
        sim.setCard(card);
        CardReaderWriter::setLibrary(DeviceSim::library(u"tsg_card_sim"_qs));
        // A value that no row expects, so the empty card also proves that the text was really
        // assigned.
        QByteArray got = "unchanged";
        QCOMPARE(CardReaderWriter::HCE300_Read(&got), 0);
        QCOMPARE(got, text);
        QCOMPARE(sim.calls(u"card"_qs), QStringList { u"HCE300_Read 2"_qs });
    }

    void cardFailuresAndMissingDevice()
    {
        DeviceSim sim;
        CardReaderWriter::setLibrary(DeviceSim::library(u"tsg_card_sim"_qs));
        // Three different codes, so a result passed on from the wrong entry point would be
        // noticed.
        sim.setResult(u"card"_qs, u"HCE300_Read"_qs, 3);
        sim.setResult(u"card"_qs, u"HCE300_Write"_qs, 4);
        sim.setResult(u"card"_qs, u"HCE300_Open"_qs, 9);
        QByteArray text = "kept";
        QCOMPARE(CardReaderWriter::HCE300_Read(&text), 3);
        // A failed read leaves the caller's text alone.
        QCOMPARE(text, QByteArray("kept"));
        QCOMPARE(CardReaderWriter::HCE300_Write("R1"), 4);
        QCOMPARE(CardReaderWriter::HCE300_Open(7), 9);
        QCOMPARE(sim.calls(u"card"_qs).last(), u"HCE300_Open 7"_qs);
        QVERIFY(sim.card().isEmpty());

        // Too long for the buffer: refused before the device.
        sim.clearCalls();
        // 251 characters and the NUL need 252 bytes, one more than the buffer has; 250 is the
        // longest text that fits.
        QCOMPARE(CardReaderWriter::HCE300_Write(QByteArray(251, 'x')), CardReaderWriter::TooLong);
        QVERIFY(sim.calls(u"card"_qs).isEmpty());

        // A library without the write entry point is no device for writes.
        CardReaderWriter::setLibrary(DeviceSim::library(u"tsg_card_partial_sim"_qs));
        QCOMPARE(CardReaderWriter::HCE300_Write("R1"), CardReaderWriter::NoDevice);
        // Open still works with this library, and still returns the 9 set above: clearing the
        // calls did not clear the results.
        QCOMPARE(CardReaderWriter::HCE300_Open(1), 9);
        // The refused write left no line, so only the open reached the device.
        QCOMPARE(sim.calls(u"card"_qs), QStringList { u"HCE300_Open 1"_qs });

        CardReaderWriter::setLibrary(u"/nonexistent/libHCE300_Api.so"_qs);
        QCOMPARE(CardReaderWriter::HCE300_Open(1), CardReaderWriter::NoDevice);
        QCOMPARE(CardReaderWriter::HCE300_Read(&text), CardReaderWriter::NoDevice);
        // An empty name unloads the library, after which calls report NoDevice just as with a file
        // that cannot be loaded.
        CardReaderWriter::setLibrary(QString());
        QVERIFY(!CardReaderWriter::isLoaded());
        QCOMPARE(CardReaderWriter::HCE300_Write("R1"), CardReaderWriter::NoDevice);
    }
};

QTEST_MAIN(TestCardDevices)
#include "tst_carddevices.moc"
