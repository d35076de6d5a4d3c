/*
 * Holds the lookups and small calculations behind the template data, and the tables that tie its
 * enum values to the names used in files and in the designer. Bands are found by kind and views by
 * name with plain linear searches, which hand out pointers into the template's own lists.
 * Insertion keeps the bands in enum order, so the order of the enum values matters. Each name
 * table serves both directions, from value to text and back.
 */
#include "core/reportengine/ReportTemplate.h"

#include <algorithm>

QFont ReportFont::toFont() const
{
    QFont f;
    // An empty family leaves the default QFont family, which is the application's.
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// With 190 mm printable, 3 columns and a 5 mm gap, a label is (190 - 10) / 3 = 60 mm wide. A
// column count below 1 counts as 1, which avoids dividing by zero.
double ReportPage::labelWidth() const
{
    const int n = std::max(1, columns);
    return (printableWidth() - (n - 1) * columnGap) / n;
}

// Null when the template has no such band. The pointer goes into the list, so adding or removing
// bands invalidates it.
ReportBand *ReportTemplate::band(ReportBand::Kind kind)
{
    for (ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    for (const ReportBand &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// The height counts only for a new band; an existing one keeps its own. The reference holds until
// the list changes again.
ReportBand &ReportTemplate::addBand(ReportBand::Kind kind, double height)
{
    if (ReportBand *b = band(kind))
        return *b;
    // Finds the first band of a later kind: with Title and Summary present, MasterData goes in
    // before Summary. With none later, the band goes at the end.
    auto at = std::find_if(bands.begin(), bands.end(),
                           [kind](const ReportBand &b) { return int(b.kind) > int(kind); });
    ReportBand nb;
    nb.kind = kind;
    nb.height = height;
    return *bands.insert(at, nb);
}

// Names are not checked for duplicates here; the first match in band order wins.
ReportView *ReportTemplate::view(const QString &name)
{
    for (ReportBand &b : bands)
        for (ReportView &v : b.views)
            if (v.name == name)
                return &v;
    return nullptr;
}

const ReportView *ReportTemplate::view(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->view(name);
}

QStringList ReportTemplate::viewNames() const
{
    QStringList out;
    for (const ReportBand &b : bands)
        for (const ReportView &v : b.views)
            out << v.name;
    return out;
}

namespace ReportNames {

namespace {
struct BandName
{
    ReportBand::Kind kind;
    const char *id;
    const char16_t *caption;
};
// Rows follow the enum's order, and allBandKinds() returns them in that order. A kind without a
// row would get an empty name.
const BandName kBands[] = {
    { ReportBand::Kind::Title, "title", u"标题" },
    { ReportBand::Kind::PageHeader, "pageHeader", u"页眉" },
    { ReportBand::Kind::MasterData, "masterData", u"主数据" },
    { ReportBand::Kind::PageFooter, "pageFooter", u"页脚" },
    { ReportBand::Kind::Summary, "summary", u"汇总" },
};

struct ViewName
{
    ReportView::Kind kind;
    const char *id;
};
const ViewName kViews[] = {
    { ReportView::Kind::Text, "text" },       { ReportView::Kind::Picture, "picture" },
    { ReportView::Kind::Barcode, "barcode" }, { ReportView::Kind::Line, "line" },
    { ReportView::Kind::Frame, "frame" },     { ReportView::Kind::Chart, "chart" },
};

struct SymbologyName
{
    ReportView::Symbology s;
    const char *id;
};
const SymbologyName kSymbologies[] = {
    { ReportView::Symbology::Code39, "code39" },
    { ReportView::Symbology::Code128, "code128" },
    { ReportView::Symbology::Ean13, "ean13" },
};
} // namespace

QString bandKind(ReportBand::Kind kind)
{
    for (const BandName &b : kBands)
        if (b.kind == kind)
            return QString::fromLatin1(b.id);
    return QString();
}

// Ignores case, so "pageheader" is accepted. On no match, out keeps its old value.
bool bandKind(const QString &text, ReportBand::Kind *out)
{
    for (const BandName &b : kBands)
        if (text.compare(QLatin1String(b.id), Qt::CaseInsensitive) == 0) {
            *out = b.kind;
            return true;
        }
    return false;
}

QString bandCaption(ReportBand::Kind kind)
{
    for (const BandName &b : kBands)
        if (b.kind == kind)
            return QString::fromUtf16(b.caption);
    return QString();
}

QString viewKind(ReportView::Kind kind)
{
    for (const ViewName &v : kViews)
        if (v.kind == kind)
            return QString::fromLatin1(v.id);
    return QString();
}

// Unlike the band and symbology lookups, this one is case-sensitive: "text" matches, "Text" does
// not.
bool viewKind(const QString &text, ReportView::Kind *out)
{
    for (const ViewName &v : kViews)
        if (text == QLatin1String(v.id)) {
            *out = v.kind;
            return true;
        }
    return false;
}

QString symbology(ReportView::Symbology s)
{
    for (const SymbologyName &n : kSymbologies)
        if (n.s == s)
            return QString::fromLatin1(n.id);
    return QString();
}

// Leaves out unchanged when the text is unknown, so a default set beforehand survives.
bool symbology(const QString &text, ReportView::Symbology *out)
{
    for (const SymbologyName &n : kSymbologies)
        if (text.compare(QLatin1String(n.id), Qt::CaseInsensitive) == 0) {
            *out = n.s;
            return true;
        }
    return false;
}

QList<ReportBand::Kind> allBandKinds()
{
    QList<ReportBand::Kind> out;
    for (const BandName &b : kBands)
        out << b.kind;
    return out;
}

} // namespace ReportNames
