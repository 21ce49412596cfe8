#include "platform/SoundPlayback.h"

#include <QFileInfo>
#include <QSoundEffect>

namespace ploxen {

namespace {

class QtSoundPlayer final : public SoundPlayer {
public:
    explicit QtSoundPlayer(const QUrl& source) { effect_.setSource(source); }
    void setVolume(float volume) override { effect_.setVolume(volume); }
    void setLoopingForever(bool forever) override
    {
        effect_.setLoopCount(forever ? QSoundEffect::Infinite : 1);
    }
    void play() override
    {
        if (effect_.isPlaying()) effect_.stop();
        effect_.play();
    }
    void stop() override { effect_.stop(); }
    bool isPlaying() const override { return effect_.isPlaying(); }

private:
    QSoundEffect effect_;
};

}  // namespace

std::unique_ptr<SoundPlayer> QtSoundPlayerFactory::create(const QUrl& source, QString* error)
{
    const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                  : source.toLocalFile();
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("no such file");
        return nullptr;
    }
    return std::make_unique<QtSoundPlayer>(source);
}

}  // namespace ploxen
