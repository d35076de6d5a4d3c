#include "catalogue/pictures/RegisterCamera.h"

#include "catalogue/periodicals/addqikanDlg.h"
#include "catalogue/pictures/zhaoxiangDlg.h"
#include "core/WindowRegistry.h"

#include <QLineEdit>

namespace catalogue {

void registerCameraWindow()
{
    WindowRegistry &r = WindowRegistry::instance();
    r.addWindow(
        QStringLiteral("frmZhaoxiang"), [] { return new TfrmZhaoxiang; }, true);

    // 【其他功能】 "视频照相" (also the speed button): the free picture.
    r.addCommand(QStringLiteral("N156"), [] {
        if (TfrmZhaoxiang *camera = frmZhaoxiang())
            camera->showFree();
    });

    // The periodical dialog's "视频照相": the still names the picture only.
    r.addCommand(QStringLiteral("frmAddqikan.camera"), [] {
        TfrmAddqikan *dialog = frmAddqikan();
        TfrmZhaoxiang *camera = frmZhaoxiang();
        if (!dialog || !camera)
            return;
        camera->showFor(TfrmZhaoxiang::Save::Periodical, dialog->DBEdit1->text(),
                        TfrmZhaoxiang::Item::ofField(dialog->DBEdit1, QStringLiteral("请先输入期刊编号！"),
                                                     [dialog](const QString &jpgFile, const QByteArray &) {
                                                         dialog->takePicture(jpgFile);
                                                     }),
                        dialog);
        // The camera window goes with the dialog.
        QObject::connect(dialog, &QDialog::finished, camera, &QWidget::hide, Qt::UniqueConnection);
    });
}

} // namespace catalogue
