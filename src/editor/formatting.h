#pragma once

#include "editor/charformat.h"

#include <QComboBox>
#include <QStringList>

class QAction;
class QTextEdit;

namespace editor {

class ColorPicker;
class TranscriptEdit;

// The editor operations the formatting strip works through.
CharFormat getDefaultFormat(const TranscriptEdit *edit);
void setDefaultFormat(TranscriptEdit *edit, const CharFormat &f);
// The format of the selection, or of the insertion point without one. A field that differs across the
// selection reads as unknown: empty font name, size 0, offset 0, effect bit clear; the colour is the first
// character's.
CharFormat getSelectionFormat(const QTextEdit *edit);
// Writes every field onto each selected character (one undo step), or onto the next typed text.
void setSelectionFormat(QTextEdit *edit, const CharFormat &f);
int selectedCharCount(const QTextEdit *edit);

// The controls above the editor that show and change the character format.
struct FormatStrip
{
    QComboBox *fontBox = nullptr;
    QComboBox *sizeBox = nullptr;
    ColorPicker *colorPicker = nullptr;
    QAction *bold = nullptr;
    QAction *italic = nullptr;
    QAction *underline = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
};

// The installed font families, in the font box's order, each once.
QStringList installedFontFamilies();

// The leading decimal number of a text, full-width digits and signs included, truncated toward zero;
// 0 when the text starts with no number.
int leadingNumber(const QString &text);

// Shows a font name in the font box, selecting its list item when there is one.
void showFontName(QComboBox *box, const QString &name);

// What the strip does: a box's chosen item, a colour or a check button applies one whole format to the
// selection; a moved selection shows its format in the strip and enables cut, copy and paste.
class Formatting : public QObject
{
    Q_OBJECT
public:
    explicit Formatting(TranscriptEdit &edit, QObject *parent = nullptr);

    // The strip's controls, once the window has built them; nothing is shown or applied before.
    void attachStrip(const FormatStrip &strip);

public slots:
    // The editor's default format becomes 宋体 11 pt; the font box gets the installed fonts.
    void initFormatting();
    void applyFormatToSelection();
    void syncFormatFromSelection();
    // Puts the focus in a box with its text selected, for a name or size typed and confirmed with Enter.
    void focusFontBox();
    void focusSizeBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TranscriptEdit &m_edit;
    FormatStrip m_strip;
    // Asking the clipboard's owner costs a round trip; ask again only after the clipboard changed.
    bool m_clipboardChanged = true;
    bool m_clipboardHasText = false;
};

// A combo box that says when its list is about to drop down.
class FormatComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void popupAboutToShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Esc closes an open list, or popup, and nothing else: without this the window's own Esc shortcut would
// also see the key and ask to close the program. Installed on the popup's focus widget.
bool keepEscapeInPopup(QEvent *event);

} // namespace editor
