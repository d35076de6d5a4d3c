#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

// Every message box, confirmation, file dialog and shell open goes through
// this one service, so tests can replace it with a recorder.
class Messages
{
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~Messages() = default;

    static Messages &instance();
    // Takes ownership; returns the previous service.
    static std::unique_ptr<Messages> install(std::unique_ptr<Messages> service);

    // A message box with one OK button.
    virtual void show(const QString &text, const QString &caption, Icon icon) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString &text, const QString &caption, Icon icon) = 0;
    // Yes/No/Cancel question.
    virtual Answer ask(const QString &text, const QString &caption, Icon icon) = 0;
    // Empty result when the operator cancels.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString folderName(const QString &caption, const QString &dir) = 0;
    // An input box; false when the operator cancels (then *text is untouched).
    virtual bool inputText(const QString &caption, const QString &prompt, QString *text) = 0;
    // Opens a document or exported file with the desktop's program, or an
    // http(s) address in the browser.
    virtual bool openDocument(const QString &path) = 0;
    // Starts a program with an argument list (never through a shell).
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;

    // The forms the windows use most.
    void info(const QString &text, const QString &caption = QStringLiteral("提示"));
    void warning(const QString &text, const QString &caption = QStringLiteral("提示"));
    // The stock error dialog.
    void error(const QString &text);
    bool yesNo(const QString &text, const QString &caption = QStringLiteral("提示"));

    // Parent for the dialogs (when none is set, the modal window running,
    // else the active window).
    static void setParentWidget(QWidget *parent);
    static QWidget *parentWidget();
};

// The real service with Qt's dialogs.
class DialogMessages : public Messages
{
public:
    void show(const QString &text, const QString &caption, Icon icon) override;
    bool confirm(const QString &text, const QString &caption, Icon icon) override;
    Answer ask(const QString &text, const QString &caption, Icon icon) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString folderName(const QString &caption, const QString &dir) override;
    bool inputText(const QString &caption, const QString &prompt, QString *text) override;
    bool openDocument(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};
