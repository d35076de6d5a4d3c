#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Our template file format (docs/report-templates.md). Reading is defensive:
// a file that is not ours or is damaged is reported, unknown elements and
// attributes are skipped, values out of range fall back to their defaults.
namespace TemplateXml {

struct Result
{
    enum class Status { Ok, NotOurs, Damaged };
    Status status = Status::Ok;
    QString error; // why, for the message
    QStringList warnings; // what was ignored
    ReportTemplate tpl;
    bool ok() const { return status == Status::Ok; }
};

constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;
constexpr int kMaxViews = 20000;

Result read(const QByteArray &data);
QByteArray write(const ReportTemplate &tpl);

} // namespace TemplateXml
