#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace common {

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Takes no room, no focus and no click: only a screen reader knows it is there.
void makeUnseen(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setGeometry(0, 0, 0, 0);
}

// An empty widget that is "shown" for each phrase. The AT-SPI bridge of Qt before 6.8 has no announcement
// signal and sends name changes without the new text, which screen readers drop; a notification that appears
// is what they do speak, by its name, even while the focus stays in the editor.
class Notice : public QWidget
{
public:
    explicit Notice(QWidget *parent)
        : QWidget(parent)
    {
        makeUnseen(this, QStringLiteral("announcement"));
        hide();
    }

    QString text() const { return m_text; }

    // Each phrase must appear anew; an already shown notice would not be spoken again.
    void say(const QString &text)
    {
        m_text = text;
        hide();
        show();
    }

private:
    QString m_text;
};

class NoticeAccessible : public QAccessibleWidget
{
public:
    explicit NoticeAccessible(Notice *notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The phrase is read when the screen reader asks, so no name-change event is needed.
        if (t == QAccessible::Name)
            return static_cast<Notice *>(widget())->text();
        return QString();
    }
};

// What holds the notice: a status bar to the screen reader, whose notifications it speaks without first saying
// "notification", in any window. Takes no room.
class NoticeBar : public QWidget
{
public:
    explicit NoticeBar(QWidget *parent)
        : QWidget(parent)
    {
        makeUnseen(this, QStringLiteral("announcementBar"));
    }
};

QAccessibleInterface *noticeFactory(const QString &, QObject *object)
{
    if (auto *notice = dynamic_cast<Notice *>(object))
        return new NoticeAccessible(notice);
    if (auto *bar = dynamic_cast<NoticeBar *>(object))
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    return nullptr;
}
#endif

} // namespace

AccessibleAnnouncer::AccessibleAnnouncer(QWidget *host, Refocus refocus)
    : QObject(host)
    , m_host(host)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&noticeFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_notice = new Notice(new NoticeBar(host));
#endif
    m_window = host->window();
    m_refocusTimer = new QTimer(this);
    m_refocusTimer->setSingleShot(true);
    m_refocusTimer->setInterval(RefocusDelayMs);
    connect(m_refocusTimer, &QTimer::timeout, this, &AccessibleAnnouncer::refocus);
    if (refocus == Refocus::AfterActivation)
        m_window->installEventFilter(this);
}

bool AccessibleAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate && QAccessible::isActive()) {
        // A phrase said just before may have been lost in the switch of windows: it is said again after, once.
        if (m_pending.isEmpty() && m_spoken.isValid() && m_spoken.elapsed() < RefocusDelayMs) {
            m_pending = m_text;
            m_repeat = true;
            m_spoken.invalidate();
        }
        m_refocusTimer->start();
    }
    return QObject::eventFilter(watched, event);
}

void AccessibleAnnouncer::refocus()
{
    if (!m_window || !m_window->isActiveWindow() || !QAccessible::isActive()) {
        // Another window has the typist by now; a repeat would come out of place there.
        if (m_repeat)
            m_pending.clear();
        speak();
        return;
    }
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activated(m_window, active);
    QAccessible::updateAccessibility(&activated);
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == m_window) {
        QAccessibleEvent focused(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
    speak();
}

void AccessibleAnnouncer::announce(const QString &text)
{
    if (text.isEmpty() || !m_host || !QAccessible::isActive())
        return;
    const bool waiting = !m_pending.isEmpty();
    m_pending = text;
    m_repeat = false;
    if (!waiting)
        QMetaObject::invokeMethod(this, &AccessibleAnnouncer::speak, Qt::QueuedConnection);
}

void AccessibleAnnouncer::speak()
{
    // A phrase of the key that closed a dialog waits for the window to be reported back: said amid the
    // dialog's teardown, a busy screen reader may drop it with the rest of that flood of events.
    if (m_refocusTimer->isActive())
        return;
    m_text = std::exchange(m_pending, QString());
    if (m_text.isEmpty() || !m_host)
        return;
    if (!std::exchange(m_repeat, false))
        m_spoken.start();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(m_host.data(), m_text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&event);
#else
    static_cast<Notice *>(m_notice)->say(m_text);
#endif
}

} // namespace common
