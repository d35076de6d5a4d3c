/*
 * Drives FileWrite::write with callbacks that fill the file, on a disk with room and on one that
 * FullDisk limits, then reads the target back. Each test first stores "old", which tells a kept
 * file from a replaced one.
 */
#include <QtTest>

#include "FullDisk.h"
#include "core/FileWrite.h"

#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

// A file replaced in pieces is replaced whole or not at all, also when the
// writer does not look at what each write returned.
class TestFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void aFailedPieceKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<bool>("fillSaysYes");
        QTest::newRow("one piece past the buffer") << 1 << 200000 << true;
        // Each piece is far below the limit of 4096 bytes; only their total of 10000 passes it.
        QTest::newRow("small pieces, failing at the flush") << 100 << 100 << true;
        // Ten bytes would fit, so the false from the callback is the only reason to fail.
        QTest::newRow("the writer gives up") << 1 << 10 << false;
    }
    void aFailedPieceKeepsTheOldFile()
    {
        QFETCH(int, pieces);
        QFETCH(int, pieceSize);
        QFETCH(bool, fillSaysYes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.txt"_s);
        QVERIFY(FileWrite::replace(path, "old"));
        QString error;
        bool ok = true;
        {
            // The block ends the limit before the file is read back.
            FullDisk full(4096);
            ok = FileWrite::write(
                path,
                [&](QIODevice *f, QString *) {
                    for (int i = 0; i < pieces; ++i)
                        f->write(QByteArray(pieceSize, 'x')); // results unread on purpose
                    return fillSaysYes;
                },
                &error);
        }
        QVERIFY(!ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        // No temporary file may remain beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { u"out.txt"_s });
    }

    void aWholeWriteReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.txt"_s);
        QVERIFY(FileWrite::replace(path, "old"));
        // The callback reports success only if all three bytes were accepted.
        QVERIFY(FileWrite::write(path, [](QIODevice *f, QString *) { return f->write("new") == 3; }));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TestFileWrite)
#include "tst_filewrite.moc"
