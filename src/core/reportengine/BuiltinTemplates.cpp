/*
 * Builds the built-in report templates in code and finds them by report file path or by window
 * class. Two tables pair each name with a function, and a lookup runs that function, so every hit
 * yields a newly built template. Label and card templates start from a sheet grid with one
 * MasterData band per label, while the window reports start from a single Title band. Small
 * helpers create the views, whose positions are relative to the band and in millimetres. Bracketed
 * names in the texts are stored as they stand; nothing here replaces them.
 */
#include "core/reportengine/BuiltinTemplates.h"

#include <functional>

namespace BuiltinTemplates {

namespace {

using Kind = ReportView::Kind;
using Sym = ReportView::Symbology;

ReportView text(const QString &name, QRectF rect, const QString &content, double size = 10,
                Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter, bool bold = false)
{
    ReportView v;
    v.kind = Kind::Text;
    v.name = name;
    v.rect = rect;
    v.text = content;
    v.font.size = size;
    v.font.bold = bold;
    v.align = align;
    return v;
}

ReportView barcode(const QString &name, QRectF rect, const QString &data, Sym sym = Sym::Code128)
{
    ReportView v;
    v.kind = Kind::Barcode;
    v.name = name;
    v.rect = rect;
    v.text = data;
    v.symbology = sym;
    v.showText = true;
    return v;
}

// The rectangle holds a start point and an extent, not a box: with the default dy of 0 its height
// is zero and the line is horizontal.
ReportView line(const QString &name, double x, double y, double dx, double dy = 0, double width = 0.3)
{
    ReportView v;
    v.kind = Kind::Line;
    v.name = name;
    v.rect = QRectF(x, y, dx, dy);
    v.lineWidth = width;
    return v;
}

ReportView frame(const QString &name, QRectF rect, double width = 0.3)
{
    ReportView v;
    v.kind = Kind::Frame;
    v.name = name;
    v.rect = rect;
    v.lineWidth = width;
    return v;
}

// Unlike the text and barcode helpers, this one sets a field name instead of content, and the
// border is always on.
ReportView picture(const QString &name, QRectF rect, const QString &field)
{
    ReportView v;
    v.kind = Kind::Picture;
    v.name = name;
    v.rect = rect;
    v.field = field;
    v.border = true;
    return v;
}

// Sets only the place and the name; no chart data is given here.
ReportView chart(const QString &name, QRectF rect)
{
    ReportView v;
    v.kind = Kind::Chart;
    v.name = name;
    v.rect = rect;
    return v;
}

// One margin serves left and right, the other top and bottom. The paper size is left at the
// template's default, and nothing checks that the rows, columns and gaps fit on it, so each
// caller's numbers have to add up.
ReportTemplate sheet(const QString &name, int columns, int rows, double lr, double tb, double columnGap,
                     double rowGap, double labelHeight)
{
    ReportTemplate t;
    t.name = name;
    t.page.left = t.page.right = lr;
    t.page.top = t.page.bottom = tb;
    t.page.columns = columns;
    t.page.rows = rows;
    t.page.columnGap = columnGap;
    t.page.rowGap = rowGap;
    t.addBand(ReportBand::Kind::MasterData, labelHeight);
    return t;
}

// 3 × 8 labels of 64 × 33.75 mm: a title line, the barcode and a line below.
ReportTemplate barcodeSheet(const QString &name, const QString &above, const QString &data,
                            const QString &below)
{
    // Across, 6 + 3 × 64 + 2 × 3 + 6 makes 210 mm; down, 13.5 + 8 × 33.75 + 13.5 makes 297 mm. A
    // change to one number needs another to give way.
    ReportTemplate t = sheet(name, 3, 8, 6, 13.5, 3, 0, 33.75);
    // Taken after sheet has set the margins, columns and gap, so the views follow the real label
    // width.
    const double w = t.page.labelWidth();
    // The band exists because sheet has just added it. The three views fill 1.5 to 7, 7.5 to 27.5
    // and 28 to 32.5 mm, which stays inside the 33.75 mm label.
    t.band(ReportBand::Kind::MasterData)->views = {
        text(QStringLiteral("Memo1"), QRectF(1.5, 1.5, w - 3, 5.5), above, 9, Qt::AlignCenter, true),
        barcode(QStringLiteral("Barcode1"), QRectF(3, 7.5, w - 6, 20), data),
        text(QStringLiteral("Memo2"), QRectF(1.5, 28, w - 3, 4.5), below, 8),
    };
    return t;
}

// 5 × 10 spine labels of 35.6 × 27 mm, framed, with lines between the parts.
ReportTemplate spineLabel(const QString &name, const QStringList &parts)
{
    // Across, 10 + 5 × 35.6 + 4 × 3 + 10 makes 210 mm; down, 13.5 + 10 × 27 + 13.5 makes 297 mm.
    ReportTemplate t = sheet(name, 5, 10, 10, 13.5, 3, 0, 27);
    const double w = t.page.labelWidth();
    // A reference into the template's own band, so views added through it are part of what is
    // returned.
    QList<ReportView> &views = t.band(ReportBand::Kind::MasterData)->views;
    views << frame(QStringLiteral("Frame1"), QRectF(1, 1, w - 2, 25));
    // The parts share the 25 mm frame equally: 12.5 mm each for two, about 8.33 mm each for three.
    const double h = 25.0 / parts.size();
    for (int i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        // Two parts both get 14 points; three get 12, 12 and 9.
        const double size = parts.size() == 2 ? 14 : (last && i == 2 ? 9 : 12);
        ReportView v = text(QStringLiteral("Memo%1").arg(i + 1), QRectF(1.5, 1 + i * h, w - 3, h),
                            parts.at(i), size, Qt::AlignCenter, i < 2);
        // Only the third part of three may wrap; it is also the small one that is not bold.
        v.wrap = last && parts.size() == 3;
        views << v;
        // The separator sits on the lower edge of its part, at 13.5 mm for the first of two. The
        // last part has none, as the frame closes it.
        if (!last)
            views << line(QStringLiteral("Line%1").arg(i + 1), 3, 1 + (i + 1) * h, w - 6);
    }
    return t;
}

ReportTemplate userSpineLabel()
{
    // The same grid as spineLabel but with four columns instead of five, so each label is wider.
    // The frame runs from 1 to 26 mm and the barcode from 11 to 25.5 mm, just inside it.
    ReportTemplate t = sheet(QStringLiteral("fenlei_zdy"), 4, 10, 10, 13.5, 3, 0, 27);
    const double w = t.page.labelWidth();
    t.band(ReportBand::Kind::MasterData)->views = {
        frame(QStringLiteral("Frame1"), QRectF(1, 1, w - 2, 25)),
        text(QStringLiteral("Memo1"), QRectF(1.5, 1.5, w - 3, 8), QStringLiteral("[中图分类]/[种次号]"), 12,
             Qt::AlignCenter, true),
        line(QStringLiteral("Line1"), 3, 10, w - 6),
        barcode(QStringLiteral("Barcode1"), QRectF(2.5, 11, w - 5, 14.5), QStringLiteral("[书籍编号]")),
    };
    return t;
}

// A CR80 card (85.6 × 54 mm), 2 × 5 to the sheet.
ReportTemplate readerCard()
{
    // Across, 16.4 + 2 × 85.6 + 6 + 16.4 makes 210 mm; down, 9.5 + 5 × 54 + 4 × 2 + 9.5 makes 297
    // mm. The views below use the card size as plain numbers instead of asking for labelWidth, so
    // they do not follow a change of margins or gap.
    ReportTemplate t = sheet(QStringLiteral("reader"), 2, 5, 16.4, 9.5, 6, 2, 54);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    QList<ReportView> &v = t.band(ReportBand::Kind::MasterData)->views;
    v << frame(QStringLiteral("Frame1"), QRectF(0, 0, 85.6, 54), 0.4)
      << text(QStringLiteral("Memo1"), QRectF(0, 1.5, 85.6, 8), QStringLiteral("读者借阅证"), 14,
              Qt::AlignCenter, true)
      << line(QStringLiteral("Line1"), 3, 10.5, 79.6)
      << picture(QStringLiteral("Picture1"), QRectF(4, 13, 24, 32), QStringLiteral("Image"));
    const QStringList rows = { QStringLiteral("姓名：[读者姓名]"), QStringLiteral("性别：[读者性别]"),
                               QStringLiteral("类型：[读者类型]"), QStringLiteral("单位：[单位部门]"),
                               QStringLiteral("有效期至：[截止日期]") };
    // Names run from Memo2 to Memo6, since Memo1 is the heading. The fifth row ends at 12.5 + 5 ×
    // 5 = 37.5 mm, half a millimetre above the barcode; a sixth would run into it.
    for (int i = 0; i < rows.size(); ++i)
        v << text(QStringLiteral("Memo%1").arg(i + 2), QRectF(31, 12.5 + i * 5, 52, 5), rows.at(i), 9, left);
    v << barcode(QStringLiteral("Barcode1"), QRectF(31, 38, 52, 14.5), QStringLiteral("[读者编号]"));
    return t;
}

// The height must cover the lowest view the caller adds; it is not worked out from the views.
ReportTemplate onePage(const QString &name, double height)
{
    ReportTemplate t;
    t.name = name;
    t.addBand(ReportBand::Kind::Title, height);
    return t;
}

ReportTemplate today()
{
    ReportTemplate t = onePage(QStringLiteral("TfrmToday"), 145);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    QList<ReportView> &v = t.band(ReportBand::Kind::Title)->views;
    v << text(QStringLiteral("Memo3"), QRectF(0, 0, 190, 12), QStringLiteral("今日数据"), 18, Qt::AlignCenter,
              true)
      << text(QStringLiteral("Memo4"), QRectF(40, 16, 30, 7), QStringLiteral("今天日期："), 11, right)
      << text(QStringLiteral("Memo1"), QRectF(70, 16, 60, 7), QStringLiteral("[#date]"), 11, left)
      << line(QStringLiteral("Line1"), 0, 26, 190, 0, 0.5);
    // The middle member is the name of the view that shows the figure, not the figure itself,
    // which starts out as 0. These names follow no sequence, so they are listed instead of being
    // counted up like those of the labels and units.
    struct Row
    {
        const char16_t *label;
        const char *value;
        const char16_t *unit;
    };
    const Row rows[] = {
        { u"今日入库书籍：", "Memo10", u"本" }, { u"今日入库期刊：", "Memo11", u"本" },
        { u"今日办证读者：", "Memo12", u"人" }, { u"今日借出书籍：", "Memo13", u"本" },
        { u"今日归还书籍：", "Memo14", u"本" }, { u"今日借出期刊：", "Memo17", u"本" },
        { u"今日归还期刊：", "Memo18", u"本" }, { u"今日超期罚款：", "Memo19", u"元" },
        { u"今日丢失罚款：", "Memo29", u"元" },
    };
    int i = 0;
    for (const Row &r : rows) {
        // Nine rows start at 31 to 111 mm and the last ends at 119, above the closing line at 124.
        // One more row would cross that line.
        const double y = 31 + i * 10;
        // Labels are named from Memo40 and units from Memo50, which leaves room for ten rows; an
        // eleventh label would be called Memo50 as well.
        v << text(QStringLiteral("Memo%1").arg(40 + i), QRectF(30, y, 50, 8), QString::fromUtf16(r.label), 12,
                  right)
          << text(QString::fromLatin1(r.value), QRectF(82, y, 50, 8), QStringLiteral("0"), 12,
                  Qt::AlignCenter, true)
          << text(QStringLiteral("Memo%1").arg(50 + i), QRectF(134, y, 15, 8), QString::fromUtf16(r.unit), 12,
                  left);
        ++i;
    }
    v << line(QStringLiteral("Line2"), 0, 124, 190, 0, 0.5)
      << text(QStringLiteral("Memo15"), QRectF(110, 128, 30, 7), QStringLiteral("打印日期："), 10, right)
      << text(QStringLiteral("Memo16"), QRectF(140, 128, 50, 7), QStringLiteral("[#date]"), 10, left);
    return t;
}

ReportTemplate fines()
{
    ReportTemplate t = onePage(QStringLiteral("TfrmFaKuan"), 277);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Memo1 and Memo3, on either side of the word between them, start out empty.
    QList<ReportView> &v = t.band(ReportBand::Kind::Title)->views;
    v << text(QStringLiteral("Memo4"), QRectF(0, 0, 190, 12), QStringLiteral("租金罚款金额统计"), 18,
              Qt::AlignCenter, true)
      << text(QStringLiteral("Memo1"), QRectF(45, 15, 40, 7), QString(), 11, right)
      << text(QStringLiteral("Memo2"), QRectF(85, 15, 20, 7), QStringLiteral("到"), 11)
      << text(QStringLiteral("Memo3"), QRectF(105, 15, 40, 7), QString(), 11, left)
      << line(QStringLiteral("Line1"), 0, 24, 190, 0, 0.5);
    struct Row
    {
        const char16_t *label;
        const char *value;
    };
    // Both tables need exactly four rows: the loop below counts to four and reads them side by
    // side.
    const Row leftRows[] = { { u"书籍租金金额：", "Memo7" },
                             { u"期刊租金金额：", "Memo11" },
                             { u"共计租金金额：", "Memo12" },
                             { u"丢失罚款金额：", "Memo19" } };
    const Row rightRows[] = { { u"书籍超期罚款：", "Memo13" },
                              { u"期刊超期罚款：", "Memo5" },
                              { u"共计超期罚款：", "Memo6" },
                              { u"共计金额：", "Memo17" } };
    // The right-hand labels continue at Memo44, an offset equal to the row count, so the two
    // columns do not share names. Rows start at 28, 37, 46 and 55 mm and the last ends at 63,
    // above the line at 65.
    for (int i = 0; i < 4; ++i) {
        const double y = 28 + i * 9;
        v << text(QStringLiteral("Memo%1").arg(40 + i), QRectF(5, y, 35, 8),
                  QString::fromUtf16(leftRows[i].label), 11, right)
          << text(QString::fromLatin1(leftRows[i].value), QRectF(40, y, 45, 8), QStringLiteral("0"), 11, left,
                  true)
          << text(QStringLiteral("Memo%1").arg(44 + i), QRectF(100, y, 35, 8),
                  QString::fromUtf16(rightRows[i].label), 11, right)
          << text(QString::fromLatin1(rightRows[i].value), QRectF(135, y, 45, 8), QStringLiteral("0"), 11,
                  left, true);
    }
    // The charts cover 69 to 164 and 167 to 262 mm and the print date ends at 273, inside the 277
    // mm band.
    v << line(QStringLiteral("Line2"), 0, 65, 190, 0, 0.5)
      << chart(QStringLiteral("Chart1"), QRectF(10, 69, 170, 95))
      << chart(QStringLiteral("Chart2"), QRectF(10, 167, 170, 95))
      << text(QStringLiteral("Memo15"), QRectF(110, 266, 30, 7), QStringLiteral("打印日期："), 10, right)
      << text(QStringLiteral("Memo16"), QRectF(140, 266, 50, 7), QStringLiteral("[#date]"), 10, left);
    return t;
}

// Shared by the ranking windows, which differ only in template name and caption. The chart ends at
// 177 mm in a band of 190.
ReportTemplate ranking(const QString &windowClass, const QString &caption)
{
    ReportTemplate t = onePage(windowClass, 190);
    QList<ReportView> &v = t.band(ReportBand::Kind::Title)->views;
    v << text(QStringLiteral("Memo4"), QRectF(0, 0, 190, 12), caption, 18, Qt::AlignCenter, true)
      << text(QStringLiteral("Memo15"), QRectF(110, 14, 30, 7), QStringLiteral("打印日期："), 10,
              Qt::AlignRight | Qt::AlignVCenter)
      << text(QStringLiteral("Memo16"), QRectF(140, 14, 50, 7), QStringLiteral("[#date]"), 10,
              Qt::AlignLeft | Qt::AlignVCenter)
      << line(QStringLiteral("Line1"), 0, 23, 190, 0, 0.5)
      << chart(QStringLiteral("Chart1"), QRectF(0, 27, 190, 150));
    return t;
}

// The function runs at each lookup, not when the table is built, so a caller may change its
// template without affecting later ones.
struct Entry
{
    const char *name;
    std::function<ReportTemplate()> make;
};

// Built on the first call and then kept. The order of the entries is the order that files returns.
const QList<Entry> &fileEntries()
{
    static const QList<Entry> entries = {
        { "report/bookCode.frf",
          [] {
              return barcodeSheet(QStringLiteral("bookCode"), QStringLiteral("[书籍名称]"),
                                  QStringLiteral("[书籍编号]"), QStringLiteral("[索书号]"));
          } },
        { "report/suoshuhao.frf",
          [] {
              return spineLabel(QStringLiteral("suoshuhao"),
                                { QStringLiteral("[中图分类]"), QStringLiteral("[种次号]") });
          } },
        { "report/fenlei_bianhao.frf",
          [] {
              return spineLabel(
                  QStringLiteral("fenlei_bianhao"),
                  { QStringLiteral("[中图分类]"), QStringLiteral("[种次号]"), QStringLiteral("[书籍编号]") });
          } },
        { "report/fenlei_name.frf",
          [] {
              // Differs from the entry before it only in the third part, which holds the title
              // instead of the number and is the part that spineLabel lets wrap.
              return spineLabel(
                  QStringLiteral("fenlei_name"),
                  { QStringLiteral("[中图分类]"), QStringLiteral("[种次号]"), QStringLiteral("[书籍名称]") });
          } },
        { "report/fenlei_zdy.frf", userSpineLabel },
        { "report/qikanCode.frf",
          [] {
              return barcodeSheet(QStringLiteral("qikanCode"), QStringLiteral("[期刊名称] [期刊刊次]"),
                                  QStringLiteral("[期刊编号]"), QStringLiteral("[中图分类]"));
          } },
        { "report/readercode.frf",
          [] {
              return barcodeSheet(QStringLiteral("readercode"), QStringLiteral("[读者姓名]"),
                                  QStringLiteral("[读者编号]"), QStringLiteral("[单位部门]"));
          } },
        { "report/reader.frf", readerCard },
        { "report/zdy.frf",
          [] {
              return barcodeSheet(QStringLiteral("zdy"), QStringLiteral("[上方标题]"),
                                  QStringLiteral("[条形码]"), QStringLiteral("[下方描述]"));
          } },
        { "report/yxCode.frf",
          [] {
              return barcodeSheet(QStringLiteral("yxCode"), QStringLiteral("[名称]"),
                                  QStringLiteral("[编号]"), QStringLiteral("[分类号]"));
          } },
    };
    return entries;
}

// Each class name appears twice, as the key here and as the template's own name, set in the
// function or passed to ranking; keep the two the same.
const QList<Entry> &windowEntries()
{
    static const QList<Entry> entries = {
        { "TfrmToday", today },
        { "TfrmFaKuan", fines },
        { "TfrmBookSort",
          [] { return ranking(QStringLiteral("TfrmBookSort"), QStringLiteral("书籍借阅排行榜")); } },
        { "Tfrmqikansort",
          [] { return ranking(QStringLiteral("Tfrmqikansort"), QStringLiteral("期刊借阅排行榜")); } },
        { "TfrmReaderSort",
          [] { return ranking(QStringLiteral("TfrmReaderSort"), QStringLiteral("读者借阅排行榜")); } },
        { "TfrmReaderSortType",
          [] {
              return ranking(QStringLiteral("TfrmReaderSortType"), QStringLiteral("读者类型借阅排行榜"));
          } },
        { "TfrmReaderSortDep",
          [] { return ranking(QStringLiteral("TfrmReaderSortDep"), QStringLiteral("读者部门借阅排行榜")); } },
    };
    return entries;
}

} // namespace

QStringList files()
{
    QStringList out;
    for (const Entry &e : fileEntries())
        out << QString::fromLatin1(e.name);
    return out;
}

// Backslashes and letter case do not matter: Report\BOOKCODE.frf finds report/bookCode.frf. The
// folder is part of the key, so bookCode.frf alone finds nothing and gives nullopt.
std::optional<ReportTemplate> forFile(const QString &file)
{
    QString f = file;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const Entry &e : fileEntries())
        if (f.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.make();
    return std::nullopt;
}

QStringList windows()
{
    QStringList out;
    for (const Entry &e : windowEntries())
        out << QString::fromLatin1(e.name);
    return out;
}

// Unlike forFile, this compares exactly: Tfrmqikansort is found, TfrmQikanSort is not.
std::optional<ReportTemplate> forWindow(const QString &windowClass)
{
    for (const Entry &e : windowEntries())
        if (windowClass == QLatin1String(e.name))
            return e.make();
    return std::nullopt;
}

} // namespace BuiltinTemplates
