/*
 * Builds the preview window around a ReportPreviewWidget and passes the user's clicks to it. Most
 * toolbar buttons are connected straight to the preview's own slots; the window itself handles
 * just the find bar, the page status and closing. The status line follows the preview's
 * pageChanged signal. One shared guarded pointer, set on construction and cleared on destruction,
 * lets other code reach the open window.
 */
#include "core/reportengine/yulanDlg.h"

#include "core/Messages.h"
#include "core/reportengine/ReportPreviewWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so it is created on first use. As a QPointer it turns null when the
// window is destroyed, so current() doesn't hand out a dangling pointer.
QPointer<TfrmYulan> &frmYulan()
{
    static QPointer<TfrmYulan> instance;
    return instance;
}

// The banner across the top of the preview windows.
class Banner : public QWidget
{
public:
    explicit Banner(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Image1"));
        setFixedHeight(44);
    }

protected:
    // The gradient is built anew on each paint because it runs over the banner's present width,
    // which changes with the window.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(24, 86, 160));
        g.setColorAt(1, QColor(195, 229, 253));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPointSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("打印预览"));
    }
};

} // namespace

TfrmYulan::TfrmYulan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYulan"));
    // The window frees itself on closing, so it must be created with new, and pointers taken from
    // its accessors end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    // A newer window takes the place of an older one here; the destructor allows for that.
    frmYulan() = this;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new Banner(this));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    // The layout has to be in place before the first addButton call, which adds to bar->layout().
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    root->addWidget(bar);

    // Created early because the connections below need it, but added to the root layout last, so
    // that it sits under the toolbar and the find bar.
    m_preview = new ReportPreviewWidget(this);

    QToolButton *zoom = addButton(bar, QStringLiteral("ZoomButton"), QStringLiteral("100%"));
    // setMenu does not take ownership; the zoom button as parent is what frees the menu.
    m_zoomMenu = new QMenu(zoom);
    m_zoomMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action captures its own percentage by value, since pct is gone once the loop ends. For
    // 200 the text becomes "200%" and the object name "Zoom200".
    for (int pct : { 200, 150, 100, 75, 50, 25, 10 }) {
        QAction *a = m_zoomMenu->addAction(QStringLiteral("%1%").arg(pct));
        a->setObjectName(QStringLiteral("Zoom%1").arg(pct));
        connect(a, &QAction::triggered, this, [this, pct] { m_preview->setZoomPercent(pct); });
    }
    QAction *one = m_zoomMenu->addAction(QStringLiteral("一页"));
    one->setObjectName(QStringLiteral("ZoomOnePage"));
    connect(one, &QAction::triggered, this,
            [this] { m_preview->setZoomMode(ReportPreviewWidget::ZoomMode::OnePage); });
    QAction *two = m_zoomMenu->addAction(QStringLiteral("双页"));
    two->setObjectName(QStringLiteral("ZoomTwoPages"));
    connect(two, &QAction::triggered, this,
            [this] { m_preview->setZoomMode(ReportPreviewWidget::ZoomMode::TwoPages); });
    // "100%" opens the zoom menu under the button.
    zoom->setMenu(m_zoomMenu);
    // InstantPopup opens the menu on a press, so the button needs no clicked handler. Its caption
    // stays "100%" whatever zoom is chosen.
    zoom->setPopupMode(QToolButton::InstantPopup);

    connect(addButton(bar, QStringLiteral("PageWidthButton"), QStringLiteral("页宽")), &QToolButton::clicked,
            this, [this] { m_preview->setZoomMode(ReportPreviewWidget::ZoomMode::PageWidth); });
    connect(addButton(bar, QStringLiteral("FirstPageButton"), QStringLiteral("首页")), &QToolButton::clicked,
            m_preview, &ReportPreviewWidget::firstPage);
    connect(addButton(bar, QStringLiteral("PriorPageButton"), QStringLiteral("上页")), &QToolButton::clicked,
            m_preview, &ReportPreviewWidget::priorPage);
    connect(addButton(bar, QStringLiteral("NextPageButton"), QStringLiteral("下页")), &QToolButton::clicked,
            m_preview, &ReportPreviewWidget::nextPage);
    connect(addButton(bar, QStringLiteral("LastPageButton"), QStringLiteral("末页")), &QToolButton::clicked,
            m_preview, &ReportPreviewWidget::lastPage);
    connect(addButton(bar, QStringLiteral("OpenButton"), QStringLiteral("打开")), &QToolButton::clicked,
            m_preview, &ReportPreviewWidget::openWithDialog);
    connect(addButton(bar, QStringLiteral("SaveButton"), QStringLiteral("保存"),
                      QStringLiteral("保存报表到文本文件｜网页文件｜ＥＸＣＥＬ")),
            &QToolButton::clicked, m_preview, &ReportPreviewWidget::saveWithDialog);
    connect(addButton(bar, QStringLiteral("FindButton"), QStringLiteral("查找")), &QToolButton::clicked, this,
            &TfrmYulan::FindClick);
    connect(
        addButton(bar, QStringLiteral("SetupButton"), QStringLiteral("设置"), QStringLiteral("设置打印机")),
        &QToolButton::clicked, m_preview, &ReportPreviewWidget::pageSetup);
    connect(addButton(bar, QStringLiteral("PrintButton"), QStringLiteral("打印"), QStringLiteral("开始打印")),
            &QToolButton::clicked, m_preview, &ReportPreviewWidget::print);
    connect(addButton(bar, QStringLiteral("CloseButton"), QStringLiteral("关闭")), &QToolButton::clicked,
            this, &QDialog::close);
    // The stretch takes the spare width and so pushes the status label to the right edge.
    barLayout->addStretch();
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    barLayout->addWidget(m_status);

    // Find bar, shown by "查找".
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("FindPanel"));
    auto *findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(4, 2, 4, 2);
    findLayout->addWidget(new QLabel(QStringLiteral("查找内容："), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    findLayout->addWidget(m_findEdit, 1);
    auto *next = new QToolButton(m_findBar);
    next->setObjectName(QStringLiteral("FindNextButton"));
    next->setText(QStringLiteral("查找下一个"));
    findLayout->addWidget(next);
    connect(next, &QToolButton::clicked, this, &TfrmYulan::FindNextClick);
    // The Return key needs a connection of its own: a QToolButton can't be a dialog's default
    // button, so Return in the field would not press "查找下一个".
    connect(m_findEdit, &QLineEdit::returnPressed, this, &TfrmYulan::FindNextClick);
    // Hidden until FindClick shows it; a hidden widget takes no room in the layout.
    m_findBar->hide();
    root->addWidget(m_findBar);

    // The stretch of 1 gives all spare height to the preview, while the rows above keep their own.
    root->addWidget(m_preview, 1);
    connect(m_preview, &ReportPreviewWidget::pageChanged, this, &TfrmYulan::updateStatus);
    // Fills the label once by hand, as no page change has been signalled to this window yet. It
    // needs both m_status and m_preview.
    updateStatus();
    resize(1024, 768);
}

TfrmYulan::~TfrmYulan()
{
    // Clears the pointer only if it is still this window's: when a newer window has registered
    // itself, closing the older one must not make current() return null.
    if (frmYulan() == this)
        frmYulan() = nullptr;
}

TfrmYulan *TfrmYulan::current()
{
    return frmYulan();
}

// The bar must already have a layout. Buttons appear in the order of the calls, and the bar owns
// them. An empty hint means no tooltip.
QToolButton *TfrmYulan::addButton(QWidget *bar, const QString &name, const QString &caption,
                                  const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(48);
    bar->layout()->addWidget(b);
    return b;
}

void TfrmYulan::updateStatus()
{
    // currentPage counts from 0, so index 0 of 3 pages shows as "第1页 / 共3页".
    m_status->setText(
        QStringLiteral("第%1页 / 共%2页").arg(m_preview->currentPage() + 1).arg(m_preview->pageCount()));
}

// Also serves when the bar is already open: the old text is selected, so typing replaces it and
// Return searches for it again.
void TfrmYulan::FindClick()
{
    m_findBar->show();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

void TfrmYulan::FindNextClick()
{
    // Spaces around the text are dropped, so they can't be searched for, and a field of nothing
    // but spaces does nothing. The trimmed text is also what the message shows.
    const QString text = m_findEdit->text().trimmed();
    if (text.isEmpty())
        return;
    if (!m_preview->find(text))
        Messages::instance().info(QStringLiteral("没有找到“%1”！").arg(text));
}
