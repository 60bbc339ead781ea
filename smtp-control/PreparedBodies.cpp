#include "PreparedBodies.h"

#include "Base64File.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

namespace {
struct Reference {
    qsizetype valueStart; // position of the value in the HTML
    qsizetype valueLength;
    bool background;
    QString value;
};

// The src and background attributes inside the tags of the HTML, in document order.
// `broken` tells that one of them opens a quote that nothing closes: the search ends there.
QList<Reference> findReferences(const QString& html, bool& broken)
{
    broken = false;
    QList<Reference> refs;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        ++i;
        if (i < n && (html.at(i) == u'!' || html.at(i) == u'/' || html.at(i) == u'?')) {
            // Comments, declarations and end tags carry no references.
            if (html.mid(i, 3) == u"!--") {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i);
                i = end < 0 ? n : end + 3;
            }
            continue;
        }
        // Tag name.
        while (i < n && !html.at(i).isSpace() && html.at(i) != u'>' && html.at(i) != u'/')
            ++i;
        // Attributes up to the end of the tag.
        while (i < n && html.at(i) != u'>') {
            if (html.at(i).isSpace() || html.at(i) == u'/') {
                ++i;
                continue;
            }
            const qsizetype nameStart = i;
            while (i < n && !html.at(i).isSpace() && html.at(i) != u'=' && html.at(i) != u'>')
                ++i;
            const QString name = html.mid(nameStart, i - nameStart).toLower();
            qsizetype j = i;
            while (j < n && html.at(j).isSpace())
                ++j;
            if (j >= n || html.at(j) != u'=')
                continue;
            ++j;
            while (j < n && html.at(j).isSpace())
                ++j;
            qsizetype start = j;
            qsizetype end;
            const bool image = name == u"src" || name == u"background";
            if (j < n && (html.at(j) == u'"' || html.at(j) == u'\'')) {
                start = j + 1;
                end = html.indexOf(html.at(j), start);
                if (end < 0) {
                    broken = image;
                    return refs;
                }
                i = end + 1;
            } else {
                end = j;
                while (end < n && !html.at(end).isSpace() && html.at(end) != u'>')
                    ++end;
                i = end;
            }
            if (image)
                refs.append({start, end - start, name == u"background", html.mid(start, end - start)});
        }
    }
    return refs;
}

QString decodeEntities(QString v)
{
    return v.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The local file a reference names, or an empty text for remote, data and relative ones.
QString localPath(const QString& rawValue)
{
    const QString value = decodeEntities(rawValue.trimmed());
    if (value.startsWith(u"file:", Qt::CaseInsensitive)) {
        const QUrl url(value);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    // "//host/path" is a network-path reference: a remote image like any other.
    return value.startsWith(u'/') && !value.startsWith(u"//") ? value : QString();
}
}

bool PreparedBodies::prepare(int format, const QString& bodyTxt, const QString& bodyHtml, const QString& hostName)
{
    text = bodyTxt;
    html = bodyHtml;
    failure.clear();
    if (format == 0)
        return true;
    sourceImages.clear();
    backgroundImages.clear();

    bool broken = false;
    const QList<Reference> references = findReferences(bodyHtml, broken);
    // An image reference whose quote is never closed ends the preparation: the HTML goes
    // as it was written, without inline images.
    if (broken)
        return true;
    QString out;
    out.reserve(bodyHtml.size());
    qsizetype copied = 0;
    const QMimeDatabase mimeTypes;
    for (const Reference& ref : references) {
        const QString path = localPath(ref.value);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            continue; // a folder or a device is no image
        QList<Image>& list = ref.background ? backgroundImages : sourceImages;
        // The same file named twice is one part; names that differ only in case are distinct files.
        const QString key = info.absoluteFilePath();
        qsizetype index = -1;
        for (qsizetype k = 0; k < list.size(); ++k)
            if (list[k].path == key)
                index = k;
        if (index < 0) {
            Image image;
            image.path = key;
            QString reason;
            if (!Base64File::check(key, image.size, reason)) {
                failure = QStringLiteral("Cannot read the image %1: %2").arg(key, reason);
                return false;
            }
            image.mimeType = mimeTypes.mimeTypeForFile(key, QMimeDatabase::MatchContent).name();
            if (!image.mimeType.startsWith(u"image/"))
                continue; // not an image: the reference stays as it is
            image.contentId = QByteArray("00") + (ref.background ? "Back" : "") + QByteArray::number(list.size() + 1) +
                              '@' + hostName.toUtf8();
            list.append(image);
            index = list.size() - 1;
        }
        out += QStringView(bodyHtml).mid(copied, ref.valueStart - copied);
        out += QStringLiteral("cid:") + QString::fromUtf8(list[index].contentId);
        copied = ref.valueStart + ref.valueLength;
    }
    out += QStringView(bodyHtml).mid(copied);

    // The five lower-case accented vowels of Italian travel as HTML entities.
    static const std::pair<char16_t, const char*> entities[] = {
        {u'\u00E0', "&agrave;"}, {u'\u00E8', "&egrave;"}, {u'\u00EC', "&igrave;"},
        {u'\u00F2', "&ograve;"}, {u'\u00F9', "&ugrave;"}};
    for (const auto& [c, entity] : entities)
        out.replace(QChar(c), QLatin1String(entity));
    html = out;
    return true;
}
