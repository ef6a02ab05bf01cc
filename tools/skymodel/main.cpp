// skymodel: the model maker's checker.
//
//   skymodel check NAME [VIEWS.png]   read NAME.POL and NAME.FM as skyrig
//                                     reads them, say every problem with its
//                                     file and line, draw the model from the
//                                     front, the side and above into
//                                     VIEWS.png, print its flight figures
//   skymodel table NAME...            the flight figures of each model as
//                                     the rows of a Markdown table
//
// Files are looked up in the current folder, names matched in any case, as
// skyrig does; the colours are the palette of the folder's skyrig.res. The
// exit status is 0 for a model without problems, 1 otherwise.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/DisplayList.h"
#include "engine3d/Matrix.h"
#include "engine3d/PolLoader.h"
#include "engine3d/Scene.h"
#include "engine3d/View.h"
#include "flight/FlightFigures.h"
#include "flight/FlightParams.h"
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/host/capture/Png.h"
#include "platform/services/DisplayPicture.h"
#include "video/ResourceFile.h"
#include "video/Screen.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: skymodel check NAME [VIEWS.png]\n"
               "       skymodel table NAME...\n");
  return 1;
}

// The model file of a name, as the command line gives it: ".POL" appended
// to a name without a ".".
std::string PolName(const std::string& name) { return name.find('.') == std::string::npos ? name + ".POL" : name; }
// The flight-model file: the name cut at its first "." with ".FM" appended.
std::string FmName(const std::string& name) { return name.substr(0, name.find('.')) + ".FM"; }

// The model's name for people: the file name without its extension, in
// capitals.
std::string Title(const std::string& name) {
  std::string t = name.substr(0, name.find('.'));
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

struct Checked {
  int problems = 0;
  bool flightModelRead = false;
  bool flightModelRefused = false;
  FlightParams params;
  Object* model = nullptr;
};

void Problem(Checked& c, const std::string& text) {
  std::printf("%s\n", pc::Printable(text).c_str());
  ++c.problems;
}

// Reads the pair with the program's loaders; what they refuse, and what
// they take but the simulator draws badly, is a problem.
Checked Check(const std::string& name) {
  Checked c;
  const std::string fm = FmName(name), pol = PolName(name);
  const std::vector<FlightParamError> refused = RefusedFlightParams(fm.c_str());
  for (const FlightParamError& error : refused) {
    // "FILE, line N: Weight = 0 would stop the flight model"
    std::string message = error.Message();
    if (error.line > 0) message.insert(pc::Printable(error.file).size(), ", line " + std::to_string(error.line));
    Problem(c, message);
  }
  c.flightModelRefused = !refused.empty();
  if (refused.empty()) {
    LoadFlightParams(fm.c_str(), c.params);
    std::FILE* f = std::fopen(pc::HostPath(fm).c_str(), "rb");
    c.flightModelRead = f != nullptr;
    if (f) std::fclose(f);
    if (!f) Problem(c, fm + ": not found; the flight model's defaults would fly");
  }

  PolError polError;
  c.model = ReadPolFile(pol.c_str(), PolShape::Airplane, &polError);
  if (!c.model) {
    Problem(c, polError.Message());
    return c;
  }
  // Lines of the faces: the count, N vertices, the face count, then two
  // lines a face.
  const std::size_t firstFaceLine = static_cast<std::size_t>(c.model->vertexCount) + 3;
  for (int i = 0; i < c.model->faceCount; ++i) {
    const Face& face = c.model->faces[i];
    const std::string where = pol + ", line " + std::to_string(firstFaceLine + 2 * i) + ": face " + std::to_string(i);
    if (face.numVerts < 3) Problem(c, where + " has " + std::to_string(face.numVerts) + " corners; it is never drawn");
    if (face.colour == 0) Problem(c, where + " is in colour 0, the shadow's black");
    if (face.colour >= 128)
      Problem(c, where + " is in colour " + std::to_string(face.colour) + "; the flight's colours are 1 to 127");
  }
  if (ModelLowestY >= 0) Problem(c, pol + ": no vertex lies below the centre of gravity (y < 0): it has no wheels");
  return c;
}

// The folder's palette in 8-bit colours, as the display shows it; a grey
// ramp when there is none.
std::vector<std::uint8_t> PaletteOfFolder(bool& found) {
  std::vector<std::uint8_t> rgb(768);
  ResourceFile archive;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> block(archive.Read("skyrig.res", "palette", &size));
  found = block && size >= 768;
  for (int i = 0; i < 768; ++i) rgb[i] = found ? pc::ExpandDacLevel(block[i]) : static_cast<std::uint8_t>(i / 3);
  return rgb;
}

constexpr int kBackground = 0;

// The model from the front, the side and above, each in a picture of the
// graph buffer's size, side by side.
pc::IndexedPicture DrawViews(Object& model) {
  // The farthest any vertex lies from the origin sets the distance.
  double reach = 1;
  for (const Vector& v : model.vertices)
    reach = std::max(reach, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z) / 65536.0);
  const Fixed distance = static_cast<Fixed>(reach * 5 * 65536);
  viewState.zoom = -4.0;
  SetIdentity(viewState.matrix);

  pc::IndexedPicture picture;
  picture.width = 3 * kSurfaceWidth;
  picture.height = kSurfaceHeight;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, kBackground);
  // Front: the nose (+z) towards the eye. Side: turned a quarter about y,
  // the nose to the right. Above: the top turned towards the eye.
  const Angle turns[3][3] = {{0, 0, 0}, {0, -900, 0}, {900, 0, 0}};
  screen.AllocBuffer();
  for (int view = 0; view < 3; ++view) {
    SetIdentity(model.matrix);
    RotateY(model.matrix, turns[view][1]);
    RotateX(model.matrix, turns[view][0]);
    model.matrix[3] = Vector(0, 0, -distance);
    screen.Clear(kBackground);
    model.prepareProc(model);
    if (!model.hidden) model.drawProc(model);
    for (int y = 0; y < kSurfaceHeight; ++y)
      for (int x = 0; x < kSurfaceWidth; ++x)
        picture.pixels[static_cast<std::size_t>(y) * picture.width + view * kSurfaceWidth + x] =
            screen.graphBuffer[y * kSurfaceWidth + x];
  }
  return picture;
}

void PrintFigures(const FlightParams& p) {
  const FlightFigures f = MeasureFlightFigures(p);
  std::printf("glide at idle: %.1f : 1 at %.1f m/s, sinking %.2f m/s, the nose held at %.0f degrees\n", f.glideRatio,
              f.glideSpeed, f.sinkRate, f.glideAttitude);
  std::printf("full throttle: %.1f m/s level\n", f.topSpeed);
  std::printf("full aileron: rolls %.0f degrees a second\n", f.rollRate);
}

int CheckCommand(const std::string& name, const char* viewsPng) {
  Checked c = Check(name);
  if (c.model && viewsPng) {
    pc::IndexedPicture views = DrawViews(*c.model);
    bool paletteFound = false;
    views.palette = PaletteOfFolder(paletteFound);
    if (!paletteFound) std::printf("skyrig.res: no palette here; the views are in greys\n");
    std::string error;
    if (!pc::WriteIndexedPng(viewsPng, views, error)) {
      std::fprintf(stderr, "skymodel: %s\n", pc::Printable(error).c_str());
      return 1;
    }
    std::printf("%s: the front, the side and above\n", pc::Printable(viewsPng).c_str());
  }
  // The figures of a flight model the simulator would refuse mean nothing.
  if (!c.flightModelRefused && (c.model || c.flightModelRead)) PrintFigures(c.params);
  std::printf("%s: %d problem%s\n", pc::Printable(Title(name)).c_str(), c.problems, c.problems == 1 ? "" : "s");
  return c.problems == 0 ? 0 : 1;
}

int TableCommand(const std::vector<std::string>& names) {
  std::printf(
      "| airplane | glide at idle | sink at idle | best glide's speed | level speed at full throttle | roll at full "
      "aileron |\n");
  std::printf("|---|---|---|---|---|---|\n");
  int status = 0;
  for (const std::string& name : names) {
    FlightParams p;
    FlightParamError error;
    if (!LoadFlightParams(FmName(name).c_str(), p, &error)) {
      std::fprintf(stderr, "skymodel: %s\n", error.Message().c_str());
      status = 1;
      continue;
    }
    const FlightFigures f = MeasureFlightFigures(p);
    std::printf("| %s | %.1f : 1 | %.2f m/s | %.1f m/s | %.1f m/s | %.0f deg/s |\n", pc::Printable(Title(name)).c_str(),
                f.glideRatio, f.sinkRate, f.glideSpeed, f.topSpeed, f.rollRate);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "check" && (argc == 3 || argc == 4)) return CheckCommand(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "table") return TableCommand(std::vector<std::string>(argv + 2, argv + argc));
  return Usage();
}
