#pragma once

#include "catalogue/trees/ClassTreeEditor.h"

#include <QPointer>

class TfrmAddYxType;

// "音像制品、电子出版物分类": the audio-visual type tree editor, also the
// audio-visual type picker (Picked and the selected node).
class TfrmYinXiangType : public catalogue::ClassTreeEditor
{
    Q_OBJECT
public:
    explicit TfrmYinXiangType(QWidget *parent = nullptr);

    bool Picked = false;
    QPushButton *Button1 = nullptr;

public slots:
    void FormShow() override;
    void Button1Click();

protected:
    catalogue::ClassEntryDialog *entryDialog() override;

private:
    QPointer<TfrmAddYxType> m_ownEntry;
};
