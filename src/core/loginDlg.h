#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The log-in form: the first window and the application's main form. It
// keeps the log-in state that the other windows read.
class Tfrmlogin : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget *parent = nullptr);

    // Log-in state, read again at every showing.
    QString OperatorName;
    QString LibraryName;
    QString BackgroundPicture;
    QString ShowOverdueAtStart;
    int OneToOne = 1;
    QString KindCondition;
    int CardValidYears = 0;
    int ReturnMode = 1;
    int CardReaderPort = 0;
    bool OpenCardReader = false;

    // Makes the working copies of the grid layouts the saved layouts.
    static void CommitGridLayouts();

public slots:
    void FormCreate();
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // Cancel ends the program at once.
    void programEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadBanner();
    void readParameters();

    QLabel *Image3;
    QToolButton *Image1;
    QToolButton *Image4;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
};

// The global log-in form, nullptr before it exists.
Tfrmlogin *frmlogin();
