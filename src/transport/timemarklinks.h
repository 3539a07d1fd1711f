#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QTextEdit;

namespace transport {

// The 【m:ss】 marks typed into a transcript act as links to that moment of the recording: Ctrl+click on one
// chooses it, and the pointer becomes a hand over a mark while Ctrl is held. The click neither moves the caret
// nor selects, so typing goes on where it was.
class TimeMarkLinks : public QObject
{
    Q_OBJECT
public:
    explicit TimeMarkLinks(QTextEdit &editor, QObject *parent = nullptr);

    // The position written in the mark under a point of the editor's viewport.
    std::optional<int> markAtPoint(const QPoint &viewportPoint) const;
    bool showsHand() const { return m_hand; }

signals:
    void timeMarkChosen(int positionMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHand(bool hand);

    QTextEdit &m_editor;
    const QPointer<QWidget> m_viewport;
    QPoint m_pointer;
    bool m_pointerInside = false;
    bool m_hand = false;
    // The press went to a mark; its release and double click must not reach the editor either.
    bool m_swallowingClick = false;
};

// The position written in the mark the caret is in or after: in its paragraph, else in the paragraphs above.
std::optional<int> timeMarkBeforeCaret(const QTextEdit &editor);

} // namespace transport
