#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QStringList>

#include <optional>

// The layouts the program carries itself: the default of every template file
// (used when the file is missing; the shipped files under resources/home/report
// are these layouts written out) and the layouts of the windows that keep
// theirs with the window (today's figures, rent and fine totals, rankings).
namespace BuiltinTemplates {

// "report/bookCode.frf", ... in the spelling the program uses.
QStringList files();
// The built-in layout of a template file; nothing for a file we do not know.
std::optional<ReportTemplate> forFile(const QString &file);

// Window class names: "TfrmToday", "TfrmFaKuan", "TfrmBookSort", "Tfrmqikansort",
// "TfrmReaderSort", "TfrmReaderSortType", "TfrmReaderSortDep".
QStringList windows();
std::optional<ReportTemplate> forWindow(const QString &windowClass);

} // namespace BuiltinTemplates
