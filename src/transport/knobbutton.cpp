#include "knobbutton.h"

#include "transport/timetext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QtMath>

namespace transport {

namespace {

class KnobAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit KnobAccessible(KnobButton *knob)
        : QAccessibleWidget(knob, QAccessible::Slider)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return knob()->spokenText();
        if (t == QAccessible::Value)
            return knob()->spokenText();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return knob()->positionSeconds(); }
    // A screen reader sets the value the way the keys do: a seek, which then moves the knob.
    void setCurrentValue(const QVariant &value) override { emit knob()->seekToRequested(value.toInt() * 1000); }
    QVariant maximumValue() const override { return knob()->lengthSeconds(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return KnobButton::StepMs / 1000; }

private:
    KnobButton *knob() const { return static_cast<KnobButton *>(widget()); }
};

QAccessibleInterface *knobAccessibleFactory(const QString &, QObject *object)
{
    if (auto *knob = qobject_cast<KnobButton *>(object))
        return new KnobAccessible(knob);
    return nullptr;
}

} // namespace

KnobButton::KnobButton(QWidget *parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&knobAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void KnobButton::setPicture(const QIcon &picture)
{
    m_picture = picture;
    update();
}

void KnobButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_picture.paint(&painter, rect());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

namespace {

// Whole pixels relative to the knob, as a pointer report carries them: left of the knob is negative.
QPoint reportedPoint(const QMouseEvent *event)
{
    const QPointF p = event->position();
    return {qFloor(p.x()), qFloor(p.y())};
}

} // namespace

void KnobButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = reportedPoint(event);
    emit knobPressed(toReport(p.x()), toReport(p.y()), event->modifiers());
}

void KnobButton::mouseMoveEvent(QMouseEvent *event)
{
    // Qt grabs the pointer for the widget that took the press until the last button is up, so moves
    // arrive from anywhere on the screen, also from outside the window.
    const QPoint p = reportedPoint(event);
    emit knobMoved(toReport(p.x()), toReport(p.y()), event->modifiers());
}

void KnobButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = reportedPoint(event);
    emit knobReleased(toReport(p.x()), toReport(p.y()), event->modifiers());
}

void KnobButton::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys arrive with the keypad modifier; any other modifier leaves the key to the window.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: emit seekStepped(-StepMs); break;
    case Qt::Key_Right:
    case Qt::Key_Up: emit seekStepped(StepMs); break;
    case Qt::Key_PageDown: emit seekStepped(-PageMs); break;
    case Qt::Key_PageUp: emit seekStepped(PageMs); break;
    case Qt::Key_Home: emit seekToRequested(0); break;
    case Qt::Key_End: emit seekToEndRequested(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

QString KnobButton::spokenText() const
{
    const QString position = m_positionText.isEmpty() ? formatTimeText(0) : m_positionText;
    const QString length = m_lengthText.isEmpty() ? formatTimeText(0) : m_lengthText;
    return QStringLiteral("当前 %1，总长 %2").arg(position, length);
}

void KnobButton::showPosition(const QString &text, int seconds)
{
    // No change event: a screen reader would read each second of playback over the recording, and a focused
    // slider's new value as a bare number. The position is read when asked; where the typist moved it, the
    // window says the time.
    m_positionText = text;
    m_positionSeconds = seconds;
}

void KnobButton::showLength(const QString &text, int seconds)
{
    m_lengthText = text;
    m_lengthSeconds = seconds;
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

} // namespace transport
