// Feeds arbitrary bytes to the MARC record reader, read both as GBK (a file or
// a Chinese server) and as UTF-8 (anything else), and checks that every field
// it produces lies inside the record.
#include "core/Gbk.h"
#include "sources/marc/MarcNames.h"
#include "sources/marc/MarcRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void parse(sources::TMarc &marc, const QString &text)
{
    marc.StoreMarcRecord(text);
    for (const sources::TField &f : marc.Fields()) {
        check(f.data.size() <= text.size());
        for (const sources::TSubField &s : f.subfields)
            check(s.data.size() < f.data.size());
    }
    for (const char *tag : {"001", "010", "200", "245", "606", "hdr"}) {
        check(!marc.GetSubfieldValues(QLatin1String(tag), QStringLiteral("a")).isEmpty());
        marc.GetFieldValues(QLatin1String(tag));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The name tables must be in this program, or the name look-ups go unfuzzed.
    static const bool tablesLoaded = !sources::cnMarcVerifiers().isEmpty()
                                     && !sources::usMarcVerifiers().isEmpty();
    check(tablesLoaded);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sources::TMarc marc;
    parse(marc, Gbk::decode(bytes));
    parse(marc, QString::fromUtf8(bytes));
    return 0;
}
