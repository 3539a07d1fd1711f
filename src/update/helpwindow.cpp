/*
 * Builds a fixed-size help dialog that shows the program's help resource as plain, word-wrapped
 * text. The resource bytes are decoded with displayText and their CR LF line ends made single line
 * feeds before they go into the editor.
 */
#include "helpwindow.h"

#include "common/look.h"
#include "common/modal.h"
#include "update/feed.h"

#include <QFile>
#include <QTextEdit>

namespace update {

QByteArray helpText()
{
    QFile file(QStringLiteral(":/helptext.txt"));
    // A resource that cannot be opened leaves the editor empty; no error is shown.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("帮助文档"));
    setWindowIcon(common::programIcon());
    setWindowFlags(common::DialogFrame);
    setFixedSize(ClientWidth, ClientHeight);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("超级编辑框1"));
    m_editor->setGeometry(6, 8, 424, 264);
    m_editor->setAcceptRichText(false);
    m_editor->setLineWrapMode(QTextEdit::WidgetWidth);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setFrameShape(QFrame::StyledPanel);
    m_editor->setFrameShadow(QFrame::Sunken);
    m_editor->setFont(common::songti9());
    // The document's default font is set too, so the plain text set below uses the same face as
    // the widget.
    m_editor->document()->setDefaultFont(common::songti9());
    {
        // The selection shows only while the editor has the focus.
        QPalette palette = m_editor->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
        palette.setColor(
            QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
        m_editor->setPalette(palette);
    }
    QString text = displayText(helpText());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_editor->setPlainText(text);
    // The editor starts with the focus, so a selection made in it shows under the
    // inactive-highlight palette above.
    m_editor->setFocus(Qt::OtherFocusReason);
}

} // namespace update
