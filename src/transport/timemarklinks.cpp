/*
 * Turns a Ctrl+click on a 【m:ss】 mark in a QTextEdit into timeMarkChosen, and shows a pointing
 * hand while Ctrl is held over a mark. One event filter watches two objects: the editor, for the
 * Ctrl key and focus loss, and its viewport, for the mouse. markAtPoint turns a viewport point
 * into a document position with the layout's hit test, then asks timeMarkAt about that paragraph's
 * text. Once a press has gone to a mark, m_swallowingClick keeps the following moves, double click
 * and release from the editor until the release clears it. timeMarkBeforeCaret walks paragraphs
 * upward from the caret.
 */
#include "timemarklinks.h"

#include "transport/timetext.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace transport {

TimeMarkLinks::TimeMarkLinks(QTextEdit &editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_viewport(editor.viewport())
{
    // Moves without a button are needed to show the hand.
    m_viewport->setMouseTracking(true);
    m_viewport->installEventFilter(this);
    m_editor.installEventFilter(this);
}

std::optional<int> TimeMarkLinks::markAtPoint(const QPoint &viewportPoint) const
{
    // hitTest works in document coordinates, so the scroll offsets are added to the viewport
    // point.
    const QPoint scrolled(m_editor.horizontalScrollBar()->value(), m_editor.verticalScrollBar()->value());
    QTextDocument *document = m_editor.document();
    int position = document->documentLayout()->hitTest(viewportPoint + scrolled, Qt::ExactHit);
    if (position < 0)
        return std::nullopt;
    // The hit is the gap nearest to the point; the character under it lies left of the gap when the point does.
    QTextCursor gap(document);
    gap.setPosition(position);
    // cursorRect is in viewport coordinates, like the point. On the right half of character 4, the
    // nearest gap is 5, whose x lies right of the point, so 4 is taken. On the left half of
    // character 5, the point lies right of gap 5, which stays.
    if (position > 0 && viewportPoint.x() < m_editor.cursorRect(gap).x())
        --position;
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    // timeMarkAt wants an index within the paragraph, not within the document.
    if (const std::optional<TimeMark> mark = timeMarkAt(block.text(), position - block.position()))
        return mark->positionMs;
    return std::nullopt;
}

void TimeMarkLinks::showHand(bool hand)
{
    if (hand == m_hand || !m_viewport)
        return;
    m_hand = hand;
    m_viewport->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool TimeMarkLinks::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as plain objects: the editor may be half destroyed when its last events arrive.
    if (watched == static_cast<QObject *>(&m_editor)) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Only Ctrl's own press or release changes the hand. A press shows it only if the
            // pointer was last seen inside the viewport over a mark.
            if (key->key() == Qt::Key_Control)
                showHand(event->type() == QEvent::KeyPress && m_pointerInside && markAtPoint(m_pointer));
        } else if (event->type() == QEvent::FocusOut) {
            showHand(false);
        }
        return false;
    }
    if (watched != m_viewport)
        return false;

    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pointer = mouse->position().toPoint();
        m_pointerInside = true;
        showHand(mouse->buttons() == Qt::NoButton && mouse->modifiers().testFlag(Qt::ControlModifier)
            && markAtPoint(m_pointer));
        // Moves during a swallowed press are held back so that the editor starts no selection.
        return m_swallowingClick;
    }
    case QEvent::Leave:
        m_pointerInside = false;
        showHand(false);
        return false;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !mouse->modifiers().testFlag(Qt::ControlModifier))
            return false;
        const std::optional<int> positionMs = markAtPoint(mouse->position().toPoint());
        if (!positionMs)
            return false;
        // Set before the signal is sent, so the release that follows is swallowed whatever the
        // listeners do.
        m_swallowingClick = true;
        emit timeMarkChosen(*positionMs);
        return true;
    }
    case QEvent::MouseButtonDblClick: return m_swallowingClick;
    case QEvent::MouseButtonRelease: {
        const bool swallow = m_swallowingClick;
        m_swallowingClick = false;
        return swallow;
    }
    default: return false;
    }
}

std::optional<int> timeMarkBeforeCaret(const QTextEdit &editor)
{
    const QTextCursor caret = editor.textCursor();
    QTextBlock block = caret.block();
    // In the caret's paragraph, only marks starting at or before the caret count. In earlier
    // paragraphs, length() reaches past the last character, so every mark there counts.
    qsizetype limit = caret.position() - block.position();
    while (block.isValid()) {
        if (const std::optional<TimeMark> mark = timeMarkAtOrBefore(block.text(), limit))
            return mark->positionMs;
        block = block.previous();
        limit = block.length();
    }
    return std::nullopt;
}

} // namespace transport
