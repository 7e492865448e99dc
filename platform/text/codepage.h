#pragma once

#include <QByteArray>
#include <QLocale>

// Files without a byte-order mark are in the computer's single-byte (ANSI) code page: the
// Windows code page that goes with the language of the process's locale. Each code page is
// a table of 256 UTF-16 code units, one per byte, built once and kept for the life of the
// process, so rows can keep single bytes and turn them into text when they are shown.

// The code page's name for a locale, e.g. "windows-1253" for Greek. Languages whose Windows
// code page takes two bytes for some characters (Chinese, Japanese, Korean) get
// "windows-1252", since a table maps single bytes only.
QByteArray ansiCodePageName(const QLocale &locale);

// The table of a code page by name, as the system's converter decodes each byte alone (a
// byte it turns into no code unit, or into more than one, maps to U+FFFD).
// Returns nullptr for a name the system's converters do not know.
const char16_t *codePageTable(const QByteArray &name);

// The table of the process's locale (QLocale::system()), never null.
const char16_t *ansiCodePage();
