#pragma once

#include "availablememory.h"
#include "formatsettings.h"
#include "logdatetime.h"
#include "logfilereader.h"

#include <QString>
#include <memory>
#include <vector>

// Reads the log files of one refresh on worker threads and hands them over in list order, a
// part at a time, so that the caller adds their rows exactly as reading one file after
// another would. A large file is read in parts side by side (logfilereader.h), so that one
// big file loads on every core. Only a bounded number of parts is read ahead of the one the
// caller waits for, so a refresh that stops early has not read the whole folder into memory.
class LogLoader {
public:
  struct File {
    QString path;
    LogDate date;     // read from the file's name
    qint64 bytes = 0; // its size when the refresh was planned: what its parts cover
  };

  // Files larger than this are read in parts of this size.
  static constexpr qint64 defaultPartBytes = 16 * 1024 * 1024;

  // The parts read ahead of the one handed over, at most.
  static qint64 readAheadParts();

  // The readers take from `budget`, when given, what they allocate.
  LogLoader(std::vector<File> files, const FormatSettings &fs, const char16_t *codePage,
            availablememory::MemoryBudget *budget = nullptr, qint64 partBytes = defaultPartBytes);
  // Parts not yet begun are dropped; the ones being read are waited for.
  ~LogLoader();
  LogLoader(const LogLoader &) = delete;
  LogLoader &operator=(const LogLoader &) = delete;

  struct Part {
    size_t file = 0;  // its index in the list
    bool last = true; // the file's last part
    const LogFileContents *contents = nullptr;
  };
  // The next part in list order, waiting until it has been read. Its contents stay valid
  // until the next call, which has them freed on a worker: freeing a part's rows on the
  // calling thread would hold up the adding of the next part's. Its rows, once freed, go
  // back to the budget.
  Part takeNext();
  bool atEnd() const { return m_next == m_parts.size(); }

private:
  struct Task {
    size_t file;
    qint64 from, to; // bytes of the file's text
  };
  void startReading(size_t k);
  void freeHandedOver();

  struct State;
  std::vector<File> m_files;
  std::vector<Task> m_parts; // every file's parts, in list order
  FormatSettings m_fs;
  const char16_t *m_codePage;
  availablememory::MemoryBudget *m_budget;
  std::unique_ptr<State> m_state;
  size_t m_next = 0;    // the part takeNext hands over next
  size_t m_started = 0; // parts handed to the workers so far
  LogFileContents m_handedOver;
};
