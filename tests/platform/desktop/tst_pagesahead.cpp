#include "pagesahead.h"
#include "testsupport.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t MB = size_t(1) << 20;

// A fresh anonymous mapping, none of whose pages are in memory yet.
struct Mapping {
  explicit Mapping(size_t n) : bytes(n) {
    data = static_cast<char *>(
        mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~Mapping() {
    if (data != MAP_FAILED)
      munmap(data, bytes);
  }
  // Whether the page holding byte `at` is in memory.
  bool resident(size_t at) const {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    unsigned char in = 0;
    return mincore(data + at / page * page, page, &in) == 0 && (in & 1);
  }
  char *data;
  size_t bytes;
};

bool populateSupported() {
  Mapping probe(size_t(sysconf(_SC_PAGESIZE)));
  return madvise(probe.data, probe.bytes, 23 /* MADV_POPULATE_WRITE */) == 0;
}

} // namespace

class TestPagesAhead : public QObject {
  Q_OBJECT
private slots:
  void init() {
    if (!populateSupported())
      QSKIP("The kernel does not populate pages on request");
  }

  // The pages after what is written come in, a bounded way ahead, and what is written stays.
  void bringsInPagesAheadOfTheWriterWithoutWritingThem() {
    Mapping buffer(64 * MB);
    QVERIFY(buffer.data != MAP_FAILED);
    std::memset(buffer.data, 'x', MB);
    PagesAhead ahead;
    ahead.advance(buffer.data, MB, buffer.bytes);
    ahead.wait();
    QVERIFY(buffer.resident(MB));
    QVERIFY(buffer.resident(8 * MB));
    QVERIFY(!buffer.resident(48 * MB));
    QCOMPARE(std::count(buffer.data, buffer.data + MB, 'x'), qsizetype(MB));
    QCOMPARE(buffer.data[MB], '\0');

    // Writing on moves the pages brought in along.
    std::memset(buffer.data + MB, 'y', 40 * MB);
    ahead.advance(buffer.data, 41 * MB, buffer.bytes);
    ahead.wait();
    QVERIFY(buffer.resident(48 * MB));
    QCOMPARE(buffer.data[41 * MB - 1], 'y');
  }

  // A buffer that moved is followed from its start; small ones are left alone.
  void followsAMovedBufferAndLeavesSmallOnes() {
    Mapping first(64 * MB), second(64 * MB), small(MB);
    PagesAhead ahead;
    ahead.advance(first.data, 0, first.bytes);
    ahead.advance(second.data, 0, second.bytes);
    ahead.wait();
    QVERIFY(second.resident(0));
    QVERIFY(second.resident(4 * MB));
    ahead.advance(small.data, 0, small.bytes);
    ahead.wait();
    QVERIFY(!small.resident(0));
  }
};

BRELLIN_TEST_MAIN(TestPagesAhead)
#include "tst_pagesahead.moc"
