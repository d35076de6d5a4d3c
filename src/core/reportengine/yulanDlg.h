#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class ReportPreviewWidget;

// The report preview window "打印预览": made for one preview, shown modally
// and released when it closes (WA_DeleteOnClose), so every preview starts
// from a fresh window.
class TfrmYulan : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYulan(QWidget *parent = nullptr);
    ~TfrmYulan() override;

    // The global frmYulan: the preview window while one exists.
    static TfrmYulan *current();

    ReportPreviewWidget *frPreview1() const { return m_preview; }
    QMenu *zoomMenu() const { return m_zoomMenu; }
    QLineEdit *findEdit() const { return m_findEdit; }

public slots:
    void FindClick();
    void FindNextClick();

private:
    QToolButton *addButton(QWidget *bar, const QString &name, const QString &caption,
                           const QString &hint = {});
    void updateStatus();

    ReportPreviewWidget *m_preview = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_status = nullptr;
};
