#pragma once
#include "VCard.h"

#include <QByteArray>

class QIODevice;

// Reads vCards (versions 2.1, 3.0 and 4.0) one at a time from a device: folded
// lines, LF or CR LF, group prefixes, parameters in the bare 2.1 form and the
// TYPE= form, quoted-printable values with their charset. Only the properties
// that the imports read are kept; every other one, however large (PHOTO, KEY,
// SOUND), is passed over line by line without being held, and a kept value is
// held up to a bound far beyond any recipient column.
class VCardReader {
public:
    explicit VCardReader(QIODevice* device);

    // The next card; false at the end of the input.
    bool readCard(VCard& card);
    // Whether a card began anywhere in what was read so far.
    bool sawCard() const { return m_sawCard; }

private:
    bool nextPhysicalLine(QByteArray& line);
    bool peekPhysicalLine(QByteArray*& line);
    bool readLogicalLine(QByteArray& line, bool& kept);

    QIODevice* m_device;
    QByteArray m_pending;
    bool m_hasPending = false;
    bool m_atStart = true;
    bool m_sawCard = false;
    bool m_version21 = false;
};
