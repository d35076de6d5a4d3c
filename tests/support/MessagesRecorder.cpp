/*
 * Answers every dialog at once and logs it in `entries`, so code under test never waits for a
 * user. Replies come from three queues, taken in the order of the calls: one for confirm and ask,
 * one for the three file dialogs, one for text input. Scope swaps a recorder in for the installed
 * Messages and puts the former one back.
 */
#include "MessagesRecorder.h"

void MessagesRecorder::show(const QString &text, const QString &caption, Icon icon)
{
    entries.append({QStringLiteral("show"), text, caption, icon});
}

bool MessagesRecorder::confirm(const QString &text, const QString &caption, Icon icon)
{
    entries.append({QStringLiteral("confirm"), text, caption, icon});
    // Shares its queue with ask(), so a script must list the answers in the order both are called;
    // No or Cancel gives false here.
    const Answer a = answers.isEmpty() ? Answer::Yes : answers.dequeue();
    return a == Answer::Yes || a == Answer::Ok;
}

Messages::Answer MessagesRecorder::ask(const QString &text, const QString &caption, Icon icon)
{
    entries.append({QStringLiteral("ask"), text, caption, icon});
    return answers.isEmpty() ? Answer::Yes : answers.dequeue();
}

QString MessagesRecorder::openFileName(const QString &caption, const QString &, const QString &)
{
    entries.append({QStringLiteral("open"), QString(), caption, Icon::Question});
    // An empty queue acts like a dialog closed without a choice.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString MessagesRecorder::saveFileName(const QString &caption, const QString &, const QString &)
{
    entries.append({QStringLiteral("save"), QString(), caption, Icon::Question});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString MessagesRecorder::folderName(const QString &caption, const QString &)
{
    entries.append({QStringLiteral("folder"), QString(), caption, Icon::Question});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool MessagesRecorder::inputText(const QString &caption, const QString &prompt, QString *text)
{
    entries.append({QStringLiteral("input"), prompt, caption, Icon::Question});
    const QString answer = inputs.isEmpty() ? QString() : inputs.dequeue();
    // Null cancels and leaves *text untouched, while an empty but non-null string is accepted as
    // an empty entry.
    if (answer.isNull())
        return false;
    *text = answer;
    return true;
}

bool MessagesRecorder::openDocument(const QString &path)
{
    entries.append({QStringLiteral("document"), path, QString(), Icon::Information});
    return true;
}

bool MessagesRecorder::startProgram(const QString &program, const QStringList &arguments)
{
    // Joined with single spaces, so an argument that itself holds a space cannot be told from two.
    entries.append({QStringLiteral("program"), program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')),
                    QString(), Icon::Information});
    return programResult;
}

QStringList MessagesRecorder::texts() const
{
    QStringList out;
    for (const Entry &e : entries) {
        if (e.kind == QLatin1String("show"))
            out.append(e.text);
    }
    return out;
}

QString MessagesRecorder::lastText() const
{
    // Looks at every kind of entry, not just "show": a document path or a program line counts too,
    // while file dialogs are passed over for their empty text.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (!entries.at(i).text.isEmpty())
            return entries.at(i).text;
    }
    return {};
}

MessagesRecorder::Scope::Scope()
{
    auto r = std::make_unique<MessagesRecorder>();
    // The plain pointer is taken before the move gives ownership away; it stays valid only while
    // the recorder is installed.
    m_recorder = r.get();
    m_previous = Messages::install(std::move(r));
}

MessagesRecorder::Scope::~Scope()
{
    // Nested scopes must end in reverse order, or an outer recorder would be put back at the wrong
    // time.
    Messages::install(std::move(m_previous));
}
