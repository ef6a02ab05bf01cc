// The logo and the intro's plate. At the end of the logo sequence the intro
// copies the 108 x 108 square at (100, 60) of its picture (the flying field
// with the logo dissolved onto it) and gives each colour index it finds
// there three palette entries from 128 up: the square holds 42 colours at
// most, or its last colours run past entry 255 and show wrong. The letters
// and the ribbon take some 18 of them; the field the logo leaves visible
// inside the square, with every shade of the sky's gradient and of the
// hills, would take some 35 more. So the logo paints over the field pixels
// of the shades that matter least with the nearest shade the square keeps:
// one step of a ramp, which the eye does not see; everywhere else the logo
// stays transparent.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Art.h"

namespace {

// The picture of the sequence, as the simulator composes it.
constexpr int kScreenW = 320, kScreenH = 200;
constexpr int kHorizonRow = 120;  // the frame loop's horizon for the intro's field
constexpr int kFieldLeft = 8, kFieldWidth = 304;
constexpr int kBackdropRows = 75, kSkyRowsInBackdrop = 50, kMountainTop = 15;
constexpr int kLogoLeft = 60, kLogoTop = 30;
constexpr int kPlateLeft = 100, kPlateTop = 60, kPlateSize = 108;

float Distance(const ArtPalette& pal, int a, int b) {
  float dr = float(pal.rgb[a][0]) - float(pal.rgb[b][0]);
  float dg = float(pal.rgb[a][1]) - float(pal.rgb[b][1]);
  float db = float(pal.rgb[a][2]) - float(pal.rgb[b][2]);
  return 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
}

const std::uint8_t* Row(const Indexed& img, int y) { return &img.px[std::size_t(y) * std::size_t(img.w)]; }

}  // namespace

Indexed FlyingField(const Indexed& sky, const Indexed& mount) {
  // The backdrop: the sky upside down above its row 50, the mountains over
  // it from row 15, the rest ground.
  Indexed backdrop(kScreenW, kBackdropRows, std::uint8_t(col::kGrass));
  for (int k = 0; k <= kSkyRowsInBackdrop; ++k)
    std::memcpy(&backdrop.at(0, kSkyRowsInBackdrop - k), Row(sky, k), kScreenW);
  for (int r = 0; r < mount.h && kMountainTop + r < kBackdropRows; ++r)
    for (int c = 0; c < std::min(mount.w, kScreenW); ++c)
      if (mount.get(c, r) != col::kTransparent) backdrop.at(c, kMountainTop + r) = mount.get(c, r);
  // The field: ground below the horizon, the sky above it, the backdrop
  // from row 70.
  Indexed field(kScreenW, kScreenH, std::uint8_t(col::kBlack));
  field.Fill(kFieldLeft, kHorizonRow, kFieldLeft + kFieldWidth - 1, kScreenH - 1, std::uint8_t(col::kGrass));
  for (int k = 0; k <= 112; ++k) std::memcpy(&field.at(kFieldLeft, kHorizonRow - k), Row(sky, k), kFieldWidth);
  for (int r = 0; r <= 64; ++r) std::memcpy(&field.at(kFieldLeft, 70 + r), Row(backdrop, r), kFieldWidth);
  return field;
}

int FitLogoToPlate(Indexed& logo, const Indexed& field, const ArtPalette& pal) {
  // What the square shows: the logo's own pixel where it has one, else the
  // field's (-1 marks a field pixel the logo cannot cover).
  struct Pixel {
    int x, y;  // in the logo; x < 0 below it
    int colour;
  };
  std::vector<Pixel> square;
  std::set<int> kept, fixed;  // every colour of the square; those that must stay
  for (int y = kPlateTop; y < kPlateTop + kPlateSize; ++y)
    for (int x = kPlateLeft; x < kPlateLeft + kPlateSize; ++x) {
      int lx = x - kLogoLeft, ly = y - kLogoTop;
      bool inLogo = lx >= 0 && ly >= 0 && lx < logo.w && ly < logo.h;
      int own = inLogo ? logo.get(lx, ly) : col::kTransparent;
      if (own != col::kTransparent) {
        kept.insert(own);
        fixed.insert(own);
        continue;
      }
      int c = field.get(x, y);
      kept.insert(c);
      if (!inLogo) fixed.insert(c);
      square.push_back({inLogo ? lx : -1, ly, c});
    }
  // Drop the field shade nearest to another colour of the square, one at a
  // time, until the square's colours fit; each dropped shade then takes the
  // nearest colour kept.
  std::set<int> dropped;
  while (int(kept.size()) > kPlateColours) {
    int from = -1;
    float best = 1e30f;
    for (int a : kept) {
      if (fixed.count(a)) continue;
      for (int b : kept)
        if (b != a && Distance(pal, a, b) < best) best = Distance(pal, a, b), from = a;
    }
    if (from < 0) break;  // nothing left the logo could cover
    kept.erase(from);
    dropped.insert(from);
  }
  int into[256];
  for (int i = 0; i < 256; ++i) into[i] = i;
  for (int a : dropped) {
    float best = 1e30f;
    for (int b : kept)
      if (Distance(pal, a, b) < best) best = Distance(pal, a, b), into[a] = b;
  }
  for (const Pixel& p : square)
    if (p.x >= 0 && into[p.colour] != p.colour) logo.at(p.x, p.y) = std::uint8_t(into[p.colour]);
  return int(kept.size());
}
