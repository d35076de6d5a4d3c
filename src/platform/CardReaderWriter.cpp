/*
 * Talks to a card device through a library that is named at run time and loaded on first need.
 * setLibrary stores the name in one shared Binding, and isLoaded or any device call then triggers
 * the load and looks up the three functions. Reading and writing exchange a zero-filled buffer of
 * fixed size over the same channel. A function that could not be found makes its call return
 * NoDevice.
 */
#include "platform/CardReaderWriter.h"

#include <QLibrary>

#include <cstring>
#include <memory>

namespace CardReaderWriter {

namespace {

using OpenFn = int (*)(int);
using BufferFn = int (*)(int, unsigned char *);

// The device of this run: named once at start, loaded on first use.
struct Binding
{
    QString name;
    bool tried = false;
    std::unique_ptr<QLibrary> library;
    OpenFn open = nullptr;
    BufferFn read = nullptr;
    BufferFn write = nullptr;

    void load()
    {
        if (tried)
            return;
        // Set before the attempt, so a failed load is not repeated on every call; only setLibrary
        // allows another try.
        tried = true;
        if (name.isEmpty())
            return;
        auto lib = std::make_unique<QLibrary>(name);
        if (!lib->load())
            return;
        // A missing symbol leaves just its own pointer null, so isLoaded can be true while one of
        // the calls returns NoDevice.
        open = reinterpret_cast<OpenFn>(lib->resolve("HCE300_Open"));
        read = reinterpret_cast<BufferFn>(lib->resolve("HCE300_Read"));
        write = reinterpret_cast<BufferFn>(lib->resolve("HCE300_Write"));
        library = std::move(lib);
    }
};

Binding &binding()
{
    static Binding b;
    return b;
}

} // namespace

void setLibrary(const QString &name)
{
    Binding &b = binding();
    // A fresh Binding also drops the old function pointers and the tried flag.
    b = Binding();
    b.name = name;
}

QString library()
{
    return binding().name;
}

bool isLoaded()
{
    Binding &b = binding();
    b.load();
    return b.library != nullptr;
}

int HCE300_Open(int port)
{
    Binding &b = binding();
    b.load();
    if (!b.open)
        return NoDevice;
    return b.open(port);
}

int HCE300_Read(QByteArray *text)
{
    Binding &b = binding();
    b.load();
    if (!b.read)
        return NoDevice;
    unsigned char buffer[BufferSize] = {};
    const int rc = b.read(Channel, buffer);
    if (rc != 0)
        return rc;
    // The text ends at the first zero byte; without one the whole buffer is taken. On a device
    // error the function has already returned and *text is unchanged.
    const void *nul = std::memchr(buffer, 0, BufferSize);
    const int n = nul ? int(static_cast<const unsigned char *>(nul) - buffer) : BufferSize;
    if (text)
        *text = QByteArray(reinterpret_cast<const char *>(buffer), n);
    return 0;
}

int HCE300_Write(const QByteArray &text)
{
    // Checked before loading, so TooLong is reported even when there is no device.
    if (text.size() > MaxTextBytes)
        return TooLong;
    Binding &b = binding();
    b.load();
    if (!b.write)
        return NoDevice;
    unsigned char buffer[BufferSize] = {};
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    return b.write(Channel, buffer);
}

} // namespace CardReaderWriter
