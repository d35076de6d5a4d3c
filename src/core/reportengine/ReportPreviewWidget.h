#pragma once

#include "core/reportengine/PreparedReport.h"
#include "core/reportengine/ReportData.h"
#include "core/reportengine/ReportLayout.h"
#include "core/reportengine/ReportTemplate.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class PreviewCanvas;

// The report preview that the preview window holds and the label windows
// embed ("frPreview1"): pages at a zoom, page stepping, find, page set-up,
// print, and open/save of prepared reports.
class ReportPreviewWidget : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, PageWidth, OnePage, TwoPages };

    explicit ReportPreviewWidget(QWidget *parent = nullptr);
    ~ReportPreviewWidget() override;

    // Lays the template out over the rows and shows the result; the source is
    // kept so that a page set-up can lay it out again.
    void prepare(const ReportTemplate &tpl, const ReportData &data, const ReportHooks &hooks = {});
    // Shows a prepared report (one opened from a file has no source).
    void setReport(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }
    bool hasSource() const { return m_source.has_value(); }
    const ReportTemplate *sourceTemplate() const { return m_source ? &m_source->tpl : nullptr; }

    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const { return m_page; } // from 0
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(m_page - 1); }
    void nextPage() { setCurrentPage(m_page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    void setZoomPercent(int percent);
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    // Screen pixels per millimetre of the page as shown now.
    double pixelsPerMm() const;
    // Pages side by side: 2 in the two-page mode, else 1.
    int pagesShown() const { return m_mode == ZoomMode::TwoPages ? 2 : 1; }

    // Finds the text after the last match (from the start when fromStart or
    // the text changed), turning to its page; false when there is none.
    bool find(const QString &text, bool fromStart = false);
    // Page and item of the last match; page -1 when none.
    int foundPage() const { return m_foundPage; }
    int foundItem() const { return m_foundItem; }

    // Commands of the preview's buttons.
    bool print();
    bool pageSetup();
    // Changes the page of the source template and lays it out again.
    bool applyPageLayout(const QSizeF &sizeMm, const QMarginsF &marginsMm);
    bool openReport(const QString &path);
    // Saves by the name's suffix: .pdf, .txt (GBK), .htm/.html, .xls, else our own format.
    bool saveReport(const QString &path);
    // The formats the save dialog offers.
    static QString saveFormats();
    // The "打开" / "保存" commands with their file dialogs.
    void openWithDialog();
    void saveWithDialog();

signals:
    void pageChanged(int page, int count);
    void zoomChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class PreviewCanvas;
    void display(const PreparedReport &report);
    void relayout();
    double fitScale() const;

    struct Source
    {
        ReportTemplate tpl;
        ReportData data;
        ReportHooks hooks;
    };
    std::optional<Source> m_source;
    PreparedReport m_report;
    QScrollArea *m_scroll = nullptr;
    PreviewCanvas *m_canvas = nullptr;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    QString m_findText;
    int m_foundPage = -1;
    int m_foundItem = -1;
};
