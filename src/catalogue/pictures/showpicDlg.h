#pragma once

#include <QDialog>

class QLabel;

// "放大": a picture (cover or reader photo) enlarged, stretched over the
// fixed client area.
class TfrmShowPic : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmShowPic(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;

    void setPicture(const QPixmap &picture);
    // Decodes a picture blob (any format Qt reads); false and an empty
    // picture when it cannot be decoded.
    bool setPictureData(const QByteArray &data);

protected:
    void showEvent(QShowEvent *event) override;
};
