#pragma once

#include "core/grid/GridPrintout.h"
#include "platform/Printer.h"

#include <QDialog>

class DBGridEh;
class QLabel;
class GridPreviewBox;

// The grid print preview "预览": the printout of a list's grid, page by
// page, printed to a printer or, where there is none, to a PDF file.
//
// The rows are read and laid out on pages a slice at a time from the event
// loop, so the window answers while a large result is laid out and each page
// can be looked at as soon as it is placed; "停止" ends the layout there, and
// the pages laid out so far stay to be looked at and printed.
class TfrmYulan2 : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYulan2(QWidget *parent = nullptr);
    ~TfrmYulan2() override;

    // Starts the layout of the grid's printout; it goes on from the event
    // loop. Without the printer module the operator is told why, and false.
    bool setReport(DBGridEh *grid, const QString &heading);
    const GridPrintout &report() const { return m_report; }
    QWidget *previewBox() const;
    // The pages laid out so far.
    int pageCount() const;
    // From 1; 0 while no page is laid out.
    int currentPage() const;
    bool layingOut() const { return m_layingOut; }
    // Prints the pages laid out to a PDF file; false when it cannot be written.
    bool printToPdf(const QString &path);

public slots:
    void PriorClick();
    void NextClick();
    void StopClick();
    void SetupClick();
    void PrintClick();
    void CloseClick();

signals:
    void layoutFinished();

private:
    void startLayout();
    void layOutSlice();
    void finishLayout();
    void showPage(int page);
    void updateStatus();
    static bool printerAvailable();
    bool printerLoaded() const;

    GridPrintout m_report;
    platform::Printer m_printer; // the pages are laid out for it
    bool m_layingOut = false;
    bool m_stopped = false;
    int m_page = 0; // shown, from 0
    QLabel *Image1;
    QLabel *m_status;
    GridPreviewBox *PreviewBox1;
};
