#include "engine3d/PolLoader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/ObjectDraw.h"
#include "engine3d/Scene.h"
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"

namespace {

constexpr std::size_t kMaxLine = 127;

// What ends a reading early; ReadPolFile turns it into its error value.
struct ReadFailure {
  PolError error;
};

// The text lines of a model file, numbered from 1 for messages.
struct PolFile {
  std::string name;
  std::vector<std::string> lines;
  std::size_t next = 0;  // index of the next line to read

  std::size_t remaining() const { return lines.size() - next; }

  [[noreturn]] void Fail(std::size_t lineNumber, const std::string& problem) const {
    throw ReadFailure{PolError{PolError::Kind::Malformed, name, lineNumber, problem}};
  }

  // The next line; a file that ends too early is malformed, and so is a
  // line that does not fit the 128-byte line buffer. Lines the loader never
  // reaches (a note after the scale line) are not looked at.
  const std::string& Take(const char* what) {
    if (next >= lines.size()) Fail(lines.size() + 1, std::string("missing ") + what);
    const std::string& line = lines[next++];
    if (line.size() > kMaxLine) Fail(next, "line longer than " + std::to_string(kMaxLine) + " characters");
    return line;
  }
  std::size_t LineNumber() const { return next; }  // of the line taken last
};

// Reads every line, without its line end. false when the file cannot be
// opened; a file that is not a regular one, or is larger than a model file
// may be, is malformed.
bool ReadLines(const char* name, PolFile& file) {
  std::string text;
  const pc::FileReadStatus status = pc::ReadWholeFile(pc::HostPath(name), kMaxPolFileBytes, text);
  if (status == pc::FileReadStatus::CannotOpen) return false;
  file.name = name;
  if (status != pc::FileReadStatus::Ok) file.Fail(0, pc::FileReadProblem(status, kMaxPolFileBytes, "a model file"));
  std::istringstream in(std::move(text));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    file.lines.push_back(line);
  }
  return true;
}

// Scans decimal integers separated by commas, as "%d,%d,...": blanks may
// precede a number, a comma must follow its number directly. Returns how
// many numbers were read before the text stopped matching.
int ScanIntegers(const std::string& text, long* out, int wanted) {
  const char* p = text.c_str();
  for (int i = 0; i < wanted; ++i) {
    if (i > 0) {
      if (*p != ',') return i;
      ++p;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return i;
    out[i] = v;
    p = end;
  }
  return wanted;
}

// Scans up to three floating-point numbers as "%f,%f,%f".
int ScanFactors(const std::string& text, double* out) {
  const char* p = text.c_str();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') return i;
      ++p;
    }
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return i;
    out[i] = v;
    p = end;
  }
  return 3;
}

long TakeCount(PolFile& file, const char* what, long perItem) {
  const std::string& line = file.Take(what);
  long n = 0;
  if (ScanIntegers(line, &n, 1) != 1) file.Fail(file.LineNumber(), std::string("expected the number of ") + what);
  if (n < 0) file.Fail(file.LineNumber(), std::string("negative number of ") + what);
  if (n > INT16_MAX) file.Fail(file.LineNumber(), std::string("more ") + what + " than a model can hold");
  if (static_cast<unsigned long>(n) * perItem > file.remaining())
    file.Fail(file.LineNumber(), std::to_string(n) + " " + what + " but the file ends first");
  return n;
}

// A factor is usable when it converts to Fixed.
bool FactorUsable(double s) {
  Fixed ignored;
  return FixedFromDouble(s, &ignored);
}

// An allocation that fails ends the reading; `objectOrFrameArrays` marks
// the allocations of the object and of its per-frame arrays.
[[noreturn]] void OutOfMemory(const char* name, bool objectOrFrameArrays, const char* message) {
  PolError error{PolError::Kind::OutOfMemory, name, 0, message};
  error.objectOrFrameArrays = objectOrFrameArrays;
  throw ReadFailure{std::move(error)};
}

template <typename Vec>
void Allocate(Vec& v, std::size_t n, const PolFile& file, bool objectOrFrameArrays, const char* message) {
  try {
    v.assign(n, typename Vec::value_type{});
  } catch (const std::bad_alloc&) {
    OutOfMemory(file.name.c_str(), objectOrFrameArrays, message);
  }
}

// Reads the whole model into obj; the airplane's vertices lower `lowest`,
// which is then scaled with them.
void Read(const char* name, PolShape kind, Object* obj, std::int16_t& lowest) {
  const bool shadow = kind == PolShape::Shadow;
  obj->drawProc = DrawFaces;
  obj->prepareProc = shadow ? PrepareShadow : PrepareModel;
  obj->updateProc = shadow ? shadowUpdateProc : airplaneUpdateProc;
  SetIdentity(obj->matrix);

  PolFile file;
  if (!ReadLines(name, file)) throw ReadFailure{PolError{PolError::Kind::CannotOpen, name, 0, "cannot be opened"}};

  const long vertexCount = TakeCount(file, "vertices", 1);
  Allocate(obj->vertices, vertexCount, file, false, "Couldn't get memory for vertices.");
  for (long i = 0; i < vertexCount; ++i) {
    const std::string& line = file.Take("vertex");
    long v[3];
    if (ScanIntegers(line, v, 3) != 3) file.Fail(file.LineNumber(), "a vertex needs three numbers x,y,z");
    const auto y16 = static_cast<std::int16_t>(v[1]);
    if (!shadow && y16 < lowest) lowest = y16;
    obj->vertices[i] =
        Vector(IntToFixed(static_cast<std::int32_t>(v[0])), shadow ? 0 : IntToFixed(static_cast<std::int32_t>(v[1])),
               IntToFixed(static_cast<std::int32_t>(v[2])));
  }

  const long faceCount = TakeCount(file, "faces", 2);
  Allocate(obj->faces, faceCount, file, false, "Couldn't get memory for faces.\n");
  Allocate(obj->FaceList, faceCount, file, false, "Couldn't get memory for FaceList.\n");
  for (long i = 0; i < faceCount; ++i) {
    Face& face = obj->faces[i];
    obj->FaceList[i] = &face;
    long head[2];
    const std::string& headLine = file.Take("face");
    if (ScanIntegers(headLine, head, 2) != 2) file.Fail(file.LineNumber(), "a face needs its corner count and colour");
    if (head[0] < 0) file.Fail(file.LineNumber(), "negative corner count");
    if (head[0] > kMaxFaceCorners)
      file.Fail(file.LineNumber(),
                "a face of " + std::to_string(head[0]) + " corners (at most " + std::to_string(kMaxFaceCorners) + ")");
    face.numVerts = static_cast<std::int16_t>(head[0]);
    face.colour = shadow ? 0 : static_cast<std::uint16_t>(head[1]);
    Allocate(face.VertNums, face.numVerts, file, false, "Couldn't get memory for VertNums.\n");

    // The corner line: tokens split at commas and line ends.
    std::string corners = file.Take("corner line");
    const std::size_t lineNumber = file.LineNumber();
    int found = 0;
    std::size_t pos = 0;
    while (found < face.numVerts) {
      pos = corners.find_first_not_of(",\r\n", pos);
      if (pos == std::string::npos) break;
      const std::size_t end = corners.find_first_of(",\r\n", pos);
      const std::string token = corners.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      pos = end;
      char* stop = nullptr;
      errno = 0;
      const long index = std::strtol(token.c_str(), &stop, 10);
      if (stop == token.c_str() || errno == ERANGE ||
          token.find_first_not_of(" \t", stop - token.c_str()) != std::string::npos)
        file.Fail(lineNumber, "corner \"" + token + "\" is not a number");
      // The low 16 bits of the number are the vertex index.
      const auto vertex = static_cast<std::int16_t>(static_cast<unsigned long>(index) & 0xFFFFu);
      if (vertex < 0 || vertex >= vertexCount)
        file.Fail(lineNumber,
                  "corner " + token + " is not a vertex of the model (0 to " + std::to_string(vertexCount - 1) + ")");
      face.VertNums[found++] = vertex;
      if (pos == std::string::npos) break;
    }
    if (found < face.numVerts)
      file.Fail(lineNumber, "the face needs " + std::to_string(face.numVerts) + " corners, the line gives " +
                                std::to_string(found));
  }

  long position[3];
  const std::string& positionLine = file.Take("position");
  if (ScanIntegers(positionLine, position, 3) != 3)
    file.Fail(file.LineNumber(), "the position needs three numbers x,y,z");
  const Vector start(IntToFixed(static_cast<std::int32_t>(position[0])),
                     shadow ? 0 : IntToFixed(static_cast<std::int32_t>(position[1])),
                     IntToFixed(static_cast<std::int32_t>(position[2])));
  if (!shadow) obj->startPosition = start;
  obj->matrix[3] = start;
  obj->viewPoint = start;

  double factor[3] = {1.0, 1.0, 1.0};
  if (file.remaining() > 0) {
    const std::string& scaleLine = file.Take("scale");
    const int given = ScanFactors(scaleLine, factor);
    for (int i = 0; i < given; ++i)
      if (!FactorUsable(factor[i]))
        file.Fail(file.LineNumber(), "scale factor " + std::to_string(i + 1) + " is not a usable number");
  }
  if (!shadow) {
    // |lowest| < 32768 and |factor| < 32768, so the product fits.
    const double scaled = std::trunc(lowest * factor[1]);
    lowest = static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
  }
  Fixed sx = 0, sy = 0, sz = 0;
  FixedFromDouble(factor[0], &sx);
  FixedFromDouble(factor[1], &sy);
  FixedFromDouble(factor[2], &sz);
  for (auto& v : obj->vertices) {
    v.x = FixedMul(sx, v.x);
    v.y = FixedMul(sy, v.y);
    v.z = FixedMul(sz, v.z);
    v.w = kFixedOne;
  }

  obj->vertexCount = static_cast<std::int16_t>(vertexCount);
  obj->faceCount = static_cast<std::int16_t>(faceCount);
  Allocate(obj->WorldVertices, vertexCount, file, true, "Couldn't get memory for WorldVertices\n");
  Allocate(obj->XformVertices, vertexCount, file, true, "Couldn't get memory for XformVertices\n");
  Allocate(obj->ProjectVertices, vertexCount, file, true, "Couldn't get memory for ProjectVertices\n");
  Allocate(obj->ScreenVertices, vertexCount, file, true, "Couldn't get memory for ScreenVertices\n");
}

}  // namespace

std::string PolError::Message() const {
  std::string message = file;
  if (line > 0) message += ", line " + std::to_string(line);
  // Both the name and the words quoted from the file are outside text.
  return pc::Printable(message + ": " + problem);
}

Object* ReadPolFile(const char* name, PolShape shape, PolError* error) {
  PolError ignored;
  if (!error) error = &ignored;
  *error = PolError{};
  if (!name) {
    *error = PolError{PolError::Kind::CannotOpen, "", 0, "no file named"};
    return nullptr;
  }
  try {
    std::unique_ptr<Object> obj(new (std::nothrow) Object);
    if (!obj) OutOfMemory(name, true, "Couldn't get memory for Object");
    std::int16_t lowestY = ModelLowestY;
    Read(name, shape, obj.get(), lowestY);
    if (shape == PolShape::Airplane) ModelLowestY = lowestY;
    Object* made = obj.get();
    AddLoadedObject(std::move(obj));
    return made;
  } catch (ReadFailure& failure) {
    *error = std::move(failure.error);
    return nullptr;
  }
}
