/*
 * Writes pictures of the display and indexed pictures as PNG files, reads both back, and decides
 * which file a screenshot may take or replace. Writing goes through an OutputFile: open it, let
 * libpng fill its stream, then commit, and a failure before the commit returns without it. libpng
 * reports errors by a longjmp, so the code that calls it keeps objects with destructors outside
 * the stretch that may be jumped over, and the message travels in a string handed over when the
 * png struct is made. Screenshots carry a text mark, and replacing one by name depends on finding
 * that mark again near the start of the file.
 */
#include "platform/host/capture/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"

namespace pc {

namespace {
// libpng requires that its error handler doesn't return. The message is copied out before the
// jump, which lands at the latest setjmp on this png; the function that called that setjmp must
// still be running.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
// An empty handler, not null: given null, libpng prints its warnings to standard error.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng's writes into a stream: one that fails ends libpng's work with
// "writing it failed (<the system's reason>)", a full disk's "No space
// left on device" say.
void WriteToStream(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  // Cleared first, so that a short write that sets no errno isn't reported with the reason of some
  // earlier failure.
  errno = 0;
  if (std::fwrite(data, 1, length, file) == length) return;
  // A plain array, because png_error jumps away and the destructor of a string here would be
  // skipped. OnPngError copies the text before this frame is gone.
  char message[160] = "writing it failed";
  if (errno != 0) std::snprintf(message, sizeof message, "writing it failed (%s)", std::strerror(errno));
  png_error(png, message);
}
// What the stream still holds goes with the file's commit, which says
// when it fails.
void FlushStream(png_structp) {}

void WriteInto(png_structp png, std::FILE* file) { png_set_write_fn(png, file, WriteToStream, FlushStream); }

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

namespace {

// What marks a screenshot as this program's: a text chunk right after the
// header.
constexpr char kSoftwareKey[] = "Software";
// Both written into screenshots and searched for in them: after a change of this name,
// WriteScreenshot would refuse to replace the files marked with the old one.
constexpr char kSoftwareName[] = "SKYRIG";

// The picture as an RGB PNG into `file`; false with libpng's reason.
bool WritePngTo(std::FILE* file, const Picture& picture, std::string& problem) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  // png_text takes pointers to writable characters, so the constants are copied into arrays.
  char key[sizeof kSoftwareKey], name[sizeof kSoftwareName];
  std::memcpy(key, kSoftwareKey, sizeof key);
  std::memcpy(name, kSoftwareName, sizeof name);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = key;
  text.text = name;
  text.text_length = std::strlen(name);
  // volatile: it is read after a longjmp out of libpng.
  volatile bool ok = png && info;
  // setjmp gives 0 on the first pass; an error in any call below comes back here with another
  // value and takes the else branch. The vector and arrays were made before it, so the jump skips
  // no destructor, and png and info don't change after it.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    WriteInto(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Set before the writing starts, so that the mark comes ahead of the pixels;
    // IsScreenshotOfOurs looks only at the first 256 bytes.
    png_set_text(png, info, &text, 1);
    for (int y = 0; y < picture.height; ++y)
      rows[static_cast<std::size_t>(y)] =
          const_cast<png_bytep>(picture.rgb.data() + static_cast<std::size_t>(3 * picture.width * y));
    png_set_rows(png, info, rows.data());
    // Writes header, text, rows and end in one call, from the row pointers set just before; rows
    // must live until it returns.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    ok = false;
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // Covers a failure that left no message of libpng's, such as an info struct that couldn't be
  // made.
  if (!ok && problem.empty()) problem = "cannot write the PNG";
  return ok;
}

// The row pointers of WritePngTo rely on this: three bytes a pixel with no padding, so 640 x 400
// needs exactly 768000 bytes.
bool HasPicture(const Picture& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.rgb.size() == static_cast<std::size_t>(3 * picture.width * picture.height);
}

// Writes the picture to `path` through a temporary file, in `mode`.
bool WriteWhole(const std::string& path, const Picture& picture, OutputFile::Mode mode, std::string* error,
                bool* nameTaken = nullptr) {
  // Checked before the file is opened, so an empty picture doesn't touch the target.
  if (!HasPicture(picture)) {
    if (error) *error = path + ": no picture to write";
    return false;
  }
  OutputFile out;
  if (!out.open(path, mode, error)) {
    if (nameTaken) *nameTaken = out.nameTaken();
    return false;
  }
  std::string problem;
  if (!WritePngTo(out.stream(), picture, problem)) {
    if (error) *error = path + ": " + problem;
    return false;
  }
  const bool ok = out.commit(error);
  // The name can turn out to be taken at the opening or only at the commit, so it is asked after
  // both. When there is no picture or libpng fails, *nameTaken isn't set, so the caller must give
  // it a value first.
  if (nameTaken) *nameTaken = out.nameTaken();
  return ok;
}

// An empty folder means the current directory; joining it with a slash would name the root
// instead.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  return WriteWhole(path, picture, OutputFile::Mode::Replace, error);
}

// True only for a regular file that starts as a PNG and has the mark in its first 256 bytes;
// whatever can't be opened or read counts as not ours. O_NONBLOCK keeps the open from hanging on a
// pipe that has no writer.
bool IsScreenshotOfOurs(const std::string& path) {
  // The name itself, never what a symlink of that name points to.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  char head[256];
  ssize_t got = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, head, sizeof head);
  ::close(fd);
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Also catches a failed read (-1) and a file that isn't regular (0), before got is turned into
  // an unsigned length below.
  if (got < 8 || std::memcmp(head, signature, 8) != 0) return false;
  // The chunk's type, its key, the zero after it and the name.
  std::string mark = std::string("tEXt") + kSoftwareKey;
  // Added on its own, since appending a C string would stop at the zero. In the files WritePngTo
  // makes, the signature takes 8 bytes, the header chunk 25 and the text chunk's length 4, so the
  // mark begins at byte 37 and ends well inside the 256.
  mark += '\0';
  mark += kSoftwareName;
  return std::string(head, static_cast<std::size_t>(got)).find(mark) != std::string::npos;
}

bool WriteScreenshot(const std::string& folder, const std::string& name, const Picture& picture, std::string* error) {
  if (const std::string problem = FileNameProblem(name, "a screenshot"); !problem.empty()) {
    if (error) *error = Printable(name) + ": " + problem;
    return false;
  }
  // A file of the name in another case is the one the screenshot would be.
  const std::string path = HostPath(InFolder(folder, name), FileUse::Replace);
  struct stat there {};
  OutputFile::Mode mode = OutputFile::Mode::CreateNew;
  // lstat looks at the name itself, so a symlink counts as being there, and IsScreenshotOfOurs
  // then refuses it, as it follows none.
  if (::lstat(path.c_str(), &there) == 0) {
    if (!IsScreenshotOfOurs(path)) {
      // The end of the path, not the name asked for, goes into the message, so that it shows the
      // file in the case it has on disk.
      if (error)
        *error = Printable(path.substr(path.size() - name.size())) +
                 ": is there already and is not a screenshot of this program; it is left as it is";
      return false;
    }
    // Only that file, in this folder: should a symlink or anything else
    // take its place meanwhile, the screenshot is refused.
    mode = OutputFile::Mode::ReplaceHere;
  }
  return WriteWhole(path, picture, mode, error);
}

// Returns the name without its folder, or an empty string on failure. The lowest free number wins,
// so a gap left by a deleted screenshot is filled first.
std::string WriteNumberedScreenshot(const std::string& folder, const Picture& picture, std::string* error,
                                    const std::function<bool(const std::string& path)>& kept) {
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "skyrig-shot%04d.png", n);
    const std::string path = InFolder(folder, name);
    // Anything of that name in any case, a dangling symlink too, keeps it,
    // and so does a file the run is writing.
    struct stat there {};
    // Only ENOENT shows that the name is free; any other failure of lstat passes on to the next
    // number.
    if (::lstat(path.c_str(), &there) == 0 || errno != ENOENT) continue;
    if (HostPath(path, FileUse::Replace) != path || (kept && kept(path))) continue;
    bool taken = false;
    // The checks above can be out of date by now. CreateNew with `taken` tells a name that was
    // lost meanwhile, which moves on to the next number, from any other failure, which would meet
    // the next number as well and so ends the search.
    if (WriteWhole(path, picture, OutputFile::Mode::CreateNew, error, &taken)) return name;
    if (!taken) return "";
  }
  if (error) *error = "no free screenshot name (skyrig-shot0001.png .. skyrig-shot9999.png all exist)";
  return "";
}

bool ReadPng(const std::string& path, Picture& picture, std::string* error) {
  std::FILE* opened = nullptr;
  const FileReadStatus status = OpenForReading(path, kMaxIndexedPngBytes, opened);
  // Owns the stream from here on, so each return below closes it; after a failed open it may hold
  // null.
  File f(opened);
  if (status != FileReadStatus::Ok) {
    if (error) *error = path + ": " + FileReadProblem(status, kMaxIndexedPngBytes, "a PNG file");
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, f.get())) {
    if (error) *error = path + ": " + image.message;
    return false;
  }
  // Multiplied in 64 bits, and before any pixel memory is asked for: 65536 x 65536 would wrap to 0
  // in 32 bits and pass.
  if (std::uint64_t(image.width) * image.height > std::uint64_t(kMaxIndexedPixels)) {
    if (error) *error = path + ": a picture larger than the limit of " + std::to_string(kMaxIndexedPixels) + " pixels";
    png_image_free(&image);
    return false;
  }
  // Asks libpng to convert whatever the file holds, palette or grey or 16 bits, to three bytes a
  // pixel. It must be set before PNG_IMAGE_SIZE, which computes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    if (error) *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  // The caller's picture changes only here, after the last step that can fail. libpng has released
  // its own state by then, so no png_image_free is needed.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb = std::move(rgb);
  return true;
}

namespace {

// The libpng steps, each behind its own setjmp and holding no C++ objects
// across it; they return false after a libpng error.
bool ReadHeader(png_structp png, png_infop info, std::FILE* f, int& colorType, int& width, int& height) {
  // The libpng calls below land here on an error, and the function returns false with the message
  // already in the caller's string.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  // The caller has read the 8 signature bytes from the stream; without this libpng would look for
  // them again and fail.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  colorType = png_get_color_type(png, info);
  // True here means only that the header was read: width and height aren't set, so the caller must
  // look at colorType first.
  if (colorType != PNG_COLOR_TYPE_PALETTE) return true;
  // Pixels of 1, 2 or 4 bits are spread to a byte each, as ReadIndexedPng gives every row `width`
  // bytes. The request has to come before png_read_update_info, which puts it into effect.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  width = int(png_get_image_width(png, info));
  height = int(png_get_image_height(png, info));
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so a file cut off after its pixels is an error too.
  png_read_end(png, nullptr);
  return true;
}

bool WriteAll(png_structp png, png_infop info, std::FILE* f, int width, int height, png_colorp colours, int count,
              png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  WriteInto(png, f);
  // Written with 8 bits a pixel whatever the palette's size, so a row is just `width` index bytes.
  // Header and palette must be set before png_write_info, which writes them out.
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, count);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool ReadIndexedPng(const std::string& fileName, IndexedPicture& picture, std::string& error) {
  std::FILE* opened = nullptr;
  const FileReadStatus status = OpenForReading(fileName, kMaxIndexedPngBytes, opened);
  File f(opened);
  if (status == FileReadStatus::CannotOpen) {
    error = "cannot open " + fileName;
    return false;
  }
  if (status != FileReadStatus::Ok) {
    error = fileName + ": " + FileReadProblem(status, kMaxIndexedPngBytes, "a PNG file");
    return false;
  }
  std::uint8_t signature[8];
  if (std::fread(signature, 1, 8, f.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = fileName + " is not a PNG file";
    return false;
  }
  std::string pngError;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either struct; the destroy call accepts a null png.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  int colorType = 0, width = 0, height = 0;
  bool ok = ReadHeader(png, info, f.get(), colorType, width, height);
  // png and info have no owner that frees them, so each return from here on must destroy them
  // itself.
  if (ok && colorType != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + " is not an indexed (palette) picture";
    return false;
  }
  // This limit and the next come before the pixels are allocated, so a header that claims a huge
  // size costs no memory.
  if (ok && (width > 32767 || height > 32767)) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + " is larger than 32767 pixels on a side";
    return false;
  }
  if (ok && std::int64_t(width) * height > kMaxIndexedPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels is larger than the limit of " + std::to_string(kMaxIndexedPixels) + " pixels";
    return false;
  }
  if (ok) {
    picture.width = width;
    picture.height = height;
    // From here the caller's picture is overwritten: if the rows then fail to read, it holds the
    // new size and incomplete pixels.
    picture.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    // Lives in this function, not in ReadRows, so that an error's jump there passes over no
    // destructor.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[std::size_t(y)] = picture.pixels.data() + std::size_t(y) * std::size_t(width);
    ok = ReadRows(png, rows.data());
  }
  if (!ok) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + ": " + pngError;
    return false;
  }
  png_colorp colours = nullptr;
  int count = 0;
  picture.palette.clear();
  // The colours belong to libpng and go with the struct, so they are copied out before it is
  // destroyed. Colour i ends up at bytes 3 * i to 3 * i + 2.
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i)
      picture.palette.insert(picture.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool WriteIndexedPng(const std::string& fileName, const IndexedPicture& picture, std::string& error) {
  OutputFile out;
  if (!out.open(fileName, OutputFile::Mode::Replace, &error)) return false;
  std::FILE* f = out.stream();
  std::string pngError;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // Three bytes a colour: a palette of 48 bytes makes 16 entries.
  std::vector<png_color> colours(picture.palette.size() / 3);
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  // libpng takes writable row pointers, so the rows point into a copy and the caller's const
  // picture stays out of its reach.
  std::vector<std::uint8_t> pixels = picture.pixels;
  for (int y = 0; y < picture.height; ++y)
    rows[std::size_t(y)] = pixels.data() + std::size_t(y) * std::size_t(picture.width);
  bool ok = WriteAll(png, info, f, picture.width, picture.height, colours.data(), int(colours.size()), rows.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    error = fileName + ": " + pngError;
    return false;
  }
  // Comes last, after libpng has written its end chunk: data still buffered in the stream can fail
  // to reach the disk, and that shows only here.
  return out.commit(&error);
}

}  // namespace pc
