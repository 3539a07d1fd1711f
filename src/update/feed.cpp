/*
 * Byte-level text helpers for fetched pages. They cut at a zero byte, split at a marker, take the
 * text between two markers and decode bytes for display as GB18030. Marker search steps over a
 * byte of 0x80 or more together with the one after it, so a marker is never matched from the
 * second byte of a double-byte character.
 */
#include "feed.h"

#include "common/bytes.h"

#include <QStringDecoder>

namespace update {

namespace {

bool matchesAt(const QByteArray &text, qsizetype at, const QByteArray &marker)
{
    return text.size() - at >= marker.size() && std::equal(marker.cbegin(), marker.cend(), text.cbegin() + at);
}

qsizetype characterLength(const QByteArray &text, qsizetype at)
{
    // For the bytes C0 41, the scan moves from 0 to 2, so the 41 is never tried as a marker start.
    return static_cast<unsigned char>(text.at(at)) >= 0x80 ? 2 : 1;
}

// Position of the first marker at or after from, on a character boundary; -1 when there is none.
qsizetype findMarker(const QByteArray &text, const QByteArray &marker, qsizetype from)
{
    if (marker.isEmpty())
        return -1;
    for (qsizetype i = from; i < text.size(); i += characterLength(text, i)) {
        if (matchesAt(text, i, marker))
            return i;
    }
    return -1;
}

} // namespace

QByteArray pageText(const QByteArray &bytes)
{
    return common::upToFirstZero(bytes).toByteArray();
}

QList<QByteArray> splitText(const QByteArray &text, const QByteArray &marker, int limit)
{
    QList<QByteArray> pieces;
    if (text.isEmpty())
        return pieces;
    if (marker.isEmpty()) {
        pieces.append(text);
        return pieces;
    }
    qsizetype cut = 0;
    qsizetype at = findMarker(text, marker, 0);
    while (at >= 0) {
        // Adjacent markers give an empty piece.
        pieces.append(text.mid(cut, at - cut));
        // With limit 2, "a|b|c" split at "|" gives "a" and "b"; the rest after the second marker
        // is dropped.
        if (limit > 0 && pieces.size() >= limit)
            return pieces;
        cut = at + marker.size();
        at = findMarker(text, marker, cut);
    }
    // A trailing marker adds no empty last piece: "a|" gives just "a".
    if (cut < text.size())
        pieces.append(text.mid(cut));
    return pieces;
}

VersionFeed splitFeed(const QByteArray &text)
{
    return splitText(text, FeedMarker, FeedPieceLimit);
}

QByteArray downloadAddress(const VersionFeed &feed)
{
    // The download address is piece 3, so a shorter feed has none.
    if (feed.size() < 4)
        return {};
    QByteArray address = feed.at(3);
    // Turns the HTML escape &amp; back into a plain &.
    return address.replace(QByteArrayLiteral("&amp;"), QByteArrayLiteral("&"));
}

QByteArray textBetween(const QByteArray &text, const QByteArray &start, const QByteArray &end)
{
    // An empty start means from the beginning. An empty end never matches, so the result is then
    // empty.
    const qsizetype begin = start.isEmpty() ? 0 : findMarker(text, start, 0);
    if (begin < 0)
        return {};
    const qsizetype from = begin + start.size();
    const qsizetype stop = findMarker(text, end, from);
    if (stop < 0)
        return {};
    return text.mid(from, stop - from);
}

QString displayText(const QByteArray &gbk)
{
    QStringDecoder decoder("GB18030");
    // Without a GB18030 codec the bytes are shown as Latin-1.
    if (!decoder.isValid())
        return QString::fromLatin1(gbk);
    return decoder.decode(gbk);
}

} // namespace update
