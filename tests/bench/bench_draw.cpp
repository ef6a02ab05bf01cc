// The renderer's hot paths: the polygon fill for small and screen-sized
// triangles (spans per second), the span fill against a plain memset of the
// same bytes, and a whole airplane model prepared and drawn.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine3d/DisplayList.h"
#include "engine3d/Matrix.h"
#include "engine3d/PolLoader.h"
#include "engine3d/PolygonFill.h"
#include "engine3d/Scene.h"
#include "engine3d/View.h"
#include "video/Screen.h"

namespace {

void NeedBuffer() {
  if (!screen.AllocBuffer()) std::abort();
}

void FillTriangle(benchmark::State& state, std::vector<ScreenPoint> corners, int rowsPerFill) {
  NeedBuffer();
  const Polygon polygon{static_cast<std::int16_t>(corners.size()), corners.data()};
  int colour = 0;
  for (auto _ : state) {
    FillPolygon(polygon, ++colour, 0, 0);
    benchmark::ClobberMemory();
  }
  state.counters["spans/s"] = benchmark::Counter(double(state.iterations()) * rowsPerFill, benchmark::Counter::kIsRate);
}

void BM_FillPolygonSmallTriangle(benchmark::State& state) {
  // Pointed top: rows 101..111, 11 spans.
  FillTriangle(state, {{160, 100}, {168, 112}, {152, 112}}, 11);
}
BENCHMARK(BM_FillPolygonSmallTriangle);

void BM_FillPolygonScreenTriangle(benchmark::State& state) {
  // Flat top across the viewport: rows 8..198, 191 spans.
  FillTriangle(state, {{12, 8}, {315, 8}, {160, 199}}, 191);
}
BENCHMARK(BM_FillPolygonScreenTriangle);

// The viewport: 192 rows of 304 bytes.
std::vector<Span> ViewportSpans() { return std::vector<Span>(192, Span{12, 315}); }

void BM_DrawSpansViewport(benchmark::State& state) {
  NeedBuffer();
  auto spans = ViewportSpans();
  const SpanList list{192, 8, spans.data()};
  int colour = 0;
  for (auto _ : state) {
    DrawSpans(list, ++colour);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 192 * 304);
}
BENCHMARK(BM_DrawSpansViewport);

// The same bytes by memset, row by row, the bounds read from the span list
// as DrawSpans reads them.
void MemsetRows(const std::vector<Span>& spans, int colour) {
  for (int r = 0; r < static_cast<int>(spans.size()); ++r)
    std::memset(screen.graphBuffer + (8 + r) * 320 + spans[r].first, colour, spans[r].last - spans[r].first + 1);
}

void BM_MemsetViewport(benchmark::State& state) {
  NeedBuffer();
  auto spans = ViewportSpans();
  benchmark::DoNotOptimize(spans.data());
  int colour = 0;
  for (auto _ : state) {
    MemsetRows(spans, ++colour);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 192 * 304);
}
BENCHMARK(BM_MemsetViewport);

// Short spans, as most of an airplane's faces give: 20 bytes a row.
void BM_DrawSpansShort(benchmark::State& state) {
  NeedBuffer();
  std::vector<Span> spans(192, Span{100, 119});
  const SpanList list{192, 8, spans.data()};
  int colour = 0;
  for (auto _ : state) {
    DrawSpans(list, ++colour);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 192 * 20);
}
BENCHMARK(BM_DrawSpansShort);

void BM_MemsetShort(benchmark::State& state) {
  NeedBuffer();
  std::vector<Span> spans(192, Span{100, 119});
  benchmark::DoNotOptimize(spans.data());
  int colour = 0;
  for (auto _ : state) {
    MemsetRows(spans, ++colour);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 192 * 20);
}
BENCHMARK(BM_MemsetShort);

// The airplane and its shadow in view, as the frame loop prepares, sorts
// and draws them. The shipped trainer when the fly folder has it, else the
// test fixture.
void BM_PrepareAndDrawModel(benchmark::State& state) {
  NeedBuffer();
  namespace fs = std::filesystem;
  const fs::path saved = fs::current_path();
  const char* model = "TRAINER.POL";
  if (fs::exists(fs::path(SKYRIG_FLY_DIR) / model)) {
    fs::current_path(SKYRIG_FLY_DIR);
  } else {
    fs::current_path(fs::path(SKYRIG_SOURCE_DIR) / "tests/engine3d/fixtures");
    model = "GOLDEN.POL";
  }
  ResetScene();
  if (!ReadPolFile(model, PolShape::Airplane, nullptr) || !ReadPolFile(model, PolShape::Shadow, nullptr)) std::abort();
  fs::current_path(saved);
  Object* shadow = displayList.first();
  Object* airplane = shadow->next;
  SetRotation(airplane->matrix, 0, 300, 0);
  RotateX(airplane->matrix, 100);
  airplane->matrix[3] = Vector(0, 150 * 65536, -900 * 65536);
  SetRotation(shadow->matrix, 0, 300, 0);
  shadow->matrix[3] = Vector(0, 0, -900 * 65536);
  Matrix eye, turn;
  eye[3] = Vector(0, -300 * 65536, 0);
  RotateX(turn, 150);
  MatrixMultiply(eye, turn, viewState.matrix);
  viewState.zoom = -2.0;
  for (auto _ : state) {
    Object* obj = displayList.first();
    for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->prepareProc(*obj);
    displayList.Resort();
    obj = displayList.first();
    for (int i = 0; i < displayList.objectCount; ++i, obj = obj->next) obj->drawProc(*obj);
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = airplane->faceCount;
  state.counters["hidden"] = airplane->hidden + shadow->hidden;
}
BENCHMARK(BM_PrepareAndDrawModel);

}  // namespace
