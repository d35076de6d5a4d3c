#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

// A date field of the edit dialogs: a date typed as yyyy-MM-dd (or picked
// from the calendar under its arrow), or nothing for no date. Typing works
// the same in an empty field as in a filled one. A text that is not yet a
// whole date stays as typed, so that the save can refuse it instead of
// taking it for "no date".
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // The date shown; invalid when the field is empty or holds no whole date.
    QDate date() const;
    // An invalid date empties the field.
    void setDate(const QDate &date);
    bool isEmpty() const { return text().trimmed().isEmpty(); }
    // Empty, or a whole date.
    bool isComplete() const { return isEmpty() || date().isValid(); }
    // For a save: false, with a warning naming the field and the focus on
    // it, when it holds a text that is not a date.
    bool checkTyped(const QString &caption);

    // The calendar (the arrow at the right, F4 or Alt+Down); it starts on
    // the field's date, else on today.
    void showCalendar();
    QCalendarWidget *calendar() const { return m_calendar; }
    QFrame *calendarPopup() const { return m_popup; }

    // "1990-1-2" and "19900102" as yyyy-MM-dd; other text unchanged.
    static QString normalised(const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void picked(const QDate &date);

    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};
