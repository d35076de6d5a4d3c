#pragma once

#include "core/FormShowHook.h"

#include <QWidget>

class QLabel;

// The borderless notice shown while cover pictures download; made for each
// download, hidden by a click.
class TfrmDaochu1 : public FormShowHook<QWidget>
{
    Q_OBJECT
public:
    explicit TfrmDaochu1(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr; // background, stretched (a plain tint until a picture is set)
    QLabel *Image2 = nullptr; // small picture at the left
    QLabel *Label1 = nullptr;

    // Centred on the screen.
    void FormShow() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
