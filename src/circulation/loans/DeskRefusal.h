#pragma once

#include <QString>

#include <stdexcept>

namespace circulation {

// A desk commit that found the data changed under it (a book lent at
// another desk, a loan already returned): nothing was written, and the
// operator is told why in the desk's words.
class DeskRefusal : public std::runtime_error
{
public:
    explicit DeskRefusal(const QString &message, qint64 itemId = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_itemId(itemId)
    { }
    QString message() const { return m_message; }
    // The item the refusal is about, 0 when it is about the reader.
    qint64 itemId() const { return m_itemId; }

private:
    QString m_message;
    qint64 m_itemId;
};

} // namespace circulation
