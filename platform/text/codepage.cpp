/*
 * Maps a locale's language to the name of its single-byte code page, and turns a code page name
 * into a 256-entry table of UTF-16 units by decoding each byte alone with QStringDecoder. Tables
 * are built on first request and kept in one process-wide map behind a mutex, so every later
 * request for the same name returns the same pointer. ansiCodePage combines the two for the system
 * locale, falling back to the windows-1252 table.
 */
#include "codepage.h"

#include <QStringDecoder>
#include <array>
#include <map>
#include <memory>
#include <mutex>

QByteArray ansiCodePageName(const QLocale &locale) {
  switch (locale.language()) {
  case QLocale::Greek:
    return "windows-1253";
  case QLocale::Serbian:
  case QLocale::Bosnian:
    // Serbian and Bosnian written in Latin script take the Central European page; Cyrillic or any
    // other script falls through to windows-1251.
    if (locale.script() == QLocale::LatinScript)
      return "windows-1250";
    return "windows-1251";
  case QLocale::Russian:
  case QLocale::Ukrainian:
  case QLocale::Belarusian:
  case QLocale::Bulgarian:
  case QLocale::Macedonian:
  case QLocale::Kazakh:
  case QLocale::Kyrgyz:
  case QLocale::Tatar:
  case QLocale::Mongolian:
  case QLocale::Tajik:
    return "windows-1251";
  case QLocale::Polish:
  case QLocale::Czech:
  case QLocale::Slovak:
  case QLocale::Hungarian:
  case QLocale::Slovenian:
  case QLocale::Croatian:
  case QLocale::Romanian:
  case QLocale::Albanian:
    return "windows-1250";
  case QLocale::Turkish:
  case QLocale::Azerbaijani:
    return "windows-1254";
  case QLocale::Hebrew:
  case QLocale::Yiddish:
    return "windows-1255";
  case QLocale::Arabic:
  case QLocale::Persian:
  case QLocale::Urdu:
    return "windows-1256";
  case QLocale::Estonian:
  case QLocale::Latvian:
  case QLocale::Lithuanian:
    return "windows-1257";
  case QLocale::Vietnamese:
    return "windows-1258";
  case QLocale::Thai:
    return "windows-874";
  // Every language not listed above, including those whose code page needs two bytes per
  // character, gets windows-1252.
  default:
    return "windows-1252";
  }
}

namespace {

using Table = std::array<char16_t, 256>;

// Each byte is decoded on its own, without state carried between bytes, so that every
// byte gives one code unit.
std::unique_ptr<Table> buildTable(const QByteArray &name) {
  QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
  // An unknown name yields nullptr, which codePageTable stores like any table.
  if (!decoder.isValid())
    return nullptr;
  auto table = std::make_unique<Table>();
  for (int byte = 0; byte < 256; ++byte) {
    const char c = char(byte);
    const QString unit = decoder.decode(QByteArrayView(&c, 1));
    (*table)[byte] = unit.size() == 1 ? unit[0].unicode() : char16_t(0xFFFD);
  }
  return table;
}

} // namespace

const char16_t *codePageTable(const QByteArray &name) {
  // Tables are asked for from the threads that read files; they are never freed, so the
  // pointers handed out stay valid.
  static std::mutex mutex;
  static std::map<QByteArray, std::unique_ptr<Table>> tables;
  const std::lock_guard lock(mutex);
  auto found = tables.find(name);
  if (found == tables.end())
    found = tables.emplace(name, buildTable(name)).first;
  // The pointer goes into the heap array that the unique_ptr owns, so it stays put when later
  // insertions rebalance the map.
  return found->second ? found->second->data() : nullptr;
}

const char16_t *ansiCodePage() {
  // This static local is set up once, even under concurrent first calls, so the system locale is
  // read only on the first call.
  static const char16_t *const table = [] {
    const char16_t *own = codePageTable(ansiCodePageName(QLocale::system()));
    return own ? own : codePageTable("windows-1252");
  }();
  return table;
}
