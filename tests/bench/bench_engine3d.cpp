// The per-vertex and per-object hot paths of the 3D engine.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine3d/Matrix.h"

namespace {

// Times the two operations on fixed-point operands, with all setup done before the timed loops.
// The same placement, rotations plus a translation, feeds both: one loop carries 256 points
// through it per pass, the other multiplies it by a second matrix.
Matrix Placement() {
  Matrix m;
  SetRotation(m, 0, 350, 0);
  RotateX(m, 123);
  RotateY(m, -456);
  m[3] = Vector(IntToFixed(1200), IntToFixed(-35), IntToFixed(-4000));
  return m;
}

void BM_TransformPoint(benchmark::State& state) {
  const Matrix m = Placement();
  std::vector<Vector> in(256), out(256);
  // Spreads the points over x -128..127, y 0..16 and z -50..50; i = 40 gives (-88, 6, -31).
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = Vector(IntToFixed(static_cast<int>(i) - 128), IntToFixed(static_cast<int>(i % 17)),
                   IntToFixed(static_cast<int>(i * 3 % 101) - 50));
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i) TransformPoint(m, in[i], out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_TransformPoint);

void BM_MatrixMultiply(benchmark::State& state) {
  Matrix a = Placement();
  Matrix b;
  SetRotation(b, 0, 0, 900);
  RotateX(b, -77);
  b[3] = Vector(IntToFixed(3), IntToFixed(-300), IntToFixed(0));
  Matrix out;
  for (auto _ : state) {
    // Makes the compiler assume a may have changed, so the product cannot be moved out of the
    // loop.
    benchmark::DoNotOptimize(a);
    MatrixMultiply(a, b, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixMultiply);

}  // namespace
