#pragma once

#include <QObject>

class QWidget;

namespace transport {

class KnobButton;
class Transport;

// Where the knob's left edge sits at position 0, and the two scales: a position maps the whole length onto
// 566 pixels, dragging maps 564 pixels back onto it. The two differ on purpose, so a knob put at the end by
// the timer (572) lies right of the farthest point a drag reaches (570).
constexpr int KnobOrigin = 6;
constexpr int KnobScaleForPosition = 566;
constexpr int KnobScaleForDrag = 564;
constexpr int KnobLeftLimit = 6;
constexpr int KnobRightLimit = 570;
constexpr int KnobWidth = 20;

// floor(), except that a fraction above 0.999999999999 counts as the next whole number, so that
// a quotient like 281.99999999999997 from 282 / 564 × 564 lands on 282.
int tolerantFloor(double value);
// The knob's left edge for a position: no upper bound, so the milliseconds past the whole-second length
// push it beyond 572. An unknown length or position keeps it at the origin.
int knobLeftForPosition(int positionMs, int lengthSeconds);
// The whole seconds under a knob edge: 6 gives 0, 570 gives the length.
int secondsForKnobLeft(int left, int lengthSeconds);

// The seek bar's pixels: it places the knob where the transport reports, turns the knob's drag and a click on
// the groove into milliseconds for the transport, and passes on the knob's keys. The knob and the groove lie
// in the same parent, whose clicks beside the knob it watches.
class SeekBar : public QObject
{
    Q_OBJECT
public:
    SeekBar(KnobButton &knob, QWidget &groove, Transport &transport, QObject *parent = nullptr);

    int knobLeft() const;

public slots:
    // The knob's pointer reports, relative to its top-left corner as unsigned 16-bit numbers.
    void onKnobPressed(int x, int y, Qt::KeyboardModifiers keys);
    void onKnobMoved(int x, int y, Qt::KeyboardModifiers keys);
    void onKnobReleased(int x, int y, Qt::KeyboardModifiers keys);
    // A click at x (in the parent's coordinates) on the groove: the knob's middle goes under the pointer.
    void onGrooveClicked(int x);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeKnob(int left);
    void seekBy(int deltaMs);
    int positionUnderKnob() const;

    KnobButton &m_knob;
    QWidget &m_groove;
    Transport &m_transport;
    // The pointer's x within the knob when it was pressed.
    int m_grabX = 0;
    bool m_movedSincePress = false;
};

} // namespace transport
