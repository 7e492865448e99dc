/*
 * Generates a corpus of dated log files. writeCorpus walks day by day from the first of January
 * 2023 and, for each day, writes a main file and, by chance, service files, until the byte target
 * is met. writeLogFile fills each file with lines that logLine builds in UTF-8 at rising times.
 * Each line is then re-encoded into the file's chosen encoding behind its byte-order mark. One
 * Random, seeded from the options, makes every choice in a fixed order, so the same options give
 * the same files.
 */
#include "corpuswriter.h"

#include "textencoding.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// A small generator of our own, so that a seed gives the same corpus everywhere.
class Random {
public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be positive; zero would divide by zero.
  int below(int n) { return int(next() % std::uint64_t(n)); }
  // Draws from 0..999, so chance(2) holds for 20 of the 1000 values, 2 %. perMille gives finer
  // odds: perMille(5) is 0.5 %.
  bool chance(int percent) { return below(1000) < percent * 10; }
  bool perMille(int n) { return below(1000) < n; }
  template <typename T, size_t N> const T &pick(const std::array<T, N> &items) {
    return items[size_t(below(int(N)))];
  }

private:
  std::uint64_t m_state;
};

using Words = std::array<std::string_view, 10>;

constexpr Words users = {"admin", "anna",     "nikos",       "maria",  "Γιώργος",
                         "Ελένη", "Κατερίνα", "kvd_service", "system", "pos02"};
constexpr Words keys = {"login",
                        "logout",
                        "request",
                        "response",
                        "sync",
                        "query",
                        "Εκτύπωση παραστατικού",
                        "Αποθήκευση",
                        "Ενημέρωση τιμών",
                        "error"};
constexpr Words shortValues = {"ok",
                               "Επιτυχής σύνδεση",
                               "timeout after 30 s",
                               "Δεν βρέθηκε ο πελάτης",
                               "Ολοκληρώθηκε",
                               "connection reset by peer",
                               "Άκυρη απόδειξη",
                               "done",
                               "Ο χρήστης αποσυνδέθηκε",
                               "retry 2/3"};
constexpr Words names = {"Παπαδόπουλος", "Γεωργίου",    "Νικολάου", "Ιωάννου",      "Δημητρίου",
                         "Oikonomou",    "Μαρκόπουλος", "Αλεξίου",  "Κωνσταντίνου", "Smith"};
constexpr Words products = {"Καφές ελληνικός", "Τυρόπιτα", "Νερό 500ml", "Χυμός πορτοκάλι",
                            "Espresso",        "Κουλούρι", "Σάντουιτς",  "Τσάι",
                            "Μπουγάτσα",       "Freddo"};

std::string number(std::uint64_t n) { return std::to_string(n); }

std::string money(Random &r) {
  // Cents run from 10 to 9999 and are written with a comma and two-digit cents: 1205 gives
  // "12,05".
  const int cents = 10 + r.below(9990);
  char text[16];
  std::snprintf(text, sizeof text, "%d,%02d", cents / 100, cents % 100);
  return text;
}

// Zero to ten spaces.
std::string spaces(Random &r) { return std::string(size_t(r.below(11)), ' '); }

// XML the way the application logs a request or a response: tags separated by a few spaces
// on one line, or a whole document whose line breaks are stored as escapes.
std::string xmlValue(Random &r) {
  std::string s;
  // 30 % of values are a whole document. Of those, 90 % escape their breaks as "\+" and the rest
  // as "\^".
  if (r.chance(30)) {
    const char *br = r.chance(90) ? "\\+" : "\\^";
    s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    s += br;
    s += "<response status=\"OK\">";
    s += br;
    s += "  <customer>" + std::string(r.pick(names)) + "</customer>";
    s += br;
    s += "  <total>" + money(r) + "</total>";
    s += br;
    s += "</response>";
    return s;
  }
  s = "<request id=\"" + number(100000 + std::uint64_t(r.below(900000))) + "\">";
  s += spaces(r) + "<customer>" + std::string(r.pick(names)) + "</customer>";
  s += spaces(r) + "<item qty=\"" + number(std::uint64_t(1 + r.below(5))) + "\">" +
       std::string(r.pick(products)) + "</item>";
  s += spaces(r) + "<amount>" + money(r) + "</amount>";
  s += spaces(r) + "<paid/></request>";
  return s;
}

// A small table: a heading line and a few rows, its line breaks escaped.
std::string separatedValue(Random &r) {
  std::string s = "Κωδικός;Περιγραφή;Ποσότητα;Τιμή";
  // One to three rows, each after an escaped break.
  const int rows = 1 + r.below(3);
  for (int i = 0; i < rows; ++i)
    s += "\\+" + number(std::uint64_t(1000 + r.below(9000))) + ";" + std::string(r.pick(products)) +
         ";" + number(std::uint64_t(1 + r.below(9))) + ";" + money(r);
  return s;
}

std::string mediumValue(Random &r) {
  switch (r.below(3)) {
  case 0:
    return "SELECT * FROM orders WHERE customer = '" + std::string(r.pick(names)) +
           "' AND total > " + money(r);
  case 1:
    return "Εκτυπώθηκε το παραστατικό " + number(std::uint64_t(r.below(100000))) +
           " στον εκτυπωτή POS-" + number(std::uint64_t(r.below(10)));
  default:
    return "sync of " + number(std::uint64_t(r.below(5000))) + " records from store " +
           number(std::uint64_t(r.below(40))) + " took " + number(std::uint64_t(r.below(900))) +
           " ms";
  }
}

std::string timeText(std::int64_t ms, bool withMilliseconds) {
  char text[16];
  // ms counts from midnight: 22 530 123 gives "06:15:30.123".
  const int h = int(ms / 3'600'000), m = int(ms / 60'000 % 60), s = int(ms / 1000 % 60);
  if (withMilliseconds)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, m, s, int(ms % 1000));
  else
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  return text;
}

// One line, without its line break, in UTF-8.
std::string logLine(Random &r, std::int64_t timeMs) {
  // The draws happen in this order for every line, so adding or moving one changes every later
  // line.
  if (r.perMille(1))
    return std::string(); // the application writes an empty line now and then
  std::string line = timeText(timeMs, !r.chance(2));
  line += '|';
  line += r.pick(users);
  if (r.perMille(5))
    return line; // a line cut short after the user
  line += '|';
  // 0–49 short value (50 %), 50–77 medium (28 %), 78–92 XML (15 %), 93–99 table (7 %).
  const int kind = r.below(100);
  std::string key, value;
  if (kind < 50) {
    key = r.pick(keys);
    value = r.pick(shortValues);
  } else if (kind < 78) {
    key = r.pick(keys);
    value = mediumValue(r);
  } else if (kind < 93) {
    key = r.chance(50) ? "request" : "response";
    value = xmlValue(r);
  } else {
    key = "export";
    value = separatedValue(r);
  }
  line += key;
  line += '|';
  line += value;
  line += '|';
  // 90 % of lines end with a number from 1 to 9999; the rest leave the last field empty.
  if (!r.chance(10))
    line += number(std::uint64_t(1 + r.below(9999)));
  if (r.perMille(10)) { // values separated by "|" spill into further fields
    // Appended piece by piece: GCC 12 takes `"|" + std::string` for an overlapping copy
    // (-Wrestrict), which it is not.
    line += '|';
    line += r.pick(products);
    line += '|';
    line += money(r);
  }
  return line;
}

enum class Encoding { Windows1253, Utf8Bom, Utf16Le, Utf16Be };

Encoding pickEncoding(Random &r, bool singleByte) {
  if (singleByte)
    return Encoding::Windows1253;
  // 85 % windows-1253, 8 % UTF-8 with mark, 4 % UTF-16 LE, 3 % BE. With singleByte no draw is
  // made, so the later draws differ from a mixed corpus of the same seed.
  const int k = r.below(100);
  if (k < 85)
    return Encoding::Windows1253;
  if (k < 93)
    return Encoding::Utf8Bom;
  return k < 97 ? Encoding::Utf16Le : Encoding::Utf16Be;
}

std::string encode(std::string_view utf8, Encoding encoding) {
  switch (encoding) {
  case Encoding::Windows1253:
    return textencoding::toWindows1253(utf8);
  case Encoding::Utf8Bom:
    // Lines are already UTF-8; the mark is added once per file by byteOrderMark, not per line.
    return std::string(utf8);
  case Encoding::Utf16Le:
    return textencoding::toUtf16(utf8, false);
  case Encoding::Utf16Be:
    return textencoding::toUtf16(utf8, true);
  }
  return std::string();
}

std::string byteOrderMark(Encoding encoding) {
  switch (encoding) {
  case Encoding::Utf8Bom:
    return "\xEF\xBB\xBF";
  case Encoding::Utf16Le:
    return "\xFF\xFE";
  case Encoding::Utf16Be:
    return "\xFE\xFF";
  default:
    return std::string();
  }
}

struct FileResult {
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
};

// One day's file of about `targetBytes`, lines spread over the working day.
FileResult writeLogFile(const std::filesystem::path &path, std::uint64_t targetBytes,
                        Encoding encoding, Random &r) {
  // Times fall between 06:00:00.000 and 23:59:59.999.
  constexpr std::int64_t dayStart = 6 * 3'600'000, dayEnd = 24 * 3'600'000 - 1;
  // The break is encoded too, so UTF-16 files get two-byte CR and LF.
  const std::string lineBreak = encode("\r\n", encoding);
  std::string data = byteOrderMark(encoding);
  data.reserve(size_t(targetBytes + 4096));
  // Assumes about 90 bytes a line. A 1 000 000-byte target gives 11 112 lines and a step of 64 799
  // 999 / 11 112 = 5831 ms. Gaps of 1 to 2·step ms average about one step.
  const std::uint64_t expectedLines = targetBytes / 90 + 1;
  const std::int64_t step =
      std::max<std::int64_t>(1, (dayEnd - dayStart) / std::int64_t(expectedLines));
  std::int64_t t = dayStart + r.below(60'000);
  FileResult result;
  // Stops after the line that reaches the target, so a file passes it by up to one line; the
  // reserve's extra 4096 bytes leaves room for that.
  while (data.size() < targetBytes) {
    // Clamped, so if the estimate is low, the last lines share the final millisecond.
    t = std::min(dayEnd, t + 1 + r.below(int(2 * step)));
    // Now and then a line reaches the file a moment after later ones.
    const std::int64_t written = r.perMille(10) ? std::max<std::int64_t>(0, t - r.below(2000)) : t;
    data += encode(logLine(r, written), encoding);
    data += lineBreak;
    ++result.lines;
  }
  // The whole file is built in memory and written at once, replacing any old file. A failure
  // throws out of writeCorpus.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(data.data(), std::streamsize(data.size()));
  if (!file)
    throw std::runtime_error("cannot write " + path.string());
  // Counts the mark and the breaks, as on disk.
  result.bytes = data.size();
  return result;
}

std::string twoDigits(unsigned n) {
  // Appended, not `"0" + std::string`: GCC 12 warns of an overlapping copy there (-Wrestrict).
  std::string text = n < 10 ? "0" : "";
  text += std::to_string(n);
  return text;
}

} // namespace

CorpusSummary writeCorpus(const CorpusOptions &options) {
  using namespace std::chrono;
  Random r(options.seed);
  CorpusSummary summary;
  // The start day is fixed, so the dates depend only on the sizes drawn.
  sys_days day = sys_days(year{2023} / January / 1);
  constexpr std::uint64_t averageFile = 1'000'000;
  // The empty name is the day's main file, written every day; "_service" comes on 50 % of days and
  // "_sync" on 25 %.
  constexpr std::array<std::string_view, 3> services = {"", "_service", "_sync"};

  while (summary.bytes < options.totalBytes) {
    const year_month_day ymd{day};
    const std::string y = std::to_string(int(ymd.year()));
    const std::string m = twoDigits(unsigned(ymd.month()));
    const std::string d = twoDigits(unsigned(ymd.day()));
    const std::filesystem::path folder = options.out / y / m;
    std::filesystem::create_directories(folder);
    for (const std::string_view service : services) {
      if (!service.empty() && !r.chance(service == "_service" ? 50 : 25))
        continue;
      const std::uint64_t left = options.totalBytes - summary.bytes;
      // From 250 000 to 1 749 999 bytes, capped at what is left of the target.
      const std::uint64_t size =
          std::min(left, averageFile / 4 + std::uint64_t(r.below(int(averageFile * 3 / 2))));
      const std::string name = y + "_" + m + "_" + d + std::string(service) + ".log";
      const FileResult written =
          writeLogFile(folder / name, size, pickEncoding(r, options.singleByte), r);
      if (summary.files == 0)
        summary.firstDay = y + "-" + m + "-" + d;
      summary.lastDay = y + "-" + m + "-" + d;
      ++summary.files;
      summary.lines += written.lines;
      summary.bytes += written.bytes;
      // Leaves the day's remaining services unwritten, and the outer loop ends too.
      if (summary.bytes >= options.totalBytes)
        break;
    }
    // chrono rolls months and years over; create_directories makes each new month's folder and
    // accepts one that exists.
    day += days{1};
  }
  return summary;
}
