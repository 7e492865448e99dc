#pragma once

#include <QString>
#include <QStringView>
#include <span>

// Changing the case of every script, one UTF-16 code unit for one (so lengths never change):
// the table's lower() and the filter box's text use the same folding; case-blind counts and
// file-name masks compare upper-cased units.
namespace textfold {

// 65536 entries: a code unit -> its small form (QChar::toLower), built once.
const char16_t *unitTable();
inline char16_t lower(char16_t unit) { return unitTable()[unit]; }
QString lower(QStringView text);
// Every code unit in its capital form (QChar::toUpper).
QString upper(QStringView text);

// The units whose small form is `unit` (itself included when it is small); at most a few.
std::span<const char16_t> unitsLoweringTo(char16_t unit);

// What a capital of the basic Greek block (U+0386..U+03AB) stands for in a search, where
// capitals are mostly written without accents: the small letters it may have been written
// as. Σ stands for σ and ς; a vowel, with or without its tonos, for the small vowel with or
// without tonos or dialytika (Ϊ and Ϋ for the forms with dialytika only); any other capital
// for its small form. Empty for every other unit.
std::span<const char16_t> greekCapitalReadings(char16_t unit);

// 256 entries: a byte of an 8-bit text -> the small form of the unit it stands for.
// `byteMap` is a static byte -> unit table; the result lives as long as the program.
const char16_t *byteTable(const char16_t *byteMap);

} // namespace textfold
