/*
 * Binds a vendor ID-card library by name at run time and reads one card through it. Binding fills
 * a table of function pointers, which the Entry indexes address and a read casts to the signature
 * wanted at the call. A read goes through finding the reader, beeping, opening the port, setting
 * the output formats, selecting the card and fetching the record, and then hands that record to
 * the caller's function. Library and table are shared state without a lock, so binding must not
 * overlap a read.
 */
#include "platform/IdCardReader.h"

#include <QApplication>
#include <QLibrary>

#include <cstring>

namespace {

// Indexes into EntryPointNames of the entry points a read calls.
enum Entry {
    SetMaxRFByte = 0,
    OpenPort = 3,
    ClosePort = 4,
    StartFindIDCard = 9,
    SelectIDCard = 10,
    ReadMsg = 17,
    FindReader = 18,
    SetPhotoPath = 19,
    SetPhotoType = 20,
    SetPhotoName = 21,
    SetSexType = 22,
    SetNationType = 23,
    SetBornType = 24,
    SetUserLifeBType = 25,
    SetUserLifeEType = 26,
};

// The 15 of the 27 entry points that isUsable() insists on. A new call in ReadIdCard needs its
// index here too, or it could go through a null pointer.
constexpr int CalledEntries[]
    = { SetMaxRFByte, OpenPort,      ClosePort,    StartFindIDCard,  SelectIDCard,
        ReadMsg,      FindReader,    SetPhotoPath, SetPhotoType,     SetPhotoName,
        SetSexType,   SetNationType, SetBornType,  SetUserLifeBType, SetUserLifeEType };

using IntFn = int (*)();
using PortFn = int (*)(int);
using Int2Fn = int (*)(int, int);
using PathFn = int (*)(int, char *);
using MaxRFFn = int (*)(int, unsigned char, int);
using BufferFn = int (*)(int, unsigned char *, int);
using ReadMsgFn = int (*)(int, int, TIdCardRecord *);

// Readers on the low ports are ignored; only USB readers (1001 and up) are read.
constexpr int LowestReadPort = 1001;

} // namespace

// The search stops at size, so a field filled to its end needs no NUL: "AB" and a NUL in a 6-byte
// field gives 2 bytes, six characters without one give 6.
QByteArray idCardField(const char *field, std::size_t size)
{
    const void *nul = std::memchr(field, 0, size);
    const std::size_t n = nul ? std::size_t(static_cast<const char *>(nul) - field) : size;
    return QByteArray(field, qsizetype(n));
}

// Positions must agree with Entry: StartFindIDCard is 9, so its name stands tenth here.
const char *const IdCardReaderApi::EntryPointNames[27] = {
    "Syn_SetMaxRFByte",
    "Syn_GetCOMBaud",
    "Syn_SetCOMBaud",
    "Syn_OpenPort",
    "Syn_ClosePort",
    "Syn_ResetSAM",
    "Syn_GetSAMStatus",
    "Syn_GetSAMID",
    "Syn_GetSAMIDToStr",
    "Syn_StartFindIDCard",
    "Syn_SelectIDCard",
    "Syn_ReadBaseMsg",
    "Syn_ReadIINSNDN",
    "Syn_ReadIINSNDNToASCII",
    "Syn_ReadBaseMsgToFile",
    "Syn_ReadNewAppMsg",
    "Syn_GetBmp",
    "Syn_ReadMsg",
    "Syn_FindReader",
    "Syn_SetPhotoPath",
    "Syn_SetPhotoType",
    "Syn_SetPhotoName",
    "Syn_SetSexType",
    "Syn_SetNationType",
    "Syn_SetBornType",
    "Syn_SetUserLifeBType",
    "Syn_SetUserLifeEType",
};

IdCardReaderApi::IdCardReaderApi() : m_beep([] { QApplication::beep(); }) { }

IdCardReaderApi::~IdCardReaderApi() = default;

IdCardReaderApi &IdCardReaderApi::instance()
{
    static IdCardReaderApi api;
    return api;
}

void IdCardReaderApi::BindIdCardReaderApi(const QString &library)
{
    // Unbinding first means a failed load leaves nothing bound, not the earlier library.
    unbind();
    if (library.isEmpty())
        return;
    auto lib = std::make_unique<QLibrary>(library);
    if (!lib->load())
        return;
    // A name that does not resolve leaves a null entry and does not fail the binding; isUsable()
    // decides later whether it matters.
    for (int i = 0; i < 27; ++i)
        m_entries[i] = lib->resolve(EntryPointNames[i]);
    m_library = std::move(lib);
}

void IdCardReaderApi::unbind()
{
    std::fill(std::begin(m_entries), std::end(m_entries), nullptr);
    // Dropping the QLibrary leaves the library mapped: a vendor library may
    // keep threads alive, and unloading it under them would crash the run.
    m_library.reset();
}

bool IdCardReaderApi::isLoaded() const
{
    return m_library != nullptr;
}

bool IdCardReaderApi::isUsable() const
{
    if (!isLoaded())
        return false;
    for (int i : CalledEntries) {
        if (!m_entries[i])
            return false;
    }
    return true;
}

bool IdCardReaderApi::isResolved(const char *name) const
{
    for (int i = 0; i < 27; ++i) {
        if (std::strcmp(EntryPointNames[i], name) == 0)
            return m_entries[i] != nullptr;
    }
    return false;
}

IdCardReaderApi::Result IdCardReaderApi::ReadIdCard(const std::function<void(const TIdCardRecord &)> &site)
{
    // A library without every entry point we call counts as no reader:
    // nothing of it is called.
    if (!isUsable())
        return Result::NoReader;
    const int port = entry<IntFn>(FindReader)();
    if (port == 0)
        return Result::NoReader;
    // An empty function set through setBeep() makes the read silent.
    if (m_beep)
        m_beep();
    // Port 1000 ends here, after the beep but before the port is opened; 1001 goes on.
    if (port < LowestReadPort)
        return Result::PortNotUsed;

    const int opened = entry<PortFn>(OpenPort)(port);
    entry<PortFn>(SetSexType)(1);
    entry<PortFn>(SetNationType)(1);
    entry<PortFn>(SetBornType)(3);
    entry<PortFn>(SetUserLifeBType)(3);
    entry<Int2Fn>(SetUserLifeEType)(3, 1);
    char emptyPath[1] = { 0 };
    entry<PathFn>(SetPhotoPath)(1, emptyPath);
    entry<PortFn>(SetPhotoType)(1);
    entry<PortFn>(SetPhotoName)(0);

    // Built before opened is checked, so ClosePort also runs on OpenFailed, on ReadFailed and when
    // site throws.
    struct Closer
    {
        PortFn close;
        int port;
        ~Closer() { close(port); }
    } closer { entry<PortFn>(ClosePort), port };

    if (opened != 0)
        return Result::OpenFailed;
    unsigned char found[4] = {};
    unsigned char selected[8] = {};
    entry<MaxRFFn>(SetMaxRFByte)(port, 80, 0);
    entry<BufferFn>(StartFindIDCard)(port, found, 0);
    entry<BufferFn>(SelectIDCard)(port, selected, 0);
    TIdCardRecord record;
    // Zeroed so that a field the library leaves untouched comes out of idCardField() empty.
    std::memset(&record, 0, sizeof record);
    if (entry<ReadMsgFn>(ReadMsg)(port, 0, &record) != 0)
        return Result::ReadFailed;
    // The record lives on this stack frame: site must copy what it wants to keep.
    if (site)
        site(record);
    return Result::Read;
}
