/*
 * Draws the airplanes and the cursor from shapes with fractional coordinates. A Sketch fills them
 * on a fine grid, each over those before it, so the order of the calls decides what is in front.
 * Reduce then makes an indexed picture of the grid. Propeller and cross hairs, which must sit on
 * exact pixels, are written into that picture afterwards.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Art.h"

namespace {

struct Pt {
  float x, y;
};

// A layer of shapes painted at four times the picture's resolution and
// then reduced: a pixel takes the colour that covers most of it, or stays
// transparent when less than half of it is covered.
class Sketch {
 public:
  Sketch(int w, int h) : w_(w), h_(h), px_(std::size_t(w * kS) * h * kS, -1) {}

  // Fills by the even-odd rule: on each row of samples the crossings with the edges are sorted and
  // the spans between pairs painted. Only samples on the canvas are visited, so shapes may stick
  // out.
  void Polygon(const std::vector<Pt>& pts, int colour) {
    for (int sy = 0; sy < h_ * kS; ++sy) {
      float y = (float(sy) + 0.5f) / kS;
      std::vector<float> xs;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        Pt a = pts[i], b = pts[(i + 1) % pts.size()];
        // One end counts and the other does not, so a corner where the outline passes through
        // gives one crossing, not two, and the crossings stay paired. This also leaves out level
        // edges, for which b.y - a.y would be a zero divisor.
        if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
        for (int sx = 0; sx < w_ * kS; ++sx) {
          float x = (float(sx) + 0.5f) / kS;
          if (x >= xs[k] && x < xs[k + 1]) px_[std::size_t(sy) * w_ * kS + sx] = colour;
        }
    }
  }
  void Rect(float x0, float y0, float x1, float y1, int colour) {
    Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
  }
  void Disc(float cx, float cy, float rx, float ry, int colour) {
    std::vector<Pt> pts;
    for (int i = 0; i < 24; ++i)
      pts.push_back({cx + rx * std::cos(i * 6.2831853f / 24), cy + ry * std::sin(i * 6.2831853f / 24)});
    Polygon(pts, colour);
  }
  // Offsets both ends by half the width at right angles to the line. The ends must differ, because
  // the direction is divided by its length.
  void Line(Pt a, Pt b, float width, int colour) {
    float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, colour);
  }

  Indexed Reduce(bool mirror) const {
    Indexed img(w_, h_, col::kTransparent);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        std::map<int, int> votes;
        int covered = 0;
        for (int j = 0; j < kS; ++j)
          for (int i = 0; i < kS; ++i) {
            int c = px_[std::size_t(y * kS + j) * w_ * kS + x * kS + i];
            if (c >= 0) ++votes[c], ++covered;
          }
        // Of 16 samples at least 8 must be covered. With 6 red, 3 grey and 7 empty, 9 are covered
        // and the pixel turns red.
        if (covered * 2 < kS * kS) continue;
        // Equal counts go to the lowest index, as the map runs in ascending order and only a
        // larger count replaces the leader.
        int best = -1, most = 0;
        for (auto [c, n] : votes)
          if (n > most) best = c, most = n;
        img.at(mirror ? w_ - 1 - x : x, y) = std::uint8_t(best);
      }
    return img;
  }

 private:
  static constexpr int kS = 4;
  int w_, h_;
  std::vector<int> px_;
};

}  // namespace

Indexed PaintAirplane(Scheme scheme, bool noseRight, bool lowWing) {
  int main, mainDark, accent, accentDark;
  switch (scheme) {
    case Scheme::RedWhite:
      main = col::kGreys[9], mainDark = col::kGreys[6], accent = col::kReds[3], accentDark = col::kReds[1];
      break;
    case Scheme::YellowBlue:
      main = col::kYellows[3], mainDark = col::kYellows[1], accent = col::kBlues[2], accentDark = col::kBlues[0];
      break;
    default:
      main = col::kBlues[3], mainDark = col::kBlues[1], accent = col::kGreys[9], accentDark = col::kGreys[5];
      break;
  }
  const int tyre = col::kGreys[0], metal = col::kGreys[4], prop = col::kGreys[7];
  Sketch s(80, 16);
  // Drawn nose right; mirrored afterwards for a nose on the left.
  // Tail surfaces behind the fuselage.
  s.Polygon({{5, 8}, {3, 1.5f}, {8, 1.5f}, {16, 7.5f}}, accent);  // fin
  s.Polygon({{3, 1.5f}, {8, 1.5f}, {7.5f, 2.7f}, {3.4f, 2.7f}}, accentDark);
  // Fuselage: cabin forward, tapering to the tail.
  s.Polygon(
      {{6, 7}, {30, 5.8f}, {52, 5.2f}, {70, 5.6f}, {74, 7}, {74, 10}, {70, 11.2f}, {52, 11.6f}, {30, 10.8f}, {6, 9}},
      main);
  s.Polygon({{30, 9.6f}, {52, 10.2f}, {70, 10.1f}, {74, 10}, {70, 11.2f}, {52, 11.6f}, {30, 10.8f}, {8, 9.1f}},
            mainDark);
  s.Polygon({{10, 7.6f}, {70, 7.4f}, {70, 8.6f}, {10, 8.4f}}, accent);    // stripe
  s.Polygon({{2, 7.7f}, {17, 7.7f}, {17, 8.7f}, {2, 8.7f}}, accentDark);  // tailplane
  // Cowling and spinner.
  s.Polygon({{70, 5.6f}, {74, 7}, {74, 10}, {70, 11.2f}}, accent);
  s.Disc(75.6f, 8.4f, 1.6f, 1.3f, metal);
  // Canopy.
  s.Polygon({{48, 5.4f}, {53, 3.2f}, {63, 3.2f}, {66, 5.5f}}, col::kCanopy[1]);
  s.Polygon({{53.6f, 3.6f}, {58, 3.6f}, {56, 4.8f}, {52, 4.9f}}, col::kCanopy[2]);
  // The low wing overlaps the underside of the fuselage; the high one has to come after the canopy
  // to cover its top.
  if (lowWing) {
    s.Polygon({{42, 10.4f}, {64, 10.2f}, {66, 11.4f}, {64, 12.4f}, {42, 12}}, accent);
    s.Line({56, 12}, {57, 14.2f}, 1.1f, metal);
    s.Disc(57.2f, 14.3f, 1.5f, 1.5f, tyre);
  } else {
    s.Polygon({{44, 2.3f}, {64, 2.0f}, {67, 3.0f}, {64, 4.2f}, {44, 4.0f}}, accent);
    s.Line({54, 10.8f}, {59, 4.1f}, 0.7f, metal);  // strut
    s.Line({55, 11}, {53, 14.2f}, 1.1f, metal);
    s.Disc(53, 14.4f, 1.6f, 1.5f, tyre);
  }
  s.Line({70, 11}, {70.5f, 14.4f}, 0.9f, metal);  // nose leg
  s.Disc(70.5f, 14.6f, 1.3f, 1.3f, tyre);
  Indexed img = s.Reduce(!noseRight);
  // The turning propeller: a thin, broken disc in front of the nose.
  int px = noseRight ? 77 : 2;
  // Added after Reduce, so the column is mirrored by hand: 79 - 77 = 2. Rows 3, 6, 9 and 12 are
  // left out, which breaks the disc up.
  for (int y = 1; y <= 14; ++y)
    if ((y % 3) != 0) img.at(px, y) = std::uint8_t(prop);
  return img;
}

Indexed PaintCursor() {
  Sketch s(16, 16);
  // A ring with four ticks, outlined in black.
  std::vector<Pt> outer, inner;
  for (int i = 0; i < 32; ++i) {
    float a = i * 6.2831853f / 32;
    outer.push_back({8 + 6.6f * std::cos(a), 8 + 6.6f * std::sin(a)});
  }
  s.Polygon(outer, col::kBlack);
  s.Disc(8, 8, 5.6f, 5.6f, col::kReds[3]);
  s.Disc(8, 8, 3.6f, 3.6f, col::kBlack);
  Indexed img = s.Reduce(false);
  // Clears the hole before the cross hairs are drawn: their inner pixels lie about 2.55 from the
  // centre and would be erased as well.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
      float r = std::sqrt(dx * dx + dy * dy);
      if (r < 2.6f) img.at(x, y) = col::kTransparent;
    }
  // Cross hairs through the middle.
  for (int k = 0; k < 16; ++k) {
    if (k >= 6 && k <= 9) continue;
    for (int w = 7; w <= 8; ++w) {
      img.at(k, w) = (k == 0 || k == 15) ? std::uint8_t(col::kBlack) : std::uint8_t(col::kGreys[9]);
      img.at(w, k) = (k == 0 || k == 15) ? std::uint8_t(col::kBlack) : std::uint8_t(col::kGreys[9]);
    }
  }
  // With 16 pixels a side the centre falls between 7 and 8, hence lines two pixels wide and a dot
  // of four.
  img.at(7, 7) = img.at(8, 8) = img.at(7, 8) = img.at(8, 7) = std::uint8_t(col::kReds[4]);
  return img;
}
