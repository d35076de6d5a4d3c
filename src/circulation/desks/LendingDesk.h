#pragma once

#include "circulation/desks/DeskFrame.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

// What the lending desks (books and periodicals, audio-visual items) have
// beyond the frame: the reader-name box, the quota, loan days and loans of
// the reader, the reader panel's rows, and the pending list's two commands
// 借阅【F5】 (the commit) and 删除【F6】 (the selected line).
class LendingDesk : public DeskFrame
{
    Q_OBJECT
public:
    QComboBox *ComboBox1; // reader names
    QLineEdit *Edit5; // 可借数量
    QLineEdit *Edit6; // 可借天数
    QLineEdit *Edit10; // 已借数量
    QPushButton *BitBtn1 = nullptr; // 借阅【F5】
    QPushButton *BitBtn2 = nullptr; // 删除【F6】

public slots:
    virtual void BitBtn1Click() = 0;
    virtual void BitBtn2Click() = 0;

protected:
    // Makes the reader fields; the desk makes its own next.
    LendingDesk(const Profile &profile, const QSqlDatabase &db, QWidget *parent);

    // Makes 借阅【F5】 and 删除【F6】 with their keys, after the desk's own
    // fields.
    void addCommands();
    // The reader panel with the rows the lending desks share (number, name,
    // sex, type, ID, quota and days); the desk places 已借数量 and its own
    // rows from row 4 on.
    QGridLayout *lendingReaderGrid();
    // Empties the quota, days and loans when the reader is dropped.
    void clearReaderCounts();
};
