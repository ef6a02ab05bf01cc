// Screenshots as PNG: what is written reads back pixel for pixel; a
// screenshot lands in its folder under a plain name, new or in place of one
// of the program's own, never over another file or through a symlink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/host/capture/Png.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"
#include "support/TextFile.h"

namespace {

// A file that cannot be read gives an empty picture, so comparing its bytes with a real picture's
// fails the test and needs no separate check.
pc::Picture ReadPng(const std::string& path) {
  pc::Picture p;
  if (!pc::ReadPng(path, p, nullptr)) return {};
  return p;
}

TEST(PngTest, WrittenPictureReadsBackTheSame) {
  support::ScratchDir dir;
  pc::Picture p;
  p.width = 17;
  p.height = 5;
  // The picture has 3 * 17 * 5 = 255 bytes, and because 37 is odd, i * 37 cut to a byte (7 * 37 =
  // 259 gives 3) takes a different value for each. Swapped channels or shifted rows therefore show
  // up in the comparison.
  for (int i = 0; i < 3 * 17 * 5; ++i) p.rgb.push_back(static_cast<std::uint8_t>(i * 37));
  std::string error;
  ASSERT_TRUE(pc::WritePng("png_roundtrip.png", p, &error)) << error;
  pc::Picture back = ReadPng("png_roundtrip.png");
  EXPECT_EQ(back.width, 17);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.rgb, p.rgb);
}

TEST(PngTest, FailuresAreReported) {
  // 2 x 2 pixels of three bytes make the 12 given here, so only the missing folder can make this
  // write fail.
  pc::Picture p{2, 2, std::vector<std::uint8_t>(12, 0)};
  std::string error;
  EXPECT_FALSE(pc::WritePng("no/such/dir/x.png", p, &error));
  EXPECT_NE(error.find("no/such/dir/x.png"), std::string::npos);
  // Five bytes cannot fill 2 x 2 pixels, which need 12; the mismatch has to be reported.
  pc::Picture wrong{2, 2, std::vector<std::uint8_t>(5, 0)};
  EXPECT_FALSE(pc::WritePng("bad.png", wrong, &error));
  EXPECT_NE(error.find("no picture"), std::string::npos);
}

namespace fs = std::filesystem;

// 4 x 3 pixels of three bytes make 36. With one level throughout, the bytes read back tell which
// of several writes a file holds.
pc::Picture Grey(std::uint8_t level) { return {4, 3, std::vector<std::uint8_t>(36, level)}; }

// The screenshots' folder, "shots", inside a scratch folder that also holds
// "outside", where nothing may appear or change.
struct ShotFolders {
  // Declared as a member so that it exists before the constructor's body runs, whose relative
  // paths must land in the scratch folder.
  support::ScratchDir scratch;
  ShotFolders() {
    fs::create_directory("shots");
    fs::create_directory("outside");
    std::ofstream("outside/notes.txt") << "notes\n";
  }
  // Compares the whole listing as well as the text, so an added file, a removed one and a changed
  // one are all caught.
  bool outsideUntouched() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("outside")) names.push_back(e.path().filename().string());
    return names == std::vector<std::string>{"notes.txt"} && support::ReadText("outside/notes.txt") == "notes\n";
  }
};

TEST(ScreenshotTest, ANameWithAFolderPartIsRefusedAndNothingIsWritten) {
  ShotFolders f;
  const std::string absolute = fs::absolute("outside/abs.png").string();
  for (const std::string& name :
       {absolute, std::string("../outside/up.png"), std::string(".."), std::string("sub/x.png"), std::string("")}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(pc::WriteScreenshot("shots", name, Grey(9), &error));
    EXPECT_EQ(error, name + ": a screenshot takes a plain file name, without a folder");
  }
  EXPECT_TRUE(fs::is_empty("shots"));
  EXPECT_TRUE(f.outsideUntouched());
}

TEST(ScreenshotTest, ANameHeldByAnythingButOneOfOurScreenshotsIsLeftAlone) {
  ShotFolders f;
  fs::create_symlink("../outside/notes.txt", "shots/link.png");
  // The target does not exist, so a check that follows links would take this name as free, and
  // writing through it would create a file in "outside".
  fs::create_symlink("../outside/new.png", "shots/dangling.png");
  std::ofstream("shots/text.png") << "mine\n";
  fs::create_directory("shots/folder.png");
  for (const char* name : {"link.png", "dangling.png", "text.png", "folder.png"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(pc::WriteScreenshot("shots", name, Grey(9), &error));
    EXPECT_EQ(error,
              std::string(name) + ": is there already and is not a screenshot of this program; it is left as it is");
  }
  // is_symlink looks at the link itself, so this also fails if the link was replaced by a regular
  // file.
  EXPECT_TRUE(fs::is_symlink("shots/link.png"));
  EXPECT_TRUE(fs::is_symlink("shots/dangling.png"));
  EXPECT_EQ(support::ReadText("shots/text.png"), "mine\n");
  EXPECT_TRUE(f.outsideUntouched());
}

TEST(ScreenshotTest, ANewNameIsMadeAndOneOfOurOwnScreenshotsIsReplaced) {
  ShotFolders f;
  std::string error;
  ASSERT_TRUE(pc::WriteScreenshot("shots", "a.png", Grey(9), &error)) << error;
  EXPECT_TRUE(pc::IsScreenshotOfOurs("shots/a.png"));
  ASSERT_TRUE(pc::WriteScreenshot("shots", "a.png", Grey(200), &error)) << error;
  EXPECT_EQ(ReadPng("shots/a.png").rgb, Grey(200).rgb);
  // A copy of one of ours under another name is ours as well; a symlink to
  // one is not.
  fs::copy_file("shots/a.png", "shots/b.png");
  // The link's target is read relative to "shots", so it leads to a genuine screenshot; the
  // refusal below is due to the link, not to the contents.
  fs::create_symlink("a.png", "shots/c.png");
  EXPECT_TRUE(pc::IsScreenshotOfOurs("shots/b.png"));
  EXPECT_FALSE(pc::IsScreenshotOfOurs("shots/c.png"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("shots")) names.push_back(e.path().filename().string());
  // Directory order is unspecified, hence the sort. The exact list also shows that replacing a.png
  // left no extra file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  EXPECT_TRUE(f.outsideUntouched());
}

TEST(ScreenshotTest, PrtScTakesTheFirstNameNothingHoldsADanglingSymlinkIncluded) {
  ShotFolders f;
  std::ofstream("shots/skyrig-shot0001.png") << "not a picture\n";
  fs::create_symlink("../outside/planted.png", "shots/skyrig-shot0002.png");
  std::string error;
  EXPECT_EQ(pc::WriteNumberedScreenshot("shots", Grey(9), &error), "skyrig-shot0003.png") << error;
  // The call before made number 3, so the same search now ends at 4.
  EXPECT_EQ(pc::WriteNumberedScreenshot("shots", Grey(7), &error), "skyrig-shot0004.png") << error;
  EXPECT_EQ(ReadPng("shots/skyrig-shot0003.png").rgb, Grey(9).rgb);
  EXPECT_EQ(support::ReadText("shots/skyrig-shot0001.png"), "not a picture\n");
  EXPECT_FALSE(fs::exists("outside/planted.png"));
  EXPECT_TRUE(f.outsideUntouched());
}

TEST(ScreenshotTest, ANameInAnotherCaseIsTheFileItWouldBe) {
  ShotFolders f;
  std::string error;
  ASSERT_TRUE(pc::WriteScreenshot("shots", "SHOT.PNG", Grey(9), &error)) << error;
  std::ofstream("shots/NOTES.PNG") << "mine\n";
  // One of ours in another case is replaced under its own name.
  ASSERT_TRUE(pc::WriteScreenshot("shots", "shot.png", Grey(200), &error)) << error;
  // Read under the upper-case name: the request for "shot.png" must have changed the existing
  // file.
  EXPECT_EQ(ReadPng("shots/SHOT.PNG").rgb, Grey(200).rgb);
  // Anything else in another case is left alone, named as it is.
  EXPECT_FALSE(pc::WriteScreenshot("shots", "notes.png", Grey(9), &error));
  EXPECT_EQ(error, "NOTES.PNG: is there already and is not a screenshot of this program; it is left as it is");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("shots")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NOTES.PNG", "SHOT.PNG"}));
  EXPECT_EQ(support::ReadText("shots/NOTES.PNG"), "mine\n");
}

TEST(ScreenshotTest, PrtScPassesOverANameInAnotherCaseAndOneTheRunKeeps) {
  ShotFolders f;
  std::ofstream("shots/SKYRIG-SHOT0001.PNG") << "not a picture\n";
  std::string error;
  // The predicate is given the folder and name joined, not the bare name. No file holds number 2,
  // so only this answer makes the search go on to 3.
  const auto kept = [](const std::string& path) { return path == "shots/skyrig-shot0002.png"; };
  EXPECT_EQ(pc::WriteNumberedScreenshot("shots", Grey(9), &error, kept), "skyrig-shot0003.png") << error;
  EXPECT_EQ(support::ReadText("shots/SKYRIG-SHOT0001.PNG"), "not a picture\n");
  EXPECT_FALSE(fs::exists("shots/skyrig-shot0002.png"));
}

// In a child: files may grow to 100 bytes only; the screenshot's writing
// fails part way, as on a full disk, and the message says what and why.
void ScreenshotOnAFullDisk() {
  // The limit applies to the whole process, which is why this runs in a child.
  support::LimitFileSize(100);
  pc::Picture noise{320, 200, std::vector<std::uint8_t>(3 * 320 * 200)};
  std::uint32_t state = 12345;
  // Pseudo-random bytes hardly compress, so the 192000 bytes of picture stay far above the limit.
  // The unsigned state wraps at 32 bits, and its top byte is used.
  for (auto& b : noise.rgb) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  std::string error;
  const bool written = pc::WriteScreenshot("shots", "full.png", noise, &error);
  // EXPECT_EXIT matches the child's stderr; the brackets show where the message begins and ends.
  std::fprintf(stderr, "[%s]\n", error.c_str());
  // Exit code 0 stands for the expected failure to write. _Exit skips exit handlers and static
  // destructors, which belong to the parent's run.
  std::_Exit(written ? 1 : 0);
}

TEST(ScreenshotTest, AFullDiskNamesTheFileAndTheReasonAndLeavesNothing) {
  ShotFolders f;
  EXPECT_EXIT(ScreenshotOnAFullDisk(), testing::ExitedWithCode(0),
              "\\[shots/full\\.png: writing it failed \\(File too large\\)\\]");
  EXPECT_TRUE(fs::is_empty("shots"));
  EXPECT_TRUE(f.outsideUntouched());
}

}  // namespace
