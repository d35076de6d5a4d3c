/*
 * Shows the frameless wait window of a long job and moves its bar and text while the job runs.
 * begin records the window in g_current, which both refuses a second job and lets other code reach
 * the window through current; the destructor frees the place again. Progress is painted at once
 * when it comes from the window's own thread, while reportStep passes a worker's steps through the
 * event queue, with one update waiting there at a time.
 */
#include "core/grid/TfrmDaoChu.h"

#include <QEvent>
#include <QThread>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace {
TfrmDaoChu *g_current = nullptr;
}

TfrmDaoChu::TfrmDaoChu() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("frmDaoChu"));
    setFixedSize(361, 108);
    QPixmap background(size());
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter p(&background);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(195, 229, 253));
        g.setColorAt(1, QColor(120, 170, 230));
        p.fillRect(background.rect(), g);
        p.setPen(QColor(40, 90, 160));
        p.drawRect(background.rect().adjusted(0, 0, -1, -1));
    }
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(background);
    Image2->setGeometry(rect());
    // The picture covers the whole window, so a click lands on it; Label1 lets the mouse through
    // for the same reason.
    Image2->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("系统正在执行操作,请稍后......"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 24, width() - 32, 40);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    pb->setGeometry(0, height() - 14, width(), 14);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmDaoChu::~TfrmDaoChu()
{
    if (g_current == this)
        g_current = nullptr;
    pb->setMaximum(100);
    hide();
}

std::unique_ptr<TfrmDaoChu> TfrmDaoChu::begin()
{
    if (g_current)
        return nullptr;
    std::unique_ptr<TfrmDaoChu> w(new TfrmDaoChu);
    g_current = w.get();
    w->show();
    return w;
}

TfrmDaoChu *TfrmDaoChu::current()
{
    return g_current;
}

void TfrmDaoChu::setText(const QString &text)
{
    Label1->setText(text);
    Label1->repaint();
}

QString TfrmDaoChu::text() const
{
    return Label1->text();
}

void TfrmDaoChu::setMaximum(int maximum)
{
    // A range of 0 to 0 would turn the bar into a busy indicator, so a job of 0 steps gets a
    // maximum of 1.
    pb->setMaximum(std::max(1, maximum));
}

int TfrmDaoChu::maximum() const
{
    return pb->maximum();
}

void TfrmDaoChu::setPosition(int position)
{
    // QProgressBar ignores a value outside its range, so a step too far is held at the end
    // instead.
    pb->setValue(std::clamp(position, 0, pb->maximum()));
    pb->repaint();
}

int TfrmDaoChu::position() const
{
    return pb->value();
}

void TfrmDaoChu::step()
{
    setPosition(pb->value() + 1);
}

void TfrmDaoChu::setSteps(const QString &stepText, int steps)
{
    m_stepText = stepText;
    setMaximum(steps);
    pb->setValue(0);
    // With the timer invalid, the first step reported is shown without waiting.
    m_shown.invalidate();
}

void TfrmDaoChu::reportStep(int n)
{
    if (QThread::currentThread() == thread()) {
        showStep(n, true);
        return;
    }
    m_reported.store(n, std::memory_order_relaxed);
    // An update already queued will pick up the number just stored: steps 5, 6 and 7 reported
    // before the queue is served make one call that shows 7.
    if (m_queued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the number is read, so a step reported from here on queues a call of
            // its own.
            m_queued.store(false);
            showStep(m_reported.load(std::memory_order_relaxed), false);
        },
        Qt::QueuedConnection);
}

void TfrmDaoChu::showStep(int n, bool blocked)
{
    n = std::clamp(n, 0, pb->maximum());
    const bool last = n == pb->maximum();
    // Within 40 ms of the last full update only the bar's value moves. The last step is exempt, so
    // the text ends on the final number.
    if (!last && m_shown.isValid() && m_shown.elapsed() < 40) {
        pb->setValue(n);
        return;
    }
    m_shown.start();
    Label1->setText(m_stepText + QString::number(n));
    pb->setValue(n);
    // A job on the main thread lets no paint event through: paint now.
    if (blocked) {
        Label1->repaint();
        pb->repaint();
    }
}

bool TfrmDaoChu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image2 && event->type() == QEvent::MouseButtonPress) {
        hide(); // the job goes on
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
