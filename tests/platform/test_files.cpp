/*
 * Exercises the DOS-style file helpers against a real host file system: making temporary files,
 * finding the host's spelling of a name, removing files and searching by wildcard. The fixture's
 * tests each work in a fresh directory that is made the process's current one, so the bare names
 * given to the helpers and to std::filesystem mean the same files. That directory is process-wide
 * state, which is why it has to be put back after each test. The wildcard table compares strings
 * alone and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "platform/dos/Files.h"

namespace {

// Runs a test inside a fresh directory of its own.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "filesXXXXXX";
    // The name is relative to the old directory, so it is made absolute before the change of
    // directory; otherwise dir_ would mean nothing once inside it.
    dir_ = std::filesystem::absolute(::mkdtemp(pattern));
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Goes back first, so that the process does not stand in a directory that is being deleted.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

TEST_F(FilesTest, TempFilesAreNewDistinctAndInTheCurrentDirectory) {
  std::set<std::string> names;
  // All twenty files exist together, so a name handed out twice would leave the set with fewer
  // than 20 entries.
  for (int i = 0; i < 20; ++i) {
    std::string name = pc::MakeTempFile();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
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
  std::filesystem::create_directory("models");
  std::filesystem::create_directory("folder.pol");
  // Three of the names differ in case alone, so the test needs a host file system that tells case
  // apart.
  for (const char* file : {"ACRO.POL", "Mixed.POL", "MIXED.POL", "mixed.pol", "models/Cub.FM", "skyrig.cfg"})
    std::ofstream(file) << file;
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
  std::ofstream(pc::HostPath("SKYRIG.CFG"), std::ios::trunc) << "new";
  // HostPath gave back "skyrig.cfg", so the stream truncated that file. Had it returned the name
  // as given, a second entry would stand here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
  std::ifstream in("skyrig.cfg");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_TRUE(pc::RemoveFile("SKYRIG.cfg"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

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
  std::filesystem::create_directory("STATDIR.POL");
  EXPECT_EQ(pc::FindFiles("STAT*.POL"), (std::vector<std::string>{"STAT1.POL", "stat2.pol"}));

  pc::FileSearch search;
  std::vector<std::string> seen;
  // First already loads a match, so its name is taken before Next is called.
  for (bool more = search.First("stat*.pol"); more; more = search.Next()) seen.push_back(search.name());
  EXPECT_EQ(seen, (std::vector<std::string>{"STAT1.POL", "stat2.pol"}));
  EXPECT_FALSE(search.First("NONE*.POL"));
  // A search that finds nothing also clears the name left by the search before it.
  EXPECT_TRUE(search.name().empty());
}

}  // namespace
