#include "availablememory.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/sysinfo.h>
#endif

namespace availablememory {

namespace {

constexpr qint64 unlimited = std::numeric_limits<qint64>::max();
// A limit this high is a control group's way of writing "none".
constexpr qint64 noLimitAbove = qint64(1) << 60;

std::atomic<bool> fixed{false};
std::atomic<qint64> fixedBytes{0};
std::atomic<qint64> fixedAddressSpace{0};

QByteArray contentsOf(const QString &path) {
  QFile file(path);
  // Files of /proc and /sys give their size as 0 or a page: read to the end.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after `key` in a "key value" listing such as /proc/meminfo or memory.stat.
std::optional<qint64> valueOf(const QByteArray &listing, const QByteArray &key) {
  for (const QByteArray &line : listing.split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() >= 2 && words[0] == key) {
      bool ok = false;
      const qint64 value = words[1].toLongLong(&ok);
      if (ok)
        return value;
    }
  }
  return std::nullopt;
}

std::optional<qint64> numberIn(const QString &path) {
  bool ok = false;
  const qint64 value = contentsOf(path).trimmed().toLongLong(&ok); // "max" reads as none
  return ok ? std::optional(value) : std::nullopt;
}

// What a limit leaves: the limit less what counts against it, the file cache that could be
// dropped (`cache`) not counted.
std::optional<qint64> roomUnder(const QString &limitFile, const QString &usageFile, qint64 cache) {
  const auto limit = numberIn(limitFile);
  if (!limit || *limit >= noLimitAbove)
    return std::nullopt;
  const qint64 usage = numberIn(usageFile).value_or(0) - cache;
  return std::max<qint64>(*limit - std::max<qint64>(usage, 0), 0);
}

// What one control group's memory limits leave, if it has any. Version 2 names its files
// memory.max (past it the kernel kills), memory.high (past it the group is throttled to a
// crawl) and memory.current. Version 1 names them memory.limit_in_bytes and
// memory.usage_in_bytes, and memory.memsw.limit_in_bytes with memory.memsw.usage_in_bytes for
// memory and swap together, which a group may have tighter than the first: without swap
// to spare, the kernel kills at either.
std::optional<qint64> groupRoom(const QString &folder, bool version2) {
  const QByteArray stat = contentsOf(folder + "/memory.stat");
  const qint64 cache =
      valueOf(stat, version2 ? "inactive_file" : "total_inactive_file").value_or(0);
  const std::optional<qint64> rooms[] = {
      version2
          ? roomUnder(folder + "/memory.max", folder + "/memory.current", cache)
          : roomUnder(folder + "/memory.limit_in_bytes", folder + "/memory.usage_in_bytes", cache),
      version2 ? roomUnder(folder + "/memory.high", folder + "/memory.current", cache)
               : roomUnder(folder + "/memory.memsw.limit_in_bytes",
                           folder + "/memory.memsw.usage_in_bytes", cache)};
  std::optional<qint64> room;
  for (const auto &each : rooms)
    if (each)
      room = std::min(room.value_or(unlimited), *each);
  return room;
}

#ifdef __linux__
// What a resource limit leaves beyond `used`, or nothing when there is no limit.
qint64 limitRoom(int resource, qint64 used) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return unlimited;
  const qint64 cap = limit.rlim_cur > rlim_t(unlimited) ? unlimited : qint64(limit.rlim_cur);
  return std::max<qint64>(cap - used, 0);
}
#endif

qint64 systemBytes() {
  qint64 room = unlimited;
#ifdef __linux__
  const QByteArray meminfo = contentsOf(QStringLiteral("/proc/meminfo"));
  if (const auto available = valueOf(meminfo, "MemAvailable:"))
    room = *available * 1024;
  room = std::min(room, controlGroupRoom(contentsOf(QStringLiteral("/proc/self/cgroup")),
                                         QStringLiteral("/sys/fs/cgroup")));
#endif
  return room;
}

qint64 systemAddressSpace() {
  qint64 room = unlimited;
#ifdef __linux__
  const QByteArray status = contentsOf(QStringLiteral("/proc/self/status"));
  room = std::min(room, limitRoom(RLIMIT_AS, valueOf(status, "VmSize:").value_or(0) * 1024));
  room = std::min(room, limitRoom(RLIMIT_DATA, valueOf(status, "VmData:").value_or(0) * 1024));
#endif
  return room;
}

} // namespace

qint64 controlGroupRoom(const QByteArray &groups, const QString &root) {
  qint64 room = unlimited;
  for (const QByteArray &line : groups.split('\n')) {
    const QList<QByteArray> parts = line.split(':');
    if (parts.size() < 3)
      continue;
    const bool version2 = parts[0] == "0" && parts[1].isEmpty();
    if (!version2 && !parts[1].split(',').contains("memory"))
      continue;
    const QString mount = version2 ? root : root + QStringLiteral("/memory");
    QString path = QString::fromUtf8(parts.mid(2).join(':'));
    for (;;) {
      const QString folder = mount + path;
      if (QFileInfo(folder).isDir())
        room = std::min(room, groupRoom(folder, version2).value_or(unlimited));
      if (path.isEmpty() || path == u"/")
        break;
      path.truncate(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
    }
  }
  return room;
}

qint64 installed() {
  struct sysinfo info;
  if (sysinfo(&info) == 0)
    return qint64(info.totalram + info.totalswap) * info.mem_unit;
  return std::numeric_limits<qint64>::max();
}

qint64 bytes() { return fixed.load() ? fixedBytes.load() : systemBytes(); }

qint64 addressSpace() { return fixed.load() ? fixedAddressSpace.load() : systemAddressSpace(); }

void setFixed(qint64 bytes, qint64 addressSpace) {
  fixedBytes.store(std::max<qint64>(bytes, 0));
  fixedAddressSpace.store(std::max<qint64>(addressSpace, 0));
  fixed.store(true);
}

void useSystem() { fixed.store(false); }

bool MemoryBudget::take(qint64 bytes) {
  const std::lock_guard lock(m_mutex);
  if (bytes > m_left)
    return false;
  m_left -= bytes;
  return true;
}

void MemoryBudget::giveBack(qint64 bytes) {
  const std::lock_guard lock(m_mutex);
  m_left += bytes;
}

bool MemoryBudget::setAside(qint64 bytes) {
  const std::lock_guard lock(m_mutex);
  // What borrowing holds beyond the old amount set aside is now partly inside the new one.
  const qint64 covered = std::min(bytes, m_borrowedBeyond);
  if (bytes - covered > m_left)
    return false;
  m_left -= bytes - covered;
  m_borrowedBeyond -= covered;
  m_lent += covered;
  m_aside += bytes;
  return true;
}

bool MemoryBudget::borrow(qint64 bytes) {
  const std::lock_guard lock(m_mutex);
  const qint64 fromAside = std::min(bytes, m_aside - m_lent);
  const qint64 beyond = bytes - fromAside;
  if (beyond > m_left)
    return false;
  m_lent += fromAside;
  m_borrowedBeyond += beyond;
  m_left -= beyond;
  return true;
}

void MemoryBudget::giveBackBorrowed(qint64 bytes) {
  const std::lock_guard lock(m_mutex);
  // What was taken from m_left goes back first: what borrowing still holds stays inside
  // what is set aside as far as it can.
  const qint64 beyond = std::min(bytes, m_borrowedBeyond);
  m_borrowedBeyond -= beyond;
  m_left += beyond;
  m_lent -= bytes - beyond;
}

qint64 MemoryBudget::left() const {
  const std::lock_guard lock(m_mutex);
  return m_left;
}

} // namespace availablememory

QString dataSizeText(qint64 bytes) {
  if (bytes < 1024)
    return QStringLiteral("%1 bytes").arg(bytes);
  static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double size = double(bytes) / 1024;
  int unit = 0;
  while (size >= 1024 && unit + 1 < int(std::size(units))) {
    size /= 1024;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(size, 0, 'f', 1).arg(QLatin1String(units[unit]));
}
