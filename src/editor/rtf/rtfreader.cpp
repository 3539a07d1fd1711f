#include "codepages.h"
#include "longlines.h"
#include "rtf.h"
#include "textproperties.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {

namespace {

// Groups nested deeper than this share their parent's state: the file is hostile or broken, and the stack
// must not grow with it.
constexpr int kMaxDepth = 512;
constexpr int kDefaultSize = 24; // half points: 12 pt after \plain
constexpr int kMaxSize = 3276; // 1638 pt, the largest size Word offers
constexpr int kMaxOffset = 32760;
constexpr int kMaxTableEntries = 4096;

enum class Dest : quint8 {
    Text,
    FontTable,
    ColorTable,
    Upr, // the ANSI half of {\upr ...}; its \ud group carries the real text
    Drawing, // a shape's or drawing object's properties; only its text box holds text
};

enum class Mode : quint8 { None, Loch, Hich, Dbch };

enum VAlign : quint8 { VNone, VSuper, VSub };

struct CharState
{
    int font = -1; // -1: \deff
    int size = kDefaultSize;
    int color = 0;
    int offset = 0; // twips
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool protect = false;
    quint8 valign = VNone;
    Mode mode = Mode::None;
    bool rtl = false;
    // What \af, \afs, \ab, \ai set while in \dbch mode; -1 = not set, fall back to \f, \fs, \b, \i.
    int dbFont = -1;
    int dbSize = -1;
    qint8 dbBold = -1;
    qint8 dbItalic = -1;
};

struct Group
{
    CharState ch;
    Dest dest = Dest::Text;
    quint8 uc = 1;
    // Text of a text box, a shape or a note: it goes in as paragraphs of its own, next to the paragraph it
    // stands in, so the paragraph is not split.
    bool side = false;
};

enum class NumberStyle : quint8 { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct FormatKey
{
    int font;
    int size;
    int color;
    int offset;
    quint32 flags;
    bool operator==(const FormatKey &o) const
    {
        return font == o.font && size == o.size && color == o.color && offset == o.offset && flags == o.flags;
    }
    bool operator!=(const FormatKey &o) const { return !(*this == o); }
};

struct FormatKeyHash
{
    size_t operator()(const FormatKey &k) const { return qHashMulti(0, k.font, k.size, k.color, k.offset, k.flags); }
};

QString roman(int n)
{
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
        {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto &[value, letters] : parts) {
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    }
    return out;
}

// The format on the line: a note's brackets stay level when its mark is raised.
FormatKey level(FormatKey key)
{
    key.offset = 0;
    key.flags &= ~(3u << 5);
    return key;
}

QString numberText(int n, NumberStyle style)
{
    if (n > 0 && n < 4000 && (style == NumberStyle::LowerRoman || style == NumberStyle::UpperRoman)) {
        const QString r = roman(n);
        return style == NumberStyle::UpperRoman ? r.toUpper() : r;
    }
    if (n > 0 && n <= 26 * 20 && (style == NumberStyle::LowerAlpha || style == NumberStyle::UpperAlpha)) {
        // a ... z, aa ... zz, aaa ...: the way word processors count notes with letters.
        const QChar letter((style == NumberStyle::LowerAlpha ? u'a' : u'A') + (n - 1) % 26);
        return QString((n - 1) / 26 + 1, letter);
    }
    return QString::number(n);
}

struct Font
{
    QString name;
    int charset = 0;
    int cpg = 0;
    bool nameDone = false;
    const CodePage *page = nullptr;
};

enum class Kw : quint8 {
    Unknown,
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Fonttbl,
    Colortbl,
    SkipDest,
    Upr,
    Ud,
    Field,
    Fldrslt,
    Footnote,
    Ftnalt,
    Chftn,
    Ftnstart,
    Aftnstart,
    Shptxt,
    Dptxbxtext,
    Drawing,
    Alternative,
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    Fs,
    B,
    I,
    Ul,
    Ulnone,
    Strike,
    Striked,
    V,
    Cf,
    Super,
    Sub,
    Nosupersub,
    Up,
    Dn,
    Protect,
    Plain,
    Pard,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Page,
    Sect,
    Loch,
    Hich,
    Dbch,
    Rtlch,
    Ltrch,
    Af,
    Afs,
    Ab,
    Ai,
    U,
    Uc,
    Bin,
    Emdash,
    Endash,
    Emspace,
    Enspace,
    Qmspace,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Bullet,
    Zwj,
    Zwnj,
};

const std::unordered_map<std::string_view, Kw> &keywords()
{
    static const std::unordered_map<std::string_view, Kw> map = [] {
        std::unordered_map<std::string_view, Kw> m{
            {"rtf", Kw::Rtf},
            {"ansi", Kw::Ansi},
            {"mac", Kw::Mac},
            {"pc", Kw::Pc},
            {"pca", Kw::Pca},
            {"ansicpg", Kw::Ansicpg},
            {"deff", Kw::Deff},
            {"fonttbl", Kw::Fonttbl},
            {"colortbl", Kw::Colortbl},
            {"upr", Kw::Upr},
            {"ud", Kw::Ud},
            {"field", Kw::Field},
            {"fldrslt", Kw::Fldrslt},
            {"footnote", Kw::Footnote},
            {"ftnalt", Kw::Ftnalt},
            {"chftn", Kw::Chftn},
            {"ftnstart", Kw::Ftnstart},
            {"aftnstart", Kw::Aftnstart},
            {"shptxt", Kw::Shptxt},
            {"dptxbxtext", Kw::Dptxbxtext},
            {"shpinst", Kw::Drawing},
            {"do", Kw::Drawing},
            // What a writer puts beside a construct for readers that do not know it: a shape's picture or old
            // drawing object, the text of nested tables flattened. Read both and the text would come twice.
            {"shprslt", Kw::Alternative},
            {"nonesttables", Kw::Alternative},
            {"f", Kw::F},
            {"fcharset", Kw::Fcharset},
            {"cpg", Kw::Cpg},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"fs", Kw::Fs},
            {"b", Kw::B},
            {"i", Kw::I},
            {"ul", Kw::Ul},
            {"ulnone", Kw::Ulnone},
            {"strike", Kw::Strike},
            {"striked", Kw::Striked},
            {"v", Kw::V},
            {"cf", Kw::Cf},
            {"super", Kw::Super},
            {"sub", Kw::Sub},
            {"nosupersub", Kw::Nosupersub},
            {"up", Kw::Up},
            {"dn", Kw::Dn},
            {"protect", Kw::Protect},
            {"plain", Kw::Plain},
            {"pard", Kw::Pard},
            {"par", Kw::Par},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"cell", Kw::Cell},
            {"nestcell", Kw::Cell},
            {"row", Kw::Row},
            {"nestrow", Kw::Row},
            {"page", Kw::Page},
            {"sect", Kw::Sect},
            {"loch", Kw::Loch},
            {"hich", Kw::Hich},
            {"dbch", Kw::Dbch},
            {"rtlch", Kw::Rtlch},
            {"ltrch", Kw::Ltrch},
            {"af", Kw::Af},
            {"afs", Kw::Afs},
            {"ab", Kw::Ab},
            {"ai", Kw::Ai},
            {"u", Kw::U},
            {"uc", Kw::Uc},
            {"bin", Kw::Bin},
            {"emdash", Kw::Emdash},
            {"endash", Kw::Endash},
            {"emspace", Kw::Emspace},
            {"enspace", Kw::Enspace},
            {"qmspace", Kw::Qmspace},
            {"lquote", Kw::Lquote},
            {"rquote", Kw::Rquote},
            {"ldblquote", Kw::Ldblquote},
            {"rdblquote", Kw::Rdblquote},
            {"bullet", Kw::Bullet},
            {"zwj", Kw::Zwj},
            {"zwnj", Kw::Zwnj},
        };
        // Underline styles are all underlines here; \ulc (its colour) is not one.
        for (const char *w : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
                 "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            m.emplace(w, Kw::Ul);
        // Destinations whose content is not document text.
        for (const char *w : {"stylesheet", "info", "pict", "object", "objdata", "header", "headerl", "headerr",
                 "headerf", "footer", "footerl", "footerr", "footerf", "annotation", "fldinst", "xe", "tc", "txe",
                 "rxe", "pn", "pntxta", "pntxtb", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
                 "filetbl", "private", "themedata", "colorschememapping", "datastore", "latentstyles", "xmlnstbl",
                 "mmathPr", "bkmkstart", "bkmkend", "template", "docvar", "userprops", "nonshppict", "shppict", "sp",
                 "sn", "sv", "comment", "title", "subject", "author", "keywords", "operator", "doccomm", "hlinkbase",
                 "buptim", "creatim", "printim", "revtim", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
                 "aftncn", "pgdsctbl", "wgrffmtfilter", "passwordhash", "blipuid", "panose", "falt", "fname",
                 "objclass", "objname", "atnid", "atnauthor", "atndate", "atnref", "atrfstart", "atrfend", "fontemb",
                 "fontfile", "mhtmltag", "htmltag", "listtext"})
            m.emplace(w, Kw::SkipDest);
        m["listtext"] = Kw::Unknown; // the list number as text, for readers without lists: keep it
        return m;
    }();
    return map;
}

bool isAlpha(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

int hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int clampInt(long long v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : int(v);
}

class Reader
{
public:
    Reader(const QByteArray &bytes, qsizetype start, QTextDocument *document)
        : m_bytes(bytes)
        , m_p(reinterpret_cast<const uchar *>(m_bytes.constData()) + start + 1) // past the root '{'
        , m_end(reinterpret_cast<const uchar *>(m_bytes.constData()) + m_bytes.size())
        , m_document(document)
        , m_undo(document->isUndoRedoEnabled())
    {
    }
    ~Reader();

    // Reads on until at least `bytes` more bytes are consumed or the input ends, and puts the text read into
    // the document. The first call replaces the document's content.
    void readSome(qsizetype bytes);
    bool atEnd() const { return m_finished; }
    bool damaged() const { return m_damaged; }
    qsizetype position() const { return m_p - reinterpret_cast<const uchar *>(m_bytes.constData()); }

private:
    // Tokens
    void controlWord();
    void controlSymbol(uchar c);
    void keyword(std::string_view word, bool hasParam, long long param);
    void noteNumbering(std::string_view word);
    void skipGroup();
    void skipBinary(long long count);
    void openGroup();
    bool closeGroup();

    // Text
    void rawByte(uchar b);
    bool rawPair(uchar lead);
    void textByte(uchar b);
    void textChar(char16_t c);
    void emitUnit(char16_t c);
    void appendToSink(char16_t c);
    void breakPendingLead();
    void refresh();
    QString &textTarget();
    void openRun(const FormatKey &key);
    QString &sideTarget(const FormatKey &key);
    void flushRun();
    void putText(const QString &text, const QTextCharFormat &format);
    void cutLongParagraph();
    void newParagraph(const QTextCharFormat &format);
    void paragraph();
    void endParagraph();
    void endSideParagraph();
    void putSide();
    void beginNote();
    void resolveNote();
    void closeNote();
    void settleMark();
    void putMark(const QString &mark);
    QTextCharFormat formatFor(const FormatKey &key);

    void finish();

    const QByteArray m_bytes;
    const uchar *m_p;
    const uchar *m_end;
    // Guarded: a reading left unfinished may outlive the document it read into.
    QPointer<QTextDocument> m_document;
    QTextCursor m_cursor;
    const bool m_undo;
    bool m_started = false;
    bool m_finished = false;
    bool m_damaged = false;

    Group m_cur;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    bool m_rootClosed = false;
    bool m_textAfterRoot = false;
    int m_parsAfterRoot = 0; // paragraph ends after the root group, put in only if text follows them
    bool m_ignorableNext = false;

    int m_ansiCpg = 1252;
    int m_deff = 0;
    QHash<int, Font> m_fonts;
    int m_fontEntry = -1;
    std::vector<QRgb> m_colors; // 0 = automatic; alpha 255 marks a real colour
    int m_red = -1, m_green = -1, m_blue = -1;

    // Decoding context, recomputed when a control word or a group boundary may have changed it.
    bool m_dirty = true;
    const CodePage *m_page = nullptr;
    FormatKey m_key{};
    bool m_hiddenNow = false;

    uchar m_lead = 0;
    int m_skip = 0; // \uc fallback characters still to skip
    char16_t m_highSurrogate = 0;

    QString m_run;
    FormatKey m_runKey{};
    bool m_haveRun = false;
    int m_pendingPars = 0;
    int m_pendingTabs = 0;
    bool m_paraEmpty = true;
    // Characters of the paragraph being read that are in the document, and of them, those in its last block.
    qsizetype m_paraChars = 0;
    qsizetype m_blockChars = 0;
    std::unordered_map<FormatKey, QTextCharFormat, FormatKeyHash> m_formats;

    // Paragraphs of text boxes, shapes and notes waiting for the paragraph they stand in to end. A piece that
    // `ends` ends its paragraph.
    struct SidePiece
    {
        QString text;
        FormatKey key;
        bool ends = false;
    };
    std::vector<SidePiece> m_side;

    // Notes: the depth of each open note's group; whether the innermost is still to be numbered (its kind comes
    // after \footnote), and its mark. A \chftn outside a note is the reference mark of the note that follows;
    // it goes in once that note's kind and number are known.
    std::vector<size_t> m_notes;
    bool m_noteUnresolved = false;
    bool m_noteEndnote = false;
    bool m_noteNumbered = false;
    QString m_noteMark;
    bool m_markPending = false;
    bool m_markSide = false;
    FormatKey m_markKey{};
    int m_footnotes = 0;
    int m_endnotes = 0;
    int m_footnoteStart = 1;
    int m_endnoteStart = 1;
    NumberStyle m_footnoteStyle = NumberStyle::Arabic;
    NumberStyle m_endnoteStyle = NumberStyle::LowerRoman;
};

void Reader::openGroup()
{
    breakPendingLead();
    m_skip = 0;
    if (int(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_cur);
}

bool Reader::closeGroup()
{
    breakPendingLead();
    m_skip = 0;
    m_ignorableNext = false;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    if (m_stack.empty())
        return false;
    if (!m_notes.empty() && m_notes.back() == m_stack.size())
        closeNote();
    const Dest closing = m_cur.dest;
    const bool closingSide = m_cur.side;
    if (closing == Dest::FontTable) {
        // An entry that ends without its ';'. Skipped parts such as {\*\panose} close before the name.
        const auto f = m_fonts.find(m_fontEntry);
        if (f != m_fonts.end() && !f->nameDone && !f->name.trimmed().isEmpty()) {
            f->name = f->name.trimmed();
            f->nameDone = true;
        }
    }
    m_cur = m_stack.back();
    m_stack.pop_back();
    if (closing == Dest::FontTable && m_fontEntry >= 0 && m_cur.dest != Dest::FontTable)
        m_fontEntry = -1;
    if (closing == Dest::ColorTable && m_cur.dest != Dest::ColorTable && m_red + m_green + m_blue > -3
        && m_colors.size() < size_t(kMaxTableEntries)) {
        // A last entry without its ';'.
        m_colors.push_back(qRgb(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0)));
        m_red = m_green = m_blue = -1;
    }
    m_dirty = true;
    // A text box or note before any text of its paragraph goes in at once, ahead of that paragraph.
    if (closingSide && !m_cur.side && !m_side.empty() && m_paraEmpty && m_pendingTabs == 0 && !m_markPending)
        putSide();
    return true;
}

void Reader::skipBinary(long long count)
{
    // After the blank that ends \binN come N raw bytes; a file shorter than N just ends.
    const long long left = m_end - m_p;
    m_p += count < 0 ? 0 : count > left ? left : count;
}

// Skips to the end of the current group, which was already opened; tokens only matter for their braces
// and for \bin, whose data may hold braces.
void Reader::skipGroup()
{
    if (m_dirty)
        refresh();
    const CodePage &page = *m_page;
    int depth = 1;
    while (m_p < m_end) {
        const uchar c = *m_p++;
        if (page.lead[c] && m_p < m_end && page.pair(c, *m_p)) {
            ++m_p; // raw double-byte text: its trail may be a brace
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                --m_p; // let the main loop close the group
                return;
            }
        } else if (c == '\\' && m_p < m_end) {
            const uchar n = *m_p;
            if (!isAlpha(n)) {
                ++m_p;
                continue;
            }
            const uchar *word = m_p;
            while (m_p < m_end && isAlpha(*m_p))
                ++m_p;
            const bool bin = m_p - word == 3 && word[0] == 'b' && word[1] == 'i' && word[2] == 'n';
            bool negative = false;
            if (m_p < m_end && *m_p == '-') {
                negative = true;
                ++m_p;
            }
            long long value = 0;
            while (m_p < m_end && isDigit(*m_p)) {
                if (value < 1000000000000LL)
                    value = value * 10 + (*m_p - '0');
                ++m_p;
            }
            if (m_p < m_end && *m_p == ' ')
                ++m_p;
            if (bin && !negative)
                skipBinary(value);
        }
    }
}

void Reader::breakPendingLead()
{
    if (m_lead) {
        m_lead = 0;
        emitUnit(0xFFFD);
    }
}

void Reader::refresh()
{
    m_dirty = false;
    const CharState &ch = m_cur.ch;
    if (m_cur.dest == Dest::FontTable) {
        const auto it = m_fonts.constFind(m_fontEntry);
        m_page = it != m_fonts.cend() && it->page ? it->page : &codePage(m_ansiCpg);
        return;
    }
    const bool db = ch.mode == Mode::Dbch;
    int font = db && ch.dbFont >= 0 ? ch.dbFont : ch.font;
    if (font < 0)
        font = m_deff;
    const auto it = m_fonts.constFind(font);
    if (it == m_fonts.cend())
        font = -1;
    m_page = it != m_fonts.cend() && it->page ? it->page : &codePage(m_ansiCpg);

    const bool bold = db && ch.dbBold >= 0 ? ch.dbBold != 0 : ch.bold;
    const bool italic = db && ch.dbItalic >= 0 ? ch.dbItalic != 0 : ch.italic;
    int color = ch.color;
    if (color < 0 || size_t(color) >= m_colors.size() || qAlpha(m_colors[size_t(color)]) == 0)
        color = 0;
    m_key.font = font;
    m_key.size = db && ch.dbSize > 0 ? ch.dbSize : ch.size;
    m_key.color = color;
    m_key.offset = ch.offset;
    m_key.flags = quint32(bold) | quint32(italic) << 1 | quint32(ch.underline) << 2 | quint32(ch.strike) << 3
        | quint32(ch.protect) << 4 | quint32(ch.valign) << 5;
    m_hiddenNow = ch.hidden;
}

QTextCharFormat Reader::formatFor(const FormatKey &key)
{
    const auto found = m_formats.find(key);
    if (found != m_formats.end())
        return found->second;
    QTextCharFormat f;
    if (key.font >= 0) {
        const QString name = m_fonts.value(key.font).name;
        if (!name.isEmpty())
            f.setFontFamilies(QStringList{name});
    }
    f.setFontPointSize(key.size / 2.0);
    if (key.flags & 1)
        f.setFontWeight(QFont::Bold);
    if (key.flags & 2)
        f.setFontItalic(true);
    if (key.flags & 4)
        f.setFontUnderline(true);
    if (key.flags & 8)
        f.setFontStrikeOut(true);
    if (key.flags & 16)
        f.setProperty(ProtectedProperty, true);
    const quint32 valign = key.flags >> 5 & 3;
    if (valign == VSuper)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (valign == VSub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (key.offset != 0) {
        f.setProperty(OffsetTwipsProperty, key.offset);
        // Shown raised or lowered as the editor shows an offset it set itself: a percentage of the size.
        f.setBaselineOffset(100.0 * (key.offset / 20.0) / (key.size / 2.0));
    }
    if (key.color > 0)
        f.setForeground(QColor(m_colors[size_t(key.color)]));
    m_formats.emplace(key, f);
    return f;
}

void Reader::flushRun()
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        m_run.append(QChar(0xFFFD));
    }
    if (!m_run.isEmpty()) {
        putText(m_run, formatFor(m_runKey));
        m_run.clear();
    }
}

void Reader::putText(const QString &text, const QTextCharFormat &format)
{
    m_cursor.insertText(text, format);
    m_paraChars += text.size();
    m_blockChars += text.size();
    if (m_paraChars > kLongLine && m_blockChars > kLinePiece)
        cutLongParagraph();
}

// A paragraph too long to lay out quickly is held as a long line of plain text is: in blocks marked as going on
// with the line, which the file gets back as one paragraph. Each run keeps its format on both sides of a cut.
void Reader::cutLongParagraph()
{
    const QTextBlock block = m_cursor.block();
    const QString text = block.text();
    std::vector<qsizetype> cuts;
    qsizetype from = 0;
    while (text.size() - from > kLinePiece) {
        from = linePieceEnd(text, from, from + kLinePiece);
        cuts.push_back(from);
    }
    QTextCursor splitter(m_document);
    qsizetype position = block.position();
    for (const qsizetype cut : cuts) {
        splitter.setPosition(position + cut);
        QTextBlockFormat continued = block.blockFormat();
        continued.setProperty(ContinuedLineProperty, nextContinuedLineMark());
        splitter.insertBlock(continued);
        ++position; // past the break just put in
    }
    m_blockChars = text.size() - from;
}

void Reader::newParagraph(const QTextCharFormat &format)
{
    m_cursor.insertBlock(QTextBlockFormat(), format);
    m_paraChars = 0;
    m_blockChars = 0;
}

// Called before anything visible goes into the document: opens the paragraphs and cells that are due.
void Reader::openRun(const FormatKey &key)
{
    if (m_pendingPars > 0) {
        flushRun();
        const QTextCharFormat f = formatFor(key);
        for (; m_pendingPars > 0; --m_pendingPars)
            newParagraph(f);
        m_paraEmpty = true;
    }
    if (!m_haveRun || key != m_runKey) {
        flushRun();
        m_runKey = key;
        m_haveRun = true;
    }
    if (m_pendingTabs > 0) {
        m_run.append(QString(m_pendingTabs, u'\t'));
        m_pendingTabs = 0;
    }
    m_paraEmpty = false;
}

QString &Reader::sideTarget(const FormatKey &key)
{
    if (m_side.empty() || m_side.back().ends || m_side.back().key != key)
        m_side.push_back(SidePiece{QString(), key});
    return m_side.back().text;
}

// Where the next visible text of the current group goes, in the current format.
QString &Reader::textTarget()
{
    if (m_dirty)
        refresh();
    if (m_rootClosed && !m_textAfterRoot) {
        m_textAfterRoot = true;
        for (; m_parsAfterRoot > 0; --m_parsAfterRoot)
            endParagraph();
    }
    if (m_noteUnresolved)
        resolveNote();
    else if (m_markPending)
        settleMark();
    if (m_cur.side)
        return sideTarget(m_key);
    openRun(m_key);
    return m_run;
}

void Reader::appendToSink(char16_t c)
{
    if (m_cur.dest == Dest::FontTable) {
        auto it = m_fonts.find(m_fontEntry);
        if (it == m_fonts.end() || it->nameDone)
            return;
        if (c == ';') {
            it->name = it->name.trimmed();
            it->nameDone = true;
        } else if (it->name.size() < 256) {
            it->name.append(QChar(c));
        }
        return;
    }
    if (m_cur.dest != Dest::Text)
        return;
    if (m_dirty)
        refresh();
    // U+FFFC would stand for an object the document does not have.
    if (m_hiddenNow || c == 0 || c == QChar::ObjectReplacementCharacter)
        return;
    textTarget().append(QChar(c));
}

// One UTF-16 code unit of text; joins surrogate pairs and replaces halves that stand alone.
void Reader::emitUnit(char16_t c)
{
    if (QChar::isHighSurrogate(c)) {
        if (m_highSurrogate)
            appendToSink(0xFFFD);
        m_highSurrogate = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (!m_highSurrogate) {
            appendToSink(0xFFFD);
            return;
        }
        const char16_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (m_cur.dest == Dest::Text) {
            if (m_dirty)
                refresh();
            if (m_hiddenNow)
                return;
            QString &target = textTarget();
            target.append(QChar(high));
            target.append(QChar(c));
        }
        return;
    }
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendToSink(0xFFFD);
    }
    appendToSink(c);
}

void Reader::textChar(char16_t c)
{
    breakPendingLead();
    emitUnit(c);
}

// A byte of text in the current font's code page: \'hh, a raw 8-bit byte, or the trail of a double-byte pair.
void Reader::textByte(uchar b)
{
    if (m_cur.dest != Dest::Text && m_cur.dest != Dest::FontTable)
        return;
    if (m_dirty)
        refresh();
    const CodePage &page = *m_page;
    if (m_lead) {
        const uchar lead = m_lead;
        m_lead = 0;
        const char16_t c = page.pair(lead, b);
        if (c) {
            emitUnit(c);
            return;
        }
        emitUnit(0xFFFD);
        if (b >= 0x80 && !page.lead[b])
            return; // the pair was one bad character
    }
    if (page.lead[b]) {
        m_lead = b;
        return;
    }
    const char16_t c = page.single[b];
    if (c)
        emitUnit(c);
    else if (b != 0)
        emitUnit(0xFFFD);
}

// A raw lead byte takes the next byte as its trail, whatever it is: writers that put double-byte text in raw
// bytes do not escape a trail byte that is '\\', '{' or '}' (Big5's 許 is B3 5C).
bool Reader::rawPair(uchar lead)
{
    if (m_p >= m_end)
        return false;
    if (m_dirty)
        refresh();
    if (!m_page->lead[lead] || !m_page->pair(lead, *m_p))
        return false;
    const uchar trail = *m_p++;
    if (m_skip > 0) {
        m_skip = qMax(0, m_skip - 2);
        return true;
    }
    textByte(lead);
    textByte(trail);
    return true;
}

void Reader::rawByte(uchar b)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (b < 0x80 && !m_lead) {
        if (b == ';' && m_cur.dest == Dest::ColorTable) {
            // Beyond any real table, further entries are ignored.
            if (m_colors.size() < size_t(kMaxTableEntries)) {
                if (m_red + m_green + m_blue == -3)
                    m_colors.push_back(0); // automatic
                else
                    m_colors.push_back(qRgb(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0)));
            }
            m_red = m_green = m_blue = -1;
            return;
        }
        if (b == '\t') {
            emitUnit(u'\t');
            return;
        }
        if (b < 0x20)
            return;
        emitUnit(char16_t(b));
        return;
    }
    textByte(b);
}

void Reader::paragraph()
{
    breakPendingLead();
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendToSink(0xFFFD);
    }
    if (m_cur.dest != Dest::Text)
        return;
    if (m_dirty)
        refresh();
    if (m_noteUnresolved)
        resolveNote();
    else if (m_markPending)
        settleMark();
    if (m_cur.side) {
        endSideParagraph();
        return;
    }
    if (m_rootClosed && !m_textAfterRoot) {
        ++m_parsAfterRoot;
        return;
    }
    endParagraph();
    if (!m_side.empty())
        putSide();
}

void Reader::endParagraph()
{
    m_pendingTabs = 0;
    // A paragraph that ends empty keeps the formatting in force at its end, as the format of typing there.
    // The one just ended by text opens lazily, so that a final \par adds no paragraph.
    if (m_pendingPars > 0) {
        flushRun();
        newParagraph(formatFor(m_key));
    } else if (m_paraEmpty) {
        flushRun();
        m_cursor.setBlockCharFormat(formatFor(m_key));
    }
    m_pendingPars = 1;
}

// Empty paragraphs of a text box or note are left out: they are its layout, not its text.
void Reader::endSideParagraph()
{
    if (!m_side.empty() && !m_side.back().ends && !m_side.back().text.isEmpty())
        m_side.back().ends = true;
}

// The waiting text boxes and notes go in as paragraphs of their own after what the document holds so far.
void Reader::putSide()
{
    std::vector<SidePiece> pieces;
    pieces.swap(m_side);
    for (const SidePiece &piece : pieces) {
        if (!piece.text.isEmpty()) {
            openRun(piece.key);
            m_run.append(piece.text);
        }
        if (piece.ends || &piece == &pieces.back())
            endParagraph();
    }
}

void Reader::beginNote()
{
    if (m_noteUnresolved)
        resolveNote();
    m_notes.push_back(m_stack.size());
    m_noteUnresolved = true;
    m_noteEndnote = false;
    m_noteNumbered = false;
    m_noteMark.clear();
    m_cur.dest = Dest::Text;
    m_cur.side = true;
    m_dirty = true;
}

// The note's kind is known once its text begins: the mark that referred to it can go in, and the note opens
// with a bracket, so that a reader tells it from the text around it.
void Reader::resolveNote()
{
    m_noteUnresolved = false;
    if (m_markPending) {
        m_markPending = false;
        m_noteNumbered = true;
        m_noteMark = m_noteEndnote ? numberText(m_endnoteStart + m_endnotes++, m_endnoteStyle)
                                   : numberText(m_footnoteStart + m_footnotes++, m_footnoteStyle);
        putMark(m_noteMark);
    }
    if (m_dirty)
        refresh();
    sideTarget(level(m_key)).append(u'[');
}

void Reader::closeNote()
{
    if (m_noteUnresolved)
        resolveNote();
    if (m_dirty)
        refresh();
    sideTarget(level(m_side.empty() || m_side.back().ends ? m_key : m_side.back().key)).append(u']');
    m_side.back().ends = true;
    m_notes.pop_back();
    m_noteMark.clear();
}

// A reference mark that no note followed: shown as the next footnote's number.
void Reader::settleMark()
{
    m_markPending = false;
    putMark(numberText(m_footnoteStart + m_footnotes, m_footnoteStyle));
}

void Reader::putMark(const QString &mark)
{
    if (m_markSide) {
        sideTarget(m_markKey).append(mark);
    } else {
        openRun(m_markKey);
        m_run.append(mark);
    }
}

// \ftnnrlc, \aftnnar and the like: how footnotes (ftn) and endnotes (aftn) are numbered.
void Reader::noteNumbering(std::string_view word)
{
    NumberStyle *style = nullptr;
    if (word.substr(0, 4) == "ftnn")
        style = &m_footnoteStyle;
    else if (word.substr(0, 5) == "aftnn")
        style = &m_endnoteStyle;
    else
        return;
    const std::string_view kind = word.substr(style == &m_footnoteStyle ? 4 : 5);
    if (kind == "ar")
        *style = NumberStyle::Arabic;
    else if (kind == "alc")
        *style = NumberStyle::LowerAlpha;
    else if (kind == "auc")
        *style = NumberStyle::UpperAlpha;
    else if (kind == "rlc")
        *style = NumberStyle::LowerRoman;
    else if (kind == "ruc")
        *style = NumberStyle::UpperRoman;
}

void Reader::keyword(std::string_view word, bool hasParam, long long param)
{
    const auto &map = keywords();
    const auto it = map.find(word);
    const Kw kw = it == map.end() ? Kw::Unknown : it->second;
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;

    if (kw != Kw::U && kw != Kw::Bin)
        m_skip = 0;
    if (kw != Kw::U && kw != Kw::Uc && kw != Kw::Bin)
        breakPendingLead();

    const int n = clampInt(param, -2147483647, 2147483647);
    const bool on = !hasParam || param != 0;
    CharState &ch = m_cur.ch;

    if (ignorable && kw != Kw::Ud && kw != Kw::Fldrslt && kw != Kw::Drawing && kw != Kw::Shptxt && kw != Kw::Dptxbxtext
        && kw != Kw::Footnote) {
        // {\*\word ...}: a destination this reader does not know, or one whose text is not document text.
        if (kw == Kw::Fonttbl || kw == Kw::Colortbl) {
            // fall through to the normal handling
        } else {
            skipGroup();
            return;
        }
    }

    switch (kw) {
    case Kw::Unknown: noteNumbering(word); return;
    case Kw::Rtf:
    case Kw::Field:
    case Kw::Fldrslt: return;
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        m_ansiCpg = kw == Kw::Ansi ? 1252 : kw == Kw::Mac ? 10000 : kw == Kw::Pc ? 437 : 850;
        m_dirty = true;
        return;
    case Kw::Ansicpg:
        if (hasParam) {
            m_ansiCpg = codePage(n).number;
            m_dirty = true;
        }
        return;
    case Kw::Deff:
        m_deff = n;
        m_dirty = true;
        return;
    case Kw::Fonttbl:
        m_cur.dest = Dest::FontTable;
        m_fontEntry = -1;
        m_dirty = true;
        return;
    case Kw::Colortbl:
        m_cur.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Kw::SkipDest:
    case Kw::Alternative: skipGroup(); return;
    case Kw::Drawing:
    case Kw::Shptxt:
    case Kw::Dptxbxtext:
    case Kw::Footnote:
        // Groups deeper than the stack share their parent's state, which these must not change.
        if (m_overflow > 0) {
            skipGroup();
        } else if (kw == Kw::Drawing) {
            m_cur.dest = Dest::Drawing;
        } else if (kw == Kw::Footnote) {
            beginNote();
        } else {
            m_cur.dest = Dest::Text;
            m_cur.side = true;
            m_dirty = true;
        }
        return;
    case Kw::Ftnalt:
        if (m_noteUnresolved)
            m_noteEndnote = true;
        return;
    case Kw::Ftnstart:
    case Kw::Aftnstart: (kw == Kw::Ftnstart ? m_footnoteStart : m_endnoteStart) = clampInt(param, 0, 1000000); return;
    case Kw::Chftn:
        if (m_cur.dest != Dest::Text)
            return;
        if (m_dirty)
            refresh();
        if (m_hiddenNow)
            return;
        if (!m_notes.empty()) {
            if (m_noteUnresolved)
                resolveNote();
            if (!m_noteNumbered) {
                m_noteNumbered = true;
                m_noteMark = m_noteEndnote ? numberText(m_endnoteStart + m_endnotes++, m_endnoteStyle)
                                           : numberText(m_footnoteStart + m_footnotes++, m_footnoteStyle);
            }
            textTarget().append(m_noteMark);
        } else {
            if (m_markPending)
                settleMark();
            m_markPending = true;
            m_markSide = m_cur.side;
            m_markKey = m_key;
        }
        return;
    case Kw::Upr: m_cur.dest = Dest::Upr; return;
    case Kw::Ud:
        if (m_cur.dest == Dest::Upr)
            m_cur.dest = Dest::Text;
        else if (ignorable)
            skipGroup();
        return;
    case Kw::U: {
        m_skip = 0;
        breakPendingLead();
        const long long unit = param < 0 ? param + 65536 : param;
        emitUnit(unit >= 0 && unit <= 0xFFFF ? char16_t(unit) : char16_t(0xFFFD));
        m_skip = m_cur.uc;
        return;
    }
    case Kw::Uc: m_cur.uc = quint8(clampInt(param, 0, 255)); return;
    case Kw::Bin:
        if (hasParam && param > 0)
            skipBinary(param);
        return;
    default: break;
    }

    if (m_cur.dest == Dest::FontTable) {
        switch (kw) {
        case Kw::F: {
            // Real tables hold dozens of fonts; a file that defines more is not worth its memory.
            if (m_fonts.size() >= kMaxTableEntries && !m_fonts.contains(n)) {
                m_fontEntry = -1;
                return;
            }
            m_fontEntry = n;
            Font &font = m_fonts[n];
            font = Font();
            // A font that names no charset is in the document's code page (\ansicpg, \pc, \pca, \mac).
            font.page = &codePage(m_ansiCpg);
            m_dirty = true;
            return;
        }
        case Kw::Fcharset:
        case Kw::Cpg: {
            const auto f = m_fonts.find(m_fontEntry);
            if (f == m_fonts.end())
                return;
            if (kw == Kw::Fcharset)
                f->charset = n;
            else
                f->cpg = n;
            const int cp = f->cpg > 0 ? f->cpg : codePageForCharset(f->charset);
            f->page = &codePage(cp > 0 ? cp : m_ansiCpg);
            m_dirty = true;
            return;
        }
        default: return;
        }
    }
    if (m_cur.dest == Dest::ColorTable) {
        switch (kw) {
        case Kw::Red: m_red = clampInt(param, 0, 255); return;
        case Kw::Green: m_green = clampInt(param, 0, 255); return;
        case Kw::Blue: m_blue = clampInt(param, 0, 255); return;
        default: return;
        }
    }

    switch (kw) {
    case Kw::F:
        if (ch.mode == Mode::Dbch)
            ch.dbFont = n;
        else
            ch.font = n;
        break;
    case Kw::Fs: ch.size = hasParam && n > 0 ? clampInt(n, 2, kMaxSize) : kDefaultSize; break;
    case Kw::B: ch.bold = on; break;
    case Kw::I: ch.italic = on; break;
    case Kw::Ul: ch.underline = on; break;
    case Kw::Ulnone: ch.underline = false; break;
    case Kw::Strike:
    case Kw::Striked: ch.strike = on; break;
    case Kw::V: ch.hidden = on; break;
    case Kw::Protect: ch.protect = on; break;
    case Kw::Cf: ch.color = n; break;
    case Kw::Super: ch.valign = on ? VSuper : VNone; break;
    case Kw::Sub: ch.valign = on ? VSub : VNone; break;
    case Kw::Nosupersub: ch.valign = VNone; break;
    case Kw::Up: ch.offset = clampInt((hasParam ? param : 6) * 10, -kMaxOffset, kMaxOffset); break;
    case Kw::Dn: ch.offset = clampInt((hasParam ? param : 6) * -10, -kMaxOffset, kMaxOffset); break;
    case Kw::Plain: ch = CharState(); break;
    case Kw::Pard: return;
    case Kw::Loch: ch.mode = Mode::Loch; break;
    case Kw::Hich: ch.mode = Mode::Hich; break;
    case Kw::Dbch: ch.mode = Mode::Dbch; break;
    case Kw::Rtlch: ch.rtl = true; return;
    case Kw::Ltrch: ch.rtl = false; return;
    case Kw::Af:
        if (ch.mode == Mode::Dbch && !ch.rtl)
            ch.dbFont = n;
        break;
    case Kw::Afs:
        if (ch.mode == Mode::Dbch && !ch.rtl)
            ch.dbSize = hasParam && n > 0 ? clampInt(n, 2, kMaxSize) : kDefaultSize;
        break;
    case Kw::Ab:
        if (ch.mode == Mode::Dbch && !ch.rtl)
            ch.dbBold = on;
        break;
    case Kw::Ai:
        if (ch.mode == Mode::Dbch && !ch.rtl)
            ch.dbItalic = on;
        break;
    case Kw::Par: paragraph(); return;
    case Kw::Row: paragraph(); return;
    case Kw::Page:
    case Kw::Sect:
        if (m_cur.dest == Dest::Text && (m_cur.side || (m_pendingPars == 0 && !m_paraEmpty)))
            paragraph();
        return;
    case Kw::Cell:
        if (m_cur.dest == Dest::Text && m_cur.side)
            textTarget().append(u'\t');
        else if (m_cur.dest == Dest::Text)
            ++m_pendingTabs;
        return;
    case Kw::Line: textChar(QChar::LineSeparator); return;
    case Kw::Tab: textChar(u'\t'); return;
    case Kw::Emdash: textChar(0x2014); return;
    case Kw::Endash: textChar(0x2013); return;
    case Kw::Emspace: textChar(0x2003); return;
    case Kw::Enspace: textChar(0x2002); return;
    case Kw::Qmspace: textChar(0x2005); return;
    case Kw::Lquote: textChar(0x2018); return;
    case Kw::Rquote: textChar(0x2019); return;
    case Kw::Ldblquote: textChar(0x201C); return;
    case Kw::Rdblquote: textChar(0x201D); return;
    case Kw::Bullet: textChar(0x2022); return;
    case Kw::Zwj: textChar(0x200D); return;
    case Kw::Zwnj: textChar(0x200C); return;
    default: return;
    }
    m_dirty = true;
}

void Reader::controlWord()
{
    const uchar *start = m_p;
    while (m_p < m_end && isAlpha(*m_p))
        ++m_p;
    // Longer words are not RTF; keep the length bounded for the lookup and move on.
    const std::string_view word(reinterpret_cast<const char *>(start), size_t(qMin<qsizetype>(m_p - start, 32)));
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    while (m_p < m_end && isDigit(*m_p)) {
        hasParam = true;
        if (value < 1000000000000LL)
            value = value * 10 + (*m_p - '0');
        ++m_p;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    keyword(word, hasParam, negative ? -value : value);
}

void Reader::controlSymbol(uchar c)
{
    switch (c) {
    case '\'': {
        int hi = m_p < m_end ? hexValue(*m_p) : -1;
        if (hi < 0)
            return;
        ++m_p;
        const int lo = m_p < m_end ? hexValue(*m_p) : -1;
        int value = hi;
        if (lo >= 0) {
            ++m_p;
            value = hi * 16 + lo;
        }
        m_ignorableNext = false;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_cur.dest == Dest::ColorTable)
            return;
        textByte(uchar(value));
        return;
    }
    case '\\':
    case '{':
    case '}':
        m_ignorableNext = false;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_lead) {
            textByte(c); // the trail byte of a double-byte character, escaped
            return;
        }
        emitUnit(c);
        return;
    case '*': m_ignorableNext = true; return;
    default: break;
    }
    m_ignorableNext = false;
    m_skip = 0;
    breakPendingLead();
    switch (c) {
    case '~': emitUnit(0x00A0); return;
    case '-': emitUnit(0x00AD); return;
    case '_': emitUnit(0x2011); return;
    case '\r':
    case '\n': paragraph(); return;
    case '\t': emitUnit(u'\t'); return;
    default: return;
    }
}

Reader::~Reader()
{
    // A reading given up half way leaves the text read so far and the document's undo setting as it found it.
    if (m_started && !m_finished && m_document)
        m_document->setUndoRedoEnabled(m_undo);
}

void Reader::readSome(qsizetype bytes)
{
    if (m_finished || !m_document)
        return;
    if (m_started) {
        m_cursor.beginEditBlock();
    } else {
        m_started = true;
        m_document->setUndoRedoEnabled(false);
        m_cursor = QTextCursor(m_document);
        m_cursor.beginEditBlock();
        // Cleared inside the edit block, the document reports one change over all of itself, and an editor that
        // shows it lays it out a screenful at a time; cleared before, the new text is a change it lays out
        // whole.
        m_document->clear();
    }
    const uchar *stop = bytes >= m_end - m_p ? m_end : m_p + qMax<qsizetype>(bytes, 1);
    while (m_p < m_end && m_p < stop) {
        const uchar c = *m_p++;
        switch (c) {
        case '{': openGroup(); break;
        case '}':
            if (!closeGroup()) {
                // The root group is closed. What follows is read on: text that a stray '}' cut off is not lost,
                // and control words some writers add after the end (\pard\par) do no harm. Text after the last
                // close is damage.
                m_rootClosed = true;
                m_textAfterRoot = false;
                m_parsAfterRoot = 0;
                const uchar *q = m_p;
                while (q < m_end && (*q <= ' '))
                    ++q;
                if (q == m_end)
                    m_p = m_end;
            }
            break;
        case '\\':
            if (m_p >= m_end)
                break;
            if (isAlpha(*m_p))
                controlWord();
            else
                controlSymbol(*m_p++);
            break;
        case '\r':
        case '\n': break;
        default:
            m_ignorableNext = false;
            if (c < 0x80 && c >= 0x20 && !m_lead && m_skip == 0 && m_cur.dest == Dest::Text && !m_highSurrogate) {
                if (m_dirty)
                    refresh();
                if (m_hiddenNow)
                    break;
                // Plain ASCII: take the whole stretch at once.
                const uchar *s = m_p - 1;
                while (m_p < m_end && *m_p >= 0x20 && *m_p < 0x80 && *m_p != '\\' && *m_p != '{' && *m_p != '}')
                    ++m_p;
                textTarget().append(QLatin1String(reinterpret_cast<const char *>(s), m_p - s));
                break;
            }
            if (c >= 0x80 && !m_lead && rawPair(c))
                break;
            rawByte(c);
            break;
        }
    }
    if (m_p < m_end) {
        // The run of text still open goes in when it ends, as it would in a reading in one go: its format is
        // made from the tables as they are then. Pending paragraphs, a lead byte or a surrogate half carry over
        // to the next part as well. Only a paragraph long enough to be cut has its run go in now, so that the
        // editor lays it out a part at a time as well.
        if (!m_run.isEmpty() && m_paraChars + m_run.size() > kLongLine) {
            putText(m_run, formatFor(m_runKey));
            m_run.clear();
        }
        m_cursor.endEditBlock();
        return;
    }
    finish();
}

void Reader::finish()
{
    m_finished = true;
    m_damaged = !m_rootClosed || m_textAfterRoot || !m_stack.empty() || m_overflow > 0;
    breakPendingLead();
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendToSink(0xFFFD);
    }
    // A file cut short inside a note or a text box keeps what they held.
    if (m_markPending && m_notes.empty())
        settleMark();
    while (!m_notes.empty())
        closeNote();
    if (!m_side.empty()) {
        if (m_pendingPars == 0 && !m_paraEmpty)
            m_pendingPars = 1;
        m_pendingTabs = 0;
        putSide();
    }
    // The \par before the final '}' ends the last paragraph; it does not open another.
    if (m_pendingPars > 0)
        --m_pendingPars;
    if (m_pendingPars > 0) {
        if (m_dirty)
            refresh();
        openRun(m_key);
    }
    flushRun();
    m_cursor.endEditBlock();
    m_document->setUndoRedoEnabled(m_undo);
}

} // namespace

struct Reading::Impl
{
    Impl(const QByteArray &bytes, qsizetype start, QTextDocument *document)
        : reader(bytes, start, document)
    {
    }
    Reader reader;
};

Reading::Reading(const QByteArray &bytes, QTextDocument *document)
    : m_size(bytes.size())
{
    qsizetype start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < bytes.size()
        && (bytes.at(start) == ' ' || bytes.at(start) == '\r' || bytes.at(start) == '\n' || bytes.at(start) == '\t'))
        ++start;
    if (document && QByteArrayView(bytes).sliced(start).startsWith("{\\rtf"))
        m_impl = std::make_unique<Impl>(bytes, start, document);
}

Reading::~Reading() = default;

void Reading::readSome(qsizetype bytes)
{
    if (m_impl)
        m_impl->reader.readSome(bytes);
}

bool Reading::atEnd() const
{
    return !m_impl || m_impl->reader.atEnd();
}

qsizetype Reading::bytesRead() const
{
    return m_impl ? m_impl->reader.position() : m_size;
}

ReadResult Reading::result() const
{
    ReadResult result;
    result.isRtf = isRtf();
    result.damaged = m_impl && m_impl->reader.damaged();
    return result;
}

ReadResult readRtf(const QByteArray &bytes, QTextDocument *document)
{
    Reading reading(bytes, document);
    reading.readSome(bytes.size());
    return reading.result();
}

} // namespace rtf
