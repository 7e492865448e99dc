#pragma once

#include <QString>

// Reads a decimal integer the way the platform's conversion does: leading spaces (the space
// character only) are skipped, one sign may precede the digits, and nothing may follow them.
// A text that is no such number, or lies outside the 32-bit range, throws ConversionError
// "'<text>' is not a valid integer value".
int strToInt(const QString &text);
