#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QString>

// Template files under the home folder ("report/bookCode.frf"). The program
// only reads them; the designer is the one writer.
namespace TemplateStore {

// One spelling per known template: the reader-barcode design command's
// "report/readerCode.frf" is "report/readercode.frf", so printing and
// designing share one file on a case-sensitive file system too. Backslashes
// become slashes; other names pass unchanged.
QString canonicalName(const QString &file);

enum class Origin { File, Builtin };

// Reads the template. A missing file gives the built-in layout of that file
// without a message; a file that is not one of ours, or is damaged, is
// reported through Messages and the built-in layout is used.
ReportTemplate load(const QString &file, Origin *origin = nullptr);

// Whether the file exists and is not one of our templates (the designer
// asks before replacing such a file).
bool isForeignFile(const QString &file);

// Writes the template whole or not at all; false with the reason.
bool save(const QString &file, const ReportTemplate &tpl, QString *error);

} // namespace TemplateStore
