#pragma once

#include "formatsettings.h"
#include "refreshplan.h"

#include <functional>

class VirtualTable;

// Loads the files of `plan` into `table` (open, emptied, its controls disabled), as reading
// one file after another would, and returns the rows added. `fileDone` is called after
// every listed file, read or not. Files larger than `partBytes` are read in parts of it.
//
// The load is refused before anything is read when it will not fit (checkMemoryFor), and it
// stops on the way, before the memory left at its start runs out, when its lines turn out
// shorter than sampled: it then throws std::bad_alloc with the rows added so far left in the
// table. Otherwise it stops at the first failure: a file that cannot be read (none of its
// rows are added), a line whose time cannot be read (the rows before it are), the plan's name
// that gives no date (every file before it is loaded).
qint32 loadLogs(VirtualTable &table, const RefreshPlan &plan, const FormatSettings &fs,
                const char16_t *codePage, const std::function<void()> &fileDone,
                qint64 partBytes = LogLoader::defaultPartBytes);
