/*
 * Sends messages, questions, file pickers and program starts through one replaceable Messages
 * object, by default a DialogMessages built on Qt dialogs. Callers reach it through instance(),
 * and install() swaps it. The shorthand calls info, warning, error and yesNo end in show() or
 * confirm(), which DialogMessages runs as modal boxes over the window that parentWidget() picks.
 */
#include "core/Messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace {

// Built on first use, so the default exists even when install() is the first call made.
std::unique_ptr<Messages> &service()
{
    static std::unique_ptr<Messages> s = std::make_unique<DialogMessages>();
    return s;
}

// QPointer turns null when the widget is destroyed, so parentWidget() then falls back to another
// window instead of using a dangling pointer.
QPointer<QWidget> &parentSlot()
{
    static QPointer<QWidget> p;
    return p;
}

QMessageBox::Icon boxIcon(Messages::Icon icon)
{
    switch (icon) {
    case Messages::Icon::Information:
        return QMessageBox::Information;
    case Messages::Icon::Warning:
        return QMessageBox::Warning;
    case Messages::Icon::Error:
        return QMessageBox::Critical;
    case Messages::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enumerators. Without a default label, compilers can
    // warn when a new icon lacks a case.
    return QMessageBox::NoIcon;
}

int runBox(const QString &text, const QString &caption, Messages::Icon icon,
           QMessageBox::StandardButtons buttons)
{
    QMessageBox box(boxIcon(icon), caption, text, buttons, Messages::parentWidget());
    // Only the captions change. The buttons keep their standard codes, which confirm() and ask()
    // compare with the result of exec().
    if (buttons & QMessageBox::Yes)
        box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    if (buttons & QMessageBox::No)
        box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    if (buttons & QMessageBox::Cancel)
        box.setButtonText(QMessageBox::Cancel, QStringLiteral("取消"));
    if (buttons & QMessageBox::Ok)
        box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    return box.exec();
}

} // namespace

Messages &Messages::instance()
{
    return *service();
}

// The caller receives ownership of the previous object and can install it again later. The new one
// must not be null, because instance() dereferences the slot, and references obtained earlier last
// only as long as the returned object.
std::unique_ptr<Messages> Messages::install(std::unique_ptr<Messages> s)
{
    std::unique_ptr<Messages> old = std::move(service());
    service() = std::move(s);
    return old;
}

void Messages::info(const QString &text, const QString &caption)
{
    show(text, caption, Icon::Information);
}

void Messages::warning(const QString &text, const QString &caption)
{
    show(text, caption, Icon::Warning);
}

void Messages::error(const QString &text)
{
    show(text, QStringLiteral("错误"), Icon::Error);
}

bool Messages::yesNo(const QString &text, const QString &caption)
{
    // Uses the warning icon; a caller wanting another one calls confirm() itself.
    return confirm(text, caption, Icon::Warning);
}

void Messages::setParentWidget(QWidget *parent)
{
    parentSlot() = parent;
}

QWidget *Messages::parentWidget()
{
    // A widget set explicitly wins over the modal and the active window. If none of the three
    // exists the result is null and the box has no parent.
    if (parentSlot())
        return parentSlot();
    // The window that asks is the modal one running, if any: just after a
    // box or picker over it closes, the window manager may not have given it
    // the activation back yet, and a box without a parent stands in the
    // middle of the screen.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void DialogMessages::show(const QString &text, const QString &caption, Icon icon)
{
    runBox(text, caption, icon, QMessageBox::Ok);
}

bool DialogMessages::confirm(const QString &text, const QString &caption, Icon icon)
{
    // Escape or the close button counts as No in a Yes/No box, so dismissing it returns false.
    return runBox(text, caption, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Messages::Answer DialogMessages::ask(const QString &text, const QString &caption, Icon icon)
{
    const int r = runBox(text, caption, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (r == QMessageBox::Yes)
        return Answer::Yes;
    if (r == QMessageBox::No)
        return Answer::No;
    // Closing the box lands here as well, since Qt maps Escape to the Cancel button.
    return Answer::Cancel;
}

QString DialogMessages::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // A cancelled picker returns a null string, so callers test isEmpty(); the save and folder
    // pickers behave alike.
    return QFileDialog::getOpenFileName(parentWidget(), caption, dir, filter);
}

QString DialogMessages::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The export commands ask their own overwrite question.
    return QFileDialog::getSaveFileName(parentWidget(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString DialogMessages::folderName(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parentWidget(), caption, dir);
}

bool DialogMessages::inputText(const QString &caption, const QString &prompt, QString *text)
{
    QInputDialog dialog(parentWidget());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    // text is both input and output and must not be null. It supplies the initial value and is
    // overwritten only on acceptance, so cancelling leaves it as it was. An accepted empty entry
    // still returns true.
    dialog.setTextValue(*text);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue();
    return true;
}

bool DialogMessages::openDocument(const QString &path)
{
    const QUrl url(path);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    return QDesktopServices::openUrl(web ? url : QUrl::fromLocalFile(path));
}

bool DialogMessages::startProgram(const QString &program, const QStringList &arguments)
{
    // The program outlives this one. True means only that it started, as its exit code is never
    // seen. Arguments are passed as a list without a shell, so spaces in them need no quoting.
    return QProcess::startDetached(program, arguments);
}
