#pragma once

#include "availablememory.h"
#include "formatsettings.h"
#include "logdatetime.h"
#include "logtext.h"

#include <QString>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

// One log file read whole: its text kept once, and one row per line in the file's order.
struct LogFileContents {
  std::shared_ptr<const LogText> text; // null when the file could not be read
  std::vector<LogRow> rows;
  // Why reading stopped, if it did: a FileOpenError "Cannot open file "<path>". <reason>"
  // when the file could not be opened or read (no rows), or the ConversionError of the
  // first line whose time cannot be read (the rows are the lines before it).
  std::exception_ptr error;
};

// How to read: the part of the file, the pieces it is read in, and the memory it may take.
struct LogReadOptions {
  // The lines that start in [from, to) of the file, counted in its bytes (a byte-order mark
  // is no line's): a large file is read in parts side by side, each from its first line
  // start at or after `from` to the first at or after `to`. A part never cuts a line, so none
  // cuts a character, a UTF-16 unit pair or a CR LF. A part that the file no longer reaches
  // fails as a file that ended before its stated size.
  qint64 from = 0;
  qint64 to = std::numeric_limits<qint64>::max();
  // The file is read and split in pieces of `pieceBytes`; tests pass small ones to put line
  // ends and characters across pieces.
  qint64 pieceBytes = 256 * 1024;
  // The text is taken from it and the rows borrowed from it (the caller gives them back once
  // it frees them) before they are allocated; when it runs out the read throws std::bad_alloc.
  availablememory::MemoryBudget *budget = nullptr;
};

// Reads the log file at `path` (a name as filenames.h carries it), whose name gave `date`, as
// the table's text `textIndex`. The file is opened for reading only and without blocking,
// and read only when it is a regular file that can be read whole: a folder, a pipe, a
// device, a file whose size is not known in advance (a kernel interface file), one larger
// than the computer's memory, or one that ends before its stated size (cut while it is read),
// fails as a file that cannot be opened, with the reason. What a writer adds while it is read
// waits for the next refresh. After a UTF-8 byte-order mark the text is UTF-8 (invalid bytes
// become U+FFFD), after a UTF-16 little- or big-endian mark UTF-16 of that order (an odd last
// byte is dropped, being half a code unit); otherwise it is single bytes in `codePage` (a
// 256-entry table, codepage.h). The mark is not part of the text.
// Lines end at CR LF, a lone CR or a lone LF; a line break at the very end makes no further
// line, an empty line inside is a line. A row's date and time is the file's day plus the
// time of day of its line's first field, the text before the first "|" (logdatetime.h).
// Safe to call from several threads at once.
LogFileContents readLogFile(const QString &path, const LogDate &date, const FormatSettings &fs,
                            const char16_t *codePage, quint32 textIndex,
                            const LogReadOptions &options = {});
