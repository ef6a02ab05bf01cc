// Runs a printing routine against a temporary FILE* and returns its text.
#pragma once

#include <cstdio>
#include <string>

template <typename Print>
std::string CaptureOutput(Print print) {
  std::FILE* f = std::tmpfile();
  if (!f) return "<no temporary file>";
  print(f);
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}
