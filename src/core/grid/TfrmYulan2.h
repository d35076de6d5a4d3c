#pragma once

#include "core/grid/GridReport.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

// The grid print preview "预览": the printout of a list's grid, page by
// page, printed to a printer or, where there is none, to a PDF file.
class TfrmYulan2 : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYulan2(QWidget *parent = nullptr);
    ~TfrmYulan2() override;

    void setReport(DBGridEh *grid, const QString &heading);
    const GridReport &report() const { return m_report; }
    QPrintPreviewWidget *previewBox() const { return PreviewBox1; }
    int pageCount() const;
    int currentPage() const;
    // Prints the pages to a PDF file; false when it cannot be written.
    bool printToPdf(const QString &path);

public slots:
    void PriorClick();
    void NextClick();
    void StopClick();
    void SetupClick();
    void PrintClick();
    void CloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintPages(QPrinter *printer);
    static bool printerAvailable();

    GridReport m_report;
    std::unique_ptr<QPrinter> m_printer;
    bool m_stop = false;
    bool m_painting = false; // only 停止 and 关闭 work while pages are laid out
    QLabel *Image1;
    QPrintPreviewWidget *PreviewBox1;
};
