/*
 * Checks the colours, weights and font the XML styler gives to parts of short samples, and that a
 * code memo loses and regains them as the styler is detached and attached. Each sample goes into a
 * plain document and is styled at once with rehighlight. formatAt reads one character's format
 * back from its block's layout ranges, and styleOf names that format from its colour, weight and
 * slant. A data row picks the checked piece of a sample by its text and occurrence, so it needs no
 * positions.
 */
#include "codememo.h"
#include "testsupport.h"
#include "xmlmemostyler.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The format the styler gave the character at `position` of the document; an invalid
// format when it gave none.
QTextCharFormat formatAt(QTextDocument *document, int position) {
  // Format ranges count from the start of their block (one line), so the document position is made
  // relative to the block that holds it.
  const QTextBlock block = document->findBlock(position);
  const int inBlock = position - block.position();
  // The first range that covers the character gives its format.
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    if (inBlock >= range.start && inBlock < range.start + range.length)
      return range.format;
  // No range covers the character: a default format without a foreground brush, which styleOf
  // names none.
  return {};
}

// The style's name as the colour scheme gives it, told apart by colour and weight.
QString styleOf(const QTextCharFormat &format) {
  // A format with no foreground brush of its own counts as unstyled, whatever else it carries.
  if (!format.isValid() || !format.hasProperty(QTextFormat::ForegroundBrush))
    return QStringLiteral("none");
  const QColor colour = format.foreground().color();
  // Any weight from QFont::Bold up counts as bold.
  const bool bold = format.fontWeight() >= QFont::Bold;
  const bool italic = format.fontItalic();
  // A style needs its exact colour together with the right boldness and slant; the right colour
  // with the wrong weight or slant falls through to the unexpected case.
  if (colour == QColor(0x00, 0x00, 0x80) && italic && !bold)
    return QStringLiteral("comment");
  if (colour == QColor(0xFF, 0x00, 0xFF) && bold && !italic)
    return QStringLiteral("number");
  if (colour == QColor(0x00, 0x80, 0x00) && !bold && !italic)
    return QStringLiteral("keyword");
  if (colour == QColor(0x00, 0x00, 0xFF) && !bold && !italic)
    return QStringLiteral("single quote");
  if (colour == QColor(0x00, 0x00, 0x00) && bold && !italic)
    return QStringLiteral("double quote");
  if (colour == QColor(0x00, 0x80, 0x80) && !bold && !italic)
    return QStringLiteral("delimiter");
  // Any other colour is named by its hex form, so a failed comparison shows what the styler gave.
  return QStringLiteral("unexpected ") + colour.name();
}

} // namespace

class TestXmlMemoStyler : public QObject {
  Q_OBJECT
private slots:
  void colours_data();
  void colours();
  void stylesUseCourierNewOnWhite();
  void detachingTakesTheColoursOff();
};

void TestXmlMemoStyler::colours_data() {
  QTest::addColumn<QString>("sample");
  QTest::addColumn<QString>("marked"); // the part of the sample that is checked
  QTest::addColumn<int>("occurrence"); // which occurrence of it, from 0
  // Checked on each character of the marked part, line breaks left out.
  QTest::addColumn<QString>("style");  // of every character of it

  const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  QTest::newRow("declaration: opening delimiters") << declaration << "<?" << 0 << "delimiter";
  QTest::newRow("declaration: xml version") << declaration << "xml version" << 0 << "keyword";
  // The digits and dot of 1.0 take the double-quote style, not the number style, because they sit
  // inside the quotes.
  QTest::newRow("declaration: quoted number stays quoted")
      << declaration << "\"1.0\"" << 0 << "double quote";
  QTest::newRow("declaration: encoding") << declaration << "encoding" << 0 << "keyword";
  // Occurrence 1 is the equals sign after encoding; occurrence 0 is the one after version.
  QTest::newRow("declaration: equals") << declaration << "=" << 1 << "delimiter";
  QTest::newRow("declaration: closing delimiters") << declaration << "?>" << 0 << "delimiter";

  const QString element = QStringLiteral("<a id=\"x\">12 item2 3.5 2nd</a>");
  QTest::newRow("element name") << element << "a" << 0 << "none";
  QTest::newRow("attribute name") << element << "id" << 0 << "none";
  QTest::newRow("whole number") << element << "12" << 0 << "number";
  // Occurrence 0 of "2" is inside 12 and occurrence 1 ends item2, which stays unstyled because the
  // digit belongs to a word.
  QTest::newRow("digit inside a word") << element << "2" << 1 << "none";
  QTest::newRow("decimal number") << element << "3.5" << 0 << "number";
  QTest::newRow("digit heading a word") << element << "2nd" << 0 << "none";
  // Occurrence 0 is the space inside the start tag; occurrence 1 is the one after 12 in the
  // element's text.
  QTest::newRow("space between") << element << " " << 1 << "delimiter";
  QTest::newRow("end tag delimiters") << element << "</" << 0 << "delimiter";

  // The 5 takes the comment style, not the number style.
  QTest::newRow("comment with a number inside") << "<x/><!-- note 5 --><y/>"
                                                << "<!-- note 5 -->" << 0 << "comment";
  QTest::newRow("after a comment") << "<!-- c --><y/>"
                                   << "y" << 0 << "none";
  // The comment style carries into the next block, so the styler keeps its state from line to
  // line.
  QTest::newRow("comment over two lines") << "<!-- one\ntwo --><z/>"
                                          << "two -->" << 0 << "comment";
  QTest::newRow("after a comment over two lines") << "<!-- one\ntwo --><z/>"
                                                  << "z" << 0 << "none";
  // Two slashes outside quotes start a comment that runs to the line's end and takes in the end
  // tag; the next line starts unstyled.
  QTest::newRow("line comment to the line's end") << "<u>http://host/x</u>\n<v/>"
                                                  << "//host/x</u>" << 0 << "comment";
  QTest::newRow("line comment ends with its line") << "<u>http://host/x</u>\n<v/>"
                                                   << "v" << 0 << "none";
  QTest::newRow("slashes inside double quotes") << "<a href=\"http://h\">t</a>"
                                                << "\"http://h\"" << 0 << "double quote";

  QTest::newRow("apostrophes") << "<b>'quoted 7'</b>"
                               << "'quoted 7'" << 0 << "single quote";
  QTest::newRow("double quote over two lines") << "<b c=\"one\ntwo\">"
                                               << "two\"" << 0 << "double quote";

  // Keywords are styled only as whole words: val is one, but value and IDX, which begin with a
  // keyword, are not.
  QTest::newRow("keyword alone") << "<k>val value</k>"
                                 << "val" << 0 << "keyword";
  QTest::newRow("keyword heading a word") << "<k>val value</k>"
                                          << "value" << 0 << "none";
  QTest::newRow("longest keyword") << "<k>IDREFS IDX</k>"
                                   << "IDREFS" << 0 << "keyword";
  QTest::newRow("keyword heading a longer name") << "<k>IDREFS IDX</k>"
                                                 << "IDX" << 0 << "none";
  QTest::newRow("doctype") << "<!DOCTYPE note>"
                           << "!DOCTYPE" << 0 << "keyword";
  QTest::newRow("cdata") << "<![CDATA[x]]>"
                         << "![CDATA[" << 0 << "keyword";
  QTest::newRow("cdata end") << "<![CDATA[x]]>"
                             << "]]" << 0 << "keyword";
  QTest::newRow("xml:lang") << "<p xml:lang=\"el\"/>"
                            << "xml:lang" << 0 << "keyword";
  QTest::newRow("hash") << "<p>#1</p>"
                        << "#" << 0 << "delimiter";
  QTest::newRow("Greek text") << "<p>Καλημέρα</p>"
                              << "Καλημέρα" << 0 << "none";
}

void TestXmlMemoStyler::colours() {
  QFETCH(QString, sample);
  QFETCH(QString, marked);
  QFETCH(int, occurrence);
  QFETCH(QString, style);

  QTextDocument document;
  document.setPlainText(sample);
  XmlMemoStyler styler;
  styler.setDocument(&document);
  styler.rehighlight(); // now rather than at the event loop's next turn

  // Positions in the document: a line break is one character, as in the sample.
  qsizetype at = -1;
  // Each search starts one past the last hit. For "2" in the element sample, occurrence 1 is found
  // at 11 and then at 17.
  for (int i = 0; i <= occurrence; ++i) {
    at = sample.indexOf(marked, at + 1);
    // QVERIFY2 returns from the test, so a missing part fails the row and is never read from
    // position -1.
    QVERIFY2(at >= 0, "the marked part is not in the sample");
  }
  for (qsizetype i = at; i < at + marked.size(); ++i) {
    // A line break ends a block rather than being one of its characters, so it is not checked.
    if (sample.at(i) == u'\n')
      continue;
    QCOMPARE(styleOf(formatAt(&document, int(i))), style);
  }
}

void TestXmlMemoStyler::stylesUseCourierNewOnWhite() {
  QTextDocument document;
  document.setPlainText(QStringLiteral("<a b=\"1\">'x' 2 val</a><!-- c -->"));
  XmlMemoStyler styler;
  styler.setDocument(&document);
  styler.rehighlight();
  // One position inside each styled part: a tag delimiter, the double-quoted value, the single
  // quote, the number 2, the keyword val, and the comment.
  for (int position : {0, 5, 9, 13, 15, 22}) {
    const QTextCharFormat format = formatAt(&document, position);
    // Each position must carry a style at all, or the font checks would only test a default
    // format; the position is the failure message.
    QVERIFY2(styleOf(format) != QLatin1String("none"), qPrintable(QString::number(position)));
    // Every style shares one font family, an 11 pixel size and a white background, whatever its
    // colour.
    QCOMPARE(format.font().families().value(0), QStringLiteral("Courier New"));
    QCOMPARE(format.font().pixelSize(), 11);
    QCOMPARE(format.background().color(), QColor(Qt::white));
  }
}

void TestXmlMemoStyler::detachingTakesTheColoursOff() {
  CodeMemo memo;
  XmlMemoStyler styler;
  memo.setSyntaxStyles(&styler);
  memo.setText(QStringLiteral("<a>1</a>"));
  // Position 3 is the 1 between the tags.
  QCOMPARE(styleOf(formatAt(memo.document(), 3)), QStringLiteral("number"));

  // Detaching clears the colours already drawn, and text set afterwards stays plain too.
  memo.setSyntaxStyles(nullptr);
  QCOMPARE(memo.SyntaxStyles(), nullptr);
  QCOMPARE(styleOf(formatAt(memo.document(), 3)), QStringLiteral("none"));
  memo.setText(QStringLiteral("<b>2</b>"));
  QCOMPARE(styleOf(formatAt(memo.document(), 3)), QStringLiteral("none"));

  // Attaching again styles the current text at once, with no rehighlight call.
  memo.setSyntaxStyles(&styler);
  QCOMPARE(styleOf(formatAt(memo.document(), 3)), QStringLiteral("number"));
}

BRELLIN_TEST_MAIN(TestXmlMemoStyler)
#include "tst_xmlmemostyler.moc"
