#pragma once

#include <QByteArray>
#include <QString>

// The settings file, tree caches, MARC files and device records are GBK;
// the databases hold Unicode. All conversion goes through here.
namespace Gbk {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// Length of the text in GBK bytes (a Chinese character counts two).
int byteLength(const QString &text);

} // namespace Gbk
