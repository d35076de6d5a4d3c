/*
 * Runs a MARC import and an Excel import through their dialogs and checks that every progress bar
 * shown reaches its maximum. BarRecorder watches the whole application for wait windows and keeps
 * one Job for each, filled from the bar's value changes. It has to exist before the buttons are
 * clicked, since it learns of a window only from its Show event. Each test then compares the jobs
 * with the number of records or rows it wrote.
 */
#include <QtTest>

#include "MessagesRecorder.h"
#include "TestDb.h"
#include "catalogue/CatalogueFixture.h"
#include "core/grid/TfrmDaoChu.h"
#include "core/grid/XlsWriter.h"
#include "sources/excel/drDlg.h"
#include "sources/marc/drMarcDlg.h"
#include "support/MarcBuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace sources;
using testsupport::buildMarcGbk;
using testsupport::dataField;

namespace {

// What the wait windows' bars and texts showed: each job's maximum, the
// furthest its bar went, and its last text.
class BarRecorder : public QObject
{
public:
    struct Job
    {
        int maximum = 0;
        int furthest = 0;
        QString text;
    };
    QList<Job> jobs;

    // A filter on the application object sees events for all objects of the main thread, so wait
    // windows opened inside an import are caught without a pointer to them.
    BarRecorder() { qApp->installEventFilter(this); }
    ~BarRecorder() override { qApp->removeEventFilter(this); }

    // The result is false on every path, so the watched windows still receive their events.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<TfrmDaoChu *>(watched);
        if (!w || event->type() != QEvent::Show || w->property("recorded").toBool())
            return false;
        // The mark stays on the window, so a second Show of the same one neither adds a job nor
        // connects twice.
        w->setProperty("recorded", true);
        jobs.append(Job {});
        // The lambda keeps an index because a later append may move the list's elements, which
        // would leave a reference to this Job dangling.
        const qsizetype at = jobs.size() - 1;
        auto *bar = w->findChild<QProgressBar *>(u"pb"_qs);
        auto *label = w->findChild<QLabel *>(u"Label1"_qs);
        // The release sets the maximum back to 100: what counts is the job's.
        connect(bar, &QProgressBar::valueChanged, this, [this, at, bar, label](int value) {
            if (TfrmDaoChu::current() == nullptr)
                return;
            Job &job = jobs[at];
            // A changed maximum starts the measurement again, so furthest always belongs to the
            // maximum beside it. A job starts at 0, and the first value change of a 700 step bar
            // sets maximum to 700.
            if (bar->maximum() != job.maximum) {
                job.maximum = bar->maximum();
                job.furthest = 0;
            }
            job.furthest = std::max(job.furthest, value);
            // The label is read at the moment the bar moves, so the step's number has to be in the
            // text before the bar's value is set.
            job.text = label->text();
        });
        return false;
    }
};

// Only the title differs between records; the ISBN and the class are the same in all of them.
QByteArray record(int i)
{
    return buildMarcGbk({ { u"010"_qs, dataField(u"  "_qs, { { 'a', u"978-7-111-12345-6"_qs } }) },
                          { u"200"_qs, dataField(u"1 "_qs, { { 'a', u"书%1"_qs.arg(i) }, { 'f', u"张三"_qs } }) },
                          { u"690"_qs, dataField(u"  "_qs, { { 'a', u"TP311"_qs } }) } });
}

} // namespace

class TestImportProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    // Each step of the MARC import moves the bar, which ends at the job's
    // maximum with the last step's number in the text.
    void marcImportBarReachesItsEnd()
    {
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope messages;
        fixture::setSystemInfo(t.db(), { u"编号宽度"_qs, u"前置字符"_qs, u"后置字符"_qs, u"编号值"_qs },
                               { 6, u"A"_qs, QString(), 1 });
        const int n = 700;
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += record(i);
        const QString path = t.dir() + u"/books.iso"_qs;
        QFile f(path);
        // A short write fails here, before the import could report a wrong count. The close that
        // follows flushes the data for the dialog to read.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();
        TfrmDrMarc w(nullptr, t.db());
        w.show();
        BarRecorder bars;
        // The clicks take file names and answers from the recorder's queues, so these are filled
        // beforehand.
        messages->fileNames.enqueue(path);
        w.Button1->click();
        w.Button4->click();
        messages->answers.enqueue(Messages::Answer::Yes);
        w.Button5->click();
        QCOMPARE(messages->lastText(), u"导入数据成功！共导入%1条记录。"_qs.arg(n));
        QCOMPARE(bars.jobs.size(), 3); // cutting, preview, import
        for (const BarRecorder::Job &job : std::as_const(bars.jobs)) {
            QCOMPARE(job.maximum, n);
            QCOMPARE(job.furthest, n);
            QVERIFY2(job.text.endsWith(QString::number(n)), qPrintable(job.text));
        }
        QCOMPARE(bars.jobs.last().text, u"系统正在将Marc数据导入数据库... %1"_qs.arg(n));
    }

    void excelImportBarReachesItsEnd()
    {
        TestDb t(TestDb::currentEngine());
        MessagesRecorder::Scope messages;
        XlsWriter writer;
        writer.setTitles({ u"读者编号"_qs, u"读者姓名"_qs });
        const int n = 1200;
        // The number is padded to five digits, giving R00001 up to R01200.
        for (int i = 1; i <= n; ++i)
            writer.addRow({ { u"R%1"_qs.arg(i, 5, 10, QLatin1Char('0')), false, 0 }, { u"读者%1"_qs.arg(i), false, 0 } });
        const QString file = t.dir() + u"/readers.xls"_qs;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && writer.save(&out));
        out.close();
        TfrmDr w;
        w.setDatabase(t.db());
        QVERIFY(w.openWorkbook(file));
        w.ComboBox1->setCurrentText(u"读者资料"_qs);
        w.ComboBox1Change();
        BarRecorder bars;
        // The preview runs before the import, and each opens a wait window of its own, hence two
        // jobs.
        w.BitBtn4Click();
        w.BitBtn1Click();
        QVERIFY2(messages->lastText().startsWith(u"导入数据成功！"_qs), qPrintable(messages->lastText()));
        QCOMPARE(bars.jobs.size(), 2); // preview, import
        for (const BarRecorder::Job &job : std::as_const(bars.jobs)) {
            // 1200 readers and the title row make 1201, which is also the number that ends the
            // last text.
            QCOMPARE(job.maximum, n + 1); // the sheet's rows, its title row counted
            QCOMPARE(job.furthest, job.maximum);
        }
        QCOMPARE(bars.jobs.last().text, u"系统正在导入到数据库... %1"_qs.arg(n + 1));
    }
};

QTEST_MAIN(TestImportProgress)
#include "tst_importprogress.moc"
