#include "PreparedBodies.h"

#include "Base64File.h"
#include "ImageReferences.h"

#include <QFileInfo>
#include <QMimeDatabase>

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
    const QList<ImageReferences::Reference> references = ImageReferences::find(bodyHtml, broken);
    // An image reference whose quote is never closed ends the preparation: the HTML goes
    // as it was written, without inline images.
    if (broken)
        return true;
    QString out;
    out.reserve(bodyHtml.size());
    qsizetype copied = 0;
    const QMimeDatabase mimeTypes;
    for (const ImageReferences::Reference& ref : references) {
        const QString key = ImageReferences::localFile(ref.value);
        if (key.isEmpty())
            continue;
        const QFileInfo info(key);
        if (info.exists() && !info.isFile())
            continue; // a folder or a device is no image
        QList<Image>& list = ref.background ? backgroundImages : sourceImages;
        // The same file named twice is one part; names that differ only in case are distinct files.
        qsizetype index = -1;
        for (qsizetype k = 0; k < list.size(); ++k)
            if (list[k].path == key)
                index = k;
        if (index < 0) {
            Image image;
            image.path = key;
            image.file = QSharedPointer<Base64File>::create(key);
            if (!image.file->check()) {
                failure = QStringLiteral("Cannot read the image %1: %2").arg(key, image.file->failure());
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
