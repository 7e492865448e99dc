#include "logloader.h"

#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <mutex>
#include <optional>

struct LogLoader::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<std::optional<LogFileContents>> read; // by file
  // The loader's own workers: the global pool may be busy with waits of its own, and
  // clearing this one drops exactly the loader's files not yet begun.
  QThreadPool pool;
};

namespace {

// Files read ahead of the one being handed over, per worker. Enough to keep every worker
// busy while the caller posts rows; few enough that rows and texts waiting to be posted
// stay a small part of the load.
constexpr int readAheadPerWorker = 4;

// Freeing runs before reading, so that spent rows do not pile up behind the files queued.
constexpr int freePriority = 1;

} // namespace

LogLoader::LogLoader(std::vector<File> files, const FormatSettings &fs, const char16_t *codePage)
    : m_files(std::move(files)), m_fs(fs), m_codePage(codePage),
      m_state(std::make_unique<State>()) {
  m_state->read.resize(m_files.size());
  m_state->pool.setMaxThreadCount(QThread::idealThreadCount());
  const size_t ahead = size_t(m_state->pool.maxThreadCount()) * readAheadPerWorker;
  while (m_started < m_files.size() && m_started < ahead)
    startReading(m_started++);
}

LogLoader::~LogLoader() {
  m_state->pool.clear();
  m_state->pool.waitForDone();
}

void LogLoader::startReading(size_t k) {
  m_state->pool.start([this, k] {
    LogFileContents contents;
    try {
      contents = readLogFile(m_files[k].path, m_files[k].date, m_fs, m_codePage, quint32(k));
    } catch (...) { // out of memory: reported when the file's turn comes, like any failure
      contents = LogFileContents{};
      contents.error = std::current_exception();
    }
    const std::lock_guard lock(m_state->mutex);
    m_state->read[k] = std::move(contents);
    m_state->ready.notify_all();
  });
}

void LogLoader::freeHandedOver() {
  m_state->pool.start([spent = std::move(m_handedOver)]() mutable { spent = {}; }, freePriority);
  m_handedOver = {};
}

const LogFileContents &LogLoader::takeNext() {
  Q_ASSERT(m_next < m_files.size());
  freeHandedOver();
  const size_t k = m_next++;
  if (m_started < m_files.size())
    startReading(m_started++);
  std::unique_lock lock(m_state->mutex);
  m_state->ready.wait(lock, [&] { return m_state->read[k].has_value(); });
  m_handedOver = std::move(*m_state->read[k]);
  m_state->read[k].reset();
  return m_handedOver;
}
