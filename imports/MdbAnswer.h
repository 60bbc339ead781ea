#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>

// One answer of the helper program corvena-mdb, frame by frame (MdbFrame.h), read
// without yielding to the event loop. The process is stopped when the reading
// ends early; an error frame, a malformed frame, a crash, an answer cut short and
// a silence longer than the limit are thrown as Failure worded for the user. Values
// that the helper could not convert to text (read as empty) are logged.
class MdbAnswer {
public:
    MdbAnswer(const QString& program, const QStringList& arguments, const QByteArray& input, int silenceLimitMs);
    ~MdbAnswer();
    MdbAnswer(const MdbAnswer&) = delete;
    MdbAnswer& operator=(const MdbAnswer&) = delete;

    // The next frame's kind and fields (a null QString for a field without a
    // value); the End frame's kind after the last one.
    char next(QStringList& fields);

private:
    bool parse(char& kind, QStringList& fields);
    [[noreturn]] void damaged();

    QProcess m_process;
    // Keeps a leading U+FEFF of a name or a value: it is text there.
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_silenceLimitMs;
    bool m_ended = false;
};
