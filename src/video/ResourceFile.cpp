#include "video/ResourceFile.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"

namespace {

bool ReadBytes(std::FILE* f, void* dst, std::size_t n) { return std::fread(dst, 1, n, f) == n; }
bool WriteBytes(std::FILE* f, const void* src, std::size_t n) { return std::fwrite(src, 1, n, f) == n; }

std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

bool WriteCount(std::FILE* f, std::int16_t count) {
  std::uint16_t v = static_cast<std::uint16_t>(count);
  std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
  return WriteBytes(f, b, 2);
}

bool WriteEntry(std::FILE* f, const ResourceEntry& e) {
  std::uint8_t b[kResourceEntryBytes];
  std::memcpy(b, e.name, kResourceNameBytes);
  PutU32(b + 24, e.size);
  PutU32(b + 28, e.offset);
  return WriteBytes(f, b, sizeof b);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Case-blind comparison of a C string with a name field that may lack its
// terminating zero.
bool NameMatches(const char* field, const char* name) {
  for (int i = 0; i < kResourceNameBytes; ++i) {
    if (Lower(field[i]) != Lower(name[i])) return false;
    if (name[i] == 0) return true;
  }
  return name[kResourceNameBytes] == 0;
}

// Copies from the current position of src to dst in pieces of 10000 bytes
// until src runs out. False on a read or write error.
bool CopyRest(std::FILE* src, std::FILE* dst, std::uint8_t* buffer) {
  for (;;) {
    std::size_t got = std::fread(buffer, 1, kResourceCopyBytes, src);
    if (got > 0 && !WriteBytes(dst, buffer, got)) return false;
    if (got < std::size_t(kResourceCopyBytes)) return !std::ferror(src);
  }
}

}  // namespace

ResourceFile::~ResourceFile() {
  ReleaseDirectory();
  CloseFile();
}

void ResourceFile::ReleaseDirectory() {
  delete[] directory;
  directory = nullptr;
}

void ResourceFile::CloseFile() {
  if (file) std::fclose(file);
  file = nullptr;
}

long ResourceFile::FileLength(std::FILE* stream) {
  long here = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  long length = std::ftell(stream);
  std::fseek(stream, here, SEEK_SET);
  return length;
}

int ResourceFile::ReadDirectory() {
  ReleaseDirectory();
  count = 0;
  std::uint8_t b[kResourceEntryBytes];
  if (!file || !ReadBytes(file, b, 2)) return 0;
  std::int16_t n = static_cast<std::int16_t>(std::uint16_t(b[0] | b[1] << 8));
  if (n < 0 || n > kResourceMaxCount) return 0;
  directory = new (std::nothrow) ResourceEntry[n > 0 ? n : 1];
  if (!directory) return 0;
  for (int i = 0; i < n; ++i) {
    if (!ReadBytes(file, b, sizeof b)) {
      ReleaseDirectory();
      return 0;
    }
    std::memcpy(directory[i].name, b, kResourceNameBytes);
    directory[i].size = GetU32(b + 24);
    directory[i].offset = GetU32(b + 28);
  }
  count = n;
  return 1;
}

bool ResourceFile::OpenArchive(const char* archiveName) {
  CloseFile();
  // Not waited on, when a pipe or a device is there: it is refused before
  // a byte is read (a pipe's writer is not waited for either). The archive
  // is read in parts, so its size has no limit of its own.
  const pc::FileReadStatus status =
      pc::OpenForReading(pc::HostPath(archiveName), std::numeric_limits<std::uint64_t>::max(), file);
  if (status != pc::FileReadStatus::Ok && status != pc::FileReadStatus::CannotOpen)
    std::fprintf(stderr, "%s: %s\n", pc::Printable(archiveName).c_str(),
                 pc::FileReadProblem(status, 0, "an archive").c_str());
  return file != nullptr;
}

int ResourceFile::List(const char* archiveName) {
  if (!OpenArchive(archiveName)) return 0;
  int ok = ReadDirectory();
  CloseFile();
  return ok;
}

std::uint8_t* ResourceFile::Read(const char* archiveName, const char* name, std::uint32_t* size) {
  if (!OpenArchive(archiveName)) return nullptr;
  std::uint8_t* block = nullptr;
  if (ReadDirectory()) {
    const ResourceEntry* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (NameMatches(directory[i].name, name)) found = &directory[i];
    if (found) {
      // The data area starts here, at the end of the directory. An entry
      // that claims more bytes than the file holds is refused before any
      // memory is given to it.
      long dataStart = std::ftell(file);
      long length = FileLength(file);
      std::uint64_t available = length > dataStart ? std::uint64_t(length - dataStart) : 0;
      if (found->size > kResourceMaxEntryBytes && std::uint64_t(found->offset) + found->size <= available) {
        const std::string entry = pc::Printable({found->name, strnlen(found->name, kResourceNameBytes)});
        std::fprintf(stderr, "%s: the entry \"%s\" of %u bytes is larger than %s, the limit of an entry\n",
                     pc::Printable(archiveName).c_str(), entry.c_str(), unsigned(found->size),
                     pc::SizeText(kResourceMaxEntryBytes).c_str());
      } else if (std::uint64_t(found->offset) + found->size <= available &&
                 std::fseek(file, long(found->offset), SEEK_CUR) == 0) {
        block = new (std::nothrow) std::uint8_t[found->size > 0 ? found->size : 1];
        if (block && !ReadBytes(file, block, found->size)) {
          delete[] block;
          block = nullptr;
        }
        if (block && size) *size = found->size;
      }
    }
  }
  CloseFile();
  ReleaseDirectory();
  return block;
}

int ResourceFile::Add(const char* archiveName, const char* name, const char* dataFileName) {
  std::FILE* data = nullptr;
  if (pc::OpenForReading(pc::HostPath(dataFileName), std::numeric_limits<std::uint32_t>::max(), data) !=
      pc::FileReadStatus::Ok)
    return 0;
  const int added = AddFrom(archiveName, name, data, nullptr, 0);
  std::fclose(data);
  return added;
}

int ResourceFile::AddBytes(const char* archiveName, const char* name, const std::uint8_t* bytes, std::size_t size) {
  return AddFrom(archiveName, name, nullptr, bytes, size);
}

int ResourceFile::AddFrom(const char* archiveName, const char* name, std::FILE* data, const std::uint8_t* bytes,
                          std::size_t size) {
  std::size_t nameLength = std::strlen(name);
  if (nameLength > std::size_t(kResourceMaxName)) return 0;
  // The archive by its host name: one named in other case is the one that
  // grows.
  const std::string archivePath = pc::HostPath(archiveName, pc::FileUse::Replace);

  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kResourceCopyBytes]);
  if (!buffer) return 0;
  long dataLength = data ? FileLength(data) : long(size);
  if (dataLength < 0 || std::uint64_t(dataLength) > 0xFFFFFFFFu) return 0;

  // The archive so far, if there is one: its directory and the length of
  // its data.
  CloseFile();
  std::int16_t oldCount = 0;
  long oldData = 0;
  // A pipe, a device or a folder in the archive's place is refused.
  const pc::FileReadStatus archiveStatus =
      pc::OpenForReading(archivePath, std::numeric_limits<std::uint64_t>::max(), file);
  if (archiveStatus != pc::FileReadStatus::Ok && archiveStatus != pc::FileReadStatus::CannotOpen) return 0;
  if (file) {
    const int read = ReadDirectory();
    oldCount = count;
    oldData = FileLength(file) - 2L - 32L * oldCount;
    if (!read || count >= kResourceMaxCount || oldData < 0) {
      CloseFile();
      ReleaseDirectory();
      return 0;
    }
  }

  // The new archive goes to a file of its own beside the old one and takes
  // its name only when complete: a failure leaves the archive as it was.
  pc::OutputFile out;
  bool ok = out.open(archivePath, pc::OutputFile::Mode::Replace, nullptr);
  ResourceEntry entry{};
  std::memcpy(entry.name, name, nameLength);
  entry.size = std::uint32_t(dataLength);
  entry.offset = std::uint32_t(oldData);
  ok = ok && WriteCount(out.stream(), std::int16_t(oldCount + 1));
  for (int i = 0; ok && i < oldCount; ++i) ok = WriteEntry(out.stream(), directory[i]);
  ok = ok && WriteEntry(out.stream(), entry);
  ReleaseDirectory();
  if (ok && file)
    ok = std::fseek(file, 2L + 32L * oldCount, SEEK_SET) == 0 && CopyRest(file, out.stream(), buffer.get());
  CloseFile();
  if (ok) ok = data ? CopyRest(data, out.stream(), buffer.get()) : WriteBytes(out.stream(), bytes, size);
  ok = ok && out.commit(nullptr);
  count = 0;
  return ok ? 1 : 0;
}
