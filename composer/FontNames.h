#pragma once
#include <QStringList>

// The font names the editor offers: the names its documents can use.
namespace FontNames {
// Each family of the list once, by its plain name, sorted without regard to
// case, without an empty name. The font database names a family that more than
// one foundry supplies once per foundry, as "C059 [urw]"; a document naming the
// font that way matches none, so the foundry is left out.
QStringList plain(const QStringList& families);
}
