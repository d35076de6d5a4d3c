#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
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

    // A job of `steps` steps: pb's maximum, and the text Label1 shows before
    // the number of the step reached ("系统正在将Marc数据导入数据库... 3").
    void setSteps(const QString &stepText, int steps);
    // Step n reached, from any thread: the bar and Label1 move on the main
    // thread, through its event queue when the job runs on a worker (steps
    // that come faster than the queue is served are taken together). A job
    // on the main thread has the window repainted a few dozen times a second
    // and at its last step, so a long job neither stands still nor spends
    // its time on painting.
    void reportStep(int n);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmDaoChu();
    void showStep(int n, bool blocked);

    QString m_stepText;
    QElapsedTimer m_shown; // since the window was last repainted
    std::atomic<int> m_reported { 0 };
    std::atomic<bool> m_queued { false };

    QLabel *Image2;
    QLabel *Label1;
    QProgressBar *pb;
};
