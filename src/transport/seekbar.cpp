#include "seekbar.h"

#include "transport/knobbutton.h"
#include "transport/transport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <climits>
#include <cmath>

namespace transport {

int tolerantFloor(double value)
{
    double whole = std::floor(value);
    if (value - whole > 0.999999999999)
        whole += 1.0;
    if (whole >= double(INT_MAX))
        return INT_MAX;
    if (whole <= double(INT_MIN))
        return INT_MIN;
    return int(whole);
}

int knobLeftForPosition(int positionMs, int lengthSeconds)
{
    if (lengthSeconds <= 0 || positionMs <= 0)
        return KnobOrigin;
    return tolerantFloor(double(positionMs) / 1000.0 / double(lengthSeconds) * KnobScaleForPosition) + KnobOrigin;
}

int secondsForKnobLeft(int left, int lengthSeconds)
{
    return tolerantFloor(double(left - KnobOrigin) / KnobScaleForDrag * double(lengthSeconds));
}

SeekBar::SeekBar(KnobButton &knob, QWidget &groove, Transport &transport, QObject *parent)
    : QObject(parent)
    , m_knob(knob)
    , m_groove(groove)
    , m_transport(transport)
{
    connect(&m_knob, &KnobButton::knobPressed, this, &SeekBar::onKnobPressed);
    connect(&m_knob, &KnobButton::knobMoved, this, &SeekBar::onKnobMoved);
    connect(&m_knob, &KnobButton::knobReleased, this, &SeekBar::onKnobReleased);
    connect(&m_knob, &KnobButton::seekStepped, this, &SeekBar::seekBy);
    connect(&m_knob, &KnobButton::seekToRequested, &m_transport, &Transport::seekTo);
    connect(&m_knob, &KnobButton::seekToEndRequested, &m_transport, &Transport::seekToEnd);
    connect(&m_transport, &Transport::positionShown, &m_knob, &KnobButton::showPosition);
    connect(&m_transport, &Transport::lengthShown, &m_knob, &KnobButton::showLength);
    connect(&m_transport, &Transport::progressChanged, this,
        [this](int positionMs) { placeKnob(knobLeftForPosition(positionMs, m_transport.state().lengthSeconds)); });
    if (QWidget *parent = m_knob.parentWidget())
        parent->installEventFilter(this);
}

int SeekBar::knobLeft() const
{
    return m_knob.x();
}

void SeekBar::placeKnob(int left)
{
    if (left != m_knob.x())
        m_knob.move(left, m_knob.y());
}

int SeekBar::positionUnderKnob() const
{
    return secondsForKnobLeft(knobLeft(), m_transport.state().lengthSeconds) * 1000;
}

void SeekBar::seekBy(int deltaMs)
{
    if (m_transport.state().mediaLoaded != 1)
        return;
    const qint64 target = qint64(m_transport.currentPositionMs()) + deltaMs;
    m_transport.seekTo(int(qBound<qint64>(0, target, qint64(INT_MAX))));
}

void SeekBar::onKnobPressed(int x, int, Qt::KeyboardModifiers)
{
    m_grabX = x;
    m_movedSincePress = false;
    m_transport.beginDrag();
    // The knob holds the pointer until the button is released: Qt grabs it for the widget that took the press.
}

void SeekBar::onKnobMoved(int x, int, Qt::KeyboardModifiers)
{
    if (m_transport.state().dragging == 0)
        return;
    // Also drops every report from left of the knob, which arrives as 65536 minus the distance.
    if (x >= KnobRightLimit)
        return;
    const int left = knobLeft();
    if (x < m_grabX && left > KnobLeftLimit)
        placeKnob(left - 1);
    else if (x > KnobLeftLimit && x > m_grabX && left < KnobRightLimit)
        placeKnob(left + 1);
    m_movedSincePress = true;

    // Lets the knob repaint; reports queued meanwhile re-enter here, so the edge is read afresh below.
    QCoreApplication::processEvents();

    m_transport.dragTo(positionUnderKnob());
}

void SeekBar::onKnobReleased(int, int, Qt::KeyboardModifiers)
{
    // A release handled inside a move's nested event run comes before that move stored its time.
    if (m_movedSincePress && m_transport.state().dragging == 1)
        m_transport.dragTo(positionUnderKnob());
    m_transport.endDrag();
}

void SeekBar::onGrooveClicked(int x)
{
    const int left = qBound(KnobLeftLimit, x - KnobWidth / 2, KnobRightLimit);
    m_transport.seekTo(secondsForKnobLeft(left, m_transport.state().lengthSeconds) * 1000);
}

bool SeekBar::eventFilter(QObject *watched, QEvent *event)
{
    // The groove is 4 pixels high; a click anywhere in the knob's row beside the knob counts as on it. The type
    // comes first: while the window closes, its parent still reports children going after the knob is gone.
    if (event->type() == QEvent::MouseButtonPress && watched == m_knob.parentWidget()) {
        const auto *click = static_cast<QMouseEvent *>(event);
        const QPoint at = click->position().toPoint();
        const QRect knob = m_knob.geometry();
        const QRect groove = m_groove.geometry();
        if (click->button() == Qt::LeftButton && knob.top() <= at.y() && at.y() <= knob.bottom()
            && groove.left() <= at.x() && at.x() <= groove.right()) {
            onGrooveClicked(at.x());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace transport
