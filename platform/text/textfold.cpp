/*
 * Builds, once and on first use, a table from every UTF-16 code unit to its lower-case unit, plus
 * its inverse, and derives from them string folding, the search readings of Greek capitals and
 * per-code-page byte tables. Every later call reads the same static tables.
 */
#include "textfold.h"

#include <QChar>
#include <QMutex>
#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace textfold {
namespace {

struct UnitTables {
  std::array<char16_t, 65536> lower;
  // The inverse of `lower`: for unit u, preimages[offsets[u] .. offsets[u + 1]).
  std::array<quint32, 65537> offsets;
  std::vector<char16_t> preimages;

  // A counting sort inverts `lower`: counts per target, prefix sums into offsets, then each unit
  // goes to its target's next free slot in ascending order, so 'A' (0x41) comes before 'a' (0x61)
  // in the bucket of 'a'.
  UnitTables() {
    std::array<quint32, 65536> counts{};
    for (char32_t u = 0; u < 65536; ++u) {
      lower[u] = static_cast<char16_t>(QChar::toLower(u));
      ++counts[lower[u]];
    }
    offsets[0] = 0;
    for (int u = 0; u < 65536; ++u)
      offsets[u + 1] = offsets[u] + counts[u];
    preimages.resize(offsets[65536]);
    std::array<quint32, 65536> fill{};
    for (char32_t u = 0; u < 65536; ++u) {
      const char16_t to = lower[u];
      preimages[offsets[to] + fill[to]++] = static_cast<char16_t>(u);
    }
  }
};

const UnitTables &unitTables() {
  // A function-local static is built once, even when several threads call at the same time.
  static const UnitTables tables;
  return tables;
}

} // namespace

const char16_t *unitTable() { return unitTables().lower.data(); }

QString lower(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  const char16_t *table = unitTable();
  auto *dst = reinterpret_cast<char16_t *>(out.data());
  const char16_t *src = text.utf16();
  for (qsizetype i = 0; i < text.size(); ++i)
    dst[i] = table[src[i]];
  return out;
}

QString upper(QStringView text) {
  QString out = text.toString();
  for (QChar &c : out)
    c = c.toUpper();
  return out;
}

std::span<const char16_t> unitsLoweringTo(char16_t unit) {
  const UnitTables &t = unitTables();
  return {t.preimages.data() + t.offsets[unit], t.offsets[unit + 1] - t.offsets[unit]};
}

std::span<const char16_t> greekCapitalReadings(char16_t unit) {
  struct Reading {
    char16_t capital;
    std::u16string_view smalls;
  };
  static constexpr Reading vowels[] = {
      {u'Α', u"αά"}, {u'Ά', u"αά"},   {u'Ε', u"εέ"},   {u'Έ', u"εέ"}, {u'Η', u"ηή"},
      {u'Ή', u"ηή"}, {u'Ι', u"ιίϊΐ"}, {u'Ί', u"ιίϊΐ"}, {u'Ϊ', u"ϊΐ"}, {u'Ο', u"οό"},
      {u'Ό', u"οό"}, {u'Υ', u"υύϋΰ"}, {u'Ύ', u"υύϋΰ"}, {u'Ϋ', u"ϋΰ"}, {u'Ω', u"ωώ"},
      {u'Ώ', u"ωώ"}, {u'Σ', u"σς"}};
  // Outside U+0386..U+03AB no unit has a reading; inside, the table's capitals answer first.
  if (unit < u'Ά' || unit > u'Ϋ')
    return {};
  for (const Reading &r : vowels)
    if (r.capital == unit)
      return {r.smalls.data(), r.smalls.size()};
  // The other capitals of the block lower to one small letter each.
  if (unit < u'Α' || unit == 0x03A2)
    return {};
  // A one-unit span into the lowering table: the capital's small form.
  return {unitTable() + unit, 1};
}

const char16_t *byteTable(const char16_t *byteMap) {
  // Few distinct byte maps exist (one per code page), so the tables are kept for good.
  static QMutex mutex;
  static std::map<const char16_t *, std::unique_ptr<std::array<char16_t, 256>>> tables;
  QMutexLocker lock(&mutex);
  // The first call for a byte map adds an empty slot, which is filled here under the lock; entries
  // are never removed, so the returned pointers stay valid.
  auto &slot = tables[byteMap];
  if (!slot) {
    slot = std::make_unique<std::array<char16_t, 256>>();
    for (int b = 0; b < 256; ++b)
      (*slot)[b] = lower(byteMap[b]);
  }
  return slot->data();
}

} // namespace textfold
