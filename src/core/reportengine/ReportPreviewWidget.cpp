/*
 * Shows a prepared report on a scrolling canvas, with paging, zooming, searching, printing and
 * saving. A report arrives either laid out here from a template, whose inputs are kept so that a
 * new page setup can lay it out again, or ready-made without them. Both ways meet in display(),
 * which resets the page and the search. Zoom and size changes go through relayout(), which sizes
 * the canvas, while the canvas reads the page, scale and match straight from the widget when it
 * paints. Pages are counted from 0 and sizes are in millimetres until the scale is applied.
 */
#include "core/reportengine/ReportPreviewWidget.h"

#include "core/FileWrite.h"
#include "core/Gbk.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/reportengine/ReportPrinting.h"
#include "platform/Printer.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kGap = 12; // pixels around and between pages
} // namespace

QString ReportPreviewWidget::saveFormats()
{
    return QStringLiteral("报表文件 (*.tsr);;PDF文件 (*.pdf);;文本文件 (*.txt);;网页文件 (*.htm *.html);;"
                          "EXCEL文件 (*.xls)");
}

// Paints the current page (or two) at the preview's scale.
class PreviewCanvas : public QWidget
{
public:
    explicit PreviewCanvas(ReportPreviewWidget *owner) : QWidget(owner), m_owner(owner)
    {
        // Qt then does not erase the background, so paintEvent() has to fill the whole area
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The least size that holds the pages with a gap on each side. Two pages of 210 x 297 at 4
    // pixels per mm need 2 * 840 + 3 * 12 = 1716 by 1188 + 2 * 12 = 1212.
    QSize contentSize() const
    {
        const PreparedReport &r = m_owner->m_report;
        const double s = m_owner->pixelsPerMm();
        const int n = m_owner->pagesShown();
        return QSize(int(r.pageSize.width() * s) * n + kGap * (n + 1),
                     int(r.pageSize.height() * s) + 2 * kGap);
    }

    // Centres the pages in the canvas but never closer to the edge than the gap. One page 840 wide
    // on a canvas of 1000 starts at x = 80; slot 1 begins one page width and one gap further
    // right.
    QRectF pageRect(int slot) const
    {
        const PreparedReport &r = m_owner->m_report;
        const double s = m_owner->pixelsPerMm();
        const double w = r.pageSize.width() * s, h = r.pageSize.height() * s;
        const double total = w * m_owner->pagesShown() + kGap * (m_owner->pagesShown() - 1);
        const double x0 = std::max<double>(kGap, (width() - total) / 2);
        const double y0 = std::max<double>(kGap, (height() - h) / 2);
        return QRectF(x0 + slot * (w + kGap), y0, w, h);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const PreparedReport &r = m_owner->m_report;
        for (int slot = 0; slot < m_owner->pagesShown(); ++slot) {
            const int page = m_owner->m_page + slot;
            // With two pages shown, the right-hand place stays empty when the last page is on the
            // left.
            if (page >= r.pageCount())
                break;
            const QRectF pr = pageRect(slot);
            p.fillRect(pr.translated(3, 3), QColor(60, 60, 60));
            p.fillRect(pr, Qt::white);
            ReportPainter::paintPage(p, r, page, pr);
            // The match is marked after the page is painted, in a translucent colour that lets the
            // text show through.
            if (page == m_owner->m_foundPage && m_owner->m_foundItem >= 0
                && m_owner->m_foundItem < r.pages.at(page).items.size()) {
                // Item rectangles are in millimetres from the page corner, so they are scaled and
                // shifted the same way as the page.
                const double s = pr.width() / r.pageSize.width();
                const QRectF ir = r.pages.at(page).items.at(m_owner->m_foundItem).rect;
                p.fillRect(QRectF(pr.topLeft() + ir.topLeft() * s, ir.size() * s), QColor(255, 220, 0, 90));
            }
        }
    }

private:
    ReportPreviewWidget *m_owner;
};

ReportPreviewWidget::ReportPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frPreview1"));
    setFocusPolicy(Qt::StrongFocus);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The canvas must exist before relayout() runs, because that asks it for its size. The scroll
    // area takes ownership of it in setWidget().
    m_canvas = new PreviewCanvas(this);
    m_scroll->setWidget(m_canvas);
    // The canvas size is set by relayout(), so the scroll area must not stretch it.
    m_scroll->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // A blank page keeps the page count above zero before a report is set; find() divides by that
    // count.
    m_report.pages << PreparedPage();
    relayout();
}

ReportPreviewWidget::~ReportPreviewWidget() = default;

void ReportPreviewWidget::prepare(const ReportTemplate &tpl, const ReportData &data, const ReportHooks &hooks)
{
    // Copies of the inputs are kept for applyPageLayout(), which lays the report out again on
    // another paper size.
    m_source = Source { tpl, data, hooks };
    display(ReportLayout::prepare(tpl, data, hooks));
}

void ReportPreviewWidget::setReport(const PreparedReport &report)
{
    // A ready-made report drops the kept inputs, so a later page setup cannot bring back the
    // previous one.
    m_source.reset();
    display(report);
}

void ReportPreviewWidget::display(const PreparedReport &report)
{
    m_report = report;
    if (m_report.pages.isEmpty())
        m_report.pages << PreparedPage();
    m_page = 0;
    // The match is stored as page and item indexes, which mean nothing in another report.
    m_foundPage = m_foundItem = -1;
    relayout();
    emit pageChanged(m_page, pageCount());
}

// Out-of-range pages are clamped, so callers may pass one step too far. Nothing is repainted or
// signalled when the page stays the same.
void ReportPreviewWidget::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    m_canvas->update();
    m_scroll->verticalScrollBar()->setValue(0);
    emit pageChanged(m_page, pageCount());
}

void ReportPreviewWidget::setZoomPercent(int percent)
{
    m_percent = std::clamp(percent, 5, 800);
    m_mode = ZoomMode::Percent;
    relayout();
}

void ReportPreviewWidget::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
}

// At 96 dots per inch, 100 percent gives 96 / 25.4, about 3.78 pixels per mm. The other modes
// derive the scale from the room available.
double ReportPreviewWidget::pixelsPerMm() const
{
    if (m_mode == ZoomMode::Percent)
        return m_percent / 100.0 * logicalDpiX() / 25.4;
    return fitScale();
}

double ReportPreviewWidget::fitScale() const
{
    // The room without scroll bars: a fitted page needs none, except the
    // vertical one that fitting the width keeps on (already taken off).
    const QSize vp = m_scroll->maximumViewportSize();
    const QSizeF page = m_report.pageSize;
    // For a page of 210 x 297 in a room of 864 x 915, the width allows (864 - 24) / 210 = 4 and
    // the height (915 - 24) / 297 = 3. Fitting the width uses 4, fitting one page the smaller
    // value, 3.
    const double byWidth = (vp.width() - 2.0 * kGap) / page.width();
    const double byHeight = (vp.height() - 2.0 * kGap) / page.height();
    double s = byWidth;
    if (m_mode == ZoomMode::OnePage)
        s = std::min(byWidth, byHeight);
    else if (m_mode == ZoomMode::TwoPages)
        s = std::min((vp.width() - 3.0 * kGap) / (2 * page.width()), byHeight);
    // The lower limit keeps the scale positive when the window is smaller than the gaps around the
    // page.
    return std::max(0.05, s);
}

// Sets the canvas size for the current report, zoom and window. It has to run after a change to
// any of them. The scroll bar policy comes first, because the room measured afterwards depends on
// it.
void ReportPreviewWidget::relayout()
{
    if (m_mode == ZoomMode::PageWidth) {
        // The vertical scroll bar takes room from the width it fits.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    const QSize content = m_canvas->contentSize();
    QSize vp = m_scroll->maximumViewportSize();
    // A page taller than the room brings up the vertical bar. Its width is taken off now, or the
    // canvas would be too wide and a horizontal bar would appear as well.
    if (m_mode != ZoomMode::PageWidth && content.height() > vp.height())
        vp.rwidth() -= m_scroll->verticalScrollBar()->sizeHint().width();
    // The canvas grows to about the size of the room when the pages are smaller, which lets
    // pageRect() centre them.
    m_canvas->resize(std::max(content.width(), vp.width()), std::max(content.height(), vp.height() - 1));
    m_canvas->update();
    emit zoomChanged();
}

void ReportPreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In the fitted modes the scale follows the window size, so listeners of zoomChanged() are
    // told after each resize too.
    relayout();
}

void ReportPreviewWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_PageUp:
        priorPage();
        break;
    case Qt::Key_Home:
        firstPage();
        break;
    case Qt::Key_End:
        lastPage();
        break;
    default:
        // Other keys go to the base class, which leaves them unaccepted so that the parent window
        // can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Returns true and shows the page when an item contains the text, ignoring case. Repeated calls
// with the same text step from match to match.
bool ReportPreviewWidget::find(const QString &text, bool fromStart)
{
    if (text.isEmpty())
        return false;
    // A new search begins at the first item of the page on show, not at the first page of the
    // report.
    if (fromStart || text != m_findText || m_foundPage < 0) {
        m_findText = text;
        m_foundPage = m_page;
        m_foundItem = -1;
    }
    // Search forward from the last match, once round the whole report.
    const int pages = pageCount();
    int page = m_foundPage, item = m_foundItem + 1;
    // One step more than there are pages, so the starting page is visited twice: first after the
    // old match, and finally from its top. With 3 pages and the last match on page 1, the order is
    // 1, 2, 0, 1. A sole match is therefore found again.
    for (int step = 0; step <= pages; ++step) {
        const QList<PreparedItem> &items = m_report.pages.at(page).items;
        for (; item < items.size(); ++item) {
            const PreparedItem &i = items.at(item);
            if ((i.kind == ReportView::Kind::Text || i.kind == ReportView::Kind::Barcode)
                && i.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                m_page = -1; // force the repaint and signal
                setCurrentPage(page);
                m_canvas->update();
                return true;
            }
        }
        page = (page + 1) % pages;
        item = 0;
    }
    // Clearing the match removes the highlight and makes the next call start a new search.
    m_foundPage = m_foundItem = -1;
    m_canvas->update();
    return false;
}

bool ReportPreviewWidget::print()
{
    return ReportPrinting::print(m_report, window());
}

bool ReportPreviewWidget::pageSetup()
{
    platform::PrinterOptions options;
    // Without a printer the dialog works on a PDF device, so the paper can still be chosen.
    options.pdf = !ReportPrinting::hasPrinter();
    platform::Printer printer(options);
    if (!printer.device()) {
        Messages::instance().error(printer.error());
        return false;
    }
    QSizeF size = m_report.pageSize;
    QMarginsF margins;
    // The template's own paper and margins are the starting values when there is one; otherwise
    // the page size of the report is used with zero margins.
    if (m_source) {
        const ReportPage &pg = m_source->tpl.page;
        size = QSizeF(pg.width, pg.height);
        margins = QMarginsF(pg.left, pg.top, pg.right, pg.bottom);
    }
    QPageLayout layout = ReportPrinting::pageLayout(size);
    // The minimum has to be lowered first, because QPageLayout refuses margins below it.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(margins);
    printer.device()->setPageLayout(layout);
    if (!printer.pageSetupDialog(window()))
        return false;
    const QPageLayout chosen = printer.device()->pageLayout();
    return applyPageLayout(chosen.fullRect(QPageLayout::Millimeter).size(),
                           chosen.margins(QPageLayout::Millimeter));
}

// Lays the kept template out again on the new paper and returns false if nothing was changed.
// Paper under 10 mm on either side is refused.
bool ReportPreviewWidget::applyPageLayout(const QSizeF &sizeMm, const QMarginsF &m)
{
    // A prepared report opened from a file has no template to lay out again.
    if (!m_source || sizeMm.width() < 10 || sizeMm.height() < 10)
        return false;
    ReportPage &pg = m_source->tpl.page;
    pg.width = sizeMm.width();
    pg.height = sizeMm.height();
    // New margins are taken only if they leave at least 5 mm each way. On paper 100 wide, margins
    // of 48 and 48 leave 4, so the old margins stay while the new size still applies.
    if (sizeMm.width() - m.left() - m.right() >= 5 && sizeMm.height() - m.top() - m.bottom() >= 5) {
        pg.left = m.left();
        pg.top = m.top();
        pg.right = m.right();
        pg.bottom = m.bottom();
    }
    // prepare() goes back to the first page, so the page is remembered and set again;
    // setCurrentPage() clamps it if there are now fewer pages.
    const int page = m_page;
    // prepare() assigns m_source, so it is given copies and not references into the object it is
    // replacing.
    Source src = *m_source;
    prepare(src.tpl, src.data, src.hooks);
    setCurrentPage(page);
    return true;
}

bool ReportPreviewWidget::openReport(const QString &path)
{
    QFile f(path);
    QString error;
    // Loading goes into a local report, so the one on show stays when the file cannot be read.
    PreparedReport r;
    if (!f.open(QIODevice::ReadOnly))
        error = f.errorString();
    else if (r.load(&f, &error)) {
        setReport(r);
        return true;
    }
    Messages::instance().warning(
        QStringLiteral("无法打开报表“%1”：%2！").arg(QFileInfo(path).fileName(), error));
    return false;
}

// The suffix alone chooses the format, without regard to case, and any suffix not named here gets
// the report's own format.
bool ReportPreviewWidget::saveReport(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString error;
    bool ok = false;
    if (suffix == QLatin1String("pdf")) {
        ok = ReportPrinting::toPdf(m_report, path, &error);
    } else {
        ok = FileWrite::write(
            path,
            [&](QIODevice *f, QString *reason) {
                // A short write counts as a failure, so a full disk is not mistaken for a saved
                // report.
                const auto put = [f](const QByteArray &bytes) { return f->write(bytes) == bytes.size(); };
                // Plain text is written in GBK, while the web page below is written in UTF-8.
                if (suffix == QLatin1String("txt"))
                    return put(Gbk::encode(ReportPrinting::toText(m_report)));
                if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
                    return put(ReportPrinting::toHtml(m_report).toUtf8());
                if (suffix == QLatin1String("xls"))
                    return ReportPrinting::toXls(m_report, f, reason);
                return m_report.save(f);
            },
            &error);
    }
    if (!ok)
        Messages::instance().warning(QStringLiteral("报表保存失败：【%1】%2！").arg(path, error));
    return ok;
}

void ReportPreviewWidget::openWithDialog()
{
    const QString path = Messages::instance().openFileName(QStringLiteral("打开报表"), Home::dir(),
                                                           QStringLiteral("报表文件 (*.tsr)"));
    if (!path.isEmpty())
        openReport(path);
}

void ReportPreviewWidget::saveWithDialog()
{
    QString path = Messages::instance().saveFileName(QStringLiteral("保存报表"), Home::dir(), saveFormats());
    if (path.isEmpty())
        return;
    // The suffix is added before the check for an existing file, so the question is about the name
    // that will be written: "book" is tested and saved as "book.tsr".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tsr");
    if (QFileInfo::exists(path)
        && !Messages::instance().confirm(QStringLiteral("文件“%1”已存在，是否覆盖？").arg(path),
                                         QStringLiteral("确认"), Messages::Icon::Question))
        return;
    saveReport(path);
}
