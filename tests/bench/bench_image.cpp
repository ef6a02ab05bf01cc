// Decoding the sky picture: our LZW decoder against giflib decoding the
// same pixels stored as a GIF, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "video/Image.h"
#include "video/Lzw.h"
#include "video/ResourceFile.h"

namespace {

// Times two decoders on one picture and checks that both give the same 64000 pixels. Sky() loads
// the resource, decodes it through Image for the reference pixels and encodes those as a GIF in
// memory, with giflib's callbacks reaching the vectors through UserData. When the archive yields
// no sky, all three vectors stay empty and both benchmarks skip with an error.
struct SkyData {
  std::vector<std::uint8_t> resource;  // the image resource from skyrig.res
  std::vector<std::uint8_t> pixels;    // its 64000 pixels
  std::vector<std::uint8_t> gif;       // the same pixels as a GIF file
};

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A read position over bytes it does not own; the vector must outlive the decode.
struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos;
};
int ReadFromVector(GifFileType* gif, GifByteType* data, int length) {
  auto* r = static_cast<Reader*>(gif->UserData);
  // Clamps the request to what is left: with 10 bytes remaining, a request for 255 copies 10 and
  // returns 10, and at the end it returns 0.
  std::size_t n = std::min<std::size_t>(std::size_t(length), r->bytes->size() - r->pos);
  std::memcpy(data, r->bytes->data() + r->pos, n);
  r->pos += n;
  return int(n);
}

const SkyData& Sky() {
  // Built on the first call and kept, so both benchmarks share it and call it before their timed
  // loops.
  static SkyData sky = [] {
    SkyData s;
    std::string archive = std::string(SKYRIG_FLY_DIR) + "/skyrig.res";
    ResourceFile rf;
    std::uint32_t size = 0;
    std::unique_ptr<std::uint8_t[]> block(rf.Read(archive.c_str(), "sky", &size));
    if (!block) return s;
    s.resource.assign(block.get(), block.get() + size);
    Image img;
    img.LoadFromMemory(s.resource.data(), size);
    s.pixels.assign(img.Pixels(), img.Pixels() + 64000);
    int error = 0;
    GifFileType* gif = EGifOpen(&s.gif, WriteToVector, &error);
    // The palette stays all zero because only pixel indices are compared; 256 entries cover every
    // byte value.
    GifColorType colours[256] = {};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, 320, 200, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr);
    for (int y = 0; y < 200; ++y) EGifPutLine(gif, s.pixels.data() + y * 320, 320);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return s;
  }();
  return sky;
}

void BM_SkyLzwDecode(benchmark::State& state) {
  const SkyData& s = Sky();
  if (s.resource.empty()) return state.SkipWithError("no sky in skyrig.res");
  std::vector<std::uint8_t> out(64000);
  for (auto _ : state) {
    int r =
        LzwDecode(s.resource.data() + kImageHeaderBytes, s.resource.size() - kImageHeaderBytes, out.data(), out.size());
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out.data());
  }
  // Compared after the loop, so the check costs no measured time; it sees the last pass's output.
  if (out != s.pixels) state.SkipWithError("decoded pixels differ");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_SkyLzwDecode);

void BM_SkyGiflibDecode(benchmark::State& state) {
  const SkyData& s = Sky();
  if (s.gif.empty()) return state.SkipWithError("no GIF");
  std::vector<std::uint8_t> out(64000);
  for (auto _ : state) {
    // Each pass needs a fresh reader, since decoding uses up the position. Opening, record parsing
    // and closing therefore count in giflib's time.
    Reader reader{&s.gif, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromVector, &error);
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
      if (type == IMAGE_DESC_RECORD_TYPE) {
        DGifGetImageDesc(gif);
        for (int y = 0; y < 200; ++y) DGifGetLine(gif, out.data() + y * 320, 320);
      } else if (type == EXTENSION_RECORD_TYPE) {
        // An extension's sub-blocks must be read through to the null that ends them, or the next
        // record type would be read from inside the extension.
        int code;
        GifByteType* ext;
        DGifGetExtension(gif, &code, &ext);
        while (ext) DGifGetExtensionNext(gif, &ext);
      }
    }
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != s.pixels) state.SkipWithError("giflib pixels differ");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_SkyGiflibDecode);

}  // namespace
