#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace common {

// Says a short phrase to a screen reader: what a key did where the window shows it only in a label, or not at
// all. A sighted typist sees nothing of it.
class Announcer
{
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString &text) = 0;
};

// The one that reaches the screen reader through the window's accessibility. Speaks only while assistive
// technology is listening; otherwise announce() does nothing at all. Of the phrases of one key, only the last is
// said, once the key's work is done: a screen reader that reads the phrase late must not hear a newer one twice.
//
// It also keeps the screen reader with the host's window: when a dialog closes, Qt 6.4 can report the window
// it hands the keyboard back to as deactivated rather than active, and the screen reader then goes silent,
// even for the typed keys. So some time after the window becomes active, it is reported active again,
// together with the widget that has the focus; a screen reader that did follow ignores both.
class AccessibleAnnouncer : public QObject, public Announcer
{
    Q_OBJECT
public:
    // Whether the screen reader is told again that the host's window is active, some time after it became so.
    // The main window needs it; a dialog Qt reports properly would only be read twice.
    enum class Refocus { AfterActivation, Never };

    // host: a widget of the window the phrases belong to; on older Qt a hidden notification is placed in it.
    explicit AccessibleAnnouncer(QWidget *host, Refocus refocus = Refocus::AfterActivation);

    void announce(const QString &text) override;

    // What was said last, for as long as the screen reader may come back to ask.
    QString lastText() const { return m_text; }

    // How long after its window became active the screen reader is told so again, with the focused widget.
    static constexpr int RefocusDelayMs = 600;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void speak();
    void refocus();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    QTimer *m_refocusTimer = nullptr;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QWidget *m_notice = nullptr;
#endif
    QString m_text;
    QString m_pending;
    // Since the last phrase went out, unless that was a repeat.
    QElapsedTimer m_spoken;
    // The pending phrase is the last one again, for a screen reader that may have missed it.
    bool m_repeat = false;
};

} // namespace common
