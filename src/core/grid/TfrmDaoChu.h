#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;

// The wait window of long jobs: a line of text and a progress bar. There is
// at most one at a time: begin() gives nothing while another job holds it,
// and that job must then not start. The window goes when its owner does.
class TfrmDaoChu : public QWidget
{
    Q_OBJECT
public:
    ~TfrmDaoChu() override;

    static std::unique_ptr<TfrmDaoChu> begin();
    // The wait window of the job that runs (the global `frmDaoChu`), if any.
    static TfrmDaoChu *current();

    void setText(const QString &text);
    QString text() const;
    void setMaximum(int maximum);
    int maximum() const;
    void setPosition(int position);
    int position() const;
    // One step of the job: the bar moves and is repainted at once.
    void step();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmDaoChu();

    QLabel *Image2;
    QLabel *Label1;
    QProgressBar *pb;
};
