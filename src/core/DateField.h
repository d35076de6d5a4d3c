#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

// A date field: a date typed as yyyy-MM-dd (or picked from the calendar
// under its arrow). Typing works the same in an empty field as in a filled
// one, and a field entered by Tab or by a click has its date selected, so
// that what is typed replaces it.
//
// Optional (the edit dialogs): empty for no date; a text that is not yet a
// whole date stays as typed, so that the save can refuse it instead of
// taking it for "no date".
// Required (a period's start and end, a day of an entry): the field starts
// on today and a command needs a whole date in it.
// In both modes what was typed stays as typed, however the field is left: a
// command that reads the date asks checkTyped() first, which refuses an
// unfinished text, so that nothing runs on a date the user did not give.
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    enum class Mode { Optional, Required };

    explicit DateField(QWidget *parent = nullptr, Mode mode = Mode::Optional);

    Mode mode() const { return m_mode; }
    bool isRequired() const { return m_mode == Mode::Required; }

    // The date shown; invalid when the field is empty or holds no whole date.
    QDate date() const;
    // An invalid date empties an optional field; a required one keeps its text.
    void setDate(const QDate &date);
    bool isEmpty() const { return text().trimmed().isEmpty(); }
    // A whole date, or (optional only) nothing.
    bool isComplete() const;
    // For every command that takes the date, before it reads it: false, with
    // a warning naming the field and the focus on it, when the field holds a
    // text that is not a date (or, required, nothing).
    bool checkTyped(const QString &caption = QStringLiteral("日期"));

    // The calendar (the arrow at the right, F4 or Alt+Down); it starts on
    // the field's date, else on today.
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }
    QFrame *calendarPopup() const { return m_popup; }

    // "1990-1-2" and "19900102" as yyyy-MM-dd; other text unchanged.
    static QString normalised(const QString &typed);

    // Room for the whole date and the arrow, however narrow the layout.
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void picked(const QDate &date);

    Mode m_mode;
    bool m_selectOnRelease = false;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
