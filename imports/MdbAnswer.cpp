/*
 * Runs the helper program with its input on standard input and reads its answer from standard
 * output as frames. Each frame is one kind byte, a little-endian 32-bit field count, then each
 * field as a 32-bit length followed by that many UTF-8 bytes, or the NullField length for a field
 * without a value. next() calls parse() until a whole frame is buffered, waiting for more output
 * under a silence limit that restarts whenever output arrives. Error frames, malformed frames and
 * an answer cut short stop the reading with a message for the user; the destructor kills a helper
 * still running.
 */
#include "MdbAnswer.h"

#include "AccessSource.h"
#include "DbConnection.h"
#include "Failure.h"
#include "ImportsLog.h"
#include "mdb/MdbFrame.h"

#include <QElapsedTimer>
#include <QtEndian>

MdbAnswer::MdbAnswer(const QString& program, const QStringList& arguments, const QByteArray& input,
                     int silenceLimitMs)
    : m_silenceLimitMs(silenceLimitMs)
{
    // Only standard output carries the answer; the helper's error output is discarded rather than
    // buffered.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(program, arguments, QIODevice::ReadWrite);
    if (!m_process.waitForStarted(m_silenceLimitMs))
        AccessSource::refuse(
            QStringLiteral("Il programma di lettura '%1' non si avvia: %2").arg(program, m_process.errorString()));
    // The whole input is written, then the write channel is closed so the helper sees the end of
    // its input.
    m_process.write(input);
    m_process.closeWriteChannel();
}

MdbAnswer::~MdbAnswer()
{
    // When the reading stopped before the helper ended, it is killed and given up to one second to
    // finish.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void MdbAnswer::damaged()
{
    m_process.kill();
    AccessSource::refuse(QStringLiteral("Il file è danneggiato e non può essere letto."));
}

bool MdbAnswer::parse(char& kind, QStringList& fields)
{
    // A frame starts with 5 bytes, the kind and the count; fewer means the frame is not all here
    // yet.
    const qsizetype available = m_buffer.size() - m_pos;
    if (available < 5)
        return false;
    const char* data = m_buffer.constData() + m_pos;
    const quint32 count = qFromLittleEndian<quint32>(data + 1);
    // A count over the limit is judged damaged before any field is read, so a bad header cannot
    // make the loop run on.
    if (count > MdbFrame::MaxFields)
        damaged();
    qsizetype at = 5;
    fields.clear();
    for (quint32 i = 0; i < count; ++i) {
        // Returning false leaves m_pos where it was, so the partial frame is parsed again from its
        // start once more output has arrived.
        if (available - at < 4)
            return false;
        const quint32 length = qFromLittleEndian<quint32>(data + at);
        at += 4;
        // The NullField length gives a null QString, kept apart from an empty value, which has
        // length 0.
        if (length == MdbFrame::NullField) {
            fields << QString();
            continue;
        }
        if (length > MdbFrame::MaxFieldBytes)
            damaged();
        if (available - at < qsizetype(length))
            return false;
        fields << m_utf8.decode(QByteArrayView(data + at, qsizetype(length)));
        at += length;
    }
    // The kind and the new position are taken only once the whole frame has been read.
    kind = data[0];
    m_pos += at;
    // Drop what was read once it makes up most of the buffer.
    if (m_pos > (1 << 20) && m_pos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    return true;
}

char MdbAnswer::next(QStringList& fields)
{
    // After an End or Error frame, further calls read nothing and return End.
    if (m_ended)
        return MdbFrame::End;
    char kind = 0;
    QElapsedTimer silence;
    silence.start();
    while (!parse(kind, fields)) {
        // Once the helper has stopped, what it left in the pipe is taken. Nothing left with the
        // frame still incomplete means the answer was cut short.
        if (m_process.state() == QProcess::NotRunning) {
            const QByteArray rest = m_process.readAllStandardOutput();
            if (rest.isEmpty())
                damaged(); // ended (or crashed) before its answer was complete
            m_buffer += rest;
            continue;
        }
        // The silence counts from the last output read, not from the start of the call.
        const qint64 left = m_silenceLimitMs - silence.elapsed();
        if (left <= 0) {
            m_process.kill();
            AccessSource::refuse(QStringLiteral("La lettura non è terminata entro %1 secondi: il file è danneggiato.")
                                     .arg(m_silenceLimitMs / 1000));
        }
        // bytesAvailable catches output that is already buffered even when waitForReadyRead
        // reports none.
        if (m_process.waitForReadyRead(int(left)) || m_process.bytesAvailable() > 0) {
            m_buffer += m_process.readAllStandardOutput();
            silence.restart();
        }
    }
    switch (kind) {
    // An error frame's first field is a code. A wrong password becomes a Failure carrying the
    // database error number; every other code gets its own message, and an unknown one gets a
    // general message.
    case MdbFrame::Error: {
        m_ended = true;
        const QString code = fields.value(0);
        if (code == QLatin1String(MdbFrame::WrongPassword))
            throw Failure(DbConnection::ErrorNumber, QStringLiteral("Password del database non valida."));
        if (code == QLatin1String(MdbFrame::Encrypted))
            AccessSource::refuse(QStringLiteral("Il database è cifrato e non può essere letto."));
        if (code == QLatin1String(MdbFrame::NoTable))
            AccessSource::refuse(QStringLiteral("La tabella '%1' non esiste.").arg(fields.value(1)));
        AccessSource::refuse(QStringLiteral("Il file non è un database Access leggibile."));
    }
    // An End frame's first field, when there is one, is logged as the number of values that were
    // read as empty because they could not be converted.
    case MdbFrame::End:
        m_ended = true;
        if (!fields.isEmpty())
            qCWarning(CORVENA_IMPORTS) << "Access:" << fields.value(0)
                                       << "values could not be converted to text and are read as empty:"
                                       << m_process.arguments();
        return kind;
    case MdbFrame::Table:
    case MdbFrame::Columns:
    case MdbFrame::Row:
        return kind;
    // Any other kind byte means the answer is damaged.
    default:
        damaged();
    }
}
