#pragma once

#include "formatsettings.h"
#include "logdatetime.h"
#include "logfilereader.h"

#include <QString>
#include <memory>
#include <vector>

// Reads the log files of one refresh on worker threads and hands them over in list order,
// so that the caller posts their rows exactly as reading one file after another would.
// Only a bounded number of files is read ahead of the one the caller waits for, so a
// refresh that stops early has not read the whole folder into memory.
class LogLoader {
public:
  struct File {
    QString path;
    LogDate date; // read from the file's name
  };

  // File k becomes the table's text k: its texts must be added in order to an empty table.
  LogLoader(std::vector<File> files, const FormatSettings &fs, const char16_t *codePage);
  // Files not yet begun are dropped; the ones being read are waited for.
  ~LogLoader();
  LogLoader(const LogLoader &) = delete;
  LogLoader &operator=(const LogLoader &) = delete;

  // The next file in list order, waiting until it has been read. It stays valid until the
  // next call, which has it freed on a worker: freeing a file's rows on the calling thread
  // would hold up the posting of the next file's.
  const LogFileContents &takeNext();

private:
  void startReading(size_t k);
  void freeHandedOver();

  struct State;
  std::vector<File> m_files;
  FormatSettings m_fs;
  const char16_t *m_codePage;
  std::unique_ptr<State> m_state;
  size_t m_next = 0;    // the file takeNext hands over next
  size_t m_started = 0; // files handed to the workers so far
  LogFileContents m_handedOver;
};
