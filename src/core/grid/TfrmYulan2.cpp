#include "core/grid/TfrmYulan2.h"

#include "core/Messages.h"

#include <QApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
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
} // namespace

TfrmYulan2::TfrmYulan2(QWidget *parent)
    : QDialog(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmYulan2"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowState(windowState() | Qt::WindowMaximized);
    m_printer->setPageOrientation(QPageLayout::Landscape);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(banner(QStringLiteral("预览")));
    Image1->setScaledContents(true);
    Image1->setFixedHeight(48);
    PreviewBox1 = new QPrintPreviewWidget(m_printer.get(), this);
    PreviewBox1->setObjectName(QStringLiteral("PreviewBox1"));
    connect(PreviewBox1, &QPrintPreviewWidget::paintRequested, this, &TfrmYulan2::paintPages);
    for (QGraphicsView *v : PreviewBox1->findChildren<QGraphicsView *>()) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }

    auto *buttons = new QHBoxLayout;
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

void TfrmYulan2::setReport(DBGridEh *grid, const QString &heading)
{
    m_report.setHeading(heading);
    m_report.load(grid);
    m_stop = false;
    PreviewBox1->updatePreview();
}

void TfrmYulan2::paintPages(QPrinter *printer)
{
    m_stop = false;
    // Events are let through between pages so that "停止" can be pressed;
    // the preview must not repaint meanwhile, its old pages are going away
    // (eventFilter drops its paint events).
    m_painting = true;
    m_report.paint(printer, [this](int) {
        QApplication::processEvents();
        return !m_stop;
    });
    m_painting = false;
    for (QGraphicsView *v : PreviewBox1->findChildren<QGraphicsView *>())
        v->viewport()->update();
}

bool TfrmYulan2::eventFilter(QObject *watched, QEvent *event)
{
    if (m_painting && event->type() == QEvent::Paint)
        return true;
    return QDialog::eventFilter(watched, event);
}

int TfrmYulan2::pageCount() const
{
    return PreviewBox1->pageCount();
}

int TfrmYulan2::currentPage() const
{
    return PreviewBox1->currentPage();
}

void TfrmYulan2::PriorClick()
{
    if (m_painting)
        return;
    if (PreviewBox1->currentPage() > 1)
        PreviewBox1->setCurrentPage(PreviewBox1->currentPage() - 1);
}

void TfrmYulan2::NextClick()
{
    if (m_painting)
        return;
    if (PreviewBox1->currentPage() < PreviewBox1->pageCount())
        PreviewBox1->setCurrentPage(PreviewBox1->currentPage() + 1);
}

void TfrmYulan2::StopClick()
{
    m_stop = true;
}

bool TfrmYulan2::printerAvailable()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void TfrmYulan2::SetupClick()
{
    if (m_painting)
        return;
    if (!printerAvailable()) {
        Messages::instance().warning(QStringLiteral("没有找到可用的打印机！"));
        return;
    }
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        PreviewBox1->updatePreview();
}

bool TfrmYulan2::printToPdf(const QString &path)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(m_printer->pageLayout());
    pdf.setDocName(m_report.heading());
    m_stop = false;
    return m_report.paint(&pdf) > 0;
}

void TfrmYulan2::PrintClick()
{
    if (m_painting)
        return;
    Messages &m = Messages::instance();
    if (m_printer->outputFileName().isEmpty() && !printerAvailable()) {
        if (!m.confirm(QStringLiteral("没有找到可用的打印机！是否打印到PDF文件？"), QStringLiteral("提示"),
                       Messages::Icon::Question))
            return;
        QString path
            = m.saveFileName(QStringLiteral("打印到PDF文件"), QString(), QStringLiteral("PDF文件(*.pdf)"));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        if (!printToPdf(path))
            m.error(QStringLiteral("无法写入文件【%1】").arg(path));
        return;
    }
    m_stop = false;
    if (m_report.paint(m_printer.get()) == 0)
        m.error(QStringLiteral("打印失败！"));
}

void TfrmYulan2::CloseClick()
{
    m_stop = true;
    reject();
}
