#pragma once
// The resource archive: a 16-bit entry count, a directory of 32-byte
// entries (24-byte name, 32-bit size, 32-bit offset from the end of the
// directory) and the resources' bytes one after another. All integers are
// little-endian. A ResourceFile keeps nothing open between operations.
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kResourceEntryBytes = 32;
constexpr int kResourceNameBytes = 24;
constexpr int kResourceMaxName = kResourceNameBytes - 1;  // characters
constexpr int kResourceMaxCount = 2047;
constexpr int kResourceCopyBytes = 10000;
// The largest entry Read gives: the pictures of the real archive are a few
// ten kilobytes.
constexpr std::uint32_t kResourceMaxEntryBytes = std::uint32_t(16) << 20;

// One directory entry as it sits in the file.
struct ResourceEntry {
  char name[kResourceNameBytes];
  std::uint32_t size;
  std::uint32_t offset;
};

class ResourceFile {
 public:
  ResourceFile() = default;
  ~ResourceFile();
  ResourceFile(const ResourceFile&) = delete;
  ResourceFile& operator=(const ResourceFile&) = delete;

  // Reads the count and the directory from the current position of file.
  // 1 on success; 0 when the count is negative or larger than the archive
  // allows, the memory is not there or the directory is cut short.
  int ReadDirectory();

  // A copy of the bytes of the first entry called name (any letter case),
  // in a block allocated with new[] that the caller frees with delete[];
  // null when the archive or the entry is missing, there is no memory, or
  // the entry reaches past the end of the file; also, said on standard
  // error, when the archive is not a regular file or the entry is larger
  // than kResourceMaxEntryBytes. With size given, the entry's size is
  // stored there on success.
  std::uint8_t* Read(const char* archiveName, const char* name, std::uint32_t* size = nullptr);

  // Appends the whole file dataFileName to the archive under name,
  // creating the archive when it does not exist. 1 on success, 0 on
  // failure (the name does not fit, the archive is full, a file cannot be
  // opened, read or written, the archive or the data is there but is not a
  // regular file). The new archive is written beside the old one and takes
  // its name only when complete: after a failure, or a signal on the way,
  // the archive is as it was and nothing else is left.
  int Add(const char* archiveName, const char* name, const char* dataFileName);
  // The same with the entry's bytes in memory.
  int AddBytes(const char* archiveName, const char* name, const std::uint8_t* bytes, std::size_t size);

  // Length in bytes of an open stream; its position is left where it was.
  static long FileLength(std::FILE* stream);

  // The entries read by the last ReadDirectory (valid until the next
  // operation); for listing an archive.
  int Count() const { return count; }
  const ResourceEntry& Entry(int i) const { return directory[i]; }
  // Opens archiveName and reads its directory into Count()/Entry(); 1 on
  // success. The archive is closed again before returning. An archive that
  // is not a regular file is refused as Read refuses it.
  int List(const char* archiveName);

 private:
  // Add's work, the bytes from `data` when it is given, else from `bytes`.
  int AddFrom(const char* archiveName, const char* name, std::FILE* data, const std::uint8_t* bytes, std::size_t size);
  void ReleaseDirectory();
  void CloseFile();
  // Opens the archive for reading into file; false when it is not there or
  // is refused (not a regular file: said on standard error).
  bool OpenArchive(const char* archiveName);

  std::FILE* file = nullptr;
  std::int16_t count = 0;
  ResourceEntry* directory = nullptr;
};
