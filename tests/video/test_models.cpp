// The shipped airplane models, read with a small reader of the POL format
// of its own (the 3D engine's loaders are tested separately).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Vec {
  double x, y, z;
};
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Face {
  int colour;
  std::vector<int> corners;
};

struct PolModel {
  std::vector<Vec> vertices;
  std::vector<Face> faces;
  Vec position{};
  std::string error;  // empty when the file read cleanly
};

PolModel ReadPol(const std::string& path) {
  PolModel m;
  std::ifstream in(path);
  if (!in) {
    m.error = "cannot open " + path;
    return m;
  }
  std::string line;
  auto next = [&]() { return static_cast<bool>(std::getline(in, line)); };
  int n = 0;
  if (!next() || std::sscanf(line.c_str(), "%d", &n) != 1 || n <= 0) return m.error = "vertex count", m;
  for (int i = 0; i < n; ++i) {
    int x, y, z;
    if (!next() || std::sscanf(line.c_str(), "%d,%d,%d", &x, &y, &z) != 3)
      return m.error = "vertex " + std::to_string(i), m;
    m.vertices.push_back({double(x), double(y), double(z)});
  }
  int f = 0;
  if (!next() || std::sscanf(line.c_str(), "%d", &f) != 1 || f <= 0) return m.error = "face count", m;
  for (int i = 0; i < f; ++i) {
    Face face;
    int count;
    if (!next() || std::sscanf(line.c_str(), "%d,%d", &count, &face.colour) != 2)
      return m.error = "face " + std::to_string(i), m;
    if (!next()) return m.error = "corners of face " + std::to_string(i), m;
    std::stringstream corners(line);
    std::string token;
    while (std::getline(corners, token, ',')) face.corners.push_back(std::stoi(token));
    if (int(face.corners.size()) != count) return m.error = "corner count of face " + std::to_string(i), m;
    m.faces.push_back(face);
  }
  int px, py, pz;
  if (!next() || std::sscanf(line.c_str(), "%d,%d,%d", &px, &py, &pz) != 3) return m.error = "position", m;
  m.position = {double(px), double(py), double(pz)};
  float sx, sy, sz;
  if (!next() || std::sscanf(line.c_str(), "%f,%f,%f", &sx, &sy, &sz) != 3) return m.error = "scale", m;
  return m;
}

struct Shipped {
  const char* file;
  double span;  // model units
};
const Shipped kModels[] = {
    {"TRAINER.POL", 350}, {"ACRO.POL", 300}, {"GLIDER.POL", 500}, {"PARKFLY.POL", 250}, {"SPORT.POL", 324},
};

std::string FlyPath(const char* name) { return std::string(SKYRIG_FLY_DIR) + "/" + name; }

TEST(Models, FacesHaveThreeToEightValidCornersAndPaletteColours) {
  for (const Shipped& s : kModels) {
    PolModel m = ReadPol(FlyPath(s.file));
    ASSERT_EQ(m.error, "") << s.file;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      const Face& f = m.faces[i];
      EXPECT_GE(f.corners.size(), 3u) << s.file << " face " << i;
      EXPECT_LE(f.corners.size(), 8u) << s.file << " face " << i;
      // Colour 0 is the shadow's; everything in flight uses 1..127.
      EXPECT_GT(f.colour, 0) << s.file << " face " << i;
      EXPECT_LT(f.colour, 128) << s.file << " face " << i;
      for (int c : f.corners) {
        EXPECT_GE(c, 0) << s.file << " face " << i;
        EXPECT_LT(c, int(m.vertices.size())) << s.file << " face " << i;
      }
    }
  }
}

// Every part is a closed solid: each edge is used once in each direction
// (a face wound the wrong way uses an edge in the same direction as its
// neighbour). The volume of each part, summed with the corners in file
// order, is negative when every face runs clockwise seen from outside,
// that is when every face's normal points away from the inside.
TEST(Models, EveryFaceFacesOutwards) {
  for (const Shipped& s : kModels) {
    PolModel m = ReadPol(FlyPath(s.file));
    ASSERT_EQ(m.error, "") << s.file;
    std::map<std::pair<int, int>, int> edges;
    for (const Face& f : m.faces)
      for (std::size_t k = 0; k < f.corners.size(); ++k) ++edges[{f.corners[k], f.corners[(k + 1) % f.corners.size()]}];
    for (auto [edge, uses] : edges) {
      EXPECT_EQ(uses, 1) << s.file << ": edge " << edge.first << "-" << edge.second << " used twice one way";
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
          << s.file << ": edge " << edge.first << "-" << edge.second << " has no partner";
    }
    // Parts: faces joined through shared corners.
    std::vector<int> part(m.vertices.size(), -1);
    std::vector<int> parent(m.vertices.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = int(i);
    auto root = [&](int v) {
      while (parent[v] != v) v = parent[v] = parent[parent[v]];
      return v;
    };
    for (const Face& f : m.faces)
      for (int c : f.corners) parent[root(c)] = root(f.corners[0]);
    std::map<int, double> volume;
    std::map<int, int> facesOfPart;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
      const Face& f = m.faces[i];
      Vec p0 = m.vertices[f.corners[0]];
      double v = 0;
      for (std::size_t k = 1; k + 1 < f.corners.size(); ++k)
        v += Dot(p0, Cross(m.vertices[f.corners[k]], m.vertices[f.corners[k + 1]])) / 6;
      volume[root(f.corners[0])] += v;
      ++facesOfPart[root(f.corners[0])];
      // Each face is flat: every corner lies in the plane of the first three.
      Vec normal = Cross(Sub(m.vertices[f.corners[1]], p0), Sub(m.vertices[f.corners[2]], p0));
      double len = std::sqrt(Dot(normal, normal));
      ASSERT_GT(len, 0) << s.file << " face " << i << " is degenerate";
      for (int c : f.corners)
        EXPECT_LT(std::abs(Dot(Sub(m.vertices[c], p0), normal)) / len, 1.0) << s.file << " face " << i;
    }
    for (auto [p, v] : volume) EXPECT_LT(v, 0) << s.file << ": part with " << facesOfPart[p] << " faces is inside out";
    EXPECT_GE(volume.size(), 5u) << s.file;
  }
}

TEST(Models, ShapeFitsTheFlightModel) {
  for (const Shipped& s : kModels) {
    PolModel m = ReadPol(FlyPath(s.file));
    ASSERT_EQ(m.error, "") << s.file;
    double minX = 1e9, maxX = -1e9, lowest = 1e9, highestNose = -1e9;
    for (const Vec& v : m.vertices) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      lowest = std::min(lowest, v.y);
      highestNose = std::max(highestNose, v.z);
    }
    EXPECT_EQ(maxX - minX, s.span) << s.file;
    EXPECT_LT(lowest, 0) << s.file << ": the origin must lie above the wheels";
    EXPECT_GT(highestNose, 0) << s.file << ": the nose points along +z";
    // The undercarriage is the lowest part: the lowest vertices belong to
    // the faces in the tyre colours.
    for (const Face& f : m.faces)
      for (int c : f.corners)
        if (m.vertices[c].y == lowest) {
          EXPECT_LE(f.colour, 3) << s.file << ": lowest point is not a wheel";
        }
  }
  // The trainer rests on both ends (a tricycle): wheels touch in front of
  // and behind the centre of gravity.
  PolModel t = ReadPol(FlyPath("TRAINER.POL"));
  double lowest = 1e9;
  for (const Vec& v : t.vertices) lowest = std::min(lowest, v.y);
  bool front = false, back = false;
  for (const Vec& v : t.vertices)
    if (v.y < lowest + 1) front |= v.z >= 1, back |= v.z < 0;
  EXPECT_TRUE(front && back);
}

TEST(Models, EachModelHasItsFlightModelFile) {
  for (const Shipped& s : kModels) {
    std::string fm = FlyPath(s.file);
    fm = fm.substr(0, fm.rfind('.')) + ".FM";
    std::ifstream in(fm);
    ASSERT_TRUE(in) << fm;
    std::string line;
    std::map<std::string, double> keys;
    while (std::getline(in, line)) {
      char key[40];
      double value;
      if (std::sscanf(line.c_str(), "%39[A-Za-z] =%lf", key, &value) == 2) keys[key] = value;
    }
    EXPECT_GT(keys["Weight"], 0) << fm;
    EXPECT_GT(keys["Gravity"], 0) << fm;
    EXPECT_GT(keys["WingSpan"], 0) << fm;
  }
}

}  // namespace
