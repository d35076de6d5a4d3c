#pragma once

#include "core/reportengine/PreparedReport.h"
#include "core/reportengine/ReportData.h"
#include "core/reportengine/ReportTemplate.h"

#include <QDateTime>
#include <QHash>

#include <functional>

// What a before-print hook sees and may change for one printed instance of
// a view (once per row in the master band, once per page or report elsewhere).
class ReportViewFill
{
public:
    ReportViewFill(const ReportView &view, PreparedItem &item, const ReportRecord &record, int page)
        : m_view(view), m_item(item), m_record(record), m_page(page)
    { }

    const QString &name() const { return m_view.name; }
    ReportView::Kind kind() const { return m_view.kind; }
    const ReportView &view() const { return m_view; }
    // The row being printed; invalid in bands printed without one.
    const ReportRecord &record() const { return m_record; }
    QVariant value(const QString &field) const { return m_record.value(field); }
    int page() const { return m_page; } // from 1

    QString text() const { return m_item.text; }
    // Replaces the view's whole text (for a barcode: its data).
    void setText(const QString &text) { m_item.text = text; }
    void setImage(const QImage &image);
    void setPicture(const QPicture &picture);
    // Empties a picture or chart view, or the text of a text view.
    void clear();
    // Leaves this instance of the view out of the page.
    void hide() { m_hidden = true; }
    bool isHidden() const { return m_hidden; }

private:
    const ReportView &m_view;
    PreparedItem &m_item;
    const ReportRecord &m_record;
    int m_page;
    bool m_hidden = false;
};

using ReportHook = std::function<void(ReportViewFill &)>;
// Before-print hooks by view name.
using ReportHooks = QHash<QString, ReportHook>;

namespace ReportLayout {

// Lays the template out over the rows. Page numbers, dates and fields in the
// texts are resolved; a picture view with a field shows that column's image
// and stays empty where it is NULL; then the view's hook, if any, runs.
PreparedReport prepare(const ReportTemplate &tpl, const ReportData &data, const ReportHooks &hooks = {});

// The text of a value as the reports print it (dates "yyyy-MM-dd").
QString formatValue(const QVariant &value, int decimals = -1);

// Expands [field] and the variables [#date], [#time], [#row], [#page] and
// [#pages]; a bracketed name that is neither stays as written.
struct Variables
{
    QDateTime now;
    int page = 0;
    int row = 0;
    QString pages; // the total, or a marker filled in when it is known
};
QString expand(const QString &text, const ReportRecord &record, const Variables &vars, int decimals = -1);

} // namespace ReportLayout
