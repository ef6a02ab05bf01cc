#pragma once
// The platform's file services beyond the standard streams: file names
// matched without regard to case, temporary files made without a name race,
// file deletion and the DOS-style wildcard search of the current directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

// The host's name for a file a DOS program names: DOS matches file names
// without regard to case, the host does not. A file of exactly that name
// wins; otherwise the first, in name order, of the files in its folder whose
// names differ only in case; with none, the name as given (a new file gets
// it). A program opens every file, for reading or for replacing, through
// this name: fopen(pc::HostPath(name).c_str(), "rb").
//
// An installed program's folder is a union: the user's own folder over the
// installed data, which is read-only. A name read is looked for in the
// user's folder first, then in the data (each case-blind); a name written
// (FileUse::Replace) always lands in the user's folder, under the name it
// has there in any case, else as given.
enum class FileUse { Read, Replace };
std::string HostPath(const std::string& name, FileUse use = FileUse::Read);

// The host folders a name read is looked for in, as a message to the user
// names them: the current folder, then the installed data beneath it when
// there is one.
std::vector<std::string> ReadFolders();

// Creates a new, empty file with a unique name in the current directory,
// exclusively (no other process can have made it first), and returns its
// name; the file is closed again and the caller opens it as it likes.
// Returns an empty string when no file could be created.
std::string MakeTempFile();

// How the names of the platform's temporary files begin.
inline constexpr const char* kTemporaryPrefix = ".skyrig-tmp-";

// A file written whole or not at all: its bytes go to a temporary file of
// its own, made exclusively beside the file it will be (never through a
// symlink), and only commit() gives it that file's name. Until then, and
// whenever the file is not completed (a write or the commit failed, the
// object goes without commit, the program returns or calls exit, or SIGINT
// or SIGTERM ends it), the file stays as it was and the temporary file is
// removed.
//
// Nothing ever replaces a symlink or a special file. A name the user gave
// (Mode::Replace) is taken as a shell's `>` takes it: a symlink is followed
// to the file it finally names, which is replaced whole while the link stays
// as it is (a dangling one names the file to make, where its folder is
// there); a character device (a terminal, /dev/null) or a pipe is written
// straight through as a stream, with no temporary file (isStream()); a
// folder, a socket or a block device is refused ("is a folder"). A name
// from outside input (a script's screenshot, Mode::ReplaceHere or
// Mode::CreateNew) is never followed: only a regular file of the name
// itself may be replaced, and anything else there is refused.
//
// The file keeps the mode of the one it replaces (and its owner and group,
// where the process may give them); a new one gets 0644 under the umask. A
// regular file that may not be written (no write bit at all, or none for
// this process) is not replaced: open, or a commit after it became so,
// fails with "is read-only".
class OutputFile {
 public:
  enum class Mode {
    // A name the user gave (an option, a tool's argument, the programs' own
    // skyrig.cfg and joycal.cfg): symlinks followed, a regular file
    // replaced, a character device or a pipe written as a stream; anything
    // else refused.
    Replace,
    // A name from outside input that may hold a file to replace: a regular
    // file of the name itself is replaced; a symlink (dangling too), a
    // device, a pipe or a folder there is refused, never written through.
    ReplaceHere,
    // The name must be free (not even a dangling symlink may hold it);
    // commit fails, nameTaken() saying so, when something took it since.
    CreateNew,
  };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file beside the file `path` names, or opens the
  // device or pipe it names; false with "<path>: <why>". A pipe's open waits
  // for its reader, as a shell's `>` does.
  bool open(const std::string& path, Mode mode, std::string* error);
  bool isOpen() const { return stream_ != nullptr; }
  // The bytes go straight to a device or a pipe: the stream cannot seek,
  // commit() only flushes and closes it, and neither a failed write nor
  // discard() can take back what was written.
  bool isStream() const { return isOpen() && temporary_.empty(); }
  // Where the bytes go until commit.
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  // Flushes and closes the file and gives it its name; false, with
  // "<path>: <why>", when a write failed or the name could not be taken
  // (the temporary file is gone then, the target as it was).
  bool commit(std::string* error);
  // Closes and removes the temporary file; the target stays as it was.
  void discard();
  // The last commit failed because the name was no longer free (CreateNew).
  bool nameTaken() const { return nameTaken_; }

 private:
  bool openStream(const std::string& path, std::string* error);

  std::FILE* stream_ = nullptr;
  int folder_ = -1;   // the folder of the file written
  int slot_ = -1;     // the temporary file's place in the list of those to remove
  std::string name_;  // the file's name in that folder
  std::string temporary_;
  std::string path_;
  Mode mode_ = Mode::Replace;
  unsigned freshMode_ = 0644;  // a new file's mode: 0644 under the umask
  bool nameTaken_ = false;
};

// The most bytes a file's name may have.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A plain file name: not empty, no folder part ("/"), not "." or "..", no
// control character, at most kMaxFileNameBytes long, and not one of the
// platform's temporary names.
bool PlainFileName(const std::string& name);

// Why `name` is not a plain file name, as the message after the name says
// it: "has a control character", "is longer than 255 bytes, the most a file
// name may have", else "<what> takes a plain file name, without a folder"
// ("a screenshot takes ..."); empty for a plain file name.
std::string FileNameProblem(const std::string& name, const std::string& what);

// Where an output named `path` is written: the name its symlinks lead to,
// followed one at a time as OutputFile follows them ("flight.wav" that
// links to "../setup/skyrig.cfg" leads to "./../setup/skyrig.cfg"); `path`
// itself when it is no symlink or its links cannot be followed.
std::string LinkEnd(const std::string& path);

// Whether a and b name one file of one folder as the file services see it:
// where each leads (LinkEnd), the same folder (each made absolute from the
// current folder, symlinks of folders resolved) and names that differ at
// most in case.
bool SameFile(const std::string& a, const std::string& b);

// Deletes a file (matched as HostPath matches it); true when it is gone.
bool RemoveFile(const std::string& name);

// True when pattern (with * and ? wildcards, as DOS knows them) matches
// name, letters compared without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The names of the regular files of the current directory that match
// pattern ("STAT*.POL"), case-blind as DOS is, sorted by name.
std::vector<std::string> FindFiles(const std::string& pattern);

// findfirst/findnext in one object: First() starts a search and gives the
// first name, Next() the following ones; both return false when there is
// no (further) match and leave name() empty.
class FileSearch {
 public:
  bool First(const std::string& pattern);
  bool Next();
  const std::string& name() const { return current_; }

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::string current_;
};

}  // namespace pc

namespace pc {

// Why ReadWholeFile gave no bytes.
enum class FileReadStatus { Ok, CannotOpen, NotRegular, TooLarge, ReadError };

// Reads all of the file `name` into `bytes`, when it is a regular file of at
// most `limit` bytes. Nothing waits on a file that does not end: a device,
// a pipe, a folder or a symlink loop is refused as NotRegular before a byte
// is read (the open itself does not wait for a pipe's writer), and a file
// that grows past the limit while it is read is TooLarge.
FileReadStatus ReadWholeFile(const std::string& name, std::size_t limit, std::string& bytes);

// Opens the file `name` for reading as ReadWholeFile does, for a reader that
// takes it in parts: without waiting on it, and only when it is a regular
// file of at most `limit` bytes. On Ok, `file` is the open stream (the
// caller closes it); otherwise it is null.
FileReadStatus OpenForReading(const std::string& name, std::uint64_t limit, std::FILE*& file);

// What is wrong, for a message after the file's name: "is not a regular
// file", "is larger than 4 MB (4194304 bytes), the limit of a model file"
// (`what` is "a model file"), "cannot be opened", "cannot be read".
std::string FileReadProblem(FileReadStatus status, std::size_t limit, const std::string& what);

// A size in bytes as a message gives it: "4 MB (4194304 bytes)".
std::string SizeText(std::size_t bytes);

}  // namespace pc
