#pragma once

#include <QString>
#include <QStringList>

// Splits `text` into lines ending at CR LF, a lone CR or a lone LF. A line break at the
// very end starts no further line; an empty line inside is a line.
QStringList splitLines(const QString &text);
