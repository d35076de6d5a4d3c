#include "platform/VideoCapture.h"

#include "platform/Module.h"

namespace platform {

namespace {

// Local static, so it is constructed before its first use, even from another file's static
// initialiser.
VideoCapture::Factory &factory()
{
    static VideoCapture::Factory f;
    return f;
}

// The camera module could not be loaded: every start says why.
class MissingCapture : public VideoCapture
{
public:
    explicit MissingCapture(QString why) : m_why(std::move(why)) { }
    bool start(QWidget *, QString *error) override
    {
        *error = m_why;
        return false;
    }
    void stop() override { }
    bool isActive() const override { return false; }
    QImage currentFrame() const override { return {}; }

private:
    QString m_why;
};

} // namespace

std::unique_ptr<VideoCapture> VideoCapture::create()
{
    if (factory())
        return factory()();
    QString error;
    if (auto *make = moduleFunction<VideoCapture *()>(QStringLiteral("camera"), "tsg_newVideoCapture", &error))
        return std::unique_ptr<VideoCapture>(make());
    return std::make_unique<MissingCapture>(error);
}

void VideoCapture::setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace platform
