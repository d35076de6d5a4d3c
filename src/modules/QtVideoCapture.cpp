// The camera over Qt Multimedia, a module of its own (platform/Module.h).
#include "platform/VideoCapture.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace platform {

namespace {

// Frames run from the camera through the session into the preview widget, whose sink also hands
// each one to m_frame. That image stays null until the first frame arrives and again after stop().
class QtVideoCapture : public VideoCapture
{
public:
    ~QtVideoCapture() override { stop(); }

    bool start(QWidget *preview, QString *error) override
    {
        // A repeated start first drops the previous view and camera, so the preview never holds
        // two views.
        stop();
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            *error = QStringLiteral("没有找到视频设备！");
            return false;
        }
        m_camera = std::make_unique<QCamera>(inputs.first());
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_view = new QVideoWidget(preview);
        m_view->setAspectRatioMode(Qt::IgnoreAspectRatio); // scaled to the preview area
        if (!preview->layout()) {
            auto *l = new QVBoxLayout(preview);
            l->setContentsMargins(0, 0, 0, 0);
        }
        preview->layout()->addWidget(m_view);
        m_session->setVideoOutput(m_view);
        // The view is the context object, so the connection ends with it and the captured this is
        // not used after stop() deletes the view.
        QObject::connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, m_view,
                         [this](const QVideoFrame &frame) { m_frame = frame.toImage(); });
        m_camera->start();
        if (m_camera->error() != QCamera::NoError) {
            *error = m_camera->errorString();
            // The error text has to be taken before this call, which destroys the camera.
            stop();
            return false;
        }
        m_view->show();
        return true;
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        // The preview widget is the view's parent and may have deleted it already; the QPointer is
        // then null and the delete does nothing.
        delete m_view.data();
        // The session refers to the camera, so it goes first.
        m_session.reset();
        m_camera.reset();
        m_frame = QImage();
    }

    bool isActive() const override { return m_camera && m_camera->isActive(); }
    QImage currentFrame() const override { return m_frame; }

private:
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    QPointer<QVideoWidget> m_view;
    QImage m_frame;
};

} // namespace

} // namespace platform

extern "C" Q_DECL_EXPORT platform::VideoCapture *tsg_newVideoCapture()
{
    return new platform::QtVideoCapture;
}
