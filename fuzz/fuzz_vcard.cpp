// The vCard reader on a file it did not write, card by card, each card then read
// by both contact imports.
#include "FuzzSupport.h"

#include "VCard.h"
#include "VCardContacts.h"
#include "VCardReader.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input = FuzzSupport::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    VCardReader reader(&buffer);
    VCard card;
    while (reader.readCard(card)) {
        VCardContacts::fromAddressBookCard(card);
        VCardContacts::fromOutlookCard(card);
        for (const VCardProperty& property : card.properties()) {
            property.text();
            property.components();
        }
        card = VCard();
    }
    return 0;
}
