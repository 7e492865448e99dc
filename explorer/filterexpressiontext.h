#pragma once

#include <QChar>
#include <QString>

// What the filter box does with its text, apart from the window.

// Whether a key press in the box applies the filter: Enter (character 13) always, any
// other key only with "Auto search" ticked and more than two code units in the box before
// the key takes effect.
bool filterKeyApplies(QChar key, bool autoSearch, const QString &textBeforeKey);

// The table's filter expression for the box's text: every word must occur in key, value
// or user, in any letter case; a final sigma, an accented small vowel or a "%" in a word
// stands for any run of characters. The text without words gives "(1=1)".
QString filterExpressionFor(const QString &boxText);
