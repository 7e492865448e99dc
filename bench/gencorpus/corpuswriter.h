#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Writes a folder of dated log files the way the logging application leaves them: one
// sub-folder per year and month, one file per day and a few per-service files beside it,
// lines "HH:MM:SS.mmm|user|key|value|line" in time order with now and then one written a
// little late, XML and separated values among the values, line breaks inside values
// escaped as "\+" and "\^".
struct CorpusOptions {
  std::filesystem::path out;
  std::uint64_t totalBytes = 0;
  std::uint64_t seed = 1;
  // Every file in windows-1253; otherwise a few files are UTF-8 or UTF-16 with a mark.
  bool singleByte = false;
};

struct CorpusSummary {
  int files = 0;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  std::string firstDay, lastDay; // YYYY-MM-DD
};

CorpusSummary writeCorpus(const CorpusOptions &options);
