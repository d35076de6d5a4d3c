#pragma once

#include "core/reportengine/PreparedReport.h"
#include "core/reportengine/ReportData.h"
#include "core/reportengine/ReportLayout.h"
#include "core/reportengine/ReportTemplate.h"

#include <QPicture>
#include <QString>
#include <QStringList>

class QGraphicsScene;
class QWidget;

// What the printing windows call. A template file is named as the windows
// name it, below the home folder ("report/bookCode.frf"); a window that keeps
// its own layout passes ReportEngine::windowLayout("TfrmToday") instead.
namespace ReportEngine {

// The template of the file: a missing file gives its built-in layout without
// a message; a file that is not ours is reported and the built-in is used.
ReportTemplate loadTemplate(const QString &templateFile);
// The layout held by a window ("TfrmToday", "TfrmFaKuan", "TfrmBookSort", ...).
ReportTemplate windowLayout(const QString &windowClass);

PreparedReport prepare(const ReportTemplate &tpl, const ReportData &rows, const ReportHooks &hooks = {});

// Shows the report in a fresh preview window (TfrmYulan), modally; the
// window is released when it closes.
void preview(const QString &templateFile, const ReportData &rows, const ReportHooks &hooks = {});
void preview(const ReportTemplate &tpl, const ReportData &rows, const ReportHooks &hooks = {});

// Opens the designer on the template (its built-in layout when the file is
// missing) with the caller's field names; true when it saved the file.
bool design(const QString &templateFile, const QStringList &fieldNames);

// PDF output through QPrinter; a failure is reported and leaves no file.
bool printToPdf(const QString &templateFile, const ReportData &rows, const QString &pdfPath,
                const ReportHooks &hooks = {});
bool printToPdf(const ReportTemplate &tpl, const ReportData &rows, const QString &pdfPath,
                const ReportHooks &hooks = {});

// Hooks the windows share.
// A picture view shows the row's image column (JPEG or another format Qt
// reads) and is empty where the column is NULL: the reader card's "Picture1" from "Image".
ReportHook pictureFromField(const QString &field);
// A text view prints this text in place of its own.
ReportHook text(const QString &text);
// A chart view shows a copy of this picture (see snapshot).
ReportHook picture(const QPicture &picture);

// Vector copies of what a window shows, for chart views: a widget (a chart
// view) or a region of a graphics scene (a chart).
QPicture snapshot(QWidget *widget);
QPicture snapshot(QGraphicsScene *scene, const QRectF &source);

} // namespace ReportEngine
