#pragma once
// PNG files of the host: a picture of the display written as 8-bit RGB (and
// read back), and indexed pictures with their palette, which the tools use
// for the art and the tests for their golden pictures.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/DisplayService.h"

namespace pc {

// False, with the reason in `error`, when the file cannot be written. The
// file is written whole or not at all, as a name the user gave is
// (OutputFile::Mode::Replace: through a symlink to its file, into a device
// or a pipe as a stream).
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

// A screenshot NAME, a plain file name, in `folder` (empty: the current
// one): made new, or in place of a screenshot this program wrote before
// (its PNGs carry the program's name) under that name in any case; any
// other file of that name, a symlink, a device or a pipe too, is left alone
// and the screenshot refused: a script's name is never followed
// (OutputFile::Mode::ReplaceHere). False, with "<name>: <why>" in `error`,
// when it is not written.
bool WriteScreenshot(const std::string& folder, const std::string& name, const Picture& picture, std::string* error);
// The window's PrtSc: a new file in `folder` under the first name
// skyrig-shotNNNN.png that nothing holds in any case (not even a dangling
// symlink) and that `kept` (when given) does not keep for another file of
// the run. Returns that name, or "" with the reason in `error`.
std::string WriteNumberedScreenshot(const std::string& folder, const Picture& picture, std::string* error,
                                    const std::function<bool(const std::string& path)>& kept = {});
// The file `path` (not what a symlink of that name points to) is a
// screenshot this program wrote.
bool IsScreenshotOfOurs(const std::string& path);
// Any PNG as 8-bit RGB. False, with the reason in `error`, when the file
// cannot be read (also when it is not a regular file, not waited on, or
// is larger than the limits of ReadIndexedPng below).
bool ReadPng(const std::string& path, Picture& picture, std::string* error);

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;   // width x height indices, top row first
  std::vector<std::uint8_t> palette;  // 3 bytes (8-bit red, green, blue) per entry
};

// The largest indexed picture read (4096 x 4096 pixels), as large as the
// archive's pictures may be.
constexpr int kMaxIndexedPixels = 4096 * 4096;

// The largest indexed PNG file read: far above what a picture of
// kMaxIndexedPixels needs even stored without compression.
constexpr std::size_t kMaxIndexedPngBytes = std::size_t(64) << 20;

// Reads an indexed PNG. On failure returns false and says why in error (a
// picture of more than kMaxIndexedPixels is refused, and so is a file that
// is not a regular file or is larger than kMaxIndexedPngBytes, without
// waiting on it).
bool ReadIndexedPng(const std::string& fileName, IndexedPicture& picture, std::string& error);
// Writes an indexed PNG with 8 bits per pixel and a palette of up to 256 entries.
bool WriteIndexedPng(const std::string& fileName, const IndexedPicture& picture, std::string& error);

}  // namespace pc
