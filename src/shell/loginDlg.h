#pragma once

#include <QStringList>
#include <QWidget>

#include "core/FormShowHook.h"
#include "core/LoginState.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The log-in form: the first window and the application's main form. It
// keeps the log-in state that the other windows read.
class Tfrmlogin : public FormShowHook<QWidget>
{
    Q_OBJECT
public:
    explicit Tfrmlogin(QWidget *parent = nullptr);

    ~Tfrmlogin() override;

    // Log-in state, read again at every showing. It lives in core's
    // LoginState, which every subsystem reads; these are its names here.
    LoginState &State = LoginState::instance();
    QString &OperatorName = State.OperatorName;
    QString &LibraryName = State.LibraryName;
    QString &BackgroundPicture = State.BackgroundPicture;
    QString &ShowOverdueAtStart = State.ShowOverdueAtStart;
    int &OneToOne = State.OneToOne;
    QString &KindCondition = State.KindCondition;
    int &CardValidYears = State.CardValidYears;
    int &ReturnMode = State.ReturnMode;
    int &CardReaderPort = State.CardReaderPort;
    bool &OpenCardReader = State.OpenCardReader;

    // Makes the working copies of the grid layouts the saved layouts.
    static void CommitGridLayouts();

public slots:
    void FormCreate();
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();

signals:
    // Cancel ends the program at once.
    void programEndRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    // The operators of a database that was still being opened when the
    // form was shown, once it is open; what was typed stays.
    void OperatorsReady();

private:
    void loadBanner();
    // The database's part of FormShow: the parameters and the operators.
    void listOperators();
    // The library's name and the parameters into the log-in state; returns
    // the operators in the order they were added.
    QStringList readParameters();

    QLabel *Image3;
    QToolButton *Image1;
    QToolButton *Image4;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    bool m_operatorsPending = false;
};

// The global log-in form, nullptr before it exists.
Tfrmlogin *frmlogin();
