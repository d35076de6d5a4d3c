/*
 * Keeps the book dialog's copy boxes exclusive and turns the ticked one, its count and the
 * numbering choice into what a save stores and what the next add starts from. Ticks arrive in
 * toggled(), which also moves the increase/keep pair; option() and count() read the widgets afresh
 * on each call, so no copy of their state can go stale. plan() passes the count on unchecked, so
 * countTyped() has to pass before it.
 */
#include "catalogue/books/BookCopies.h"

#include "catalogue/items/NumberedItemDialog.h"
#include "catalogue/numbering/ShelfNumber.h"
#include "core/Clock.h"
#include "core/Messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace catalogue {

BookCopies::BookCopies(NumberedItemDialog &dialog, const Fields &fields)
    : m_dialog(dialog), m_fields(fields), m_boxes { fields.copies, fields.copyBook, fields.volumes,
                                                    fields.twoParts, fields.threeParts }
{
    for (QCheckBox *b : std::as_const(m_boxes))
        QObject::connect(b, &QCheckBox::toggled, &m_dialog, [this, b](bool on) { toggled(b, on); });
}

void BookCopies::toggled(QCheckBox *box, bool on)
{
    if (on) {
        for (QCheckBox *other : std::as_const(m_boxes)) {
            if (other != box) {
                // Without the block, unticking another box would re-enter toggled() with false and
                // switch the radio pair to increase before it is set to keep below.
                const QSignalBlocker block(other);
                other->setChecked(false);
            }
        }
        m_fields.keep->setChecked(true);
    } else {
        m_fields.increase->setChecked(true);
    }
}

CopyOption BookCopies::option() const
{
    if (!m_dialog.isAddMode())
        return CopyOption::None;
    if (m_fields.copies->isChecked())
        return CopyOption::Copies;
    if (m_fields.copyBook->isChecked())
        return CopyOption::CopyBook;
    if (m_fields.volumes->isChecked())
        return CopyOption::Volumes;
    if (m_fields.twoParts->isChecked())
        return CopyOption::TwoParts;
    if (m_fields.threeParts->isChecked())
        return CopyOption::ThreeParts;
    return CopyOption::None;
}

int BookCopies::count() const
{
    // Empty or non-numeric text such as "3a" gives 0, which countTyped() refuses as below 1.
    const QLineEdit *count = m_fields.volumes->isChecked() ? m_fields.volumeCount : m_fields.copyCount;
    bool ok = false;
    const int n = count->text().toInt(&ok);
    return ok ? n : 0;
}

bool BookCopies::countTyped() const
{
    const CopyOption o = option();
    if ((o == CopyOption::Copies || o == CopyOption::Volumes) && (count() < 1 || count() > kMaxCopies)) {
        Messages::instance().warning(QStringLiteral("册数必须在1到%1之间！").arg(kMaxCopies));
        (o == CopyOption::Copies ? m_fields.copyCount : m_fields.volumeCount)->setFocus();
        return false;
    }
    return true;
}

CopyPlan BookCopies::plan(const QString &classCode, const QString &ssh, const QString &callNumber) const
{
    return copyPlan(option(), count(), m_fields.volumeWord->text(), classCode, ssh, callNumber,
                    m_fields.increase->isChecked());
}

QVariantMap BookCopies::nextRow(const QVariantMap &stored) const
{
    if (!m_fields.copyBook->isChecked())
        return newBookPresets(Clock::today());
    QVariantMap next = stored;
    next.remove(QStringLiteral("ID"));
    next.insert(QStringLiteral("书籍编号"), QString());
    bool numeric = false;
    const qint64 ssh = next.value(QStringLiteral("种次号")).toString().toLongLong(&numeric);
    // A stored sequence "12" goes on as "13" with its call number rebuilt to match. With "12a" or
    // an empty sequence, or with keep chosen, both values are carried over unchanged.
    if (m_fields.increase->isChecked() && numeric) {
        next.insert(QStringLiteral("种次号"), QString::number(ssh + 1));
        next.insert(QStringLiteral("索书号"),
                    callNumber(next.value(QStringLiteral("中图分类")).toString(), QString::number(ssh + 1)));
    }
    return next;
}

} // namespace catalogue
