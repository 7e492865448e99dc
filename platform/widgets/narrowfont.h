#pragma once

#include <QFont>

#include <functional>

class QComboBox;
class QFontMetrics;

// Fitting text into a control of fixed width: the font keeps its height and is narrowed
// (its stretch lowered) until the widest text fits the room, down to a stretch that is
// still readable; where the text fits, the font is left as it is.
QFont narrowedToFit(QFont font, int room,
                    const std::function<int(const QFontMetrics &)> &widestText);

// A closed drop-down list at its given width shows its longest item whole: its font is the
// parent's, narrowed to fit the box's text field.
void fitItemsToWidth(QComboBox *box);
