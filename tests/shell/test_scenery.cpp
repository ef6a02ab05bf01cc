// The scenery files: every "STAT*.POL" of the current directory, matched
// without regard to case, is offered to the loader, and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/Scenery.h"

namespace {

std::vector<std::string> offered;

int Remember(const char* name) {
  offered.push_back(name);
  return 1;
}

TEST(Scenery, EveryStatPolFileIsOfferedToTheLoader) {
  char pattern[] = "/tmp/skyrig-scenery-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  for (const char* name : {"STAT1.POL", "stat2.pol", "STATION.FM", "OTHER.POL", "XSTAT3.POL", "STAT.POL"})
    std::ofstream(dir / name) << "0\n";
  std::filesystem::create_directory(dir / "STAT9.POL");  // a folder is no file
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  offered.clear();
  const int count = LoadSceneryFiles(Remember);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(offered, (std::vector<std::string>{"STAT.POL", "STAT1.POL", "stat2.pol"}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(LoadScenery("STAT1.POL"), 1);
  offered.clear();
}

}  // namespace
