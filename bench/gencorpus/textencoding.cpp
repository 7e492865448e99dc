#include "textencoding.h"

#include <stdexcept>

namespace textencoding {
namespace {

// Decodes the code point at `i` (well-formed UTF-8 of at most three bytes, which is all the
// generator writes) and moves `i` past it.
char32_t nextCodePoint(std::string_view utf8, size_t &i) {
  const auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(utf8[k])); };
  const char32_t lead = byte(i);
  if (lead < 0x80) {
    i += 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
    const char32_t cp = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    i += 2;
    return cp;
  }
  if ((lead & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
    const char32_t cp = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
    i += 3;
    return cp;
  }
  throw std::invalid_argument("the generator's text is not UTF-8 of at most three bytes");
}

} // namespace

std::string toWindows1253(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = nextCodePoint(utf8, i);
    if (cp < 0x80)
      out.push_back(char(cp));
    else if (cp == 0x0386) // Ά stands apart from the rest of the block
      out.push_back(char(0xA2));
    else if (cp >= 0x0388 && cp <= 0x03CE && cp != 0x038B && cp != 0x038D && cp != 0x03A2)
      out.push_back(char(cp - 0x02D0)); // the block from Έ to ώ keeps its order
    else
      throw std::invalid_argument("character outside windows-1253 in the generator's text");
  }
  return out;
}

std::string toUtf16(std::string_view utf8, bool bigEndian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = nextCodePoint(utf8, i);
    const char hi = char(cp >> 8), lo = char(cp & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

} // namespace textencoding
