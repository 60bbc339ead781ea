// The message file readers on a file they did not write: the editor's reading of
// the whole message, and the sending window's, at its pick and at the start.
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
    MessageFile::readForSending(path, MessageFile::Unmarked::Read);
    try {
        const MessageFile::Content sent = MessageFile::readForSending(path, MessageFile::Unmarked::Refused);
        MessageFile::smtpPriority(sent.priority);
    } catch (const Failure&) {
    }
    return 0;
}
