#pragma once
#include "Base64File.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>

// The bodies of one message as they are sent, and the local images that travel in it.
// The HTML's local image references (src and background attributes of its tags naming
// a file: URL or an absolute path) become cid: references to inline parts; remote, data:
// and relative references stay as they are.
class PreparedBodies {
public:
    struct Image {
        QString path;      // the local file, as found
        QSharedPointer<Base64File> file; // open since its check: its content is read as it is sent
        QString mimeType;  // from its content
        QByteArray contentId; // without the angle brackets
    };

    // `hostName` goes on the right of every content ID. Returns false with a description
    // when a local image cannot be read. An image reference whose quote is never closed
    // ends the preparation: the HTML is then sent as it was written, without inline images.
    bool prepare(int format, const QString& bodyTxt, const QString& bodyHtml, const QString& hostName);

    QString text;
    QString html;
    QList<Image> sourceImages;
    QList<Image> backgroundImages;
    QString failure;
    qsizetype inlineImageCount() const { return sourceImages.size() + backgroundImages.size(); }
};
