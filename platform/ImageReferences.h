#pragma once
#include <QList>
#include <QString>

// The image references of an HTML text as the SMTP control reads them: the values of
// the src and background attributes inside its tags, and the local files among them.
// The control sends each local file it finds as an inline part; the mailing uses the
// same reading to keep files that only a recipient's values name out of its messages.
namespace ImageReferences {
struct Reference {
    qsizetype valueStart;  // position of the value in the HTML, inside its quotes if quoted
    qsizetype valueLength;
    bool quoted;
    bool background; // a background attribute, otherwise src
    QString value;
};

// The src and background attributes inside the tags of the HTML, in document order.
// `broken` tells that one of them opens a quote that nothing closes: the search ends there.
QList<Reference> find(const QString& html, bool& broken);

// The local file a reference's value names, as an absolute path: an absolute path or a
// file: URL. Empty for remote, data and relative references.
QString localFile(const QString& value);
}
