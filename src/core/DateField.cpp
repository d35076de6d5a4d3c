#include "core/DateField.h"

#include "core/Clock.h"
#include "core/Messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

QDate wholeDate(const QString &t)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    return whole.match(t).hasMatch() ? QDate::fromString(t, kFormat) : QDate();
}

// Digits and hyphens up to a whole date; anything else is refused as typed.
// An unfinished text is never replaced by another date when the field is left
// or Enter is pressed (QLineEdit asks fixup() then): the command refuses it.
class DateValidator : public QValidator
{
public:
    explicit DateValidator(DateField *field) : QValidator(field), m_field(field) { }

    State validate(QString &input, int &) const override
    {
        static const QRegularExpression typing(QStringLiteral("^[0-9-]{0,10}$"));
        const QString t = input.trimmed();
        if (t.isEmpty())
            return m_field->isRequired() ? Intermediate : Acceptable;
        if (!typing.match(t).hasMatch())
            return Invalid;
        return wholeDate(t).isValid() ? Acceptable : Intermediate;
    }
    void fixup(QString &input) const override { input = DateField::normalised(input); }

private:
    DateField *m_field;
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

DateField::DateField(QWidget *parent, Mode mode) : QLineEdit(parent), m_mode(mode)
{
    setMaxLength(10);
    setPlaceholderText(kFormat);
    setValidator(new DateValidator(this));
    QAction *arrow = addAction(arrowIcon(this), QLineEdit::TrailingPosition);
    arrow->setObjectName(QStringLiteral("calendarArrow"));
    connect(arrow, &QAction::triggered, this, &DateField::showCalendar);
    if (isRequired())
        setDate(Clock::today());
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
    return wholeDate(normalised(text()));
}

void DateField::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(kFormat));
    else if (!isRequired())
        clear();
}

bool DateField::isComplete() const
{
    return date().isValid() || (!isRequired() && isEmpty());
}

bool DateField::checkTyped(const QString &caption)
{
    if (isComplete())
        return true;
    Messages::instance().warning(QStringLiteral("%1输入错误！请按yyyy-MM-dd输入日期。").arg(caption));
    setFocus();
    selectAll();
    return false;
}

QSize DateField::minimumSizeHint() const
{
    // A narrower field scrolls the date's first digits out of sight.
    const QSize least = QLineEdit::minimumSizeHint();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int arrow = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 8;
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) + 4;
    const QSize whole
        = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text + arrow, least.height()), this);
    return QSize(std::max(whole.width(), least.width()), least.height());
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

void DateField::focusInEvent(QFocusEvent *event)
{
    // QLineEdit selects its text only when entered by Tab; a date is
    // replaced by typing however the field was entered: by a click (whose
    // press places the cursor, so its release selects), as the window opens
    // or by the program. Back from a menu or the calendar it stays as it was.
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    m_selectOnRelease = reason == Qt::MouseFocusReason;
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && !hasSelectedText())
        selectAll();
}

void DateField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(m_selectOnRelease, false) && !hasSelectedText())
        selectAll();
}
