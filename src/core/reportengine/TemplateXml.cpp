/*
 * Converts between the XML template format and a ReportTemplate in memory. Reading walks the
 * stream once, forwards: the root element decides whether the file is ours, then pages and bands
 * are read with range checks, and a last pass makes the measures fit each other. A problem that
 * ends the reading is put in the result's status and error, while one that can be passed over just
 * adds a warning. Writing leaves out many values that equal what the reader assumes for a missing
 * attribute, so the defaults on both sides must stay in step.
 */
#include "core/reportengine/TemplateXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace TemplateXml {

namespace {

const QString kRoot = QStringLiteral("tsg-report");
// Stamped on each written file and the highest version readRoot accepts. After raising it,
// programs built with the lower number report the new files as damaged.
constexpr int kVersion = 1;
// Counted in QString characters, not bytes; longer attribute values and texts are cut without a
// warning.
constexpr int kMaxText = 65536;

// Good for one run: the stream can't be rewound, and m_views keeps its count. Each read function
// starts on its element's start tag and must leave the stream on the matching end tag, or the
// caller's loop would take the remaining children for its own.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_xml(data) { }

    Result run()
    {
        Result r;
        if (!readRoot(r))
            return r;
        readChildren(r);
        // The child loops stop in the same way at a normal end and at an XML error, so the error
        // is looked for here once. The status test keeps a reason already set, such as too many
        // objects, from being overwritten.
        if (m_xml.hasError() && r.status == Result::Status::Ok) {
            r.status = Result::Status::Damaged;
            r.error = position() + m_xml.errorString();
        }
        if (r.ok())
            finish(r);
        return r;
    }

private:
    QString position() const
    {
        return QStringLiteral("第%1行第%2列：").arg(m_xml.lineNumber()).arg(m_xml.columnNumber());
    }

    bool readRoot(Result &r)
    {
        // Skips the XML declaration, comments and white space before the root element.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                break;
            if (token == QXmlStreamReader::DTD) {
                // Entity declarations have no place in a template.
                r.status = Result::Status::NotOurs;
                r.error = QStringLiteral("文件含有文档类型定义");
                return false;
            }
        }
        // Broken XML up to this point means the file is not ours; the same fault after the root
        // has been accepted makes it Damaged. isForeignFile in TemplateStore depends on this
        // difference.
        if (m_xml.hasError() || m_xml.tokenType() != QXmlStreamReader::StartElement
            || m_xml.name() != kRoot) {
            r.status = Result::Status::NotOurs;
            r.error
                = m_xml.hasError() ? position() + m_xml.errorString() : QStringLiteral("文件不是报表模板");
            return false;
        }
        const auto attrs = m_xml.attributes();
        bool ok = false;
        const int version = attrs.value(QLatin1String("version")).toInt(&ok);
        // A missing version fails toInt and is refused like an unknown one: with kVersion at 1,
        // "1" passes while "0", "2" and "1.5" do not.
        if (!ok || version < 1 || version > kVersion) {
            r.status = Result::Status::Damaged;
            r.error = QStringLiteral("模板版本“%1”不受支持")
                          .arg(attrs.value(QLatin1String("version")).toString());
            return false;
        }
        r.tpl.name = attrs.value(QLatin1String("name")).toString().left(200);
        return true;
    }

    void readChildren(Result &r)
    {
        // Returns false at the root's end tag as well as on an XML error; run tells the two apart.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page"))
                readPage(r);
            else if (m_xml.name() == QLatin1String("band"))
                readBand(r);
            else
                skip(r);
            // Status changes here when a band holds too many objects. readBand then returns in the
            // middle of the element, so the stream is no longer fit for further reading.
            if (r.status != Result::Status::Ok)
                return;
        }
    }

    void skip(Result &r)
    {
        // The name is taken before skipCurrentElement, which moves the stream on to the end tag.
        r.warnings << QStringLiteral("忽略未知元素 <%1>").arg(m_xml.name().toString());
        m_xml.skipCurrentElement();
    }

    // A number attribute in [lo, hi]; anything else keeps the default.
    void number(Result &r, const char *name, double lo, double hi, double *target)
    {
        const QStringView v = m_xml.attributes().value(QLatin1String(name));
        if (v.isNull())
            return;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < lo || d > hi) {
            r.warnings << QStringLiteral("忽略%1=\"%2\"").arg(QLatin1String(name), v.toString());
            return;
        }
        *target = d;
    }

    void integer(Result &r, const char *name, int lo, int hi, int *target)
    {
        // Starts from the present value, so a missing or refused attribute leaves the target as it
        // was. A fraction is cut, not rounded: columns="2.9" gives 2.
        double d = *target;
        number(r, name, lo, hi, &d);
        *target = int(d);
    }

    void boolean(const char *name, bool *target)
    {
        // A missing attribute keeps the default, but any present value other than "true" or "1",
        // such as "yes", means false and gives no warning.
        const QStringView v = m_xml.attributes().value(QLatin1String(name));
        if (v.isNull())
            return;
        *target = v == QLatin1String("true") || v == QLatin1String("1");
    }

    // A missing attribute gives an empty string, so callers can't tell it from an empty one.
    QString text(const char *name) const
    {
        return m_xml.attributes().value(QLatin1String(name)).toString().left(kMaxText);
    }

    void readPage(Result &r)
    {
        ReportPage &p = r.tpl.page;
        number(r, "width", 10, 2000, &p.width);
        number(r, "height", 10, 2000, &p.height);
        number(r, "left", 0, 500, &p.left);
        number(r, "top", 0, 500, &p.top);
        number(r, "right", 0, 500, &p.right);
        number(r, "bottom", 0, 500, &p.bottom);
        integer(r, "columns", 1, 50, &p.columns);
        integer(r, "rows", 0, 200, &p.rows);
        number(r, "column-gap", 0, 500, &p.columnGap);
        number(r, "row-gap", 0, 500, &p.rowGap);
        // Must come after the attributes are read, as they belong to the current start tag. It
        // also passes over anything nested in the page element.
        m_xml.skipCurrentElement();
    }

    void readBand(Result &r)
    {
        ReportBand band;
        const QString kind = text("kind");
        if (!ReportNames::bandKind(kind, &band.kind)) {
            r.warnings << QStringLiteral("忽略未知的栏“%1”").arg(kind);
            m_xml.skipCurrentElement();
            return;
        }
        // The first band of a kind wins; a later one is dropped with all its objects.
        if (r.tpl.band(band.kind)) {
            r.warnings << QStringLiteral("忽略重复的栏“%1”").arg(kind);
            m_xml.skipCurrentElement();
            return;
        }
        number(r, "height", 0, 2000, &band.height);
        // Unknown objects are skipped and not counted. The views gather in the local band, which
        // joins the template only once the loop has ended.
        while (m_xml.readNextStartElement()) {
            ReportView::Kind vk;
            if (!ReportNames::viewKind(m_xml.name().toString(), &vk)) {
                skip(r);
                continue;
            }
            // Counts over all bands of the template, not per band. Object number 20000 is still
            // read; number 20001 makes the whole file Damaged, and this band is not added.
            if (++m_views > kMaxViews) {
                r.status = Result::Status::Damaged;
                r.error = QStringLiteral("模板中的对象超过%1个").arg(kMaxViews);
                return;
            }
            band.views << readView(r, vk);
        }
        r.tpl.addBand(band.kind, band.height).views = band.views;
    }

    ReportView readView(Result &r, ReportView::Kind kind)
    {
        ReportView v;
        v.kind = kind;
        v.name = text("name").left(100);
        // The size an object gets when its width or height is missing or refused.
        double x = 0, y = 0, w = 10, h = 5;
        number(r, "x", -2000, 2000, &x);
        number(r, "y", -2000, 2000, &y);
        number(r, "width", 0, 2000, &w);
        number(r, "height", 0, 2000, &h);
        v.rect = QRectF(x, y, w, h);
        // dx starts from the width, so a line given just width="30" runs 30 to the right and stays
        // level. The rectangle is used as a start point and an offset; normalizing it would lose
        // the direction of a line with a negative dx or dy.
        if (kind == ReportView::Kind::Line) {
            // A line runs from (x, y) by (dx, dy); dx and dy may be negative.
            double dx = w, dy = 0;
            number(r, "dx", -2000, 2000, &dx);
            number(r, "dy", -2000, 2000, &dy);
            v.rect = QRectF(x, y, dx, dy);
        }
        number(r, "line-width", 0, 20, &v.lineWidth);
        v.font.family = text("font-family").left(100);
        number(r, "font-size", 1, 500, &v.font.size);
        boolean("bold", &v.font.bold);
        boolean("italic", &v.font.italic);
        boolean("underline", &v.font.underline);
        readAlign(r);
        // readAlign leaves its result in m_align, so it has to run for this same element just
        // before.
        v.align = m_align;
        boolean("wrap", &v.wrap);
        boolean("border", &v.border);
        // -1 is allowed as a value of its own; the writer leaves out negative decimals.
        integer(r, "decimals", -1, 10, &v.decimals);
        v.field = text("field").left(200);
        v.file = text("file").left(1000);
        boolean("keep-aspect", &v.keepAspect);
        const QString sym = text("symbology");
        if (!sym.isEmpty() && !ReportNames::symbology(sym, &v.symbology))
            r.warnings << QStringLiteral("忽略未知的条码类型“%1”").arg(sym);
        boolean("show-text", &v.showText);
        // Last on purpose: this moves the stream to the end tag, after which the attributes above
        // could no longer be read. Text inside nested elements is left out.
        v.text = m_xml.readElementText(QXmlStreamReader::SkipChildElements).left(kMaxText);
        return v;
    }

    void readAlign(Result &r)
    {
        // Left and vertically centred are the defaults for missing and unknown values. writeView
        // omits exactly these two, so changing them here would shift objects in files already
        // saved.
        Qt::Alignment h = Qt::AlignLeft, vert = Qt::AlignVCenter;
        const QString a = text("align"), va = text("valign");
        if (a == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (a == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (a == QLatin1String("justify"))
            h = Qt::AlignJustify;
        else if (!a.isEmpty() && a != QLatin1String("left"))
            r.warnings << QStringLiteral("忽略align=\"%1\"").arg(a);
        if (va == QLatin1String("top"))
            vert = Qt::AlignTop;
        else if (va == QLatin1String("bottom"))
            vert = Qt::AlignBottom;
        else if (!va.isEmpty() && va != QLatin1String("center"))
            r.warnings << QStringLiteral("忽略valign=\"%1\"").arg(va);
        m_align = h | vert;
    }

    // Each attribute was checked alone; here they are checked against each other. The order
    // matters: margins first, since the band heights are then cut to the printable height that
    // results. Every change adds a warning, and the template stays usable.
    void finish(Result &r)
    {
        ReportPage &p = r.tpl.page;
        if (p.printableWidth() < 5 || p.printableHeight() < 5) {
            r.warnings << QStringLiteral("页边距过大，已改为0");
            p.left = p.top = p.right = p.bottom = 0;
        }
        if (p.labelWidth() < 1) {
            r.warnings << QStringLiteral("标签列数或间距过大，已改为1列");
            p.columns = 1;
            p.columnGap = 0;
        }
        // By reference, as the heights are changed in the template itself.
        for (ReportBand &b : r.tpl.bands)
            if (b.height > p.printableHeight()) {
                r.warnings
                    << QStringLiteral("栏“%1”高于页面，已改为页面高度").arg(ReportNames::bandKind(b.kind));
                b.height = p.printableHeight();
            }
    }

    QXmlStreamReader m_xml;
    Qt::Alignment m_align;
    // Views met so far in the whole file, compared with kMaxViews.
    int m_views = 0;
};

QString num(double d)
{
    return QString::number(d, 'g', 10);
}

// Writes just the attributes that matter for the view's kind. Others are lost on saving: a
// picture's text or a barcode's font does not come back after the next read.
void writeView(QXmlStreamWriter &w, const ReportView &v)
{
    w.writeStartElement(ReportNames::viewKind(v.kind));
    if (!v.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), v.name);
    w.writeAttribute(QStringLiteral("x"), num(v.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(v.rect.y()));
    // The counterpart of the line case in readView: the rectangle's size is an offset and may be
    // negative, which the reader would refuse in width and height.
    if (v.kind == ReportView::Kind::Line) {
        w.writeAttribute(QStringLiteral("dx"), num(v.rect.width()));
        w.writeAttribute(QStringLiteral("dy"), num(v.rect.height()));
    } else {
        w.writeAttribute(QStringLiteral("width"), num(v.rect.width()));
        w.writeAttribute(QStringLiteral("height"), num(v.rect.height()));
    }
    // A default view supplies the line width the reader assumes when the attribute is missing, so
    // leaving an equal value out loses nothing.
    const ReportView def;
    const bool hasLine = v.kind == ReportView::Kind::Line || v.kind == ReportView::Kind::Frame || v.border;
    if (hasLine && v.lineWidth != def.lineWidth)
        w.writeAttribute(QStringLiteral("line-width"), num(v.lineWidth));
    if (v.kind == ReportView::Kind::Text) {
        if (!v.font.family.isEmpty())
            w.writeAttribute(QStringLiteral("font-family"), v.font.family);
        w.writeAttribute(QStringLiteral("font-size"), num(v.font.size));
        if (v.font.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (v.font.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("true"));
        if (v.font.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
        // Left is not written, nor is vertical centre below, because readAlign assumes them.
        if (v.align & Qt::AlignHCenter)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
        else if (v.align & Qt::AlignRight)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
        else if (v.align & Qt::AlignJustify)
            w.writeAttribute(QStringLiteral("align"), QStringLiteral("justify"));
        if (v.align & Qt::AlignTop)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("top"));
        else if (v.align & Qt::AlignBottom)
            w.writeAttribute(QStringLiteral("valign"), QStringLiteral("bottom"));
        if (v.wrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("true"));
        if (v.decimals >= 0)
            w.writeAttribute(QStringLiteral("decimals"), QString::number(v.decimals));
    }
    // Frames and lines get no border attribute; their line width is written regardless of the
    // flag.
    if (v.border && v.kind != ReportView::Kind::Frame && v.kind != ReportView::Kind::Line)
        w.writeAttribute(QStringLiteral("border"), QStringLiteral("true"));
    if (v.kind == ReportView::Kind::Picture) {
        if (!v.field.isEmpty())
            w.writeAttribute(QStringLiteral("field"), v.field);
        if (!v.file.isEmpty())
            w.writeAttribute(QStringLiteral("file"), v.file);
        if (!v.keepAspect)
            w.writeAttribute(QStringLiteral("keep-aspect"), QStringLiteral("false"));
    }
    if (v.kind == ReportView::Kind::Barcode) {
        w.writeAttribute(QStringLiteral("symbology"), ReportNames::symbology(v.symbology));
        w.writeAttribute(QStringLiteral("show-text"),
                         v.showText ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (v.kind == ReportView::Kind::Text || v.kind == ReportView::Kind::Barcode)
        w.writeCharacters(v.text);
    w.writeEndElement();
}

} // namespace

Result read(const QByteArray &data)
{
    // Also guards callers that pass bytes not read through TemplateStore. Exactly 8 MiB is still
    // accepted.
    if (data.size() > kMaxFileSize) {
        Result r;
        r.status = Result::Status::NotOurs;
        r.error = QStringLiteral("文件过大");
        return r;
    }
    return Reader(data).run();
}

// Does no range checks: a value outside the reader's limits is written as it is, then ignored with
// a warning when the file is read.
QByteArray write(const ReportTemplate &tpl)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    if (!tpl.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), tpl.name);

    const ReportPage &p = tpl.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(p.width));
    w.writeAttribute(QStringLiteral("height"), num(p.height));
    w.writeAttribute(QStringLiteral("left"), num(p.left));
    w.writeAttribute(QStringLiteral("top"), num(p.top));
    w.writeAttribute(QStringLiteral("right"), num(p.right));
    w.writeAttribute(QStringLiteral("bottom"), num(p.bottom));
    // For a plain page the four label attributes are left out, and reading the file leaves them at
    // ReportPage's defaults.
    if (p.isLabelSheet()) {
        w.writeAttribute(QStringLiteral("columns"), QString::number(p.columns));
        w.writeAttribute(QStringLiteral("rows"), QString::number(p.rows));
        w.writeAttribute(QStringLiteral("column-gap"), num(p.columnGap));
        w.writeAttribute(QStringLiteral("row-gap"), num(p.rowGap));
    }
    w.writeEndElement();

    for (const ReportBand &b : tpl.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), ReportNames::bandKind(b.kind));
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        for (const ReportView &v : b.views)
            writeView(w, v);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace TemplateXml
