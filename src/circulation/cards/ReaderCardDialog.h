#pragma once

#include "circulation/readers/Readers.h"
#include "core/FormShowHook.h"

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

// The reader block "读者信息" that the card status windows share: the
// number with its look-up and picker, the name and type. A command acts
// only on the reader the look-up found; editing the number drops it.
class ReaderCardDialog : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    QLineEdit *Edit1; // 读者编号
    QLineEdit *Edit2; // 读者姓名
    QLineEdit *Edit3; // 读者类型
    QToolButton *SpeedButton1; // hidden: the look-up
    QToolButton *SpeedButton5; // reader picker
    QPushButton *BitBtn1; // the window's command
    QPushButton *BitBtn2; // 关闭(&C)

public slots:
    void FormShow() override;
    void SpeedButton1Click();
    void SpeedButton5Click();
    virtual void BitBtn1Click() = 0;

protected:
    ReaderCardDialog(const char *objectName, const QString &title, const QString &command,
                     const QSqlDatabase &db, QWidget *parent);

    QSqlDatabase db() const;
    // The form of the reader block, for the window's own rows.
    QFormLayout *form() const { return m_form; }
    // The guard of every command: a reader was looked up.
    bool requireReader();
    // Runs a write; a database error is shown and the window stays open.
    bool write(const std::function<void()> &work);
    // Sets the card status of the reader looked up. A reader that another
    // workstation deleted meanwhile is said as the look-up says it and
    // dropped; false then, and on a database error (shown).
    bool setStatus(const QString &state);
    // The stock confirmation dialog.
    static bool confirmed(const QString &question);

    virtual void readerShown(const circulation::Reader &) { }
    virtual void readerCleared() { }

    QString m_readerNo; // the reader the look-up found
    QString m_readerName;

private:
    void dropReader();
    void readerNotFound();

    QSqlDatabase m_db;
    QFormLayout *m_form;
};
