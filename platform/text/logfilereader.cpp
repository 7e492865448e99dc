#include "logfilereader.h"

#include "availablememory.h"

#include "errors.h"
#include "filenames.h"

#include <QStringDecoder>
#include <QStringView>
#include <QtEndian>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// A file is read a piece at a time and each piece is split into lines at once, while it is
// still in the processor's cache; the text itself goes straight to where the LogText keeps
// it, so a file's bytes are copied once (and, in UTF-8 with characters beyond ASCII,
// decoded once).

namespace {

enum class Encoding { CodePage, Utf8, Utf16LE, Utf16BE };

Encoding encodingOf(const uchar *head, qint64 size) {
  if (size >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
    return Encoding::Utf8;
  if (size >= 2 && head[0] == 0xFF && head[1] == 0xFE)
    return Encoding::Utf16LE;
  if (size >= 2 && head[0] == 0xFE && head[1] == 0xFF)
    return Encoding::Utf16BE;
  return Encoding::CodePage;
}

qint64 markLength(Encoding encoding) {
  switch (encoding) {
  case Encoding::Utf8:
    return 3;
  case Encoding::Utf16LE:
  case Encoding::Utf16BE:
    return 2;
  case Encoding::CodePage:
    break;
  }
  return 0;
}

bool isAscii(const char *p, qsizetype n) {
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    quint64 word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL)
      return false;
  }
  for (; i < n; ++i)
    if (uchar(p[i]) >= 0x80)
      return false;
  return true;
}

QString endedEarly() {
  return QStringLiteral("It ended before its stated size, so it cannot be read whole");
}

// The bytes of an open file from a given offset up to the size it had when it was opened.
// Coming short of that size is a failure: the file was cut while it was read, or it is a
// kernel interface file (/sys) whose size is a page whatever it holds.
class FileBytes {
public:
  FileBytes(int fd, qint64 offset, qint64 end) : m_fd(fd), m_offset(offset), m_end(end) {}

  // Reads min(`max`, what is left) bytes; returns their count, or -1 with reason() set.
  qint64 read(char *into, qint64 max) {
    const qint64 wanted = qMin(max, m_end - m_offset);
    qint64 got = 0;
    while (got < wanted) {
      const ssize_t n = pread(m_fd, into + got, size_t(wanted - got), m_offset + got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0) {
        m_reason = QString::fromLocal8Bit(strerror(errno));
        return -1;
      }
      if (n == 0) {
        m_reason = endedEarly();
        return -1;
      }
      got += n;
    }
    m_offset += got;
    return got;
  }
  const QString &reason() const { return m_reason; }

private:
  int m_fd;
  qint64 m_offset;
  qint64 m_end;
  QString m_reason;
};

// Takes `bytes` from the read's budget, if it has one, or throws std::bad_alloc.
void take(availablememory::MemoryBudget *budget, qint64 bytes) {
  if (budget && !budget->take(bytes))
    throw std::bad_alloc();
}

void giveBack(availablememory::MemoryBudget *budget, qint64 bytes) {
  if (budget)
    budget->giveBack(bytes);
}

// The first unit in [from, end) that is one of `a`, `b` and `c`, or `end`. Lines and their
// first fields are found with it: 16 bytes at a time where the processor allows.
template <typename Unit>
qsizetype findAny(const Unit *text, qsizetype from, qsizetype end, Unit a, Unit b, Unit c) {
  qsizetype i = from;
#ifdef __SSE2__
  constexpr qsizetype step = 16 / sizeof(Unit);
  const auto splat = [](Unit u) {
    return sizeof(Unit) == 1 ? _mm_set1_epi8(char(u)) : _mm_set1_epi16(short(u));
  };
  const auto equal = [](__m128i x, __m128i y) {
    return sizeof(Unit) == 1 ? _mm_cmpeq_epi8(x, y) : _mm_cmpeq_epi16(x, y);
  };
  const __m128i va = splat(a), vb = splat(b), vc = splat(c);
  for (; i + step <= end; i += step) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    const __m128i hits = _mm_or_si128(_mm_or_si128(equal(v, va), equal(v, vb)), equal(v, vc));
    if (const int mask = _mm_movemask_epi8(hits))
      return i + std::countr_zero(unsigned(mask)) / qsizetype(sizeof(Unit));
  }
#endif
  for (; i < end; ++i)
    if (text[i] == a || text[i] == b || text[i] == c)
      return i;
  return end;
}

// Bytes at the end of p[0, n) that begin a UTF-8 sequence still incomplete there; they are
// decoded with the next piece, so that a character cut between pieces stays whole.
qsizetype incompleteUtf8Tail(const char *p, qsizetype n) {
  for (qsizetype back = 1; back <= qMin<qsizetype>(3, n); ++back) {
    const uchar c = uchar(p[n - back]);
    if ((c & 0xC0) == 0x80)
      continue; // a continuation byte: its lead is further back
    const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Turns text into rows as it arrives: each call takes the lines that are complete in the
// text so far and keeps its place in the line that is not.
class LineSplitter {
public:
  LineSplitter(const LogDate &date, const FormatSettings &fs, quint32 textIndex,
               const char16_t *byteMap, availablememory::MemoryBudget *budget, LogFileContents &out)
      : m_date(date), m_fs(fs), m_textIndex(textIndex), m_byteMap(byteMap), m_budget(budget),
        m_out(out) {}

  // Splits `text` up to `available` units; `atEnd` when no more text follows. Returns false
  // when a line's time cannot be read: its error is kept and the rows before it stay.
  template <typename Unit> bool split(const Unit *text, qsizetype available, bool atEnd);

  // Room for the rows of a text of `totalUnits`, estimated from the line breaks of its first
  // `sample` units, so that the row list rarely grows and copies itself.
  template <typename Unit> void reserve(const Unit *text, qsizetype sample, qint64 totalUnits);

  // Where the text of the rows ends when `available` units were split: before the line whose
  // time could not be read, if there was one, as the last row's line ends where its text does.
  qsizetype textEnd(qsizetype available) const { return m_out.error ? m_start : available; }

private:
  qint64 dateOf(const uchar *field, qsizetype length) const;
  qint64 dateOf(const char16_t *field, qsizetype length) const;
  void reserveRows(size_t rows); // taken from the budget; the old room is given back

  const LogDate &m_date;
  const FormatSettings &m_fs;
  const quint32 m_textIndex;
  const char16_t *const m_byteMap;
  availablememory::MemoryBudget *const m_budget;
  LogFileContents &m_out;
  qsizetype m_start = 0;     // of the line not taken yet
  qsizetype m_fieldEnd = -1; // its first "|" or line break, once found
  qsizetype m_scanned = 0;   // where the search in it goes on
};

template <typename Unit>
bool LineSplitter::split(const Unit *text, qsizetype available, bool atEnd) {
  const Unit bar = '|', cr = '\r', lf = '\n';
  try {
    while (m_start < available) {
      if (m_fieldEnd < 0) {
        m_scanned = findAny(text, m_scanned, available, bar, cr, lf);
        if (m_scanned == available && !atEnd)
          return true;
        m_fieldEnd = m_scanned;
      }
      qsizetype end = m_scanned;
      if (end < available && text[end] != cr && text[end] != lf)
        end = m_scanned = findAny(text, end, available, cr, lf, lf);
      // Wait for the next piece while the line goes on, or a LF may follow its CR.
      if (!atEnd && (end == available || (end + 1 == available && text[end] == cr)))
        return true;
      if (m_out.rows.size() == m_out.rows.capacity())
        reserveRows(std::max<size_t>(1024, m_out.rows.capacity() * 2));
      m_out.rows.push_back(
          {dateOf(text + m_start, m_fieldEnd - m_start), m_textIndex, quint32(m_start)});
      if (end == available)
        m_start = available;
      else
        m_start = end + (text[end] == cr && end + 1 < available && text[end + 1] == lf ? 2 : 1);
      m_fieldEnd = -1;
      m_scanned = m_start;
    }
  } catch (const ConversionError &) {
    m_out.error = std::current_exception();
    return false;
  }
  return true;
}

template <typename Unit>
void LineSplitter::reserve(const Unit *text, qsizetype sample, qint64 totalUnits) {
  if (sample <= 0 || sample < qMin<qint64>(totalUnits, 4096))
    return; // too little to tell
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < sample; ++i)
    breaks += text[i] == '\n' || (text[i] == '\r' && (i + 1 == sample || text[i + 1] != '\n'));
  reserveRows(size_t(double(totalUnits) * double(breaks + 1) / double(sample) * 1.05));
}

void LineSplitter::reserveRows(size_t rows) {
  const size_t before = m_out.rows.capacity();
  if (rows <= before)
    return;
  // The rows are copied into the table and freed before the table sorts them: they borrow.
  if (m_budget && !m_budget->borrow(qint64(rows * sizeof(LogRow))))
    throw std::bad_alloc();
  try {
    m_out.rows.reserve(rows);
  } catch (...) {
    if (m_budget)
      m_budget->giveBackBorrowed(qint64(rows * sizeof(LogRow)));
    throw;
  }
  if (m_budget)
    m_budget->giveBackBorrowed(qint64(before * sizeof(LogRow)));
}

// A date text with more after the day (hardly ever) takes part in every line's time; such
// lines, and lines whose time cannot be read, take the general way, which words the error.
qint64 LineSplitter::dateOf(const uchar *field, qsizetype length) const {
  qint64 time = 0;
  if (m_date.timeTextBlank && readTimeOfDay(field, length, m_byteMap, m_fs, time))
    return m_date.dayMs + time;
  QString text(length, Qt::Uninitialized);
  for (qsizetype i = 0; i < length; ++i)
    text[i] = QChar(m_byteMap[field[i]]);
  return readLogDateTime(m_date, text, m_fs);
}

qint64 LineSplitter::dateOf(const char16_t *field, qsizetype length) const {
  qint64 time = 0;
  const QStringView view(field, length);
  if (m_date.timeTextBlank && readTimeOfDay(view, m_fs, time))
    return m_date.dayMs + time;
  return readLogDateTime(m_date, view, m_fs);
}

// The file turned out to hold more than ASCII. The text so far (`got` bytes, all ASCII) and
// the piece just read (`n` bytes after it) are decoded into 16-bit units, and so is the rest
// of the file, piece by piece. Invalid bytes become U+FFFD; a byte-order mark inside the text
// stays a character. Returns false on a read error.
bool decodeUtf8(FileBytes &file, qint64 size, qint64 pieceBytes, qint64 got, qint64 n,
                LogText &text, LineSplitter &lines, availablememory::MemoryBudget *budget) {
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const qsizetype unitCount = got + decoder.requiredSpace(size - got);
  take(budget, unitCount * 2);
  text.units.resize(unitCount);
  QChar *const units = text.units.data();
  // ASCII is one unit per byte, at the same places: the rows made so far stay right.
  const char *const ascii = text.bytes.constData();
  for (qint64 i = 0; i < got; ++i)
    units[i] = QChar(uchar(ascii[i]));
  QByteArray piece(pieceBytes + 3, Qt::Uninitialized); // room for a held incomplete tail
  std::memcpy(piece.data(), text.bytes.constData() + got, size_t(n));
  text.bytes = QByteArray();
  giveBack(budget, size);
  text.byteMap = nullptr;

  qsizetype produced = got, pending = n;
  qint64 consumed = got + n;
  bool atEnd = n == 0 || consumed == size;
  for (;;) {
    const qsizetype held = atEnd ? 0 : incompleteUtf8Tail(piece.constData(), pending);
    produced = decoder.appendToBuffer(units + produced,
                                      QByteArrayView(piece.constData(), pending - held)) -
               units;
    std::memmove(piece.data(), piece.constData() + pending - held, size_t(held));
    if (!lines.split(reinterpret_cast<const char16_t *>(units), produced, atEnd) || atEnd)
      break;
    const qint64 more = file.read(piece.data() + held, qMin(pieceBytes, size - consumed));
    if (more < 0)
      return false;
    pending = held + more;
    consumed += more;
    atEnd = more == 0 || consumed == size;
  }
  text.units.truncate(lines.textEnd(produced));
  return true;
}

// Single bytes in the code page, or UTF-8 that stays ASCII (the same in every code page),
// read straight into the text. Returns false on a read error.
bool readBytes(FileBytes &file, qint64 size, qint64 pieceBytes, bool utf8, const char16_t *codePage,
               LogText &text, LineSplitter &lines, availablememory::MemoryBudget *budget) {
  take(budget, size);
  text.bytes.resize(size);
  text.byteMap = codePage;
  char *const bytes = text.bytes.data();
  qint64 got = 0;
  for (;;) {
    const qint64 n = file.read(bytes + got, qMin(pieceBytes, size - got));
    if (n < 0)
      return false;
    if (got == 0)
      lines.reserve(reinterpret_cast<const uchar *>(bytes), n, size);
    if (utf8 && !isAscii(bytes + got, n))
      return decodeUtf8(file, size, pieceBytes, got, n, text, lines, budget);
    got += n;
    const bool atEnd = n == 0 || got == size;
    if (!lines.split(reinterpret_cast<const uchar *>(bytes), got, atEnd) || atEnd)
      break;
  }
  text.bytes.truncate(lines.textEnd(got));
  return true;
}

// UTF-16 read straight into the text and put in the machine's byte order there; an odd last
// byte, half a unit, is dropped. Returns false on a read error.
bool readUtf16(FileBytes &file, qint64 size, qint64 pieceBytes, bool bigEndian, LogText &text,
               LineSplitter &lines, availablememory::MemoryBudget *budget) {
  take(budget, (size + 1) / 2 * 2);
  text.units.resize((size + 1) / 2);
  auto *const units = reinterpret_cast<char16_t *>(text.units.data());
  qint64 got = 0;
  qsizetype ready = 0;
  for (;;) {
    const qint64 n = file.read(reinterpret_cast<char *>(units) + got, qMin(pieceBytes, size - got));
    if (n < 0)
      return false;
    got += n;
    const bool atEnd = n == 0 || got == size;
    const qsizetype complete = got / 2;
    if (bigEndian)
      qFromBigEndian<char16_t>(units + ready, complete - ready, units + ready);
    else
      qFromLittleEndian<char16_t>(units + ready, complete - ready, units + ready);
    if (ready == 0)
      lines.reserve(units, complete, size / 2);
    ready = complete;
    if (!lines.split(units, ready, atEnd) || atEnd)
      break;
  }
  text.units.truncate(lines.textEnd(ready));
  return true;
}

// Where the first line that starts at or after `pos` starts, in bytes of the text (which
// begins at `mark` in the file and holds `size` bytes of units of `unitBytes`): a line starts
// after a LF, and after a CR that no LF follows. `size` when none does; -1 with `reason` set
// when the file cannot be read that far.
qint64 lineStartFrom(int fd, qint64 mark, qint64 size, qint64 pos, int unitBytes, bool bigEndian,
                     QString &reason) {
  pos = (pos + unitBytes - 1) / unitBytes * unitBytes;
  const qint64 end = size / unitBytes * unitBytes;
  if (pos <= 0 || pos >= end)
    return std::clamp<qint64>(pos, 0, end);
  constexpr qint64 window = 64 * 1024;
  char bytes[window];
  const auto unitAt = [&](const char *p) -> char16_t {
    if (unitBytes == 1)
      return uchar(*p);
    return bigEndian ? char16_t(uchar(p[0]) << 8 | uchar(p[1]))
                     : char16_t(uchar(p[1]) << 8 | uchar(p[0]));
  };
  char16_t previous = 0;
  for (qint64 at = pos - unitBytes; at < end;) { // `at`: the unit read first in the window
    const qint64 wanted = std::min(window, end - at);
    FileBytes file(fd, mark + at, mark + at + wanted);
    if (file.read(bytes, wanted) < 0) {
      reason = file.reason();
      return -1;
    }
    for (qint64 i = 0; i < wanted; i += unitBytes) {
      const char16_t unit = unitAt(bytes + i);
      if (at + i >= pos && (previous == u'\n' || (previous == u'\r' && unit != u'\n')))
        return at + i;
      previous = unit;
    }
    at += wanted;
  }
  return end;
}

// Why the file open as `fd` is no log to read, or an empty text when it is one: only a
// regular file whose size is what it holds can be read whole.
QString refusal(int fd, const struct stat &info) {
  if (S_ISDIR(info.st_mode))
    return QStringLiteral("Is a directory");
  if (S_ISFIFO(info.st_mode))
    return QStringLiteral("Is a named pipe, not a regular file");
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
    return QStringLiteral("Is a device, not a regular file");
  if (S_ISSOCK(info.st_mode))
    return QStringLiteral("Is a socket, not a regular file");
  if (!S_ISREG(info.st_mode))
    return QStringLiteral("Is not a regular file");
  // Kernel interface files (/proc, /sys) claim no size and produce their text as they are
  // read.
  char probe;
  if (info.st_size == 0 && pread(fd, &probe, 1, 0) > 0)
    return QStringLiteral("Its size is not known in advance, so it cannot be read whole");
  return {};
}

} // namespace

LogFileContents readLogFile(const QString &path, const LogDate &date, const FormatSettings &fs,
                            const char16_t *codePage, quint32 textIndex,
                            const LogReadOptions &options) {
  Q_ASSERT(codePage && options.pieceBytes > 0);
  LogFileContents out;
  const auto failed = [&](const QString &reason) {
    out.rows.clear();
    out.error = std::make_exception_ptr(FileOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(filenames::displayed(path), reason)));
    return out;
  };
  const auto systemReason = [] { return QString::fromLocal8Bit(strerror(errno)); };
  // Without blocking: opening a named pipe would otherwise wait for a writer.
  const filenames::Descriptor file(filenames::openPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0)
    return failed(systemReason());
  struct stat info;
  if (fstat(file.get(), &info) != 0)
    return failed(systemReason());
  if (const QString refused = refusal(file.get(), info); !refused.isEmpty())
    return failed(refused);

  uchar head[3];
  const qint64 headSize = pread(file.get(), head, qMin<qint64>(sizeof head, info.st_size), 0);
  if (headSize < 0)
    return failed(systemReason());
  const Encoding encoding = encodingOf(head, headSize);
  const qint64 mark = markLength(encoding);
  // The text is what the file holds when it is opened; what a writer adds meanwhile waits
  // for the next refresh.
  const qint64 size = qMax<qint64>(info.st_size - mark, 0);
  // A file larger than all the computer's memory cannot be held whatever else is freed.
  if (const qint64 memory = availablememory::installed(); size > memory)
    return failed(QStringLiteral("Its %1 are more than the memory of this computer (%2)")
                      .arg(dataSizeText(size), dataSizeText(memory)));
  const bool wide = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
  qint64 begin = 0, end = size;
  if (options.from > 0 || options.to < info.st_size) {
    if (options.from >= info.st_size && options.from > 0)
      return failed(endedEarly()); // cut below this part since the parts were planned
    QString reason;
    const int unitBytes = wide ? 2 : 1;
    const bool bigEndian = encoding == Encoding::Utf16BE;
    const auto textPosition = [&](qint64 at) { return std::max<qint64>(at - mark, 0); };
    begin = lineStartFrom(file.get(), mark, size, textPosition(options.from), unitBytes, bigEndian,
                          reason);
    if (begin >= 0 && textPosition(options.to) < size)
      end = lineStartFrom(file.get(), mark, size, textPosition(options.to), unitBytes, bigEndian,
                          reason);
    if (begin < 0 || end < 0)
      return failed(reason);
    if (end == size / unitBytes * unitBytes && wide)
      end = size; // the odd last byte goes with the last part, which drops it
  }
  FileBytes bytes(file.get(), mark + begin, mark + end);

  // A failed allocation passes on: the refresh reports running out of memory as a whole.
  auto text = std::make_shared<LogText>();
  text->path = path;
  LineSplitter lines(date, fs, textIndex, codePage, options.budget, out);
  const qint64 partSize = end - begin, pieceBytes = options.pieceBytes;
  const bool read = wide ? readUtf16(bytes, partSize, pieceBytes, encoding == Encoding::Utf16BE,
                                     *text, lines, options.budget)
                         : readBytes(bytes, partSize, pieceBytes, encoding == Encoding::Utf8,
                                     codePage, *text, lines, options.budget);
  if (!read)
    return failed(bytes.reason());
  out.text = std::move(text);
  return out;
}
