#pragma once

// Typing into a desk as at the counter, and reading its lists.

#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

namespace fixture {

inline void type(QLineEdit *edit, const QString &text)
{
    // Chinese text goes in one character at a time (keyClicks aborts on it).
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Types the text into an emptied field and presses Enter.
inline void enter(QLineEdit *edit, const QString &text)
{
    edit->clear();
    type(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline QStringList column(QTreeWidget *list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

} // namespace fixture
