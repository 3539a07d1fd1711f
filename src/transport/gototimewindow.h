#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace common {
class AccessibleAnnouncer;
}

namespace transport {

class Transport;

// 跳转到时间: one line taking m:ss or h:mm:ss. A text that is no time keeps the window open with a hint.
class GoToTimeWindow : public QDialog
{
    Q_OBJECT
public:
    // The line starts with the shown position, selected, so typing replaces it.
    explicit GoToTimeWindow(const QString &shownPosition, QWidget *parent = nullptr);

    QLineEdit *timeEdit() const { return m_edit; }
    QLabel *hint() const { return m_hint; }
    // The accepted time; nothing before 确定 took a valid one.
    std::optional<int> chosenMs() const { return m_chosenMs; }

    void accept() override;

private:
    QLineEdit *m_edit = nullptr;
    QLabel *m_hint = nullptr;
    std::optional<int> m_chosenMs;
    common::AccessibleAnnouncer *m_announcer = nullptr;
};

// Asks for a time over owner and goes there as a drag of the knob would.
void goToTimeFromWindow(Transport &transport, QWidget *owner);

} // namespace transport
