/*
 * Exercises the file layer against real files in a throwaway directory: temporary files,
 * case-blind lookup, guarded reading, wildcard search and deletion. Each fixture test first moves
 * into its own new directory and leaves it again before that is deleted, so relative names resolve
 * there. The later fixture adds a second layer, with a user's folder as the current one over a
 * data folder, and checks that reads fall through to the data while writes and deletions do not.
 * The current directory and the data folder lie outside the fixtures, so the tear-down has to set
 * both back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/Files.h"
#include "platform/services/FileService.h"

namespace {

// Runs a test inside a fresh directory of its own.
class FilesTest : public ::testing::Test {
 protected:
  // The old directory is noted first, so that TearDown can return to it. mkdtemp writes the final
  // name into its argument, which must therefore be a writable array, and its relative result is
  // made absolute before the current directory changes.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char pattern[] = "filesXXXXXX";
    dir_ = std::filesystem::absolute(::mkdtemp(pattern));
    std::filesystem::current_path(dir_);
  }
  // Moves out first, so that the process is not left standing in a directory that no longer
  // exists.
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

TEST_F(FilesTest, TempFilesAreNewDistinctAndInTheCurrentDirectory) {
  std::set<std::string> names;
  // The files are not removed between turns, so each new name has to avoid all those before it.
  for (int i = 0; i < 20; ++i) {
    std::string name = pc::MakeTempFile();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    // A set drops duplicates, so 20 entries at the end prove 20 different names.
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
  for (const auto& n : names) EXPECT_TRUE(pc::RemoveFile(n));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_FALSE(pc::RemoveFile("never-there"));
}

// File names as DOS matched them: case-blind in their folder, an exact
// match first, several case-blind ones settled by name order.
TEST_F(FilesTest, HostPathMatchesNamesWithoutRegardToCase) {
  // The two folders serve different cases: one holds a file to be found by path, the other has a
  // name that would match if folders counted as files.
  std::filesystem::create_directory("models");
  std::filesystem::create_directory("folder.pol");
  // Three of these names differ in case only, so the test needs a file system that tells case
  // apart.
  for (const char* file : {"ACRO.POL", "Mixed.POL", "MIXED.POL", "mixed.pol", "models/Cub.FM", "skyrig.cfg"})
    std::ofstream(file) << file;
  // Capitals sort before small letters, which puts MIXED.POL ahead of Mixed.POL and mixed.pol when
  // none of them is an exact match.
  struct Case {
    const char* name;
    const char* host;
  } cases[] = {
      {"acro.pol", "ACRO.POL"},            // one case-blind match
      {"ACRO.POL", "ACRO.POL"},            // exact
      {"Mixed.POL", "Mixed.POL"},          // exact, though others match case-blind
      {"mIxEd.PoL", "MIXED.POL"},          // the first of three in name order
      {"models/CUB.fm", "models/Cub.FM"},  // in its folder
      {"./acro.POL", "./ACRO.POL"},
      {"NEW.CFG", "NEW.CFG"},        // none: the name as given
      {"FOLDER.POL", "FOLDER.POL"},  // a folder is not a file
      {"ACRO", "ACRO"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::HostPath(c.name), c.host) << c.name;
}

TEST_F(FilesTest, ReplacingAFileNamedInOtherCaseReplacesIt) {
  std::ofstream("skyrig.cfg") << "old";
  // HostPath gives back the name that is already there, so the stream truncates the old file.
  // Opening SKYRIG.CFG as written would have made a second file, which the count of directory
  // entries would show.
  std::ofstream(pc::HostPath("SKYRIG.CFG"), std::ios::trunc) << "new";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
  std::ifstream in("skyrig.cfg");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_TRUE(pc::RemoveFile("SKYRIG.cfg"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(FilesTest, OnlyARegularFileWithinItsLimitIsReadAndNothingIsWaitedOn) {
  namespace fs = std::filesystem;
  using Status = pc::FileReadStatus;
  std::ofstream("five.txt") << "12345";
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);  // no writer: a plain open would wait for one
  fs::create_symlink("loop", "loop");
  // The target comes first and the link second: dangling points to nowhere, which does not exist.
  // It counts as a file that cannot be opened, while the link to itself is reported as not
  // regular.
  fs::create_symlink("nowhere", "dangling");
  const struct {
    const char* name;
    // The limit is inclusive: five bytes pass with 5 and are too large with 4.
    std::size_t limit;
    Status status;
  } cases[] = {
      {"five.txt", 5, Status::Ok},        {"five.txt", 4, Status::TooLarge},   {"folder", 5, Status::NotRegular},
      {"pipe", 5, Status::NotRegular},    {"loop", 5, Status::NotRegular},     {"/dev/zero", 5, Status::NotRegular},
      {"missing", 5, Status::CannotOpen}, {"dangling", 5, Status::CannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with old content to show that a failed read empties the string, so no caller can
    // mistake earlier bytes for the file's.
    std::string bytes = "left over";
    EXPECT_EQ(pc::ReadWholeFile(c.name, c.limit, bytes), c.status);
    EXPECT_EQ(bytes, c.status == Status::Ok ? "12345" : "");
    // The same checks for a reader that takes the file in parts, which
    // then reads it the usual way.
    std::FILE* file = reinterpret_cast<std::FILE*>(1);
    // The pointer starts as a non-null dummy, so finding it null after a failure shows that the
    // call wrote it.
    EXPECT_EQ(pc::OpenForReading(c.name, c.limit, file), c.status);
    // This must be an ASSERT: if a failed call left the dummy in place, the lines below would read
    // through it.
    ASSERT_EQ(file != nullptr, c.status == Status::Ok);
    if (file) {
      char got[8] = {};
      // Asks for 8 bytes and gets all 5, so the checks left the stream at the start of the file.
      // The zeroed rest of the array ends the string for the next comparison.
      EXPECT_EQ(std::fread(got, 1, sizeof got, file), 5u);
      EXPECT_STREQ(got, "12345");
      // An opened file belongs to the caller, who has to close it.
      std::fclose(file);
    }
  }
  EXPECT_EQ(pc::FileReadProblem(Status::NotRegular, 5, "a setup file"), "is not a regular file");
}

// A star also matches nothing, so STAT*.POL takes STAT.POL, while a question mark needs exactly
// one character and refuses RAINER.POL. The pattern must cover the whole name, which rules out
// XSTAT1.POL and STAT1.POLX, and case does not count.
TEST(Wildcard, MatchesLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"STAT*.POL", "STAT1.POL", true},     {"STAT*.POL", "stat_tower.pol", true},
      {"STAT*.POL", "STAT.POL", true},      {"STAT*.POL", "XSTAT1.POL", false},
      {"STAT*.POL", "STAT1.POLX", false},   {"STAT*.POL", "STAT1.FM", false},
      {"*.POL", "TRAINER.POL", true},       {"?RAINER.POL", "TRAINER.POL", true},
      {"?RAINER.POL", "RAINER.POL", false}, {"*", "", true},
      {"a*b*c", "aXXbYYc", true},           {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, FindFilesIsCaseBlindAndSkipsFolders) {
  for (const char* n : {"STAT1.POL", "stat2.pol", "TRAINER.POL", "STATX.FM"}) std::ofstream(n) << "x";
  // This name fits the pattern, so only its being a folder keeps it out of the results.
  std::filesystem::create_directory("STATDIR.POL");
  EXPECT_EQ(pc::FindFiles("STAT*.POL"), (std::vector<std::string>{"STAT1.POL", "stat2.pol"}));

  pc::FileSearch search;
  std::vector<std::string> seen;
  // First moves to the first match and Next to each one after; name() is read only while they
  // return true.
  for (bool more = search.First("stat*.pol"); more; more = search.Next()) seen.push_back(search.name());
  EXPECT_EQ(seen, (std::vector<std::string>{"STAT1.POL", "stat2.pol"}));
  EXPECT_FALSE(search.First("NONE*.POL"));
  // A search without a match also clears the name left from the search before it.
  EXPECT_TRUE(search.name().empty());
}

}  // namespace

namespace {

// An installed program's folder: the user's folder (the current one) over
// the installed data.
class LayeredFilesTest : public FilesTest {
 protected:
  // The base runs first because it sets dir_. The data folder is passed as an absolute path, so it
  // does not depend on the current directory, which is now user.
  void SetUp() override {
    FilesTest::SetUp();
    std::filesystem::create_directory(dir_ / "data");
    std::filesystem::create_directory(dir_ / "user");
    std::filesystem::current_path(dir_ / "user");
    pc::SetDataFolder((dir_ / "data").string());
  }
  // The data folder is set through a free function and not held by the fixture, so it is changed
  // back here, before the directory it names is deleted.
  void TearDown() override {
    pc::SetDataFolder("");
    FilesTest::TearDown();
  }
  // Paths here start at the test's own directory, so both layers can be filled. read() starts at
  // the current folder instead, just as the names from HostPath do.
  void put(const std::string& path, const std::string& text) { std::ofstream(dir_ / path) << text; }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
  }
};

TEST_F(LayeredFilesTest, ReadsFindTheUsersFileFirstThenTheDataCaseBlind) {
  put("data/TRAINER.POL", "installed");
  put("data/ACRO.FM", "installed");
  put("user/acro.fm", "mine");
  put("user/MYPLANE.POL", "mine");
  EXPECT_EQ(read(pc::HostPath("trainer.pol")), "installed");
  EXPECT_EQ(read(pc::HostPath("ACRO.FM")), "mine");  // the user's, in any case, hides the data's
  EXPECT_EQ(read(pc::HostPath("myplane.pol")), "mine");
  EXPECT_EQ(pc::HostPath("nothing.fm"), "nothing.fm");
}

TEST_F(LayeredFilesTest, WritesAndDeletionsStayInTheUsersFolder) {
  put("data/skyrig.cfg", "installed");
  put("user/JOYCAL.CFG", "mine");
  // With Replace, the data's file is passed over and the name comes back as given, so a write
  // makes a new file in the user's folder. A file of the user's own is still matched without
  // regard to case, as the next line shows.
  EXPECT_EQ(pc::HostPath("skyrig.cfg", pc::FileUse::Replace), "skyrig.cfg");
  EXPECT_EQ(pc::HostPath("joycal.cfg", pc::FileUse::Replace), "JOYCAL.CFG");
  EXPECT_FALSE(pc::RemoveFile("skyrig.cfg"));  // only the data have one: it stays
  EXPECT_TRUE(std::filesystem::exists(dir_ / "data/skyrig.cfg"));
  EXPECT_TRUE(pc::RemoveFile("joycal.cfg"));
}

TEST_F(LayeredFilesTest, TheSearchSeesBothFoldersOnceEachName) {
  put("data/STAT1.POL", "");
  put("data/STAT2.POL", "");
  put("user/stat2.pol", "");
  put("user/STAT3.POL", "");
  // The user's stat2.pol hides STAT2.POL, so the name appears once and in the user's spelling. It
  // comes last because small letters sort after capitals.
  EXPECT_EQ(pc::FindFiles("STAT*.POL"), (std::vector<std::string>{"STAT1.POL", "STAT3.POL", "stat2.pol"}));
}

}  // namespace
