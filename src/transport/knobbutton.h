#pragma once

#include <QIcon>
#include <QWidget>

namespace transport {

// The seek-bar knob: a picture that reports the left button's press, moves and release with
// the pointer position relative to its top-left corner as unsigned 16-bit numbers. With the focus, the arrow
// keys, PgUp, PgDn, Home and End ask for a seek; to assistive technology it is a slider whose value is the
// shown position in seconds.
class KnobButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StepMs = 1000;
    static constexpr int PageMs = 30000;

    explicit KnobButton(QWidget *parent = nullptr);

    // Drawn from the image of the screen's density at each paint, so a change of scale keeps it sharp.
    void setPicture(const QIcon &picture);

    static int toReport(int coordinate) { return coordinate & 0xFFFF; }

    int positionSeconds() const { return m_positionSeconds; }
    int lengthSeconds() const { return m_lengthSeconds; }
    // The position and length as a listener hears them, e.g. "当前 1:05，总长 3:20".
    QString spokenText() const;

public slots:
    // The texts the position and length labels show.
    void showPosition(const QString &text, int seconds);
    void showLength(const QString &text, int seconds);

signals:
    void knobPressed(int x, int y, Qt::KeyboardModifiers keys);
    void knobMoved(int x, int y, Qt::KeyboardModifiers keys);
    void knobReleased(int x, int y, Qt::KeyboardModifiers keys);

    void seekStepped(int deltaMs);
    void seekToRequested(int positionMs);
    void seekToEndRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QIcon m_picture;
    QString m_positionText;
    QString m_lengthText;
    int m_positionSeconds = 0;
    int m_lengthSeconds = 0;
};

} // namespace transport
