// The POL reader: the file format, scaling, the model's lowest point, the
// flattened shadow, and malformed files, which it reports with the file,
// the line and the problem, leaving the scene as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine3d/DisplayList.h"
#include "engine3d/Matrix.h"
#include "engine3d/ObjectDraw.h"
#include "engine3d/PolLoader.h"
#include "engine3d/Scene.h"
#include "engine3d/View.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

namespace fs = std::filesystem;

// Turns whole units into the 16.16 fixed-point numbers a Vector holds. The product is computed in
// int, so an argument must stay within -32768 to 32767; 5000, the largest used here, gives
// 327,680,000.
Vector Units(int x, int y, int z) { return Vector(x * 65536, y * 65536, z * 65536); }

// Passes no error object, so a failed load shows only as 0. Tests that check the reason call
// ReadPolFile themselves with a PolError.
int LoadModel(const char* name) { return ReadPolFile(name, PolShape::Airplane, nullptr) ? 1 : 0; }
int LoadShadow(const char* name) { return ReadPolFile(name, PolShape::Shadow, nullptr) ? 1 : 0; }

// Runs in the fixture folder, with a fresh scene.
class PolLoaderTest : public support::SceneTest {
 protected:
  // The working directory is saved before it is changed, since the tests name their POL files
  // without a folder and the loader must find them in the current one.
  void SetUp() override {
    SceneTest::SetUp();
    saved_ = fs::current_path();
    fs::current_path(SKYRIG_TEST_DATA "/fixtures");
  }
  // Leaves the scratch folder before the destructor, which gtest runs after TearDown, deletes it.
  void TearDown() override {
    fs::current_path(saved_);
    SceneTest::TearDown();
  }
  Object& First() { return *displayList.first(); }
  // A scratch folder of the test's own, made the current one.
  fs::path Scratch() {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Tests within one process share the name, but each removes the folder before the next one
    // starts.
    const fs::path dir = fs::temp_directory_path() / ("skyrig_pol_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    scratch_ = dir;
    return dir;
  }
  // scratch_ is empty in tests that never called Scratch, and then nothing is removed. The
  // error_code overload reports a failed removal without throwing, which a destructor must not do.
  ~PolLoaderTest() override {
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
  }
  fs::path saved_;
  fs::path scratch_;
};

TEST_F(PolLoaderTest, LoadsTheExampleModel) {
  ASSERT_EQ(LoadModel("EXAMPLE.POL"), 1);
  ASSERT_EQ(displayList.objectCount, 1);
  Object& obj = First();
  EXPECT_EQ(obj.vertexCount, 4);
  EXPECT_EQ(obj.faceCount, 2);
  EXPECT_EQ(obj.vertices[1], Units(100, 0, 0));
  EXPECT_EQ(obj.vertices[3], Units(0, 50, 0));
  EXPECT_EQ(obj.faces[0].colour, 12);
  EXPECT_EQ(obj.faces[1].colour, 14);
  EXPECT_EQ(obj.faces[1].VertNums, (std::vector<std::int16_t>{0, 3, 1}));
  // FaceList points into the object's own faces array, and after loading it is still in file
  // order; the depth sort later reorders these pointers and not the faces.
  EXPECT_EQ(obj.FaceList[1], &obj.faces[1]);
  EXPECT_EQ(obj.startPosition, Units(0, 0, -200));
  EXPECT_EQ(obj.matrix[3], Units(0, 0, -200));
  EXPECT_EQ(obj.matrix[0].x, kFixedOne);
  EXPECT_EQ(obj.matrix[1].y, kFixedOne);
  EXPECT_EQ(obj.matrix[0].y, 0);
  EXPECT_EQ(obj.viewPoint.z, -200 * 65536);
  EXPECT_EQ(obj.drawProc, &DrawFaces);
  EXPECT_EQ(obj.prepareProc, &PrepareModel);
  EXPECT_NE(obj.updateProc, nullptr);
  EXPECT_EQ(obj.WorldVertices.size(), 4u);
  EXPECT_EQ(obj.ScreenVertices.size(), 4u);
  EXPECT_EQ(ModelLowestY, 0);
}

TEST_F(PolLoaderTest, ScaleLineScalesVerticesAndTheLowestPoint) {
  ASSERT_EQ(LoadModel("SCALED.POL"), 1);
  Object& obj = First();
  // The lowest point is kept in whole units and not in fixed point: vertex 1 below has a y of -120
  // * 65536, while this value is just -120. It is taken after scaling.
  EXPECT_EQ(ModelLowestY, -120);
  EXPECT_EQ(obj.vertices[0], Units(10, 40, 30));
  EXPECT_EQ(obj.vertices[1], Units(-5, -120, 7));
  EXPECT_EQ(obj.faces[0].VertNums, (std::vector<std::int16_t>{0, 1, 2}));  // blanks after commas, CR LF
  EXPECT_EQ(obj.startPosition, Units(4, -3, 9));
}

struct ScaleCase {
  const char* file;
  std::int16_t lowest;
  Vector vertex0;
};

TEST_F(PolLoaderTest, MissingOrShortScaleLinesKeepTheirFactorsAtOne) {
  const ScaleCase cases[] = {
      {"HALF.POL", 0, Units(50, 0, 0)},
      {"HIGH.POL", 5000, Units(100, 5000, 0)},       // no scale line at all
      {"PARTSCALE.POL", 5000, Units(200, 5000, 0)},  // only the x factor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Set back for each file, so that no expected value depends on what the file before it left
    // behind.
    ModelLowestY = kNoModelLowestY;
    ASSERT_EQ(LoadModel(c.file), 1);
    EXPECT_EQ(ModelLowestY, c.lowest);
    EXPECT_EQ(displayList.first()->prev, &displayList.head);
    // The scene is not reset between the cases, so models from earlier files are still in the
    // list. The search over all of them makes the check independent of where the new one was
    // inserted. It is bounded by objectCount and not by a null link.
    bool found = false;
    Object* obj = displayList.first();
    for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) found = found || obj->vertices[0] == c.vertex0;
    EXPECT_TRUE(found);
  }
}

// Uses the same file as the scale test, so the effect of flattening can be read off: vertex 1 goes
// from (-5, -120, 7) to (-5, 0, 7) and the position from (4, -3, 9) to (4, 0, 9). The x and z
// scale still applies.
TEST_F(PolLoaderTest, ShadowIsFlattenedAndPaintedBlack) {
  ASSERT_EQ(LoadShadow("SCALED.POL"), 1);
  Object& shadow = First();
  EXPECT_EQ(shadow.vertices[0], Units(10, 0, 30));
  EXPECT_EQ(shadow.vertices[1], Units(-5, 0, 7));
  EXPECT_EQ(shadow.faces[0].colour, 0);
  EXPECT_EQ(shadow.matrix[3], Units(4, 0, 9));
  EXPECT_EQ(shadow.viewPoint, Units(4, 0, 9));
  EXPECT_EQ(shadow.startPosition, Vector());
  EXPECT_EQ(shadow.prepareProc, &PrepareShadow);
  EXPECT_EQ(shadow.drawProc, &DrawFaces);
  // The -120 that the same file yields as an airplane must not turn up here: a shadow does not
  // contribute a lowest point.
  EXPECT_EQ(ModelLowestY, 5000);
}

TEST_F(PolLoaderTest, AirplaneAndShadowBothJoinTheDisplayList) {
  ASSERT_EQ(LoadModel("GOLDEN.POL"), 1);
  ASSERT_EQ(LoadShadow("GOLDEN.POL"), 1);
  EXPECT_EQ(displayList.objectCount, 2);
  // Still the airplane's value, although the shadow was loaded after it.
  EXPECT_EQ(ModelLowestY, -25);
  Object& first = First();
  EXPECT_EQ(first.faces.back().numVerts, 2);  // a two-corner face still loads
}

TEST_F(PolLoaderTest, AFileThatCannotBeOpenedChangesNothing) {
  PolError error;
  EXPECT_EQ(ReadPolFile("NOPOL.POL", PolShape::Airplane, &error), nullptr);
  EXPECT_EQ(error.kind, PolError::Kind::CannotOpen);
  // A null name is reported like a file that does not exist.
  EXPECT_EQ(ReadPolFile(nullptr, PolShape::Shadow, &error), nullptr);
  EXPECT_EQ(error.kind, PolError::Kind::CannotOpen);
  EXPECT_EQ(displayList.objectCount, 0);
  EXPECT_EQ(ModelLowestY, kNoModelLowestY);
}

struct MalformedCase {
  const char* text;
  // Matched right after "BAD.POL, " but not anchored at its end, so a row may give only the
  // beginning of the problem.
  const char* message;  // a regular expression
};

class MalformedPolTest : public PolLoaderTest, public ::testing::WithParamInterface<MalformedCase> {};

// Three vertices and one triangle, to be broken in one place.
constexpr const char* kHead = "3\n0,0,0\n10,0,0\n0,10,0\n";

const MalformedCase kMalformed[] = {
    {"", "line 1: missing vertices"},
    {"abc\n", "line 1: expected the number of vertices"},
    {"-1\n", "line 1: negative number of vertices"},
    {"40000\n", "line 1: more vertices than a model can hold"},
    {"5\n0,0,0\n1,1,1\n", "line 1: 5 vertices but the file ends first"},
    {"2\n0,0,0\n1,1\n1\n3,4\n0,1,1\n0,0,0\n", "line 3: a vertex needs three numbers"},
    {"2\n0,0,0\n1 ,1,1\n0\n0,0,0\n", "line 3: a vertex needs three numbers"},
    {"1\n99999999999,0,0\n0\n0,0,0\n", "line 2: a vertex needs three numbers"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n2\n3,4\n0,1,2\n0,0,0\n", "line 5: 2 faces but the file ends first"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3\n0,1,2\n0,0,0\n", "line 6: a face needs its corner count and colour"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n-2,4\n0,1\n0,0,0\n", "line 6: negative corner count"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n9,4\n0,1,2,0,1,2,0,1,2\n0,0,0\n", "line 6: a face of 9 corners"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,3\n0,0,0\n", "line 7: corner 3 is not a vertex of the model"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,-1,2\n0,0,0\n", "line 7: corner -1 is not a vertex"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1\n0,0,0\n", "line 7: the face needs 3 corners, the line gives 2"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,x,2\n0,0,0\n", "line 7: corner \"x\" is not a number"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,2\n", "line 8: missing position"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,2\n0,0\n", "line 8: the position needs three numbers"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,2\n0,0,0\nnan,1,1\n", "line 9: scale factor 1 is not a usable number"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,2\n0,0,0\n1,inf\n", "line 9: scale factor 2 is not a usable number"},
    {"3\n0,0,0\n1,0,0\n0,1,0\n1\n3,4\n0,1,2\n0,0,0\n1,1,1e300\n", "line 9: scale factor 3 is not a usable number"},
};

TEST_P(MalformedPolTest, IsReportedWithFileLineAndProblemAndChangesNothing) {
  const fs::path dir = Scratch();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader opens it.
  std::ofstream(dir / "BAD.POL", std::ios::binary) << GetParam().text;
  for (PolShape shape : {PolShape::Airplane, PolShape::Shadow}) {
    PolError error;
    EXPECT_EQ(ReadPolFile("BAD.POL", shape, &error), nullptr);
    EXPECT_EQ(error.kind, PolError::Kind::Malformed);
    EXPECT_EQ(error.file, "BAD.POL");
    EXPECT_THAT(error.Message(), ::testing::ContainsRegex(std::string("^BAD\\.POL, ") + GetParam().message));
    EXPECT_EQ(error.Message(), "BAD.POL, line " + std::to_string(error.line) + ": " + error.problem);
    // Checked after each shape, so a model that fails halfway, even in its last line, must not
    // have been linked into the list or have moved the lowest point.
    EXPECT_EQ(displayList.objectCount, 0);
    EXPECT_EQ(ModelLowestY, kNoModelLowestY);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedPolTest, ::testing::ValuesIn(kMalformed));

TEST_F(PolLoaderTest, OverlongLineIsRefusedWhereTheLoaderReadsIt) {
  const fs::path dir = Scratch();
  {
    std::ofstream out(dir / "LONG.POL", std::ios::binary);
    // "0,0,0" is 5 characters, and 122 blanks bring the line to 127, the longest accepted.
    out << "1\n0,0,0" << std::string(122, ' ') << "\n0\n0,0,0\n";  // 127 characters: fits
  }
  EXPECT_EQ(LoadModel("LONG.POL"), 1);
  {
    std::ofstream out(dir / "LONG.POL", std::ios::binary);
    out << "1\n0,0,0" << std::string(123, ' ') << "\n0\n0,0,0\n";  // 128 characters
  }
  PolError error;
  EXPECT_EQ(ReadPolFile("LONG.POL", PolShape::Airplane, &error), nullptr);
  EXPECT_EQ(error.kind, PolError::Kind::Malformed);
  EXPECT_EQ(error.Message(), "LONG.POL, line 2: line longer than 127 characters");
  EXPECT_EQ(displayList.objectCount, 1);  // the first one only
  {
    // A long note after the scale line is never read: the model loads.
    std::ofstream out(dir / "LONG.POL", std::ios::binary);
    out << "1\n0,0,0\n0\n0,0,0\n2.0,2.0,2.0\n" << std::string(300, '*') << "\nmore notes\n";
  }
  EXPECT_EQ(LoadModel("LONG.POL"), 1);
  EXPECT_EQ(displayList.objectCount, 2);
}

TEST_F(PolLoaderTest, IndicesUseTheirLow16BitsAndShortFacesLoad) {
  const fs::path dir = Scratch();
  // 65536 and 65538 have the low 16 bits 0 and 2, so the first face becomes 0, 1, 2. The second
  // face has no corners but still takes up its corner line, here an empty one.
  std::ofstream(dir / "ODD.POL", std::ios::binary) << kHead << "3\n3,4\n65536,1,65538\n0,5\n\n2,1\n1,2\n0,0,0\n";
  ASSERT_EQ(LoadModel("ODD.POL"), 1);
  Object& obj = First();
  EXPECT_EQ(obj.faces[0].VertNums, (std::vector<std::int16_t>{0, 1, 2}));
  EXPECT_EQ(obj.faces[1].numVerts, 0);
  EXPECT_EQ(obj.faces[2].numVerts, 2);
}

TEST_F(PolLoaderTest, ShippedModelsLoadAndDraw) {
  std::vector<fs::path> models;
  if (fs::is_directory(SKYRIG_FLY_DIR))
    for (const auto& entry : fs::directory_iterator(SKYRIG_FLY_DIR))
      if (entry.path().extension() == ".POL") models.push_back(entry.path().filename());
  if (models.empty()) GTEST_SKIP() << "no models in " << SKYRIG_FLY_DIR;
  fs::current_path(SKYRIG_FLY_DIR);
  ASSERT_EQ(screen.AllocBuffer(), 1);
  for (const auto& model : models) {
    SCOPED_TRACE(model.string());
    // Leaves just this model's airplane and shadow in the list, which the two pointers below rely
    // on.
    ResetScene();
    ASSERT_EQ(LoadModel(model.string().c_str()), 1);
    ASSERT_EQ(LoadShadow(model.string().c_str()), 1);
    EXPECT_LT(ModelLowestY, 0);  // the wheels hang below the model's origin
    // Relies on the shadow, loaded last, standing in front of the airplane. Both pointers are
    // taken before Resort, which may change the order.
    Object* shadow = displayList.first();
    Object* airplane = shadow->next;
    // 1000 units in front of the camera, a little below its eye, banked.
    SetIdentity(viewState.matrix);
    // This zoom is a focal length of 320 pixels. The airplane's origin, 100 down at a distance of
    // 1000, lands in row 100 + 32 = 132, and the shadow's, 300 down, in row 196, just inside the
    // 200 rows.
    viewState.zoom = -2.0;
    // Angles are in tenths of a degree: a turn of 30 degrees, then a bank of 10. The position is
    // written after the rotations, so it holds whatever they did to the matrix.
    SetRotation(airplane->matrix, 0, 300, 0);
    RotateX(airplane->matrix, 100);
    airplane->matrix[3] = Units(0, -100, -1000);
    shadow->matrix[3] = Units(0, -300, -1000);
    screen.Clear(100);
    Object* obj = displayList.first();
    // Every object is prepared before the list is sorted, because preparing computes the depth key
    // from the matrices just set. The drawing loop then fetches the first object again, as the
    // sort may have moved another one there.
    for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->prepareProc(*obj);
    displayList.Resort();
    obj = displayList.first();
    for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->drawProc(*obj);
    EXPECT_EQ(airplane->hidden, 0);
    int drawn = 0, black = 0;
    for (int i = 0; i < kSurfaceBytes; ++i) {
      // 100 is the background and 0 the shadow's colour, so whatever else is in the buffer came
      // from the airplane.
      drawn += screen.graphBuffer[i] != 100 && screen.graphBuffer[i] != 0;
      black += screen.graphBuffer[i] == 0;
    }
    EXPECT_GT(drawn, 300);
    EXPECT_GT(black, 100);
  }
}

}  // namespace
