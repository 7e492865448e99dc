#include "logloader.h"

#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>

struct LogLoader::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<std::optional<LogFileContents>> read; // by part
  // The loader's own workers: the global pool may be busy with waits of its own, and
  // clearing this one drops exactly the loader's parts not yet begun.
  QThreadPool pool;
};

namespace {

// Parts read ahead of the one being handed over, per worker. Enough to keep every worker
// busy while the caller adds rows; few enough that rows and texts waiting to be added
// stay a small part of the load.
constexpr int readAheadPerWorker = 3;

// Freeing runs before reading, so that spent rows do not pile up behind the parts queued.
constexpr int freePriority = 1;

} // namespace

qint64 LogLoader::readAheadParts() {
  return qint64(QThread::idealThreadCount()) * readAheadPerWorker;
}

LogLoader::LogLoader(std::vector<File> files, const FormatSettings &fs, const char16_t *codePage,
                     availablememory::MemoryBudget *budget, qint64 partBytes)
    : m_files(std::move(files)), m_fs(fs), m_codePage(codePage), m_budget(budget),
      m_state(std::make_unique<State>()) {
  for (size_t k = 0; k < m_files.size(); ++k) {
    const qint64 bytes = m_files[k].bytes;
    // The last part reads to the file's end, whatever its size is by then.
    for (qint64 from = 0; from == 0 || from < bytes; from += partBytes)
      m_parts.push_back(
          {k, from,
           from + partBytes >= bytes ? std::numeric_limits<qint64>::max() : from + partBytes});
  }
  m_state->read.resize(m_parts.size());
  m_state->pool.setMaxThreadCount(QThread::idealThreadCount());
  const size_t ahead = size_t(readAheadParts());
  while (m_started < m_parts.size() && m_started < ahead)
    startReading(m_started++);
}

LogLoader::~LogLoader() {
  m_state->pool.clear();
  m_state->pool.waitForDone();
}

void LogLoader::startReading(size_t k) {
  m_state->pool.start([this, k] {
    const Task &part = m_parts[k];
    const File &file = m_files[part.file];
    LogFileContents contents;
    try {
      LogReadOptions options;
      options.from = part.from;
      options.to = part.to;
      options.budget = m_budget;
      contents = readLogFile(file.path, file.date, m_fs, m_codePage, 0, options);
    } catch (...) { // out of memory: reported when the part's turn comes, like any failure
      contents = LogFileContents{};
      contents.error = std::current_exception();
    }
    const std::lock_guard lock(m_state->mutex);
    m_state->read[k] = std::move(contents);
    m_state->ready.notify_all();
  });
}

void LogLoader::freeHandedOver() {
  m_state->pool.start(
      [spent = std::move(m_handedOver), budget = m_budget]() mutable {
        const qint64 bytes = qint64(spent.rows.capacity() * sizeof(LogRow));
        spent = {};
        if (budget)
          budget->giveBackBorrowed(bytes);
      },
      freePriority);
  m_handedOver = {};
}

LogLoader::Part LogLoader::takeNext() {
  Q_ASSERT(m_next < m_parts.size());
  freeHandedOver();
  const size_t k = m_next++;
  if (m_started < m_parts.size())
    startReading(m_started++);
  std::unique_lock lock(m_state->mutex);
  m_state->ready.wait(lock, [&] { return m_state->read[k].has_value(); });
  m_handedOver = std::move(*m_state->read[k]);
  m_state->read[k].reset();
  const size_t file = m_parts[k].file;
  return {file, k + 1 == m_parts.size() || m_parts[k + 1].file != file, &m_handedOver};
}
