#include "numbertext.h"

#include "errors.h"

#include <limits>

int strToInt(const QString &text) {
  const auto fail = [&text]() -> int {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid integer value").arg(quotedValue(text)));
  };

  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size())
    return fail();

  // The magnitude is gathered in 64 bits and checked after every digit, so a long run of
  // digits cannot wrap around into a valid-looking value.
  const qint64 limit =
      negative ? -qint64(std::numeric_limits<int>::min()) : qint64(std::numeric_limits<int>::max());
  qint64 magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9')
      return fail();
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude > limit)
      return fail();
  }
  return int(negative ? -magnitude : magnitude);
}
