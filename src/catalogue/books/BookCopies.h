#pragma once

#include "catalogue/items/CopyOptions.h"

#include <QList>
#include <QVariantMap>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace catalogue {

class NumberedItemDialog;

// The book dialog's copy options: which one is ticked (one at a time) and
// its count, the rows one save stores, and the row an add goes on with.
class BookCopies
{
public:
    struct Fields
    {
        QCheckBox *copies = nullptr; // CheckBox4 "书籍为复本："
        QLineEdit *copyCount = nullptr; // Edit1
        QCheckBox *copyBook = nullptr; // CheckBox2 "复制本书"
        QCheckBox *volumes = nullptr; // CheckBox7 "书籍为卷或集："
        QLineEdit *volumeCount = nullptr; // Edit10
        QLineEdit *volumeWord = nullptr; // Edit11
        QCheckBox *twoParts = nullptr; // CheckBox6
        QCheckBox *threeParts = nullptr; // CheckBox5
        QRadioButton *increase = nullptr; // RadioButton1 "递增"
        QRadioButton *keep = nullptr; // RadioButton2 "不变"
    };

    BookCopies(NumberedItemDialog &dialog, const Fields &fields);

    // The option ticked (none outside the add mode), and its count (0 when
    // the count is not a number).
    CopyOption option() const;
    int count() const;
    // False, with the warning and the focus on the count, when the option
    // needs a count it does not have.
    bool countTyped() const;
    // The rows of the save, numbered from this class, shelf-sequence and call number.
    CopyPlan plan(const QString &classCode, const QString &ssh, const QString &callNumber) const;
    // The row the next add starts with after one was stored: "复制本书" goes
    // on with its values, otherwise a fresh row.
    QVariantMap nextRow(const QVariantMap &stored) const;

private:
    void toggled(QCheckBox *box, bool on);

    NumberedItemDialog &m_dialog;
    Fields m_fields;
    QList<QCheckBox *> m_boxes;
};

} // namespace catalogue
