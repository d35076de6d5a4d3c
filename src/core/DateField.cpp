#include "core/DateField.h"

#include "core/Clock.h"
#include "core/Messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QValidator>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// Digits and hyphens up to a whole date; anything else is refused as typed.
class DateValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        static const QRegularExpression typing(QStringLiteral("^[0-9-]{0,10}$"));
        const QString t = input.trimmed();
        if (t.isEmpty())
            return Acceptable;
        if (!typing.match(t).hasMatch())
            return Invalid;
        return wholeDate(t).isValid() ? Acceptable : Intermediate;
    }
    void fixup(QString &input) const override { input = DateField::normalised(input); }

    static QDate wholeDate(const QString &t)
    {
        static const QRegularExpression whole(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        return whole.match(t).hasMatch() ? QDate::fromString(t, kFormat) : QDate();
    }
};

// The arrow a combo box shows, drawn by the style.
QIcon arrowIcon(const QWidget *field)
{
    const qreal ratio = field->devicePixelRatioF();
    QPixmap pixmap(QSize(12, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(field);
    option.rect = QRect(0, 0, 12, 12);
    option.state |= QStyle::State_Enabled;
    field->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, field);
    return QIcon(pixmap);
}

} // namespace

DateField::DateField(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(10);
    setPlaceholderText(kFormat);
    setValidator(new DateValidator(this));
    QAction *arrow = addAction(arrowIcon(this), QLineEdit::TrailingPosition);
    arrow->setObjectName(QStringLiteral("calendarArrow"));
    connect(arrow, &QAction::triggered, this, &DateField::showCalendar);
}

QString DateField::normalised(const QString &typed)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression parts(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QString t = typed.trimmed();
    QDate d;
    if (digits.match(t).hasMatch()) {
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    } else if (const QRegularExpressionMatch m = parts.match(t); m.hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return d.isValid() ? d.toString(kFormat) : t;
}

QDate DateField::date() const
{
    return DateValidator::wholeDate(normalised(text()));
}

void DateField::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(kFormat) : QString());
}

bool DateField::checkTyped(const QString &caption)
{
    if (isComplete())
        return true;
    Messages::instance().warning(QStringLiteral("%1输入错误！请按yyyy-MM-dd输入日期。").arg(caption));
    setFocus();
    return false;
}

void DateField::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_popup) {
        // Made on first use: most dialogs are shown without it.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFrameShape(QFrame::Box);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::picked);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateField::picked);
    }
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : Clock::today());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateField::picked(const QDate &date)
{
    setDate(date);
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
