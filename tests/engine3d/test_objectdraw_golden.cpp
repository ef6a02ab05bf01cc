// A golden picture of the whole 3D path: the fixture airplane and its
// shadow, loaded by the loaders, placed and viewed with fixed matrices,
// prepared, depth-sorted and drawn into the graph buffer, compared pixel
// for pixel with fixtures/golden_scene.png (an indexed PNG whose indices
// are the palette indices drawn). Run with SKYRIG_RENEW_GOLDEN=1 to write
// the picture anew, only when a change means to change it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine3d/DisplayList.h"
#include "engine3d/Matrix.h"
#include "engine3d/PolLoader.h"
#include "engine3d/View.h"
#include "platform/host/capture/Png.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

namespace fs = std::filesystem;

const std::string kGolden = SKYRIG_TEST_DATA "/fixtures/golden_scene.png";

// Colours for people looking at the file; the test compares indices only.
struct Colour {
  std::uint8_t red, green, blue;
};
Colour ColourOf(int index) {
  if (index == 0) return {0, 0, 0};
  if (index == 100) return {150, 200, 240};
  const unsigned h = static_cast<unsigned>(index) * 2654435761u;
  return {static_cast<std::uint8_t>(64 + (h >> 8) % 192), static_cast<std::uint8_t>(64 + (h >> 16) % 192),
          static_cast<std::uint8_t>(64 + (h >> 24) % 192)};
}

bool WriteIndexedPng(const std::string& path, const std::uint8_t* pixels) {
  pc::IndexedPicture picture;
  picture.width = kSurfaceWidth;
  picture.height = kSurfaceHeight;
  picture.pixels.assign(pixels, pixels + kSurfaceBytes);
  for (int i = 0; i < 256; ++i) {
    const Colour c = ColourOf(i);
    picture.palette.insert(picture.palette.end(), {c.red, c.green, c.blue});
  }
  std::string error;
  return pc::WriteIndexedPng(path, picture, error);
}

// The palette indices of an indexed 320 x 200 PNG; empty when unreadable.
std::vector<std::uint8_t> ReadIndexedPng(const std::string& path) {
  pc::IndexedPicture picture;
  std::string error;
  if (!pc::ReadIndexedPng(path, picture, error) || picture.width != kSurfaceWidth || picture.height != kSurfaceHeight)
    return {};
  return picture.pixels;
}

using GoldenScene = support::SceneTest;

TEST_F(GoldenScene, AirplaneAndShadowDrawTheCommittedPicture) {
  const fs::path saved = fs::current_path();
  fs::current_path(SKYRIG_TEST_DATA "/fixtures");
  ASSERT_NE(ReadPolFile("GOLDEN.POL", PolShape::Airplane, nullptr), nullptr);
  ASSERT_NE(ReadPolFile("GOLDEN.POL", PolShape::Shadow, nullptr), nullptr);
  fs::current_path(saved);
  Object* shadow = displayList.first();  // equal keys: the newest comes first
  Object* airplane = shadow->next;
  ASSERT_EQ(airplane->startPosition.z, -900 * 65536);

  // The airplane banks and turns 150 units above the ground, 900 in front
  // of an eye 300 up that looks down by 15 degrees; the shadow lies below.
  SetRotation(airplane->matrix, 0, 300, 0);
  RotateX(airplane->matrix, 100);
  RotateZ(airplane->matrix, -200);
  airplane->matrix[3] = Vector(40 * 65536, 150 * 65536, -900 * 65536);
  SetRotation(shadow->matrix, 0, 300, 0);
  shadow->matrix[3] = Vector(40 * 65536, 0, -900 * 65536);
  Matrix eye, turn;
  eye[3] = Vector(0, -300 * 65536, 0);
  RotateX(turn, 150);
  MatrixMultiply(eye, turn, viewState.matrix);
  viewState.zoom = -2.0;

  ASSERT_EQ(screen.AllocBuffer(), 1);
  screen.Clear(100);
  Object* obj = displayList.first();
  for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->prepareProc(*obj);
  displayList.Resort();
  ASSERT_EQ(airplane->hidden, 0);
  ASSERT_EQ(shadow->hidden, 0);
  obj = displayList.first();
  for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->drawProc(*obj);

  if (std::getenv("SKYRIG_RENEW_GOLDEN")) {
    ASSERT_TRUE(WriteIndexedPng(kGolden, screen.graphBuffer));
    GTEST_SKIP() << "wrote " << kGolden;
  }
  const auto golden = ReadIndexedPng(kGolden);
  ASSERT_EQ(golden.size(), static_cast<std::size_t>(kSurfaceBytes)) << "cannot read " << kGolden;
  int differing = 0, firstX = -1, firstY = -1;
  for (int i = 0; i < kSurfaceBytes; ++i)
    if (golden[i] != screen.graphBuffer[i] && differing++ == 0) firstX = i % kSurfaceWidth, firstY = i / kSurfaceWidth;
  EXPECT_EQ(differing, 0) << "first difference at " << firstX << "," << firstY;

  // The picture holds the model's colours and its shadow, and nothing is
  // drawn outside the viewport.
  int shadowPixels = 0, wingPixels = 0;
  for (int y = 0; y < kSurfaceHeight; ++y)
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const std::uint8_t c = screen.graphBuffer[y * kSurfaceWidth + x];
      if (x < 12 || x >= 316 || y < 8) {
        ASSERT_EQ(c, 100) << x << "," << y;
      }
      shadowPixels += c == 0;
      wingPixels += c == 9 || c == 10;
    }
  EXPECT_GT(shadowPixels, 500);
  EXPECT_GT(wingPixels, 300);
}

}  // namespace
