// brellin-gencorpus --out DIR --size-mb N [--seed S] [--single-byte]
// Writes a corpus of dated log files for the benchmark; see bench/README.md.

#include "corpuswriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Exit status 2 for any unusable command line.
int usage() {
  std::fprintf(stderr, "usage: brellin-gencorpus --out DIR --size-mb N [--seed S] "
                       "[--single-byte]\n"
                       "  --single-byte  every file in windows-1253 (otherwise a few are "
                       "UTF-8 or UTF-16 with a byte-order mark)\n");
  return 2;
}

// Only when the text ends right after the number: "12" passes, while "12x" and "" fail.
bool parseNumber(const char *text, std::uint64_t &value) {
  char *end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

} // namespace

int main(int argc, char **argv) {
  CorpusOptions options;
  std::uint64_t sizeMb = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A missing value, an unreadable number or an unknown argument all fall through to usage; a
    // number's value is consumed only once it parses.
    const bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue)
      options.out = argv[++i];
    else if (arg == "--size-mb" && hasValue && parseNumber(argv[i + 1], sizeMb))
      ++i;
    else if (arg == "--seed" && hasValue && parseNumber(argv[i + 1], options.seed))
      ++i;
    else if (arg == "--single-byte")
      options.singleByte = true;
    else
      return usage();
  }
  // A size of zero is refused as well; the seed defaults to 1.
  if (options.out.empty() || sizeMb == 0)
    return usage();
  // Decimal megabytes: --size-mb 5 targets 5 000 000 bytes.
  options.totalBytes = sizeMb * 1'000'000;
  // Failures from writing, from making folders or from encoding end here, with status 1.
  try {
    const CorpusSummary s = writeCorpus(options);
    std::printf("files=%d lines=%llu bytes=%llu from=%s to=%s\n", s.files,
                static_cast<unsigned long long>(s.lines), static_cast<unsigned long long>(s.bytes),
                s.firstDay.c_str(), s.lastDay.c_str());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "brellin-gencorpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
