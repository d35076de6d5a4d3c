/*
 * Makes repeatable tables for the report tests and turns finished PDFs back into something a test
 * can check. Each table function pairs a list of field names with rows whose cells follow the same
 * order, so a column added to one must be added at the same place in the other. For checking,
 * pdfToPng renders the pages to files, decode reads the bar codes from such files, and inkPixels
 * measures how much is drawn on a loaded image. When an outside program fails to start or overruns
 * its limit, the result is an empty list.
 */
#include "ReportFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace ReportFixtures {

namespace {

// Pads i with zeros on the left and never cuts it: width 5 turns 7 into "00007", while 123456
// keeps all six digits.
QString number(const QString &prefix, int i, int width)
{
    return prefix + QString::number(i).rightJustified(width, QLatin1Char('0'));
}

const QStringList kClasses = { QStringLiteral("I247.5"), QStringLiteral("TP312"), QStringLiteral("K825.6"),
                               QStringLiteral("O13"), QStringLiteral("G252") };

} // namespace

ReportData books(int count)
{
    const QStringList fields
        = { QStringLiteral("ID"),       QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
            QStringLiteral("中图分类"), QStringLiteral("种次号"),   QStringLiteral("索书号"),
            QStringLiteral("书籍价格"), QStringLiteral("标准ISBN") };
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        // Since i starts at 1, row 1 takes index 1 (TP312) and row 5 wraps round to index 0
        // (I247.5).
        const QString cls = kClasses.at(i % kClasses.size());
        const QString seq = QString::number(i);
        // Row 1 comes out as 1, A00001Z, 红楼梦（第1卷）, TP312, 1, TP312/1, 26.5 and the ISBN. The ISBN
        // is the same in every row, so it cannot tell two books apart.
        rows << QVariantList { i,
                               number(QStringLiteral("A"), i, 5) + QStringLiteral("Z"),
                               QStringLiteral("红楼梦（第%1卷）").arg(i),
                               cls,
                               seq,
                               cls + QLatin1Char('/') + seq,
                               25.5 + i,
                               QStringLiteral("9787020002207") };
    }
    return ReportData(fields, rows);
}

ReportData periodicals(int count)
{
    const QStringList fields
        = { QStringLiteral("ID"),       QStringLiteral("期刊编号"), QStringLiteral("期刊名称"),
            QStringLiteral("期刊刊次"), QStringLiteral("中图分类"), QStringLiteral("标准ISSN") };
    QList<QVariantList> rows;
    // Only the ID, the number and the issue differ between rows: row 3 is QK000003 and 2024年第3期.
    for (int i = 1; i <= count; ++i)
        rows << QVariantList { i,
                               number(QStringLiteral("QK"), i, 6),
                               QStringLiteral("读者"),
                               QStringLiteral("2024年第%1期").arg(i),
                               QStringLiteral("Z62"),
                               QStringLiteral("1005-1805") };
    return ReportData(fields, rows);
}

QByteArray jpegPhoto(const QColor &colour)
{
    QImage img(120, 160, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(30, 25, 60, 70));
    // Ends the painting before the image is read for saving; p itself lives until the function
    // returns.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to outlive it; being declared
    // first, it does.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 75);
    return bytes;
}

ReportData readers(int count, bool withPhotos)
{
    const QStringList fields
        = { QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者性别"),
            QStringLiteral("读者类型"), QStringLiteral("单位部门"), QStringLiteral("截止日期"),
            QStringLiteral("Image") };
    const QStringList names = { QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                                QStringLiteral("赵敏"), QStringLiteral("欧阳修远") };
    QList<QVariantList> rows;
    // With photos, rows 1, 3 and 5 get hues 47, 141 and 235, so their pictures differ in colour;
    // the remainder keeps the hue within 0 to 359. A row without a photo holds a null that still
    // has the byte-array type.
    for (int i = 1; i <= count; ++i) {
        // Every other reader has no photo: a card must not show the previous one's.
        const QVariant photo = withPhotos && i % 2 == 1
            ? QVariant(jpegPhoto(QColor::fromHsv((i * 47) % 360, 160, 200)))
            : QVariant(QMetaType(QMetaType::QByteArray));
        // Row 1 is R000001, 李四, 男; row 5 wraps round to the first name, 张三.
        rows << QVariantList { number(QStringLiteral("R"), i, 6),
                               names.at(i % names.size()),
                               i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                               QStringLiteral("学生"),
                               QStringLiteral("计算机学院"),
                               QDate(2027, 6, 30),
                               photo };
    }
    return ReportData(fields, rows);
}

ReportData audioVisual(int count)
{
    const QStringList fields
        = { QStringLiteral("ID"), QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("分类号") };
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList { i, number(QStringLiteral("YX"), i, 6), QStringLiteral("英语听力光盘%1").arg(i),
                               QStringLiteral("H319") };
    return ReportData(fields, rows);
}

ReportData selfCodes(int count)
{
    const QStringList fields
        = { QStringLiteral("条形码"), QStringLiteral("上方标题"), QStringLiteral("下方描述") };
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList { number(QStringLiteral("SJ"), i, 6), QStringLiteral("第三阅览室"),
                               QStringLiteral("书架 %1").arg(i) };
    return ReportData(fields, rows);
}

QStringList pdfToPng(const QString &pdf, const QString &outDir, const QString &prefix, int dpi)
{
    // The folder has to be there before pdftoppm writes its pages into it.
    QDir().mkpath(outDir);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf,
              outDir + QLatin1Char('/') + prefix });
    // A program that cannot be started also ends up here, so the caller sees no pages rather than
    // an error.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    // The pattern takes every matching file in the folder, so a prefix should serve one PDF per
    // folder: pages left by an earlier run would be listed too.
    QStringList files = QDir(outDir).entryList({ prefix + QStringLiteral("-*.png") }, QDir::Files);
    // pdftoppm pads page numbers to the width of the last one.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        // Only what follows the last dash counts, so the prefix may contain dashes itself:
        // "card-a-07.png" gives "07.png", then "07", then 7. Comparing numbers puts page 2 before
        // page 10 whatever the padding.
        return a.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt()
            < b.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt();
    });
    QStringList out;
    for (const QString &f : files)
        out << outDir + QLatin1Char('/') + f;
    return out;
}

QStringList decode(const QStringList &images)
{
    if (images.isEmpty())
        return {};
    QProcess p;
    // With --raw the data comes without the name of the symbol's type in front, so a line can be
    // compared directly with the expected text.
    p.start(QStringLiteral("zbarimg"),
            QStringList { QStringLiteral("--quiet"), QStringLiteral("--raw") } + images);
    // The exit status is not looked at: images without a symbol simply give an empty list.
    if (!p.waitForFinished(120000))
        return {};
    QStringList out;
    // One line is taken as one symbol. Blanks at either end are lost, and a code found twice is
    // listed twice.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

int inkPixels(const QImage &image)
{
    // One 32-bit value per pixel lets the loop below read a scan line as an array of QRgb.
    const QImage g = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < g.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(g.constScanLine(y));
        // The mask leaves the top byte out of the comparison. Any shade short of pure white
        // counts, 0xfefefe included, so smoothed edges add to the number. A null image has no
        // lines and gives 0.
        for (int x = 0; x < g.width(); ++x)
            n += (line[x] & 0xffffff) != 0xffffff;
    }
    return n;
}

bool toolsAvailable()
{
    // Both programs must be on the PATH; one alone is not enough.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

} // namespace ReportFixtures
