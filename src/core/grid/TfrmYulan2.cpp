/*
 * Lays out a grid's printout in short slices from the event loop, shows one page at a time, and
 * sends the pages to a printer or a PDF file. setReport or a changed printer setup calls
 * startLayout; layOutSlice then reads the rows, begins the layout once they are all read, places
 * them, and queues itself again until finishLayout. m_layingOut keeps this chain going: once it is
 * cleared, a slice still queued returns at once. Setup and printing are refused while it is set,
 * because the pages are measured for m_printer's device.
 */
#include "core/grid/TfrmYulan2.h"

#include "core/Messages.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPagedPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Drawn once at 800 by 48 pixels; the label that shows it stretches it to the window's width.
QPixmap banner(const QString &text)
{
    QPixmap pm(800, 48);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(195, 229, 253));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
}

// Rows read and rows placed in one slice of the event loop: a slice ends
// after this many milliseconds, so the window keeps answering.
constexpr int kSliceMs = 15;
// The clock is looked at only between steps, so the size of a step decides how far a slice can
// overrun its time.
constexpr int kRowsPerStep = 256;
} // namespace

// The preview box: the page shown, the whole sheet fitted into the box.
// Only that page is painted, so a page costs nothing until it is looked at.
class GridPreviewBox : public QWidget
{
public:
    GridPreviewBox(const GridPrintout &report, QWidget *parent) : QWidget(parent), m_report(report)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);
        setMinimumSize(200, 150);
    }
    void setPage(int page)
    {
        m_page = page;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Before the first page is placed the count is 0 and only the grey background shows.
        if (m_page < 0 || m_page >= m_report.pageCount())
            return;
        const QRectF paper = m_report.paperRect();
        if (paper.isEmpty())
            return;
        const QRectF room = QRectF(rect()).adjusted(12, 12, -12, -12);
        // The smaller ratio fits the sheet both ways. A room of 600 by 400 and a paper of 1000 by
        // 500 give 0.6 and 0.8; with 0.6 the sheet is 600 by 300, centred with 50 pixels free
        // above and below.
        const qreal k = std::min(room.width() / paper.width(), room.height() / paper.height());
        const QSizeF shown = paper.size() * k;
        const QRectF sheet(room.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The shadow goes first, since the white sheet must cover all of it but the 3-pixel edge.
        p.fillRect(sheet.translated(3, 3), QColor(60, 60, 60));
        p.fillRect(sheet, Qt::white);
        p.translate(sheet.topLeft());
        p.scale(k, k);
        const QRectF printable = m_report.printableRect();
        // Done after the scaling, so the offset is in the printout's units. It moves the origin
        // from the paper's corner to that of the printable area, where the page is painted.
        p.translate(printable.topLeft() - paper.topLeft());
        m_report.paintPage(p, m_page);
    }

private:
    // The dialog's own printout, not a copy, so pages placed later are seen without being handed
    // over.
    const GridPrintout &m_report;
    int m_page = 0;
};

TfrmYulan2::TfrmYulan2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYulan2"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Without a device the window is still built; setReport is then the one to refuse and tell
    // why.
    if (QPagedPaintDevice *printer = m_printer.device()) {
        printer->setPageOrientation(QPageLayout::Landscape);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(banner(QStringLiteral("预览")));
    Image1->setScaledContents(true);
    Image1->setFixedHeight(48);
    PreviewBox1 = new GridPreviewBox(m_report, this);
    PreviewBox1->setObjectName(QStringLiteral("PreviewBox1"));

    auto *buttons = new QHBoxLayout;
    // Hidden buttons join the row as well but take no room in it. The pointer returned is needed
    // only for those connected below.
    auto add = [&](const char *name, const QString &caption, const QString &hint, bool visible) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setVisible(visible);
        buttons->addWidget(b);
        return b;
    };
    // The zoom, first, last, save and find buttons of the report preview are
    // here too, hidden, and do nothing.
    add("ZoomButton", QStringLiteral("100%"), QString(), false);
    add("PageWidthButton", QStringLiteral("页宽"), QString(), false);
    add("FirstButton", QStringLiteral("首页"), QString(), false);
    QPushButton *prior = add("PriorButton", QStringLiteral("上页"), QString(), true);
    QPushButton *next = add("NextButton", QStringLiteral("下页"), QString(), true);
    add("LastButton", QStringLiteral("末页"), QString(), false);
    add("SaveButton", QStringLiteral("保存"), QString(), false);
    add("FindButton", QStringLiteral("查找"), QString(), false);
    QPushButton *stop = add("StopButton", QStringLiteral("停止"), QString(), true);
    QPushButton *setup = add("SetupButton", QStringLiteral("设置"), QStringLiteral("设置打印机"), true);
    QPushButton *print = add("PrintButton", QStringLiteral("打印"), QStringLiteral("开始打印"), true);
    QPushButton *close = add("CloseButton", QStringLiteral("关闭"), QString(), true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    buttons->addSpacing(16);
    buttons->addWidget(m_status);
    buttons->addStretch();
    connect(prior, &QPushButton::clicked, this, &TfrmYulan2::PriorClick);
    connect(next, &QPushButton::clicked, this, &TfrmYulan2::NextClick);
    connect(stop, &QPushButton::clicked, this, &TfrmYulan2::StopClick);
    connect(setup, &QPushButton::clicked, this, &TfrmYulan2::SetupClick);
    connect(print, &QPushButton::clicked, this, &TfrmYulan2::PrintClick);
    connect(close, &QPushButton::clicked, this, &TfrmYulan2::CloseClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image1);
    layout->addLayout(buttons);
    layout->addWidget(PreviewBox1, 1);
}

TfrmYulan2::~TfrmYulan2() = default;

QWidget *TfrmYulan2::previewBox() const
{
    return PreviewBox1;
}

bool TfrmYulan2::setReport(DBGridEh *grid, const QString &heading)
{
    if (!printerLoaded())
        return false;
    m_report.setHeading(heading);
    m_report.setSource(grid);
    startLayout();
    return true;
}

void TfrmYulan2::startLayout()
{
    m_stopped = false;
    m_layingOut = true;
    m_page = 0;
    // After a change of the printer setup the rows are already there and only the placing starts
    // over. On a first run layOutSlice begins the layout when the reading ends.
    if (m_report.allRead())
        m_report.beginLayout(m_printer.device());
    updateStatus();
    // A delay of 0 lets the event loop handle waiting input and paints before the slice runs.
    QTimer::singleShot(0, this, &TfrmYulan2::layOutSlice);
}

void TfrmYulan2::layOutSlice()
{
    // Reached with the flag cleared when the layout was stopped or the window closed while this
    // slice was queued.
    if (!m_layingOut)
        return;
    QElapsedTimer clock;
    clock.start();
    const int before = pageCount();
    while (clock.elapsed() < kSliceMs) {
        if (!m_report.allRead()) {
            // When no more rows are to come the layout is begun at once, and the next turn of the
            // loop goes on to placing them.
            if (!m_report.readRows(kRowsPerStep))
                m_report.beginLayout(m_printer.device());
        } else if (!m_report.layOutRows(kRowsPerStep * 4)) {
            finishLayout();
            return;
        }
    }
    // Only the slice that brings the first page shows it; later slices leave the operator on the
    // page chosen meanwhile.
    if (before == 0 && pageCount() > 0)
        showPage(0);
    updateStatus();
    QTimer::singleShot(0, this, &TfrmYulan2::layOutSlice);
}

void TfrmYulan2::finishLayout()
{
    // Cleared first, so a slice still queued does nothing when its turn comes.
    m_layingOut = false;
    if (!m_report.error().isEmpty())
        Messages::instance().error(m_report.error());
    // Stays on the current page if it exists: page index 5 of 3 pages becomes 2, and with no pages
    // it becomes 0.
    showPage(std::min(m_page, std::max(0, pageCount() - 1)));
    updateStatus();
    emit layoutFinished();
}

void TfrmYulan2::showPage(int page)
{
    m_page = page;
    PreviewBox1->setPage(page);
    updateStatus();
}

void TfrmYulan2::updateStatus()
{
    QString text = pageCount() > 0 ? QStringLiteral("第 %1 页 / 共 %2 页").arg(currentPage()).arg(pageCount())
                                   : QString();
    if (m_layingOut)
        text += m_report.allRead() ? QStringLiteral("  正在排版......")
                                   : QStringLiteral("  正在读取数据... %1").arg(m_report.rowCount());
    else if (m_stopped)
        text += QStringLiteral("  已停止");
    m_status->setText(text);
}

int TfrmYulan2::pageCount() const
{
    return m_report.pageCount();
}

int TfrmYulan2::currentPage() const
{
    return pageCount() > 0 ? m_page + 1 : 0;
}

void TfrmYulan2::PriorClick()
{
    if (m_page > 0)
        showPage(m_page - 1);
}

void TfrmYulan2::NextClick()
{
    // The count grows during a layout, so this reaches only pages already placed.
    if (m_page + 1 < pageCount())
        showPage(m_page + 1);
}

void TfrmYulan2::StopClick()
{
    if (!m_layingOut)
        return;
    m_stopped = true;
    // Stopped while reading, the rows read so far are laid out; stopped
    // while placing, the pages complete so far are what there is.
    if (!m_report.allRead()) {
        m_report.stopReading();
        m_report.beginLayout(m_printer.device());
        // Runs to the end within this call, not in slices, so finishLayout below finds the pages
        // complete.
        while (m_report.layOutRows(1 << 20)) { }
    }
    finishLayout();
}

bool TfrmYulan2::printerAvailable()
{
    return !platform::printerNames().isEmpty();
}

bool TfrmYulan2::printerLoaded() const
{
    if (m_printer.device())
        return true;
    Messages::instance().error(m_printer.error());
    return false;
}

void TfrmYulan2::SetupClick()
{
    if (m_layingOut || !printerLoaded())
        return;
    if (!printerAvailable()) {
        Messages::instance().warning(QStringLiteral("没有找到可用的打印机！"));
        return;
    }
    // Another paper or margin changes what fits on a page, so every page is laid out again.
    if (m_printer.pageSetupDialog(this))
        startLayout();
}

bool TfrmYulan2::printToPdf(const QString &path)
{
    if (!m_printer.device())
        return false;
    platform::PrinterOptions options;
    options.pdf = true;
    options.outputFileName = path;
    // The positions on the pages were worked out at the layout's resolution, so the PDF takes the
    // same one; the printer's serves only when the layout has none.
    options.resolution = m_report.layoutDpi() > 0 ? m_report.layoutDpi() : m_printer.resolution();
    options.docName = m_report.heading();
    platform::Printer pdf(options);
    if (!pdf.device())
        return false;
    // Paper size, orientation and margins must match those of the layout, so they are copied
    // before the first page is painted.
    pdf.device()->setPageLayout(m_printer.device()->pageLayout());
    return m_report.paintPages(pdf.device()) > 0;
}

void TfrmYulan2::PrintClick()
{
    if (m_layingOut || !printerLoaded())
        return;
    Messages &m = Messages::instance();
    // A printer that already writes to a file needs no real printer, so the question is skipped
    // for it.
    if (m_printer.outputFileName().isEmpty() && !printerAvailable()) {
        if (!m.confirm(QStringLiteral("没有找到可用的打印机！是否打印到PDF文件？"), QStringLiteral("提示"),
                       Messages::Icon::Question))
            return;
        QString path
            = m.saveFileName(QStringLiteral("打印到PDF文件"), QString(), QStringLiteral("PDF文件(*.pdf)"));
        if (path.isEmpty())
            return;
        // "list" becomes "list.pdf", while "list.PDF" stays as it is.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (!printToPdf(path))
            m.error(QStringLiteral("无法写入文件【%1】").arg(path));
        return;
    }
    if (m_report.paintPages(m_printer.device()) == 0)
        m.error(QStringLiteral("打印失败！"));
}

void TfrmYulan2::CloseClick()
{
    // reject only hides the dialog, so without this the slices would go on behind a closed window.
    m_layingOut = false;
    reject();
}
