// skyres: builds and inspects the resource archive.
//
//   skyres add ARCHIVE NAME FILE          add FILE's bytes under NAME
//   skyres addpng ARCHIVE NAME PNG        add an indexed PNG as an image
//   skyres addpal ARCHIVE NAME GPL        add a 256-colour GIMP palette as 768 bytes
//   skyres list ARCHIVE                   list the entries
//   skyres extract ARCHIVE NAME FILE      write an entry's bytes to FILE
//   skyres topng ARCHIVE NAME PNG         decode an image entry to an indexed PNG
//                                         (coloured with the archive's "palette")
//
// Every failure prints a message on standard error and exits with status 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Palette.h"
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/host/capture/Png.h"
#include "platform/services/Process.h"
#include "video/Image.h"
#include "video/ResourceFile.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "skyres: %s\n", pc::Printable(message).c_str());
  return 1;
}

// Whether a file to be read can be: a regular file within `limit`, not
// waited on when a pipe or a device is there. A missing file is fine when
// `mayBeMissing` (an archive that Add creates).
bool Readable(const std::string& path, std::uint64_t limit, const char* what, bool mayBeMissing, std::string& error) {
  std::FILE* file = nullptr;
  const pc::FileReadStatus status = pc::OpenForReading(path, limit, file);
  if (file) std::fclose(file);
  if (status == pc::FileReadStatus::Ok || (mayBeMissing && status == pc::FileReadStatus::CannotOpen)) return true;
  error = status == pc::FileReadStatus::CannotOpen ? "cannot open " + path
                                                   : path + ": " + pc::FileReadProblem(status, limit, what);
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: skyres add ARCHIVE NAME FILE\n"
               "       skyres addpng ARCHIVE NAME PICTURE.png\n"
               "       skyres addpal ARCHIVE NAME PALETTE.gpl\n"
               "       skyres list ARCHIVE\n"
               "       skyres extract ARCHIVE NAME FILE\n"
               "       skyres topng ARCHIVE NAME PICTURE.png\n");
  return 1;
}

bool NameFits(const std::string& name, std::string& error) {
  if (name.empty()) {
    error = "an empty name cannot be looked up";
    return false;
  }
  if (name.size() > std::size_t(kResourceMaxName)) {
    error = "name \"" + name + "\" is longer than " + std::to_string(kResourceMaxName) + " characters";
    return false;
  }
  return true;
}

int AddFile(const std::string& archive, const std::string& name, const std::string& file) {
  std::string error;
  if (!NameFits(name, error)) return Fail(error);
  // An entry larger than the game reads is not packed.
  if (!Readable(file, kResourceMaxEntryBytes, "an entry", false, error)) return Fail(error);
  if (!Readable(archive, std::numeric_limits<std::uint64_t>::max(), "an archive", true, error)) return Fail(error);
  ResourceFile rf;
  if (!rf.Add(archive.c_str(), name.c_str(), file.c_str()))
    return Fail("could not add " + file + " to " + archive + " (archive corrupt, full or not writable?)");
  return 0;
}

int AddBytes(const std::string& archive, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (!Readable(archive, std::numeric_limits<std::uint64_t>::max(), "an archive", true, error)) return Fail(error);
  ResourceFile rf;
  if (!rf.AddBytes(archive.c_str(), name.c_str(), bytes.data(), bytes.size()))
    return Fail("could not add \"" + name + "\" to " + archive + " (archive corrupt, full or not writable?)");
  return 0;
}

int AddPng(const std::string& archive, const std::string& name, const std::string& png) {
  std::string error;
  if (!NameFits(name, error)) return Fail(error);
  pc::IndexedPicture picture;
  if (!pc::ReadIndexedPng(png, picture, error)) return Fail(error);
  std::vector<std::uint8_t> resource = MakeImageResource(picture.width, picture.height, picture.pixels.data());
  // Check the resource decodes back to the same pixels before it goes in.
  Image check;
  if (!check.LoadFromMemory(resource.data(), std::uint32_t(resource.size())) ||
      !std::equal(picture.pixels.begin(), picture.pixels.end(), check.Pixels()))
    return Fail("internal error: " + png + " does not decode back to itself");
  return AddBytes(archive, name, resource);
}

int AddPalette(const std::string& archive, const std::string& name, const std::string& gpl) {
  std::string error;
  if (!NameFits(name, error)) return Fail(error);
  std::vector<std::uint8_t> palette;
  if (!ReadGimpPalette(gpl, palette, error)) return Fail(error);
  return AddBytes(archive, name, palette);
}

int List(const std::string& archive) {
  ResourceFile rf;
  if (!rf.List(archive.c_str())) return Fail("cannot read the directory of " + archive);
  std::printf("%-24s %10s %10s\n", "name", "size", "offset");
  for (int i = 0; i < rf.Count(); ++i) {
    const ResourceEntry& e = rf.Entry(i);
    std::string name(e.name, strnlen(e.name, kResourceNameBytes));
    std::printf("%-24s %10u %10u\n", name.c_str(), unsigned(e.size), unsigned(e.offset));
  }
  return 0;
}

int Extract(const std::string& archive, const std::string& name, const std::string& file) {
  ResourceFile rf;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> block(rf.Read(archive.c_str(), name.c_str(), &size));
  if (!block) return Fail("no readable entry \"" + name + "\" in " + archive);
  pc::OutputFile out;
  std::string error;
  if (!out.open(file, pc::OutputFile::Mode::Replace, &error)) return Fail(error);
  std::fwrite(block.get(), 1, size, out.stream());
  if (!out.commit(&error)) return Fail(error);
  return 0;
}

int ToPng(const std::string& archive, const std::string& name, const std::string& png) {
  Image image;
  if (!image.Load(archive.c_str(), name.c_str()))
    return Fail("\"" + name + "\" in " + archive + " is missing or not a readable image");
  pc::IndexedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.assign(image.Pixels(), image.Pixels() + std::size_t(image.width) * image.height);
  ResourceFile rf;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> palette(rf.Read(archive.c_str(), "palette", &size));
  picture.palette.resize(768);
  for (int i = 0; i < 768; ++i)
    picture.palette[i] = (palette && size == 768) ? SixToEight(palette[i] & 63) : std::uint8_t(i / 3);
  std::string error;
  if (!pc::WriteIndexedPng(png, picture, error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  // What a run that was killed left of an archive or a file it was writing.
  if (!args.empty()) pc::RemoveLeftoverFilesBeside(args[0]);
  if ((command == "extract" || command == "topng") && args.size() == 3) pc::RemoveLeftoverFilesBeside(args[2]);
  if (command == "add" && args.size() == 3) return AddFile(args[0], args[1], args[2]);
  if (command == "addpng" && args.size() == 3) return AddPng(args[0], args[1], args[2]);
  if (command == "addpal" && args.size() == 3) return AddPalette(args[0], args[1], args[2]);
  if (command == "list" && args.size() == 1) return List(args[0]);
  if (command == "extract" && args.size() == 3) return Extract(args[0], args[1], args[2]);
  if (command == "topng" && args.size() == 3) return ToPng(args[0], args[1], args[2]);
  return Usage();
}
