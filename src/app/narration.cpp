/*
 * Turns each report from the transport and the document into one phrase for the announcer, with
 * every connection made once in the constructor. The static phrase builders are also used by
 * callers that announce their own outcomes. The only state is m_opening, which silences the
 * play-state phrase that comes with opening a file.
 */
#include "narration.h"

#include "common/announcer.h"
#include "editor/transcriptdocument.h"
#include "transport/timetext.h"
#include "transport/transport.h"

#include <cmath>

namespace app {

Narration::Narration(transport::Transport &transport, editor::TranscriptDocument &document,
    common::Announcer &announcer, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_announcer(announcer)
{
    using transport::Transport;
    connect(&transport, &Transport::mediaOpened, this, [this](const QString &, const QString &fileName) {
        // The length is read from the transport's state at the moment the signal arrives.
        m_announcer.announce(openedPhrase(fileName, transport::formatTimeText(m_transport.state().lengthSeconds)));
        // Playback starting with the file is part of the opening; the phrase says enough.
        m_opening = true;
        // The flag is cleared by a queued call, so a playingChanged emitted before control returns
        // to the event loop is skipped, and any later one is spoken.
        QMetaObject::invokeMethod(
            this, [this] { m_opening = false; }, Qt::QueuedConnection);
    });
    connect(&transport, &Transport::playingChanged, this, [this](bool playing) {
        if (m_opening)
            return;
        m_announcer.announce(
            playing ? playingPhrase() : pausedPhrase(transport::positionText(m_transport.currentPositionMs())));
    });
    connect(&transport, &Transport::seeked, this,
        [this](int positionMs) { m_announcer.announce(transport::positionText(positionMs)); });
    connect(
        &transport, &Transport::speedChanged, this, [this](double speed) { m_announcer.announce(speedPhrase(speed)); });
    connect(
        &transport, &Transport::voiceEnhancedChanged, this, [this](bool on) { m_announcer.announce(voicePhrase(on)); });
    connect(&document, &editor::TranscriptDocument::messageChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_announcer.announce(text);
    });
}

QString Narration::speedPhrase(double speed)
{
    // Rounded to tenths: 1.25 gives 13 and "1.3倍速", 0.5 gives 5 and "0.5倍速", and 1.0 gives 10 and
    // the normal-speed phrase.
    const int tenths = int(std::lround(speed * 10));
    if (tenths == 10)
        return QStringLiteral("正常速度");
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral("倍速");
}

} // namespace app
