/*
 * Turns a template, its rows and the hooks into finished pages of positioned items. Builder opens
 * a page, places the master band for each row as a list or as label cells, adds the summary, and
 * prints the footers last. Bands pass through place(), which builds each item, lets the view's
 * hook change or hide it, and appends it to a page. The current height, the page number and the
 * row number are shared state, so they must be set before a band is placed. The page total is
 * known only at the end, so a marker character stands in for it until then.
 */
#include "core/reportengine/ReportLayout.h"

#include "core/Clock.h"
#include "core/Home.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// An item holds either an image or a picture, so setting one drops the other, and the last call in
// a hook wins.
void ReportViewFill::setImage(const QImage &image)
{
    m_item.image = image;
    m_item.picture = QPicture();
}

void ReportViewFill::setPicture(const QPicture &picture)
{
    m_item.picture = picture;
    m_item.image = QImage();
}

// The frame, font and position stay, so an emptied view can still print its border. Text is
// cleared only for the kinds that print text.
void ReportViewFill::clear()
{
    m_item.image = QImage();
    m_item.picture = QPicture();
    if (m_view.kind == ReportView::Kind::Text || m_view.kind == ReportView::Kind::Barcode)
        m_item.text.clear();
}

namespace ReportLayout {

namespace {

// Stands for the page total until the last page is known.
const QString kPagesMarker = QString(QChar(0xE000));

// A template picture file: below the home folder, never outside it.
QString pictureFile(const QString &file)
{
    QString rel = file.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty result means no picture. The colon test also catches drive letters and Qt resource
    // paths, whichever platform the code runs on.
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel.contains(QLatin1Char(':')))
        return QString();
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return QString();
    // Joining the parts again drops doubled slashes: "img\\\\logo.png" with two backslashes
    // becomes "img/logo.png" below the home folder.
    return Home::path(parts.join(QLatin1Char('/')));
}

// Lays out one report. It keeps references to the template's page and bands, the data and the
// hooks, so these must outlive it, and run() moves the result out, so it can be called only once.
class Builder
{
public:
    Builder(const ReportTemplate &tpl, const ReportData &data, const ReportHooks &hooks)
        : m_page(tpl.page), m_data(data), m_hooks(hooks)
    {
        m_vars.now = Clock::now();
        m_vars.pages = kPagesMarker;
        m_out.pageSize = QSizeF(m_page.width, m_page.height);
        m_out.rowCount = data.rowCount();
        // One pointer is kept per kind, so if a template has two bands of the same kind the later
        // one is used.
        for (const ReportBand &b : tpl.bands) {
            switch (b.kind) {
            case ReportBand::Kind::Title:
                m_title = &b;
                break;
            case ReportBand::Kind::PageHeader:
                m_header = &b;
                break;
            case ReportBand::Kind::MasterData:
                m_master = &b;
                break;
            case ReportBand::Kind::PageFooter:
                m_footer = &b;
                break;
            case ReportBand::Kind::Summary:
                m_summary = &b;
                break;
            }
        }
    }

    PreparedReport run()
    {
        newPage(0);
        if (m_master && m_data.rowCount() > 0) {
            if (m_page.isLabelSheet())
                labels();
            else
                rows();
        }
        if (m_summary) {
            // The summary moves to a new page when it does not fit, unless no row has been placed
            // on this one, since a new page would then offer no more room. The small tolerance
            // absorbs rounding in the summed heights.
            if (m_y + m_summary->height > m_footerTop + 1e-6 && !m_freshPage)
                newPage(m_data.rowCount() - 1);
            place(*m_summary, QPointF(m_page.left, m_y), lastRecord());
            m_y += m_summary->height;
        }
        // Footers wait until the body is complete, because only then is the last row of each page
        // known.
        footers();
        return std::move(m_out);
    }

private:
    ReportRecord record(int row) const { return ReportRecord(&m_data, row); }
    ReportRecord lastRecord() const { return record(m_data.rowCount() - 1); }

    // Starts a page and leaves m_y just below the title and header. nextRow is the row about to be
    // printed, whose fields those bands show.
    void newPage(int nextRow)
    {
        m_out.pages.append(PreparedPage());
        // A provisional value, overwritten as rows are placed. It remains for a page that receives
        // no row, such as one holding only the summary.
        m_lastRowOnPage.append(nextRow);
        m_vars.page = int(m_out.pages.size());
        m_y = m_page.top;
        if (m_title && m_out.pages.size() == 1) {
            place(*m_title, QPointF(m_page.left, m_y), record(nextRow));
            m_y += m_title->height;
        }
        if (m_header) {
            place(*m_header, QPointF(m_page.left, m_y), record(nextRow));
            m_y += m_header->height;
        }
        // The lowest position the body may reach. With a page height of 297, a bottom margin of 10
        // and a footer of 8, it is 279.
        m_footerTop = m_page.height - m_page.bottom - (m_footer ? m_footer->height : 0);
        m_freshPage = true;
    }

    // Breaks the page before a row that would run into the footer. With m_y at 40, a band height
    // of 6 and a footer top of 277, 39 rows fit: the last ends at 274 and the next would end at
    // 280.
    void rows()
    {
        for (int r = 0; r < m_data.rowCount(); ++r) {
            // A band taller than the room of a fresh page is placed anyway (and clipped).
            if (m_y + m_master->height > m_footerTop + 1e-6 && !m_freshPage)
                newPage(r);
            m_vars.row = r + 1;
            place(*m_master, QPointF(m_page.left, m_y), record(r));
            m_lastRowOnPage.last() = r;
            m_y += m_master->height;
            m_freshPage = false;
        }
    }

    // Fills the sheet left to right, then top to bottom, and starts a new page when every cell is
    // used.
    void labels()
    {
        const int columns = std::max(1, m_page.columns);
        const double width = m_page.labelWidth();
        const double pitch = m_master->height + m_page.rowGap;
        // A fixed row count in the template wins. Otherwise one gap is added to the room, because
        // the last line needs none below it: labels of 30 with a gap of 3 in a room of 96 give 99
        // / 33 = 3 lines, where 96 / 33 would give only 2.
        auto rowsPerPage = [&] {
            if (m_page.rows > 0)
                return m_page.rows;
            const double room = m_footerTop - m_y + m_page.rowGap;
            return std::max(1, int(std::floor(room / pitch + 1e-6)));
        };
        int perPage = columns * rowsPerPage();
        double top = m_y;
        int onPage = 0;
        for (int r = 0; r < m_data.rowCount(); ++r) {
            if (onPage == perPage) {
                newPage(r);
                top = m_y;
                // Counted again for each page, since the first one may lose room to the title.
                perPage = columns * rowsPerPage();
                onPage = 0;
            }
            const int col = onPage % columns, line = onPage / columns;
            m_vars.row = r + 1;
            place(*m_master, QPointF(m_page.left + col * (width + m_page.columnGap), top + line * pitch),
                  record(r));
            m_lastRowOnPage.last() = r;
            ++onPage;
            m_freshPage = false;
        }
        // Rounds up so that a partly filled line counts: 5 labels in 2 columns take 3 lines. The
        // summary then starts below the last line, without the trailing gap.
        const int lines = (onPage + columns - 1) / columns;
        m_y = top + lines * pitch - (lines > 0 ? m_page.rowGap : 0);
    }

    // Prints the footer on each page with the last row placed there, then writes the page total
    // into the items. It must run last, because a page added afterwards would get no footer and
    // would make the total wrong.
    void footers()
    {
        if (m_footer) {
            const double y = m_page.height - m_page.bottom - m_footer->height;
            for (int p = 0; p < m_out.pages.size(); ++p) {
                m_vars.page = p + 1;
                m_pageIndex = p;
                place(*m_footer, QPointF(m_page.left, y), record(m_lastRowOnPage.at(p)));
            }
        }
        const QString total = QString::number(m_out.pages.size());
        for (PreparedPage &page : m_out.pages)
            for (PreparedItem &i : page.items)
                if (i.text.contains(kPagesMarker))
                    i.text.replace(kPagesMarker, total);
    }

    // The hook runs on the item before it joins the page, after fields are expanded, so it sees
    // the final text except for the page total, which is still the marker. Text set by a hook is
    // not expanded for fields.
    void place(const ReportBand &band, const QPointF &origin, const ReportRecord &rec)
    {
        const int pageIndex = m_pageIndex >= 0 ? m_pageIndex : int(m_out.pages.size()) - 1;
        QList<PreparedItem> &items = m_out.pages[pageIndex].items;
        for (const ReportView &v : band.views) {
            PreparedItem item = makeItem(v, origin, rec);
            auto hook = m_hooks.constFind(v.name);
            // Hooks are found by view name, so views that share a name share the hook. An empty
            // function is skipped, as calling it would throw.
            if (hook != m_hooks.cend() && *hook) {
                ReportViewFill fill(v, item, rec, pageIndex + 1);
                (*hook)(fill);
                if (fill.isHidden())
                    continue;
            }
            items.append(std::move(item));
        }
    }

    PreparedItem makeItem(const ReportView &v, const QPointF &origin, const ReportRecord &rec)
    {
        PreparedItem i;
        i.kind = v.kind;
        i.name = v.name;
        i.rect = v.rect.translated(origin);
        i.font = v.font;
        i.align = v.align;
        i.wrap = v.wrap;
        i.border = v.border;
        i.lineWidth = v.lineWidth;
        i.symbology = v.symbology;
        i.showText = v.showText;
        i.keepAspect = v.keepAspect;
        switch (v.kind) {
        case ReportView::Kind::Text:
        case ReportView::Kind::Barcode:
            i.text = expand(v.text, rec, m_vars, v.decimals);
            break;
        case ReportView::Kind::Picture:
            // A field takes precedence over a file: when both are set and the column is NULL, the
            // view stays empty and the file is not used.
            if (!v.field.isEmpty()) {
                const QVariant blob = rec.value(v.field);
                if (!blob.isNull())
                    i.image = QImage::fromData(blob.toByteArray());
            } else if (!v.file.isEmpty()) {
                i.image = fileImage(v.file);
            }
            break;
        default:
            break;
        }
        return i;
    }

    // Caches by the name written in the template, so a logo in the master band is read once and
    // not once per row. Failed loads are cached too, as null images.
    QImage fileImage(const QString &file)
    {
        auto it = m_files.constFind(file);
        if (it != m_files.cend())
            return *it;
        const QString path = pictureFile(file);
        QImage img;
        // Larger files, from 64 MiB up, are not loaded and leave the view empty.
        if (!path.isEmpty() && QFileInfo(path).size() < 64 * 1024 * 1024)
            img.load(path);
        m_files.insert(file, img);
        return img;
    }

    const ReportPage &m_page;
    const ReportData &m_data;
    const ReportHooks &m_hooks;
    const ReportBand *m_title = nullptr;
    const ReportBand *m_header = nullptr;
    const ReportBand *m_master = nullptr;
    const ReportBand *m_footer = nullptr;
    const ReportBand *m_summary = nullptr;
    PreparedReport m_out;
    Variables m_vars;
    // One entry per page, in step with m_out.pages, giving the row its footer shows.
    QList<int> m_lastRowOnPage;
    QHash<QString, QImage> m_files;
    double m_y = 0;
    double m_footerTop = 0;
    // True until a row is placed on the newest page; the title and header do not count.
    bool m_freshPage = true;
    // Stays -1 while the body is laid out, which makes place() use the newest page. footers() sets
    // it to go back to earlier ones.
    int m_pageIndex = -1;
};

// Names are compared with case, and out is written only when the result is true.
bool isVariable(QStringView name, const Variables &vars, QString *out)
{
    if (!name.startsWith(QLatin1Char('#')))
        return false;
    const QStringView v = name.mid(1);
    if (v == QLatin1String("date"))
        *out = vars.now.date().toString(QStringLiteral("yyyy-MM-dd"));
    else if (v == QLatin1String("time"))
        *out = vars.now.time().toString(QStringLiteral("hh:mm:ss"));
    else if (v == QLatin1String("page"))
        *out = QString::number(vars.page);
    else if (v == QLatin1String("pages"))
        *out = vars.pages;
    else if (v == QLatin1String("row"))
        *out = QString::number(vars.row);
    else
        return false;
    return true;
}

} // namespace

PreparedReport prepare(const ReportTemplate &tpl, const ReportData &data, const ReportHooks &hooks)
{
    return Builder(tpl, data, hooks).run();
}

// Null is tested first, so a NULL number prints as nothing and not as 0. Negative decimals mean no
// fixed number of places.
QString formatValue(const QVariant &value, int decimals)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is treated as a plain date and left off.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3.
        return decimals >= 0 ? QString::number(value.toDouble(), 'f', decimals)
                             : QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString(); // pictures and other blobs have no text
    default:
        break;
    }
    // Covers integers and numbers held as text: with 2 decimals, "12.5" prints as "12.50", while
    // text that is not a number is left as it is.
    if (decimals >= 0) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        if (ok)
            return QString::number(d, 'f', decimals);
    }
    return value.toString();
}

// Scans once from left to right. Inserted values are not scanned again, so brackets inside a
// field's data print as they are.
QString expand(const QString &text, const ReportRecord &record, const Variables &vars, int decimals)
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const qsizetype nested = text.indexOf(QLatin1Char('['), open + 1);
        // An opening bracket followed by another before the closing one is plain text: in
        // "a[b[name]" the part "a[b" is copied and the scan resumes at "[name]".
        if (nested >= 0 && nested < close) {
            out += QStringView(text).mid(pos, nested - pos);
            pos = nested;
            continue;
        }
        out += QStringView(text).mid(pos, open - pos);
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        QString value;
        // Variables are tried before fields, so a column called "#page" would not be reached.
        if (isVariable(name, vars, &value))
            out += value;
        else if (record.hasField(name.toString()))
            out += formatValue(record.value(name.toString()), decimals);
        else
            out += QStringView(text).mid(open, close - open + 1);
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

} // namespace ReportLayout
