/*
 * Builds a small modal dialog that asks for a time and parses it into milliseconds. The
 * constructor lays out a label, a line edit preloaded with the shown position, a hidden hint and
 * the buttons. accept closes the dialog only when parseTypedTime yields a value; otherwise it
 * shows the hint and reports it to assistive technology. goToTimeFromWindow runs the dialog and
 * seeks the transport to the chosen time.
 */
#include "gototimewindow.h"

#include "common/announcer.h"
#include "common/modal.h"
#include "transport/timetext.h"
#include "transport/transport.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace transport {

GoToTimeWindow::GoToTimeWindow(const QString &shownPosition, QWidget *parent)
    : QDialog(parent, common::DialogFrame)
{
    setObjectName(QStringLiteral("GoToTimeWindow"));
    setWindowTitle(QStringLiteral("跳转到时间"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto *label = new QLabel(QStringLiteral("跳转到(&T)（分:秒 或 时:分:秒）:"), this);
    layout->addWidget(label);

    m_edit = new QLineEdit(shownPosition, this);
    m_edit->setObjectName(QStringLiteral("时间输入框"));
    m_edit->setMaxLength(16);
    m_edit->selectAll();
    label->setBuddy(m_edit);
    layout->addWidget(m_edit);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("时间提示"));
    m_hint->setTextFormat(Qt::PlainText);
    QPalette p = m_hint->palette();
    p.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_hint->setPalette(p);
    m_hint->hide();
    layout->addWidget(m_hint);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToTimeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The size is fixed from the layout's size hint, at least 260 pixels wide. accept recomputes
    // it when the hint appears.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
    m_announcer = new common::AccessibleAnnouncer(this, common::AccessibleAnnouncer::Refocus::Never);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void GoToTimeWindow::accept()
{
    m_chosenMs = parseTypedTime(m_edit->text());
    // Each attempt overwrites m_chosenMs, so a failed entry leaves it empty rather than holding an
    // earlier value.
    if (m_chosenMs) {
        QDialog::accept();
        return;
    }
    const QString hint = QStringLiteral("请按 分:秒 或 时:分:秒 输入，例如 1:05 或 1:02:03");
    m_hint->setText(hint);
    m_hint->show();
    // Expanding to the current size keeps the window from shrinking while the shown hint adds a
    // row.
    setFixedSize(sizeHint().expandedTo(size()));
    // The line keeps the focus: the hint is its description when read again, and said at once.
    m_edit->setAccessibleDescription(hint);
    QAccessibleEvent described(m_edit, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    m_announcer->announce(hint);
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void goToTimeFromWindow(Transport &transport, QWidget *owner)
{
    // An empty shown position is replaced by the formatted time for 0 ms, so the line never starts
    // blank. The seek happens only when the dialog was accepted with a parsed time.
    GoToTimeWindow window(transport.shownPosition().isEmpty() ? formatTimeText(0) : transport.shownPosition(), owner);
    if (common::execOwnerless(window) == QDialog::Accepted && window.chosenMs())
        transport.seekTo(*window.chosenMs());
}

} // namespace transport
