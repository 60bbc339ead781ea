#pragma once
#include "Base64File.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>

// The message of one send, built before connecting: the pieces that go out after the
// server's 354, in order, each whole lines ending with CR LF (not yet dot-stuffed), with
// the amount each adds to the progress when it is sent; or the Base64 lines of a file,
// read and encoded while they are sent, which add 57 for each whole line.
struct MailMessage {
    struct Piece {
        QByteArray bytes;
        qint64 progress = 0;
        // A file part: the file as it was checked, open since then.
        QSharedPointer<Base64File> file;
    };
    QList<Piece> pieces;
    // The progress amounts of all pieces, with each file part counted by its file's bytes.
    qint64 estimate = 0;
};
