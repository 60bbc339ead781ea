#include "ImageReferences.h"

#include <QFileInfo>
#include <QUrl>

QList<ImageReferences::Reference> ImageReferences::find(const QString& html, bool& broken)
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
            const bool quoted = j < n && (html.at(j) == u'"' || html.at(j) == u'\'');
            if (quoted) {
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
                refs.append({start, end - start, quoted, name == u"background", html.mid(start, end - start)});
        }
    }
    return refs;
}

QString ImageReferences::localFile(const QString& value)
{
    const QString text = QString(value.trimmed()).replace(QLatin1String("&amp;"), QLatin1String("&"));
    QString path;
    if (text.startsWith(u"file:", Qt::CaseInsensitive)) {
        const QUrl url(text);
        if (url.isLocalFile())
            path = url.toLocalFile();
    } else if (text.startsWith(u'/') && !text.startsWith(u"//")) {
        // "//host/path" is a network-path reference: a remote image like any other.
        path = text;
    }
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}
