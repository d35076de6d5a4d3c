#include "core/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace Gbk {

namespace {

// GBK keeps ASCII as it is, and opening a converter costs far more than
// converting: plain ASCII (settings files, item numbers, prefixes) is taken
// as it stands.
bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Opening a converter by name (the library's alias lookup) costs several
// times the conversion of a short text, and imports convert a few texts per
// record: each thread keeps one of each, reset before every use, so that a
// call sees exactly what a new converter would.
QStringEncoder &encoder()
{
    thread_local QStringEncoder e("GBK");
    e.resetState();
    return e;
}

QStringDecoder &decoder()
{
    thread_local QStringDecoder d("GBK");
    d.resetState();
    return d;
}

} // namespace

QByteArray encode(const QString &text)
{
    if (isAscii(text))
        return text.toLatin1();
    return encoder().encode(text);
}

QString decode(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
}

int byteLength(const QString &text)
{
    return isAscii(text) ? int(text.size()) : int(encode(text).size());
}

} // namespace Gbk
