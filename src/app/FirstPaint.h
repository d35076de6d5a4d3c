#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

// Runs a call once, at the first paint of the window it watches: during the
// paint event, or queued, just after the window has been drawn. Header only,
// so that the start-up bench's bare peer uses it without linking anything of
// ours.
class OnFirstPaint : public QObject
{
public:
    enum class When { AtPaint, AfterPaint };
    OnFirstPaint(QObject *parent, When when, std::function<void()> call)
        : QObject(parent), m_when(when), m_call(std::move(call))
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            if (m_when == When::AtPaint)
                m_call();
            else
                QTimer::singleShot(0, this, m_call);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    When m_when;
    std::function<void()> m_call;
    bool m_seen = false;
};

// A line for the start-up bench, which reads the program's stdout.
inline void sayOnStdout(const char *word)
{
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// For the start-up bench: says "shown" on stdout at the watched window's
// first paint and ends the program there.
class QuitAtFirstPaint : public OnFirstPaint
{
public:
    explicit QuitAtFirstPaint(QObject *parent = nullptr)
        : OnFirstPaint(parent, When::AtPaint, [] {
              sayOnStdout("shown");
              QCoreApplication::exit(0);
          })
    { }
};
