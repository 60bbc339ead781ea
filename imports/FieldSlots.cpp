/*
 * Gives the captions of the slot labels and puts source values into a recipient's texts, cut to
 * each slot's length.
 */
#include "FieldSlots.h"

QString FieldSlots::labelCaption(int label)
{
    static const std::array<const char*, Count> captions = {
        "Ragione Sociale:", "Nome:", "Email:", "P.Iva o Cod.Fis.:", "Indirizzo:", "CAP:", "Località:",
        "Provincia:", "Telefono:", "Fax:", "Campo 1:", "Campo 2:", "Campo 3:", "Campo 4:", "Campo 5:",
        "Campo 6:", "Campo 7:", "Campo 8:", "Campo 9:"};
    // An index outside 0..Count-1 gives a null QString.
    return label >= 0 && label < Count ? QString::fromUtf8(captions[size_t(label)]) : QString();
}

void FieldSlots::put(Texts& texts, int slot, const QString& value)
{
    const Slot& s = All[size_t(slot)];
    // The text is stored at the slot's recipient field and not at the slot's own index.
    texts[size_t(s.field)] = slot == Email ? value : value.left(s.length);
}
