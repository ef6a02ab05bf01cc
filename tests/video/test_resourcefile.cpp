/*
 * Exercises ResourceFile on real files: hand-built archives go through Read, and archives grown by
 * Add are checked byte by byte and then read back. The layout under test is a 16-bit entry count,
 * 32-byte records (24 bytes of name, then size and offset) and the data area, all little-endian,
 * with offsets counted from the start of the data area. Tests use relative file names and expect
 * them to land in the directory that the fixture's dir lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "video/ResourceFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stream is a temporary, so it is flushed and closed when the statement ends and the archive
// code sees the whole file. An existing file is truncated, which lets loops reuse one name.
void WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A file that can't be opened yields an empty vector, the same as an empty file.
Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian. The top byte is widened before its shift because a value of 0x80 or more,
// promoted to int, would be shifted into the sign bit. The caller must make sure that at + 3 is
// inside b.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// An archive written by hand, byte by byte, so the reader is tested
// against the layout rather than against Add.
struct HandEntry {
  std::string name;
  std::uint32_t size, offset;
};
// The count is passed apart from the entries so that a test can make the two disagree; -1 is
// stored as FF FF.
Bytes MakeArchive(std::int16_t count, const std::vector<HandEntry>& entries, const Bytes& data) {
  Bytes out = {std::uint8_t(count), std::uint8_t(std::uint16_t(count) >> 8)};
  for (const HandEntry& e : entries) {
    // Short names are padded with zeros, while a name of 24 characters or more fills the field and
    // leaves no terminator.
    Bytes field(24, 0);
    std::memcpy(field.data(), e.name.data(), std::min<std::size_t>(e.name.size(), 24));
    out.insert(out.end(), field.begin(), field.end());
    for (std::uint32_t v : {e.size, e.offset})
      for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A missing resource and an empty one both return no bytes, so only found tells them apart. The
// unique_ptr takes over the array that Read returns.
Bytes ReadResource(const char* archive, const char* name, bool* found = nullptr) {
  ResourceFile rf;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> block(rf.Read(archive, name, &size));
  if (found) *found = block != nullptr;
  if (!block) return {};
  return Bytes(block.get(), block.get() + size);
}

class ResourceFileTest : public ::testing::Test {
 protected:
  support::ScratchDir dir;
};

TEST_F(ResourceFileTest, EmptyArchiveFindsNothing) {
  WriteFile("a.res", {0, 0});
  // Starts at the opposite of the expected answer, so the check can't pass unless the helper has
  // stored a result.
  bool found = true;
  ReadResource("a.res", "sky", &found);
  EXPECT_FALSE(found);
}

TEST_F(ResourceFileTest, MissingArchiveFindsNothing) {
  bool found = true;
  ReadResource("nothing.res", "sky", &found);
  EXPECT_FALSE(found);
}

TEST_F(ResourceFileTest, NamesAreComparedWithoutCaseAndFirstEntryWins) {
  // "palette" twice: the earlier entry's bytes come back.
  WriteFile("a.res", MakeArchive(3, {{"sky", 2, 0}, {"palette", 3, 2}, {"PALETTE", 1, 5}}, {1, 2, 10, 11, 12, 99}));
  // The earlier palette entry covers data bytes 2 to 4, which are 10, 11 and 12; the later one
  // would give 99. "sk" and "skyx" catch a comparison that stops at the shorter of the two names.
  struct Case {
    const char* asked;
    bool found;
    Bytes bytes;
  } cases[] = {
      {"palette", true, {10, 11, 12}},
      {"PALETTE", true, {10, 11, 12}},
      {"PaLeTtE", true, {10, 11, 12}},
      {"SKY", true, {1, 2}},
      {"sk", false, {}},
      {"skyx", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    bool found = false;
    Bytes got = ReadResource("a.res", c.asked, &found);
    EXPECT_EQ(found, c.found) << c.asked;
    EXPECT_EQ(got, c.bytes) << c.asked;
  }
}

TEST_F(ResourceFileTest, EntryReachingPastTheEndIsRefused) {
  // The data area holds 4 bytes, so offset + size may be at most 4. In the last case a 32-bit sum,
  // 1 + 0xFFFFFFFF, wraps to 0, so a plain check of the sum would let it through.
  struct Case {
    std::uint32_t size, offset;
    bool found;
  } cases[] = {
      {4, 0, true},             // exactly the data area
      {5, 0, false},            // one byte too many
      {1, 4, false},            // starts at the end
      {2, 3, false},            // starts inside, ends outside
      {0xFFFFFFFFu, 0, false},  // absurd size: refused before any allocation
      {1, 0xFFFFFFFFu, false},  // absurd offset
  };
  for (const Case& c : cases) {
    WriteFile("a.res", MakeArchive(1, {{"x", c.size, c.offset}}, {5, 6, 7, 8}));
    bool found = !c.found;
    ReadResource("a.res", "x", &found);
    EXPECT_EQ(found, c.found) << c.size << " at " << c.offset;
  }
}

TEST_F(ResourceFileTest, BrokenDirectoriesAreRefused) {
  // A count of 2 needs 2 + 64 bytes of directory, but that file has only 34. The last two files
  // are too short to hold even the count.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"negative count", MakeArchive(-1, {{"x", 1, 0}}, {1})},
      {"count beyond the directory", MakeArchive(2, {{"x", 1, 0}}, {})},
      {"one byte", {1}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    WriteFile("a.res", c.file);
    bool found = true;
    ReadResource("a.res", "x", &found);
    EXPECT_FALSE(found) << c.what;
  }
}

TEST_F(ResourceFileTest, NameFieldWithoutTerminatorIsReadSafely) {
  // The name fills all 24 bytes, so a reader must stop at the field's width; beyond it lie the
  // size bytes. "aaaa" must still not match as a prefix.
  std::string full(24, 'a');
  WriteFile("a.res", MakeArchive(1, {{full, 1, 0}}, {42}));
  bool found = false;
  EXPECT_EQ(ReadResource("a.res", full.c_str(), &found), Bytes{42});
  EXPECT_TRUE(found);
  ReadResource("a.res", "aaaa", &found);
  EXPECT_FALSE(found);
}

TEST_F(ResourceFileTest, AddCreatesThenAppendsWithTheStatedLayout) {
  Bytes first = {1, 2, 3, 4, 5, 6, 7};
  // 12345 is 0x3039, so the stored size needs more than one byte and a wrong byte order would
  // show.
  Bytes second(12345);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = std::uint8_t(i * 7 + 3);
  WriteFile("first.bin", first);
  WriteFile("second.bin", second);

  ResourceFile rf;
  ASSERT_EQ(rf.Add("a.res", "palette", "first.bin"), 1);
  Bytes file = ReadFile("a.res");
  ASSERT_EQ(file.size(), 2 + 32 + first.size());
  EXPECT_EQ(file[0], 1);
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[2])), "palette");
  EXPECT_TRUE(std::all_of(file.begin() + 2 + 7, file.begin() + 2 + 24, [](auto b) { return b == 0; }));
  // The first record starts at byte 2, which puts its size at 2 + 24 = 26 and its offset at 30.
  EXPECT_EQ(U32(file, 26), first.size());
  EXPECT_EQ(U32(file, 30), 0u);

  ASSERT_EQ(rf.Add("a.res", "Sky", "second.bin"), 1);
  file = ReadFile("a.res");
  // The new record goes in between the directory and the old data, which moves up by 32 bytes.
  // Offsets count from the data area, so the first entry's 0 stays valid and the second entry gets
  // 7, the length of the first.
  ASSERT_EQ(file.size(), 2 + 64 + first.size() + second.size());
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(U32(file, 2 + 32 + 24), second.size());
  EXPECT_EQ(U32(file, 2 + 32 + 28), first.size());
  EXPECT_EQ(ReadResource("a.res", "palette"), first);
  EXPECT_EQ(ReadResource("a.res", "sky"), second);
  // No temporary copy is left behind.
  auto names = dir.Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.res", "first.bin", "second.bin"}));
}

// Add doesn't replace an entry: both are counted, and a lookup still returns the older one.
TEST_F(ResourceFileTest, AddingAnExistingNameAppendsASecondEntry) {
  WriteFile("one.bin", {1});
  WriteFile("two.bin", {2, 2});
  ResourceFile rf;
  ASSERT_EQ(rf.Add("a.res", "x", "one.bin"), 1);
  ASSERT_EQ(rf.Add("a.res", "X", "two.bin"), 1);
  ASSERT_EQ(rf.List("a.res"), 1);
  EXPECT_EQ(rf.Count(), 2);
  EXPECT_EQ(ReadResource("a.res", "x"), Bytes{1});
}

TEST_F(ResourceFileTest, EmptyDataFileMakesAnEmptyEntry) {
  WriteFile("empty.bin", {});
  WriteFile("one.bin", {9});
  ResourceFile rf;
  ASSERT_EQ(rf.Add("a.res", "nothing", "empty.bin"), 1);
  ASSERT_EQ(rf.Add("a.res", "one", "one.bin"), 1);
  bool found = false;
  EXPECT_EQ(ReadResource("a.res", "nothing", &found), Bytes{});
  // Size 0 counts as found, unlike a missing name.
  EXPECT_TRUE(found);
  EXPECT_EQ(ReadResource("a.res", "one"), Bytes{9});
}

TEST_F(ResourceFileTest, FailedAddLeavesArchiveAndDirectoryClean) {
  WriteFile("one.bin", {1});
  ResourceFile rf;
  ASSERT_EQ(rf.Add("a.res", "x", "one.bin"), 1);
  Bytes before = ReadFile("a.res");

  EXPECT_EQ(rf.Add("a.res", "y", "missing.bin"), 0);
  // 23 characters is the longest name Add takes, which leaves room for a terminator in the 24-byte
  // field.
  EXPECT_EQ(rf.Add("a.res", std::string(24, 'n').c_str(), "one.bin"), 0);
  EXPECT_EQ(rf.Add("a.res", std::string(23, 'n').c_str(), "one.bin"), 1);
  // Taken after the successful Add above, so the later comparison shows that the failure on
  // bad.res didn't touch a.res.
  before = ReadFile("a.res");

  // A corrupt archive fails after its temporary copy was made; the copy
  // goes away and the archive is untouched.
  WriteFile("bad.res", MakeArchive(-5, {}, {1, 2, 3}));
  Bytes bad = ReadFile("bad.res");
  EXPECT_EQ(rf.Add("bad.res", "y", "one.bin"), 0);
  EXPECT_EQ(ReadFile("bad.res"), bad);
  EXPECT_EQ(ReadFile("a.res"), before);
  auto names = dir.Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.res", "bad.res", "one.bin"}));
}

TEST_F(ResourceFileTest, FullArchiveRefusesAnotherEntry) {
  std::vector<HandEntry> entries(kResourceMaxCount, HandEntry{"e", 0, 0});
  WriteFile("a.res", MakeArchive(kResourceMaxCount, entries, {}));
  WriteFile("one.bin", {1});
  ResourceFile rf;
  Bytes before = ReadFile("a.res");
  EXPECT_EQ(rf.Add("a.res", "y", "one.bin"), 0);
  EXPECT_EQ(ReadFile("a.res"), before);
  // Only a.res and one.bin remain, so the refused Add left no temporary file.
  EXPECT_EQ(dir.Entries().size(), 2u);
}

TEST_F(ResourceFileTest, FileLengthLeavesThePositionAlone) {
  WriteFile("f.bin", Bytes(300, 1));
  std::FILE* f = std::fopen("f.bin", "rb");
  ASSERT_NE(f, nullptr);
  // An odd position in mid-file shows whether FileLength seeks back to where the caller was, not
  // merely to the start.
  std::fseek(f, 17, SEEK_SET);
  EXPECT_EQ(ResourceFile::FileLength(f), 300);
  EXPECT_EQ(std::ftell(f), 17);
  std::fclose(f);
}

}  // namespace
