#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The video-capture device of the camera window, in place of the system's
// capture service: a live preview inside a widget and the latest frame.
namespace platform {

class VideoCapture
{
public:
    virtual ~VideoCapture() = default;

    // Connects the first video input and shows its preview filling `preview`;
    // false with a reason when there is no device or it cannot start.
    virtual bool start(QWidget *preview, QString *error) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The latest frame shown; null when none has arrived yet.
    virtual QImage currentFrame() const = 0;

    using Factory = std::function<std::unique_ptr<VideoCapture>()>;
    // A new capture (Qt Multimedia, or the factory tests installed).
    static std::unique_ptr<VideoCapture> create();
    // Tests put a fake in place; an empty factory restores the real one.
    static void setFactory(Factory factory);
};

} // namespace platform
