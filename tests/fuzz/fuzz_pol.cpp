// Feeds arbitrary bytes to the .POL reader as a file, as the airplane and as
// its shadow: it must never read or write out of bounds, and a model it
// accepts has every face's corners among its vertices.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine3d/PolLoader.h"
#include "engine3d/Scene.h"

namespace {

void Check(const Object* obj) {
  if (!obj) return;
  if (obj->vertexCount < 0 || std::size_t(obj->vertexCount) != obj->vertices.size()) std::abort();
  if (obj->faceCount < 0 || std::size_t(obj->faceCount) != obj->faces.size()) std::abort();
  for (const Face& face : obj->faces) {
    if (face.numVerts < 0 || std::size_t(face.numVerts) != face.VertNums.size()) std::abort();
    for (std::int16_t v : face.VertNums)
      if (v < 0 || v >= obj->vertexCount) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "fuzz_pol_" + std::to_string(getpid()) + ".POL";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  for (PolShape shape : {PolShape::Airplane, PolShape::Shadow}) {
    PolError error;
    Object* obj = ReadPolFile(path.c_str(), shape, &error);
    Check(obj);
    if (!obj && error.kind == PolError::Kind::None) std::abort();
    if (!obj) (void)error.Message();
  }
  ResetScene();
  std::remove(path.c_str());
  return 0;
}
