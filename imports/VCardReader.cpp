/*
 * Turns the bytes of a vCard device into cards in three layers: physical lines read in bounded
 * chunks with one line held ahead, logical lines joined from folded and quoted-printable
 * continuations, and properties parsed only for the names the imports use. readCard follows
 * BEGIN/END nesting so that only properties directly inside the outermost card are added, and the
 * VERSION seen there decides how later folded lines are joined. Lines of other properties are
 * consumed but never stored.
 */
#include "VCardReader.h"

#include "TextFile.h"

#include <QIODevice>
#include <QStringDecoder>

namespace {
// Bound of one kept property: well beyond the longest recipient column, so a
// longer value is still longer than any column once held.
constexpr qsizetype kMaxKept = 64 * 1024;
constexpr qsizetype kChunk = 4096;

const QList<QByteArray>& keptNames()
{
    // A name outside this list is dropped in readLogicalLine before its continuation lines are
    // gathered.
    static const QList<QByteArray> names{"BEGIN", "END", "VERSION", "FN", "N", "ORG", "EMAIL", "ADR", "LABEL", "TEL"};
    return names;
}

// The property name of a line: the text before the first ";" or ":", without
// its group prefix ("item1."), upper case.
QByteArray nameOf(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line.at(end) != ';' && line.at(end) != ':')
        ++end;
    // "item1.EMAIL;TYPE=WORK" gives "ITEM1.EMAIL" here, and the part after the last dot, "EMAIL",
    // is returned.
    QByteArray name = line.left(end).trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.mid(dot + 1);
}

bool isQuotedPrintable(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    // Only the text before the first colon is searched, so the bare 2.1 parameter or
    // ENCODING=QUOTED-PRINTABLE matches, while a value holding those words does not.
    return (colon < 0 ? line : line.left(colon)).toUpper().contains("QUOTED-PRINTABLE");
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // An "=" is decoded only when two more bytes follow and both are hex digits; otherwise it
        // is copied as it is, so "=ZZ" or a final "=4" stays literal.
        if (c == '=' && i + 2 < bytes.size()) {
            const int high = hexValue(bytes.at(i + 1));
            const int low = hexValue(bytes.at(i + 2));
            if (high >= 0 && low >= 0) {
                out.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString decodeText(const QByteArray& bytes, const QByteArray& charset)
{
    if (!charset.isEmpty()) {
        // An unknown charset name, or bytes that do not decode in it, fall back to
        // TextFile::decode.
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            const QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return TextFile::decode(bytes);
}

// Splits at a separator that is not inside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray& text, char separator)
{
    QList<QByteArray> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '"')
            quoted = !quoted;
        else if (text.at(i) == separator && !quoted) {
            parts.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.mid(start));
    return parts;
}

QByteArray unquote(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

bool parseProperty(const QByteArray& line, VCardProperty& property)
{
    qsizetype colon = -1;
    bool quoted = false;
    // The first colon outside double quotes ends the name and parameters, so a quoted parameter
    // value may hold a colon.
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted)
            colon = i;
    }
    if (colon < 0)
        return false;
    const QList<QByteArray> head = splitOutsideQuotes(line.left(colon), ';');
    property.name = QString::fromLatin1(nameOf(head.first()));
    bool qp = false;
    QByteArray charset;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray parameter = head.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        const QByteArray key = (equals < 0 ? parameter : parameter.left(equals)).trimmed().toUpper();
        const QByteArray value = equals < 0 ? QByteArray() : unquote(parameter.mid(equals + 1));
        // A bare parameter, as in "TEL;WORK;VOICE:", is a type unless it names the encoding; keys
        // are already upper case here.
        if (equals < 0) {
            if (key == "QUOTED-PRINTABLE")
                qp = true;
            else if (!key.isEmpty())
                property.types.append(QString::fromLatin1(key));
        } else if (key == "TYPE") {
            for (const QByteArray& type : splitOutsideQuotes(value, ','))
                if (!unquote(type).isEmpty())
                    property.types.append(QString::fromLatin1(unquote(type).toUpper()));
        } else if (key == "PREF") {
            bool ok = false;
            const int pref = value.toInt(&ok);
            if (ok && pref >= 1 && pref <= 100)
                property.preference = pref;
        } else if (key == "ENCODING") {
            qp = value.toUpper() == "QUOTED-PRINTABLE";
        } else if (key == "CHARSET") {
            charset = value;
        }
    }
    // Example: "EMAIL;TYPE=INTERNET,PREF:..." has no PREF number but carries the type PREF, so its
    // preference becomes 1.
    if (property.preference == 0 && property.types.contains(QStringLiteral("PREF")))
        property.preference = 1;
    QByteArray value = line.mid(colon + 1);
    if (qp)
        value = decodeQuotedPrintable(value);
    property.value = decodeText(value, charset);
    return true;
}
}

VCardReader::VCardReader(QIODevice* device)
    : m_device(device)
{
}

bool VCardReader::nextPhysicalLine(QByteArray& line)
{
    if (m_hasPending) {
        line = m_pending;
        m_hasPending = false;
        return true;
    }
    line.clear();
    bool any = false;
    for (;;) {
        // readLine takes at most kChunk - 1 bytes, so a longer line needs several passes; bytes
        // past kMaxKept are read and dropped, which leaves the device at the next line.
        char buffer[kChunk];
        const qint64 n = m_device->readLine(buffer, sizeof buffer);
        if (n <= 0)
            break;
        any = true;
        const bool ended = buffer[n - 1] == '\n';
        if (line.size() < kMaxKept)
            line.append(buffer, qsizetype(std::min<qint64>(n, kMaxKept - line.size())));
        if (ended)
            break;
    }
    // Every trailing CR and LF is removed, so LF and CR LF endings give the same line.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The UTF-8 byte-order mark is removed only from the first line of the device.
    if (m_atStart && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    m_atStart = false;
    return any;
}

bool VCardReader::peekPhysicalLine(QByteArray*& line)
{
    if (!m_hasPending) {
        if (!nextPhysicalLine(m_pending))
            return false;
        m_hasPending = true;
    }
    line = &m_pending;
    return true;
}

bool VCardReader::readLogicalLine(QByteArray& line, bool& kept)
{
    do {
        if (!nextPhysicalLine(line))
            return false;
    } while (line.trimmed().isEmpty());
    kept = keptNames().contains(nameOf(line));
    const bool qp = isQuotedPrintable(line);
    // The soft break is judged before a dropped line is cleared, so a dropped quoted-printable
    // value still consumes all its continuation lines.
    bool softBreak = qp && line.endsWith('=');
    if (!kept)
        line.clear();
    QByteArray* next = nullptr;
    while (peekPhysicalLine(next)) {
        const bool folded = !next->isEmpty() && (next->at(0) == ' ' || next->at(0) == '\t');
        // A line that neither starts with a space or tab nor follows a soft break begins the next
        // property and stays pending.
        if (!folded && !softBreak)
            break;
        QByteArray part;
        nextPhysicalLine(part);
        // After a soft line break the value goes on with the next line as it
        // stands, a leading space included.
        if (softBreak) {
            if (kept)
                line.chop(1);
        } else if (!m_version21) {
            part.remove(0, 1);
        }
        softBreak = qp && part.endsWith('=');
        if (kept && line.size() < kMaxKept)
            line.append(part.left(kMaxKept - line.size()));
    }
    return true;
}

bool VCardReader::readCard(VCard& card)
{
    card = VCard();
    int depth = 0;
    QByteArray line;
    bool kept = false;
    while (readLogicalLine(line, kept)) {
        if (!kept)
            continue;
        VCardProperty property;
        if (!parseProperty(line, property))
            continue;
        // A BEGIN:VCARD inside a card only deepens the nesting; the inner card's properties lie at
        // depth 2 and are not added.
        const bool isCard = property.value.trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0;
        if (property.name == u"BEGIN" && isCard) {
            if (depth++ == 0) {
                m_sawCard = true;
                // The version is reset at each card, so a 2.1 card does not change how a following
                // card is unfolded.
                m_version21 = false;
            }
        } else if (property.name == u"END" && isCard && depth > 0) {
            if (--depth == 0)
                return true;
        } else if (depth == 1) {
            if (property.name == u"VERSION")
                m_version21 = property.value.trimmed() == u"2.1";
            card.add(property);
        }
    }
    // Input that ends inside a card still returns that card with what it holds; the next call then
    // returns false.
    return depth > 0;
}
