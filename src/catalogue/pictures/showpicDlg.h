#pragma once

#include "core/FormShowHook.h"

#include <QDialog>

class QLabel;

// "放大": a picture (cover or reader photo) enlarged, stretched over the
// fixed client area.
class TfrmShowPic : public FormShowHook<QDialog>
{
    Q_OBJECT
public:
    explicit TfrmShowPic(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;

    void setPicture(const QPixmap &picture);
    // Decodes a picture blob (any format Qt reads); false and an empty
    // picture when it cannot be decoded.
    bool setPictureData(const QByteArray &data);

    // Centred on the screen.
    void FormShow() override;
};
