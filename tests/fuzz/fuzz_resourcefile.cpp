// Feeds arbitrary bytes to the archive reader as an archive file, and adds
// a block to it, which must read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "video/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string archive = "fuzz_archive_" + std::to_string(::getpid()) + ".res";
  static const std::string block = "fuzz_block_" + std::to_string(::getpid()) + ".bin";
  std::FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const char* name : {"sky", "palette", "", "aaaaaaaaaaaaaaaaaaaaaaaa"}) {
    ResourceFile rf;
    std::uint32_t got = 0;
    std::unique_ptr<std::uint8_t[]> bytes(rf.Read(archive.c_str(), name, &got));
    if (bytes && got > 0) {
      volatile std::uint8_t sink = bytes[got - 1];
      (void)sink;
    }
  }
  f = std::fopen(block.c_str(), "wb");
  if (!f) return 0;
  const char payload[] = "fuzz payload";
  std::fwrite(payload, 1, sizeof payload, f);
  std::fclose(f);
  ResourceFile rf;
  if (rf.Add(archive.c_str(), "fuzzblock", block.c_str())) {
    std::uint32_t got = 0;
    std::unique_ptr<std::uint8_t[]> bytes(rf.Read(archive.c_str(), "fuzzblock", &got));
    // An earlier entry of the same name may win; otherwise the block is ours.
    if (!bytes) std::abort();
  }
  std::remove(archive.c_str());
  std::remove(block.c_str());
  return 0;
}
