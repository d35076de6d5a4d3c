#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace sources {

// One subfield entry of a name-table line ("a00ISBN": code a, not mandatory,
// not repeatable, name "ISBN").
struct TSubVerifier
{
    QChar code;
    QString name;
    bool mandatory = false;
    bool repeatable = false;
};
using TSubVerifiers = QList<TSubVerifier>;

// One line of a name table: a tag with its names, flags, allowed indicators
// and subfield entries. The reader uses the tag, the names and the subfields.
struct TVerifier
{
    QString tag;
    QString shortName;
    QString fullName;
    bool mandatory = false;
    bool repeatable = false;
    QString firstIndicators;
    QString secondIndicators;
    TSubVerifiers subfields;

    // Name of the first subfield entry with this code; empty when none.
    QString subfieldName(QChar code) const;
};

// A name table: the lines in file order and an index of each tag's first line.
class TVerifiers
{
public:
    TVerifiers() { m_firstByNumber.fill(-1); }
    void append(const TVerifier &line);
    const QList<TVerifier> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The first line with this tag, or nullptr.
    const TVerifier *FindVerifier(const QString &tag) const;

private:
    QList<TVerifier> m_lines;
    // Every record looks up each of its tags: numeric tags by a table, others by hash.
    std::array<int, 1000> m_firstByNumber;
    QHash<QString, qsizetype> m_firstByTag;
};

// "tag,short,full,MR,ind1,ind2,sub,sub,...," -> one line. Subfield entries start
// after the sixth comma and end at the first empty entry or where no comma follows.
TVerifier ParseVerifierLine(const QString &line);
// The lines of a text resource in the program (GBK text).
QStringList LoadTextResource(const QString &name);
TVerifiers LoadVerifierTable(const QString &resourceName);

// The two shared tables, built once from the resources "CNMarc" and "USMarc".
const TVerifiers &cnMarcVerifiers();
const TVerifiers &usMarcVerifiers();

} // namespace sources
