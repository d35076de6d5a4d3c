#pragma once

#include <QByteArray>
#include <QString>

// The contactless card reader/writer, reached through a vendor library
// loaded at run time. A card holds one NUL-terminated GBK text, the reader
// number, read and written through a buffer of BufferSize bytes.
namespace CardReaderWriter {

constexpr int BufferSize = 251;
constexpr int MaxTextBytes = BufferSize - 1;
// The device's first argument of every read and write.
constexpr int Channel = 2;
// Results of ours, never a device's: no library or no such entry point,
// and a text too long for the buffer.
constexpr int NoDevice = -1000;
constexpr int TooLong = -1001;

// Names the library; it is loaded on first use. An empty name means no device.
void setLibrary(const QString &library);
QString library();
bool isLoaded();

// 0 when the reader/writer on that port is ready, non-zero otherwise.
int HCE300_Open(int port);
// 0 with the card text (up to its first NUL, untrimmed) in *text.
int HCE300_Read(QByteArray *text);
// 0 when the text and its NUL were written; a text over MaxTextBytes is
// refused without a device call.
int HCE300_Write(const QByteArray &text);

} // namespace CardReaderWriter
