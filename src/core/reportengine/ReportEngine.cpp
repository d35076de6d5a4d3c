/*
 * Connects the report pieces: a template comes from TemplateStore or the built-in layouts,
 * ReportLayout turns it into pages with the caller's rows and hooks, and the pages go to a preview
 * window or a PDF. The overloads that take a file name load the template and pass it to those that
 * take a template. The hook makers return functions that run later, during layout, so they capture
 * copies of their arguments. The snapshots record vector pictures that such a hook can put into a
 * view.
 */
#include "core/reportengine/ReportEngine.h"

#include "core/Messages.h"
#include "core/reportengine/BuiltinTemplates.h"
#include "core/reportengine/ReportDesigner.h"
#include "core/reportengine/ReportPreviewWidget.h"
#include "core/reportengine/ReportPrinting.h"
#include "core/reportengine/TemplateStore.h"
#include "core/reportengine/yulanDlg.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ReportEngine {

ReportTemplate loadTemplate(const QString &templateFile)
{
    return TemplateStore::load(templateFile);
}

// A class with no built-in layout still gets a template, named after the class and holding one
// title band of height 20.
ReportTemplate windowLayout(const QString &windowClass)
{
    if (auto t = BuiltinTemplates::forWindow(windowClass))
        return *t;
    ReportTemplate t;
    t.name = windowClass;
    t.addBand(ReportBand::Kind::Title, 20);
    return t;
}

PreparedReport prepare(const ReportTemplate &tpl, const ReportData &rows, const ReportHooks &hooks)
{
    return ReportLayout::prepare(tpl, rows, hooks);
}

void preview(const QString &templateFile, const ReportData &rows, const ReportHooks &hooks)
{
    preview(loadTemplate(templateFile), rows, hooks);
}

void preview(const ReportTemplate &tpl, const ReportData &rows, const ReportHooks &hooks)
{
    // The QPointer becomes null if the window deletes itself inside exec(), so the delete below
    // then does nothing instead of freeing it twice.
    QPointer<TfrmYulan> window = new TfrmYulan(Messages::parentWidget());
    window->frPreview1()->prepare(tpl, rows, hooks);
    // exec() releases a window that deletes itself on close as soon as it returns.
    window->exec();
    delete window.data();
}

bool design(const QString &templateFile, const QStringList &fieldNames)
{
    // One canonical name serves both the load and the designer, so both work on the same file.
    const QString file = TemplateStore::canonicalName(templateFile);
    ReportDesigner designer(file, TemplateStore::load(file), fieldNames, Messages::parentWidget());
    designer.exec();
    return designer.wasSaved();
}

bool printToPdf(const QString &templateFile, const ReportData &rows, const QString &pdfPath,
                const ReportHooks &hooks)
{
    return printToPdf(loadTemplate(templateFile), rows, pdfPath, hooks);
}

bool printToPdf(const ReportTemplate &tpl, const ReportData &rows, const QString &pdfPath,
                const ReportHooks &hooks)
{
    QString error;
    if (ReportPrinting::toPdf(prepare(tpl, rows, hooks), pdfPath, &error))
        return true;
    Messages::instance().warning(QStringLiteral("无法生成PDF文件“%1”：%2！").arg(pdfPath, error));
    return false;
}

ReportHook pictureFromField(const QString &field)
{
    return [field](ReportViewFill &fill) {
        const QVariant v = fill.value(field);
        if (v.isNull())
            fill.clear();
        else
            fill.setImage(QImage::fromData(v.toByteArray()));
    };
}

ReportHook text(const QString &value)
{
    return [value](ReportViewFill &fill) { fill.setText(value); };
}

ReportHook picture(const QPicture &pic)
{
    return [pic](ReportViewFill &fill) { fill.setPicture(pic); };
}

QPicture snapshot(QWidget *widget)
{
    QPicture pic;
    if (!widget)
        return pic;
    QPainter p(&pic);
    widget->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to finish before the picture is used. The bounding rectangle then covers the
    // whole widget, so blank edges count towards the picture's size.
    p.end();
    pic.setBoundingRect(QRect(QPoint(0, 0), widget->size()));
    return pic;
}

QPicture snapshot(QGraphicsScene *scene, const QRectF &source)
{
    QPicture pic;
    if (!scene)
        return pic;
    // An empty source means the whole scene. The region is drawn from (0, 0) at its own size,
    // wherever it lies in the scene.
    const QRectF src = source.isEmpty() ? scene->sceneRect() : source;
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    scene->render(&p, QRectF(QPointF(0, 0), src.size()), src);
    p.end();
    pic.setBoundingRect(QRect(QPoint(0, 0), src.size().toSize()));
    return pic;
}

} // namespace ReportEngine
