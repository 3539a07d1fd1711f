#pragma once

#include <QObject>
#include <QString>

namespace common {
class Announcer;
}
namespace editor {
class TranscriptDocument;
}
namespace transport {
class Transport;
}

namespace app {

// What a typist who cannot see the window hears after a key: the subsystems' reports of what changed, put
// into one short phrase each. Playing on by itself says nothing.
class Narration : public QObject
{
    Q_OBJECT
public:
    Narration(transport::Transport &transport, editor::TranscriptDocument &document, common::Announcer &announcer,
        QObject *parent = nullptr);

    static QString pausedPhrase(const QString &position) { return QStringLiteral("暂停 ") + position; }
    static QString playingPhrase() { return QStringLiteral("播放"); }
    static QString openedPhrase(const QString &fileName, const QString &length)
    {
        return fileName + QStringLiteral("，总长 ") + length;
    }
    static QString speedPhrase(double speed);
    static QString voicePhrase(bool on) { return on ? QStringLiteral("人声增强 开") : QStringLiteral("人声增强 关"); }
    static QString insertedPhrase(const QString &position) { return QStringLiteral("插入 ") + position; }
    static QString noMediaPhrase() { return QStringLiteral("没有打开音频"); }

private:
    transport::Transport &m_transport;
    common::Announcer &m_announcer;
    // While a file is being opened.
    bool m_opening = false;
};

} // namespace app
