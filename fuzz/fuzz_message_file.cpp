// The message file readers on a file they did not write: the editor's reading of
// the whole message, the mailing start's reading of subject, priority and
// attachments, and the sending window's reading of the body.
#include "FuzzSupport.h"

#include "Failure.h"
#include "MessageFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::home() + QStringLiteral("message.mss");
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    const MessageFile::Content content = MessageFile::readForEditor(path);
    for (const QString& attachment : content.attachments)
        MessageFile::missingAttachmentText(attachment);
    try {
        const MessageFile::Header header = MessageFile::readHeader(path);
        MessageFile::smtpPriority(header.priority);
        MessageFile::readBody(path);
    } catch (const Failure&) {
    }
    return 0;
}
