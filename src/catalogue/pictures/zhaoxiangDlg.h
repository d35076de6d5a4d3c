#pragma once

#include "platform/VideoCapture.h"

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

// "照相机": the live picture of the video-capture device, and stills saved
// as the photo of the reader, the cover of the book or periodical being
// edited, or as a free picture. Modeless and always on top; the capture
// stays connected while the window is hidden.
class TfrmZhaoxiang : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmZhaoxiang(QWidget *parent = nullptr);
    ~TfrmZhaoxiang() override;

    enum class Save { Reader, Book, Periodical, Free };

    // The edit dialog a still goes to: its number field (read at each save),
    // the message for an empty one, and what it does with the still.
    struct Item
    {
        std::function<QString()> number;
        QString missingNumber; // "请先输入读者编号！"
        std::function<void()> focusNumber;
        std::function<void(const QString &jpgFile, const QByteArray &jpeg)> store;

        // The number read from (and focused in) an edit field of the dialog.
        static Item ofField(QLineEdit *numberField, const QString &missingNumber,
                            std::function<void(const QString &jpgFile, const QByteArray &jpeg)> store);
    };

    // Shows the window with only that save button, at the screen's corner.
    // A modal owner (the edit dialog) becomes its parent, so the camera
    // window takes input while that dialog runs.
    void showFor(Save save, const QString &itemNo, const Item &item, QWidget *owner = nullptr);
    void showFree();
    // The camera of the registry shown for the item of an edit dialog; an
    // empty number is said and focused instead. Null when not shown.
    static TfrmZhaoxiang *
    showForField(Save save, QLineEdit *numberField, const QString &missingNumber,
                 std::function<void(const QString &jpgFile, const QByteArray &jpeg)> store, QWidget *owner);

    QString ItemNo;
    bool hasCapture() const { return m_capture != nullptr; }

    QWidget *Panel1 = nullptr; // preview area
    QToolButton *SpeedButton1 = nullptr; // 启动视频
    QToolButton *SpeedButton2 = nullptr; // 停止视频
    QToolButton *SpeedButton3 = nullptr; // 保存读者图像
    QToolButton *SpeedButton8 = nullptr; // 保存书籍图像
    QToolButton *SpeedButton9 = nullptr; // 保存期刊图像
    QToolButton *SpeedButton7 = nullptr; // 保存图像

    // The still's files under bookpic/, for a number (reduced to a safe name).
    static QString bmpFile(const QString &itemNo);
    static QString jpgFile(const QString &itemNo);
    static QString freePictureFile();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton7Click();
    // The item saves of the three edit dialogs.
    void saveItem();

private:
    void place();

    std::unique_ptr<platform::VideoCapture> m_capture;
    Item m_item;
};

// The camera window of the registry.
TfrmZhaoxiang *frmZhaoxiang();
