// The shipped airplanes and the model maker's checker: each airplane flies
// from the command line, the README's table is what the measuring command
// prints, skymodel names each broken file's problem with its line, and the
// three views of a good model are a golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/capture/Png.h"
#include "support/CommandRun.h"
#include "support/FlyFolder.h"

namespace {

// These names go to both the flight test and the table command, so a new airplane here must fly
// from its command and needs its row in the README.
const char* const kAirplanes[] = {"TRAINER", "ACRO", "GLIDER", "PARKFLY", "SPORT"};

// A file that cannot be opened reads as an empty string, so a missing README fails the search
// below instead of throwing.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cd comes first, so relative names in the command, stderr.txt included, land in the scratch
// folder. Error output stays out of the text the tests compare.
support::CommandRun InFolder(const support::FlyFolder& folder, const std::string& command) {
  return support::RunCommand("cd '" + folder.dir() + "' && " + command + " 2>stderr.txt");
}

TEST(Hangar, EachAirplaneFliesFromItsCommand) {
  support::FlyFolder folder(SKYRIG_FLY_DIR);
  // -s opens the setup screens, and the first Esc leaves them.
  std::ofstream(folder.path("flight.txt")) << "at 100 key Esc\nat 500 key F4\nat 2500 key Down\nat 4000 key Esc\n";
  for (const char* name : kAirplanes) {
    std::string lower = name;
    // The cast matters because tolower is undefined for a negative char. TRAINER is asked for as
    // trainer.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto run = InFolder(folder, "'" SKYRIG_FLY_DIR "/skyrig' --headless --input=flight.txt -qs " + lower);
    EXPECT_EQ(run.status, 0) << name << ": " << run.out;
    EXPECT_NE(run.out.find("Thank you for flying with SKYRIG."), std::string::npos) << name;
  }
}

// scripts/hangar-table.sh prints the table; the README holds it as printed.
TEST(Hangar, TheReadmesTableIsWhatTheMeasuringCommandPrints) {
  support::FlyFolder folder(SKYRIG_FLY_DIR);
  std::string command = "'" SKYMODEL_BIN "' table";
  for (const char* name : kAirplanes) command += std::string(" ") + name;
  const auto run = InFolder(folder, command);
  ASSERT_EQ(run.status, 0) << run.out;
  // This has to come before the search: an empty output would be found in any text, and the README
  // check would pass on nothing.
  ASSERT_NE(run.out.find("| GLIDER |"), std::string::npos) << run.out;
  EXPECT_NE(ReadText(SKYRIG_README).find(run.out), std::string::npos)
      << "the README's table differs from what scripts/hangar-table.sh prints:\n"
      << run.out;
}

struct Broken {
  const char* what;
  const char* pol;  // the model file's text
  // nullptr writes no BOX.FM at all, while "" writes an empty one.
  const char* fm;   // the flight model's text
  const char* said;
};

// A good box of 8 vertices and its 6 faces, for the cases to break.
#define VERTS "8\n-50,-20,-50\n50,-20,-50\n50,20,-50\n-50,20,-50\n-50,-20,50\n50,-20,50\n50,20,50\n-50,20,50\n"
#define FACES "6\n4,9\n3,2,1,0\n4,9\n4,5,6,7\n4,9\n0,1,5,4\n4,9\n1,2,6,5\n4,9\n2,3,7,6\n4,9\n3,0,4,7\n"
#define TAIL "0,0,0\n1.0,1.0,1.0\n"

const Broken kBroken[] = {
    {"a vertex short of a number", "2\n-50,-20,-50\n50,-20\n0\n0,0,0\n", "",
     "BOX.POL, line 3: a vertex needs three numbers x,y,z"},
    {"more vertices than the file holds", "80\n1,2,3\n", "", "BOX.POL, line 1: 80 vertices but the file ends first"},
    {"a corner outside the model", VERTS "1\n3,9\n0,1,8\n" TAIL, "",
     "BOX.POL, line 12: corner 8 is not a vertex of the model (0 to 7)"},
    {"a face of nine corners", VERTS "1\n9,9\n0,1,2,3,4,5,6,7,0\n" TAIL, "",
     "BOX.POL, line 11: a face of 9 corners (at most 8)"},
    {"a corner that is no number", VERTS "1\n3,9\n0,x,2\n" TAIL, "", "BOX.POL, line 12: corner \"x\" is not a number"},
    {"no position", VERTS FACES, "", "BOX.POL, line 23: missing position"},
    {"a colour the flight does not use", VERTS "1\n4,200\n3,2,1,0\n" TAIL, "",
     "BOX.POL, line 11: face 0 is in colour 200; the flight's colours are 1 to 127"},
    {"the shadow's colour", VERTS "1\n4,0\n3,2,1,0\n" TAIL, "",
     "BOX.POL, line 11: face 0 is in colour 0, the shadow's black"},
    {"a weight of nothing", VERTS FACES TAIL, "Box\nGravity = 9.81\nWeight = 0\n",
     "BOX.FM, line 3: Weight = 0 would stop the flight model"},
    {"no flight model", VERTS FACES TAIL, nullptr, "BOX.FM: not found; the flight model's defaults would fly"},
    {"two values of nothing, the second said too", VERTS FACES TAIL, "Weight = 0\nWingSpan = 2\nMeanChord = -1\n",
     "BOX.FM, line 3: MeanChord = -1 would stop the flight model"},
};

TEST(Hangar, TheCheckerNamesEachProblemWithItsFileAndLine) {
  for (const Broken& b : kBroken) {
    // Each case gets its own folder, or a BOX.FM from the case before would hide the missing
    // flight model.
    support::FlyFolder folder(SKYRIG_FLY_DIR);
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the checker starts.
    std::ofstream(folder.path("BOX.POL")) << b.pol;
    if (b.fm) std::ofstream(folder.path("BOX.FM")) << b.fm;
    const auto run = InFolder(folder, "'" SKYMODEL_BIN "' check BOX");
    EXPECT_EQ(run.status, 1) << b.what << ": " << run.out;
    // The newline ties the match to the end of the message. Other problems may be reported around
    // it, which the last case needs, as its first bad value comes two lines earlier.
    EXPECT_NE(run.out.find(std::string(b.said) + "\n"), std::string::npos) << b.what << ": " << run.out;
  }
}

TEST(Hangar, AGoodModelHasNoProblemsAndItsThreeViewsAreTheGoldenPicture) {
  support::FlyFolder folder(SKYRIG_FLY_DIR);
  const auto run = InFolder(folder, "'" SKYMODEL_BIN "' check sport views.png");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("SPORT: 0 problems\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("full aileron: rolls "), std::string::npos) << run.out;

  pc::IndexedPicture views;
  std::string error;
  ASSERT_TRUE(pc::ReadIndexedPng(folder.path("views.png"), views, error)) << error;
  // Three views of 320 columns stand side by side. The size is asserted because the pixel count
  // below indexes with these fixed numbers.
  ASSERT_EQ(views.width, 960);
  ASSERT_EQ(views.height, 200);
  const std::string golden = SKYRIG_TEST_DATA "/golden/sport-views.png";
  // Any value, even an empty one, renews the golden picture. The checks above have passed by then,
  // but the skip leaves the test before the comparison and the pixel count.
  if (std::getenv("SKYRIG_RENEW_GOLDEN")) {
    std::filesystem::copy_file(folder.path("views.png"), golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << golden;
  }
  pc::IndexedPicture want;
  ASSERT_TRUE(pc::ReadIndexedPng(golden, want, error)) << error;
  EXPECT_EQ(views.pixels, want.pixels);
  // Each third holds the airplane in its colours.
  for (int view = 0; view < 3; ++view) {
    // Counts the pixels that are not colour 0, out of 64000 a view. Column 10 of row 2 in view 1
    // is index 2 * 960 + 320 + 10 = 2250. A blank view fails here even if the golden picture has
    // the same blank.
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) drawn += views.pixels[y * 960 + view * 320 + x] != 0;
    EXPECT_GT(drawn, 300) << "view " << view;
  }
}

}  // namespace
