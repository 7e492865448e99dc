#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <limits>

// How much more memory this process can take, so that work which would run out of it can be
// refused before it starts. Running out midway is worse than a refusal: a failed allocation
// inside the toolkit may crash, and under a control group's limit the kernel kills the
// process without a word.
namespace availablememory {

// In bytes: the least of the machine's available memory (MemAvailable) and what the limits
// of the process's control groups leave (limit less usage, the file cache it could drop not
// counted as usage; version 1's limit of memory and swap together and version 2's limit
// past which the group is throttled count as limits). A figure that cannot be read does not count;
// with none at all the answer is the largest qint64.
qint64 bytes();

// The address space the process may still map, in bytes: what its address-space and data
// limits (RLIMIT_AS, RLIMIT_DATA) leave beyond what it maps already; the largest qint64
// without a limit. Room set aside and never written takes address space but no memory.
qint64 addressSpace();

// The least room that the memory limits of the control groups in `groups` (listed as in
// /proc/self/cgroup) and of their ancestors leave, reading their files below `root` (where
// the hierarchies are mounted: /sys/fs/cgroup). Inside a container only part of a group's
// path may be there, so every folder of it that is counts. The largest qint64 when none has
// a limit.
qint64 controlGroupRoom(const QByteArray &groups, const QString &root);

// All the memory the computer has, swap included, in bytes: what no freeing can go beyond.
qint64 installed();

// Tests fix the figures; useSystem() goes back to reading the system's.
void setFixed(qint64 bytes, qint64 addressSpace = std::numeric_limits<qint64>::max());
void useSystem();

// Memory a load may still take, shared by the threads that read and the one that posts:
// each takes before it allocates and gives back what it frees, so that a load whose lines
// turn out shorter than foreseen stops before it runs out of memory rather than after.
class MemoryBudget {
public:
  explicit MemoryBudget(qint64 bytes) : m_left(bytes) {}
  // Takes `bytes`, or nothing and false when fewer are left.
  bool take(qint64 bytes);
  void giveBack(qint64 bytes) { m_left.fetch_add(bytes); }
  qint64 left() const { return m_left.load(); }

private:
  std::atomic<qint64> m_left;
};

} // namespace availablememory

// A size as messages give it: "512 bytes", "3.4 KB", "120.5 MB", "4.5 GB".
QString dataSizeText(qint64 bytes);
