#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class QLibrary;

// The record the ID-card library fills: fixed fields of GBK text, each ended
// by its first NUL or by its end.
#pragma pack(push, 1)
struct TIdCardRecord
{
    char Name[32];
    char Sex[6];
    char Other1[20];
    char Born[18];
    char Address[72];
    char IDCardNo[38];
    char Other2[106];
    char PhotoFileName[255];
};
#pragma pack(pop)

static_assert(sizeof(TIdCardRecord) == 547);
static_assert(offsetof(TIdCardRecord, Sex) == 32);
static_assert(offsetof(TIdCardRecord, Born) == 58);
static_assert(offsetof(TIdCardRecord, Address) == 76);
static_assert(offsetof(TIdCardRecord, IDCardNo) == 148);
static_assert(offsetof(TIdCardRecord, PhotoFileName) == 292);

// The bytes of one record field up to its first NUL.
QByteArray idCardField(const char *field, std::size_t size);
template <std::size_t N> QByteArray idCardField(const char (&field)[N])
{
    return idCardField(field, N);
}

// The resident ID-card reader, reached through a vendor library loaded at
// run time. The library is bound once; each read opens the reader's port,
// reads one card and closes the port again.
class IdCardReaderApi
{
public:
    enum class Result {
        NoReader, // no library, a missing entry point, or no reader found
        PortNotUsed, // a reader on port 1000 or lower: nothing is read
        OpenFailed, // the port did not open
        ReadFailed, // no card, or the card could not be read
        Read, // the site step ran with the filled record
    };

    // Every entry point the library is asked for, in binding order.
    static const char *const EntryPointNames[27];

    IdCardReaderApi();
    ~IdCardReaderApi();
    IdCardReaderApi(const IdCardReaderApi &) = delete;
    IdCardReaderApi &operator=(const IdCardReaderApi &) = delete;

    // The reader of this run.
    static IdCardReaderApi &instance();

    // Loads the library and resolves the entry points; an empty name or a
    // library that does not load leaves nothing bound. Binding again
    // replaces the earlier library.
    void BindIdCardReaderApi(const QString &library);
    void unbind();
    bool isLoaded() const;
    // Loaded, with every entry point that a read calls resolved.
    bool isUsable() const;
    bool isResolved(const char *name) const;

    // The read sequence. `site` runs while the port is open; the port is
    // closed afterwards even when `site` throws.
    Result ReadIdCard(const std::function<void(const TIdCardRecord &)> &site);

    // Called between finding the reader and opening its port.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

private:
    template <class F> F entry(int index) const { return reinterpret_cast<F>(m_entries[index]); }

    std::unique_ptr<QLibrary> m_library;
    void (*m_entries[27])() = {};
    std::function<void()> m_beep;
};
