#pragma once

// Driving a dialog's fields as a user does: combo boxes opened by a click on
// their arrow, dates typed key by key, and the colour a field shows.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>

namespace FieldDriving {

// Opens the box's list by a mouse click on its arrow; true once the list shows.
inline bool clickArrow(QComboBox *box)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.subControls = QStyle::SC_All;
    const QRect arrow
        = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, arrow.center());
    return QTest::qWaitFor([box] { return box->view()->isVisible(); }, 5000);
}

// Closes an open list with Escape, as a user does; true once it is gone.
inline bool escapeList(QComboBox *box)
{
    QTest::keyClick(box->view(), Qt::Key_Escape);
    return QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 5000);
}

// Picks the item `text` of the box's open list with the mouse: across it,
// then a click (the list takes a click only once the mouse moved over it).
inline bool clickItem(QComboBox *box, const QString &text)
{
    const int row = box->findText(text);
    if (row < 0)
        return false;
    QAbstractItemView *list = box->view();
    const QRect item = list->visualRect(box->model()->index(row, box->modelColumn()));
    const QPoint at = item.center();
    // Two points: a move to where the mouse already is would not count.
    QTest::mouseMove(list->viewport(), item.topLeft() + QPoint(2, 1));
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return QTest::qWaitFor([list] { return !list->isVisible(); }, 5000) && box->currentText() == text;
}

// The shown boxes of a window that open a list (a box without items opens none).
inline QList<QComboBox *> openableBoxes(QWidget *window)
{
    QList<QComboBox *> boxes;
    for (QComboBox *box : window->findChildren<QComboBox *>()) {
        if (box->isVisibleTo(window) && box->isEnabled() && box->count() > 0)
            boxes.append(box);
    }
    return boxes;
}

// The colour most of the field's inside shows (its text, frame and selected
// text aside: a date field selects its date as it takes the focus).
inline QColor shownBackground(QWidget *field)
{
    const QImage image = field->grab().toImage();
    const QRgb selection = field->palette().color(QPalette::Highlight).rgb();
    QHash<QRgb, int> counts;
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixel(x, y) != selection)
                ++counts[image.pixel(x, y)];
        }
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

// Aqua as a style draws it (a box's shading may soften it).
inline bool looksAqua(const QColor &c)
{
    return c.red() < 0x80 && c.green() > 0xD0 && c.blue() > 0xD0;
}

// Empties a line field with the keys a user would use, then types `text`
// key by key (ASCII only).
inline void retype(QLineEdit *field, const QString &text)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace FieldDriving
