/*
 * Checks LogText::contains, which asks whether a needle lies within a start and length range of
 * stored text. The text is held in one of three forms: 16-bit units, windows-1253 bytes with that
 * code page's byte table, or Latin-1 bytes whose table reads 0x80 as "/" as well. textOf builds
 * each form from the same QString, and contains_data repeats its shared rows once per form. Each
 * row is checked for matching sizes first, then for the expected result.
 */
#include "codepage.h"
#include "logtext.h"
#include "testsupport.h"

#include <QStringEncoder>
#include <array>

namespace {

enum class Kind {
  Wide,   // 16-bit code units
  Greek,  // windows-1253 bytes: one byte for each character it holds
  Doubled // Latin-1 bytes, except that 0x80 stands for "/" as well as 0x2F does
};

// Each byte maps to the character of the same code, except 0x80, which maps to "/". The static
// table is built once on the first call, so the returned pointer lasts for the rest of the
// program.
const char16_t *doubledSlashTable() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[b] = char16_t(b);
    t[0x80] = u'/';
    return t;
  }();
  return table.data();
}

// Wide fills only units; the byte kinds fill bytes and byteMap together.
LogText textOf(Kind kind, const QString &text) {
  LogText out;
  switch (kind) {
  case Kind::Wide:
    out.units = text;
    break;
  case Kind::Greek:
    out.bytes = QStringEncoder("windows-1253").encode(text);
    out.byteMap = codePageTable("windows-1253");
    break;
  case Kind::Doubled:
    out.bytes = text.toLatin1();
    out.byteMap = doubledSlashTable();
    break;
  }
  return out;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestLogText : public QObject {
  Q_OBJECT
private slots:
  // Ranges are traced on each text. In "past the end", 0..4 of "abc/>" covers "abc/", so the "/>"
  // at 3..4 is cut off. In "before the start", range 1..4 of "</abc" leaves out the "<" at 0. In
  // "a range inside", 1..2 of "x</x" covers exactly "</".
  void contains_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");
    for (const Kind kind : {Kind::Wide, Kind::Greek, Kind::Doubled}) {
      const QByteArray name = kind == Kind::Wide    ? "wide"
                              : kind == Kind::Greek ? "1253"
                                                    : "doubled";
      QTest::newRow(name + ": inside") << kind << "ab</cd" << 0 << 6 << "</" << true;
      QTest::newRow(name + ": at the end") << kind << "abcd/>" << 0 << 6 << "/>" << true;
      QTest::newRow(name + ": apart") << kind << "a<b/c>" << 0 << 6 << "</" << false;
      QTest::newRow(name + ": past the end") << kind << "abc/>" << 0 << 4 << "/>" << false;
      QTest::newRow(name + ": before the start") << kind << "</abc" << 1 << 4 << "</" << false;
      QTest::newRow(name + ": a range inside") << kind << "x</x" << 1 << 2 << "</" << true;
    }
    // Each Greek letter encodes to one byte, so range 0..5 covers all five characters.
    QTest::newRow("1253: a Greek needle") << Kind::Greek << "αβγ/>" << 0 << 5 << "βγ" << true;
    // windows-1253 has no byte for the needle, so it cannot match.
    QTest::newRow("1253: a character it has no byte for")
        << Kind::Greek << "ab<c" << 0 << 4 << "中" << false;
    // Either byte that stands for "/" is a "/".
    QTest::newRow("doubled: the other byte")
        << Kind::Doubled << "ab<\u0080c" << 0 << 5 << "</" << true;
    // Range 0..3 covers only "ab<", so the 0x80 at index 3 falls outside.
    QTest::newRow("doubled: the other byte, past the end")
        << Kind::Doubled << "ab<\u0080c" << 0 << 3 << "</" << false;
    // Here 0x80 comes before "<", which reads as "/<" and not "</".
    QTest::newRow("doubled: the other byte apart")
        << Kind::Doubled << "ab\u0080<c" << 0 << 5 << "</" << false;
  }

  void contains() {
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, needle);
    QFETCH(bool, found);
    const LogText stored = textOf(kind, text);
    // Every text here stores one unit or byte per character.
    QCOMPARE(stored.size(), text.size());
    QCOMPARE(stored.contains(start, length, needle), found);
  }
};

BRELLIN_TEST_MAIN(TestLogText)
#include "tst_logtext.moc"
