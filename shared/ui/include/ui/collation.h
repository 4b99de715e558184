// The order of sorted lists (the sorted combo box, the file list box): alphabetical by the Turkish
// alphabet, letter case disregarded, so "ı" and "i" are letters of their own and "Ç" sorts
// after "C". Texts equal but for case keep the order of a plain comparison, so sorting is total.
#pragma once

#include <QString>

namespace ui {

// True when a sorts before b.
bool textLess(const QString& a, const QString& b);

}  // namespace ui
