/*
 * Wires the widgets of a numbered item's form and steers its mouse and key input. A derived dialog
 * first makes its widgets, partly with the builders here, and then connects them, since the
 * connecting methods use the stored pointers as they stand. Events of watched fields arrive in
 * eventFilter, which handles clicks itself and hands key presses to keyMoves. That one asks the
 * kind's enterPressed first and then looks in the table given to setMoves. Values from the counter
 * or from another dialog enter the row through setValue under their column names.
 */
#include "catalogue/items/NumberedItemDialog.h"

#include "catalogue/items/ItemForm.h"
#include "core/CommandGate.h"
#include "core/Db.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/TextFunctions.h"
#include "core/WindowRegistry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalogue {

NumberedItemDialog::NumberedItemDialog(const QString &listName, const QString &addCaption,
                                       const QString &numberColumn, QWidget *parent)
    : ItemDialog(listName, addCaption, parent), m_numberColumn(numberColumn)
{
    // No close button: the dialog ends by saving or cancelling.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// A QVariantMap iterates by key, so the values are set in the order of their column names, not in
// the order the caller inserted them.
void NumberedItemDialog::applyValues(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        setValue(it.key(), it.value());
}

void NumberedItemDialog::addRowButtons(QWidget *page, std::initializer_list<RowButton> order)
{
    // A button that is not listed is not made and its pointer stays null.
    for (RowButton b : order) {
        switch (b) {
        case RowButton::Number:
            SpeedButton3 = FormHelpers::toolButton(page, "SpeedButton3", QStringLiteral("自动编号"));
            connect(SpeedButton3, &QToolButton::clicked, this, &NumberedItemDialog::SpeedButton3Click);
            break;
        case RowButton::Class:
            SpeedButton1 = FormHelpers::toolButton(page, "SpeedButton1", QStringLiteral("..."));
            connect(SpeedButton1, &QToolButton::clicked, this, &NumberedItemDialog::SpeedButton1Click);
            break;
        case RowButton::Publisher:
            SpeedButton4 = FormHelpers::toolButton(page, "SpeedButton4", QStringLiteral("..."));
            connect(SpeedButton4, &QToolButton::clicked, this, &NumberedItemDialog::SpeedButton4Click);
            break;
        }
    }
}

QLineEdit *NumberedItemDialog::addHiddenFields(QWidget *page, const char *pictureName)
{
    DBEdit14 = FormHelpers::edit(page, "DBEdit14");
    DBEdit14->hide();
    QLineEdit *picture = FormHelpers::edit(page, pictureName);
    picture->hide();
    // Both fields are registered under their columns like visible ones, so text put into them by
    // code belongs to the form's fields too.
    m_fields.add(QStringLiteral("拼音"), DBEdit14);
    m_fields.add(QStringLiteral("图片"), picture);
    return picture;
}

void NumberedItemDialog::initialsFollow(QLineEdit *title)
{
    // textChanged also fires when code sets the title, so filling the form recomputes the initials
    // as typing does. The lambda reads DBEdit14 when it runs: addHiddenFields must have made it
    // before the title first changes.
    connect(title, &QLineEdit::textChanged, this,
            [this](const QString &typed) { DBEdit14->setText(PinyinInitials(typed)); });
}

void NumberedItemDialog::markKeyFields(std::initializer_list<QLineEdit *> fields)
{
    for (QLineEdit *e : fields)
        e->setStyleSheet(QStringLiteral("background-color: #FBFBC6;"));
}

QGroupBox *NumberedItemDialog::addCoverBox(QWidget *page, QVBoxLayout *&layout)
{
    auto *cover = new QGroupBox(QStringLiteral("封面图片"), page);
    layout = new QVBoxLayout(cover);
    Image1 = new QLabel(cover);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(150, 200);
    // The picture is stretched to the fixed 150 x 200 without keeping its proportions: one of 300
    // x 300 is drawn at half width and two thirds of its height.
    Image1->setScaledContents(true);
    layout->addWidget(Image1);
    return cover;
}

// All four buttons must exist by now, as Qt makes no connection from a null sender.
void NumberedItemDialog::connectBottomButtons()
{
    connect(SpeedButton10, &QToolButton::clicked, this, &NumberedItemDialog::SpeedButton10Click);
    connect(SpeedButton11, &QToolButton::clicked, this, &NumberedItemDialog::SpeedButton11Click);
    connect(BitBtn1, &QPushButton::clicked, this, &NumberedItemDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &NumberedItemDialog::BitBtn2Click);
}

void NumberedItemDialog::SpeedButton3Click()
{
    // A DbError must not leave a slot, because Qt's event loop does not carry exceptions. When
    // getNum throws, setValue is not reached and the number field keeps its text.
    try {
        setValue(m_numberColumn, getNum());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
    }
}

void NumberedItemDialog::FormShow()
{
    // The number widths are the menu's "编号宽度设置", under its right.
    if (SpeedButton10)
        SpeedButton10->setEnabled(CommandGate::mayRun(QStringLiteral("N67")));
}

void NumberedItemDialog::SpeedButton10Click()
{
    // Asked again here because the slot is public and can be called without the button that
    // FormShow disables.
    if (!CommandGate::mayRun(QStringLiteral("N67")))
        return;
    if (auto *w = WindowRegistry::instance().get<QDialog>(QStringLiteral("frmSetNumLength")))
        w->exec();
}

// Meant to be called once, after the widgets exist: a later call replaces the table but does not
// undo the drop-downs' connections.
void NumberedItemDialog::setMoves(const QHash<QWidget *, Move> &moves)
{
    m_moves = moves;
    for (auto it = m_moves.cbegin(); it != m_moves.cend(); ++it) {
        ItemForm::watch(it.key(), this);
        QWidget *next = it.value().enter;
        // activated fires for a user's choice only, so setting the index from code leaves the
        // focus alone. With next as the context object, the connection ends when that widget is
        // destroyed.
        if (auto *combo = qobject_cast<QComboBox *>(it.key()); combo && next)
            connect(combo, &QComboBox::activated, next, [next] { next->setFocus(); });
    }
}

void NumberedItemDialog::markAqua(const QList<QWidget *> &fields, const QString &unfocused)
{
    for (QWidget *w : fields)
        ItemForm::markAqua(w, unfocused);
}

bool NumberedItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    // From here on w is not null, so a comparison with a widget pointer that a kind left null
    // cannot match.
    QWidget *w = ItemForm::fieldOf(watched);
    if (!w)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (w == DBEdit1)
            SpeedButton3Click();
        break;
    case QEvent::MouseButtonRelease:
        if (w == Image1)
            coverClicked();
        break;
    case QEvent::KeyPress:
        // Returning true consumes the key, so an Enter that moved the focus does not go on to
        // press the dialog's default button.
        if (keyMoves(w, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool NumberedItemDialog::keyMoves(QWidget *field, const QKeyEvent *key)
{
    // Shift is not tested, so Shift+Enter moves as Enter does.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The look-up comes before the table, so it can keep the focus where it is, and it is also
    // asked for fields without an entry in m_moves.
    if (enter && enterPressed(field))
        return true;
    const auto move = m_moves.constFind(field);
    if (move == m_moves.cend())
        return false;
    // Other keys give null and thus false, which leaves letters and Left or Right to the field.
    QWidget *to = enter              ? move->enter
        : key->key() == Qt::Key_Down ? move->down
        : key->key() == Qt::Key_Up   ? move->up
                                     : nullptr;
    if (!to)
        return false;
    to->setFocus();
    return true;
}

bool NumberedItemDialog::filled(QLineEdit *field, const QString &warning)
{
    // The text is not trimmed: a single space counts as filled.
    if (!field->text().isEmpty())
        return true;
    Messages::instance().warning(warning);
    field->setFocus();
    return false;
}

} // namespace catalogue
