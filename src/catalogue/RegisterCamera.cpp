#include "catalogue/RegisterCamera.h"

#include "catalogue/addqikanDlg.h"
#include "catalogue/zhaoxiangDlg.h"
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
        TfrmZhaoxiang::Item item;
        item.number = [dialog] { return dialog->DBEdit1->text(); };
        item.missingNumber = QStringLiteral("请先输入期刊编号！");
        item.focusNumber = [dialog] { dialog->DBEdit1->setFocus(); };
        item.store = [dialog](const QString &jpgFile, const QByteArray &) { dialog->takePicture(jpgFile); };
        camera->showFor(TfrmZhaoxiang::Save::Periodical, dialog->DBEdit1->text(), item, dialog);
        // The camera window goes with the dialog.
        QObject::connect(dialog, &QDialog::finished, camera, &QWidget::hide, Qt::UniqueConnection);
    });
}

} // namespace catalogue
