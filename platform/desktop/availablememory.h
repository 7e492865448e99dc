#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <mutex>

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

// Memory a load may still take, shared by the threads that read and the one that adds rows
// to the table: each takes before it allocates and gives back what it frees, so that a load
// whose lines turn out shorter than foreseen stops before it runs out of memory rather than
// after.
//
// Memory needed only at the end (sorting and showing the rows) is set aside from the start,
// so that the load stops while it still can. Until the end comes, memory that is freed before
// it (the readers' copies of rows, a vector's old room while it grows) borrows what is set
// aside: the two are never held at once, so counting both would stop loads that fit.
class MemoryBudget {
public:
  explicit MemoryBudget(qint64 bytes) : m_left(bytes) {}
  // Takes `bytes`, or nothing and false when fewer are left.
  bool take(qint64 bytes);
  void giveBack(qint64 bytes);
  // Takes `bytes` for the end, or nothing and false when fewer are left.
  bool setAside(qint64 bytes);
  // Takes `bytes` that will be freed before the end: what is set aside and not lent first,
  // then what is left. Nothing and false when the two do not hold them.
  bool borrow(qint64 bytes);
  void giveBackBorrowed(qint64 bytes);
  // What can still be taken, set aside or borrowed beyond what is set aside.
  qint64 left() const;

private:
  mutable std::mutex m_mutex;
  qint64 m_left;
  qint64 m_aside = 0;          // set aside for the end, lent or not
  qint64 m_lent = 0;           // of m_aside, what borrowing holds
  qint64 m_borrowedBeyond = 0; // what borrowing holds beyond m_aside, taken from m_left
};

} // namespace availablememory

// A size as messages give it: "512 bytes", "3.4 KB", "120.5 MB", "4.5 GB".
QString dataSizeText(qint64 bytes);
