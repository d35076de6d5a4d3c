#pragma once

#include "core/Messages.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Stands in for the dialogs in tests: records what was shown and answers
// questions and file dialogs from scripted queues (Yes and empty when none).
class MessagesRecorder : public Messages
{
public:
    struct Entry {
        QString kind; // "show", "confirm", "ask", "open", "save", "folder", "input", "document", "program"
        QString text;
        QString caption;
        Icon icon = Icon::Information;
    };

    // Installs a recorder for the lifetime of the object.
    class Scope;

    void show(const QString &text, const QString &caption, Icon icon) override;
    bool confirm(const QString &text, const QString &caption, Icon icon) override;
    Answer ask(const QString &text, const QString &caption, Icon icon) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString folderName(const QString &caption, const QString &dir) override;
    bool inputText(const QString &caption, const QString &prompt, QString *text) override;
    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;

    QList<Entry> entries;
    QQueue<Answer> answers;     // for confirm/ask
    QQueue<QString> fileNames;  // for open/save/folder
    QQueue<QString> inputs;     // for input boxes; a null string cancels, none left cancels
    bool programResult = true;

    // Texts of all "show" entries, in order.
    QStringList texts() const;
    QString lastText() const;
    void clear() { entries.clear(); }
};

class MessagesRecorder::Scope
{
public:
    Scope();
    ~Scope();
    MessagesRecorder &operator*() const { return *m_recorder; }
    MessagesRecorder *operator->() const { return m_recorder; }

private:
    MessagesRecorder *m_recorder;
    std::unique_ptr<Messages> m_previous;
};
