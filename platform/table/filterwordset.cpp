#include "filterwordset.h"

#include "textfold.h"

#include <deque>
#include <unordered_map>

namespace {

// The automaton holds a full row of next states per state: bound its size.
constexpr qsizetype maxTransitions = qsizetype(1) << 22;

std::unordered_map<char16_t, int> classesOf(const std::vector<std::u16string> &words) {
  std::unordered_map<char16_t, int> classes;
  for (const std::u16string &w : words)
    for (char16_t u : w)
      classes.emplace(u, int(classes.size()) + 1);
  return classes;
}

qsizetype unitCount(const std::vector<std::u16string> &words) {
  qsizetype n = 0;
  for (const std::u16string &w : words)
    n += qsizetype(w.size());
  return n;
}

} // namespace

bool FilterWordSet::fits(const std::vector<std::u16string> &words) {
  const qsizetype states = unitCount(words) + 1;
  const qsizetype classes = qsizetype(classesOf(words).size()) + 1;
  return states * classes <= maxTransitions;
}

FilterWordSet::FilterWordSet(const std::vector<std::u16string> &words) {
  const std::unordered_map<char16_t, int> classes = classesOf(words);
  m_classes = int(classes.size()) + 1;
  m_alphabet.resize(classes.size());
  for (const auto &[unit, c] : classes)
    m_alphabet[size_t(c - 1)] = unit;

  // The trie of the words; -1 for no edge yet.
  m_next.assign(size_t(m_classes), -1);
  m_word.assign(1, -1);
  for (const std::u16string &word : words) {
    qint32 state = 0;
    for (char16_t u : word) {
      qint32 &edge = m_next[size_t(state) * m_classes + classes.at(u)];
      if (edge < 0) {
        edge = qint32(m_word.size());
        m_word.push_back(-1);
        m_next.resize(m_next.size() + size_t(m_classes), -1);
      }
      state = m_next[size_t(state) * m_classes + classes.at(u)];
    }
    if (m_word[size_t(state)] < 0) // a word given twice counts once
      m_word[size_t(state)] = qint32(m_wordCount++);
  }

  // Breadth first, every missing edge becomes the edge of the longest proper suffix that
  // is in the trie, so that reading a unit is one look-up.
  const size_t states = m_word.size();
  std::vector<qint32> fail(states, 0);
  m_wordLink.assign(states, 0);
  std::deque<qint32> queue;
  for (int c = 0; c < m_classes; ++c) {
    qint32 &edge = m_next[size_t(c)];
    if (edge < 0)
      edge = 0;
    else
      queue.push_back(edge);
  }
  while (!queue.empty()) {
    const qint32 s = queue.front();
    queue.pop_front();
    for (int c = 0; c < m_classes; ++c) {
      qint32 &edge = m_next[size_t(s) * m_classes + c];
      const qint32 viaFail = m_next[size_t(fail[size_t(s)]) * m_classes + c];
      if (edge < 0) {
        edge = viaFail;
        continue;
      }
      fail[size_t(edge)] = viaFail;
      m_wordLink[size_t(edge)] =
          m_word[size_t(viaFail)] >= 0 ? viaFail : m_wordLink[size_t(viaFail)];
      queue.push_back(edge);
    }
  }

  // A unit of the text is in the class of the unit it lowers to.
  const char16_t *fold = textfold::unitTable();
  std::vector<quint16> classOfLowered(0x10000, 0);
  for (size_t c = 0; c < m_alphabet.size(); ++c)
    classOfLowered[m_alphabet[c]] = quint16(c + 1);
  m_unitClass.resize(0x10000);
  for (size_t u = 0; u < 0x10000; ++u)
    m_unitClass[u] = classOfLowered[fold[u]];
}

void FilterWordSet::prepareByteTables(std::span<const char16_t *const> tables) {
  m_byteClass.clear();
  for (const char16_t *table : tables) {
    std::vector<quint16> classOf(256, 0);
    for (int b = 0; b < 256; ++b)
      for (size_t c = 0; c < m_alphabet.size(); ++c)
        if (table[b] == m_alphabet[c])
          classOf[size_t(b)] = quint16(c + 1);
    m_byteClass.push_back(std::move(classOf));
  }
}

template <class Unit>
qsizetype FilterWordSet::scan(const Unit *text, qsizetype length, const quint16 *classOf,
                              std::vector<quint64> &found) const {
  qsizetype added = 0;
  qint32 state = 0;
  for (qsizetype i = 0; i < length; ++i) {
    state = m_next[size_t(state) * m_classes + classOf[text[i]]];
    // The words ending here: this state's own, then those of its suffixes. A word marked
    // before had all its suffix words marked with it, so the walk stops there.
    for (qint32 s = m_word[size_t(state)] >= 0 ? state : m_wordLink[size_t(state)]; s > 0;
         s = m_wordLink[size_t(s)]) {
      const size_t w = size_t(m_word[size_t(s)]);
      quint64 &bits = found[w / 64];
      const quint64 bit = quint64(1) << (w % 64);
      if (bits & bit)
        break;
      bits |= bit;
      ++added;
    }
  }
  return added;
}

qsizetype FilterWordSet::scanUnits(const char16_t *text, qsizetype length,
                                   std::vector<quint64> &found) const {
  return scan(text, length, m_unitClass.data(), found);
}

qsizetype FilterWordSet::scanBytes(const uchar *text, qsizetype length, int slot,
                                   std::vector<quint64> &found) const {
  return scan(text, length, m_byteClass[size_t(slot)].data(), found);
}
