// airplot FOLDER: writes wind-profile.png, wind-gusts.png and
// wind-thermal.png into FOLDER, each drawn from the air of the flight
// library: the wind gradient, the turbulence's filters flown along a
// straight path at each gust level, and a thermal's rise across it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "flight/Thermals.h"
#include "flight/Turbulence.h"
#include "flight/Wind.h"
#include "platform/host/capture/Png.h"
#include "platform/services/Font.h"

namespace {

// Eight bits per component, stored as they stand in the picture's bytes.
struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kInk{40, 40, 40}, kGrid{222, 222, 222}, kGrey{150, 150, 150};
constexpr Rgb kBlue{31, 95, 191}, kGreen{42, 157, 58}, kOrange{208, 138, 0}, kRed{192, 57, 43};

// One plot on a white picture: a frame with its axes in the plot's own
// units, grid lines with their values, a caption on each axis, lines
// through the points given and labels, in the platform's 8 x 16 font.
class Plot {
 public:
  // X and Y divide by the spans x1 - x0 and y1 - y0, so neither may be zero. Every byte starts at
  // 255, which makes the picture white; Dot relies on this layout of three bytes a pixel, row
  // after row.
  Plot(int width, int height, double x0, double x1, double y0, double y1) : x0_(x0), x1_(x1), y0_(y0), y1_(y1) {
    picture_.width = width;
    picture_.height = height;
    picture_.rgb.assign(static_cast<std::size_t>(3 * width * height), 255);
  }

  // Plot units to picture columns: 560 wide with x from 0 to 8 leaves 468 columns inside the
  // margins, so x = 4 gives 72 + 234 = 306. Values outside the range are not clamped and land
  // beyond the frame.
  double X(double x) const { return kLeft + (x - x0_) / (x1_ - x0_) * (picture_.width - kLeft - kRight); }
  // Rows count downwards, hence the subtraction: 380 high with y from 0 to 60, y = 30 gives 380 -
  // 44 - 153 = 183.
  double Y(double y) const {
    return picture_.height - kBottom - (y - y0_) / (y1_ - y0_) * (picture_.height - kTop - kBottom);
  }

  // Call it before Line and Label, since later drawing simply overwrites and the grid would cut
  // through the curves. Both steps must be positive or the loops never end.
  void Axes(const std::string& title, const std::string& xCaption, const std::string& yCaption, double xStep,
            double yStep) {
    // The small allowance keeps the last grid line when repeated addition ends a hair above x1_.
    for (double x = x0_; x <= x1_ + 1e-9; x += xStep) {
      Segment(X(x), Y(y0_), X(x), Y(y1_), kGrid, 1);
      const std::string v = Number(x);
      // Half of an 8-pixel cell for each character centres the value under its line.
      Text(X(x) - 4.0 * static_cast<double>(v.size()), Y(y0_) + 4, v, kInk);
    }
    for (double y = y0_; y <= y1_ + 1e-9; y += yStep) {
      Segment(X(x0_), Y(y), X(x1_), Y(y), kGrid, 1);
      const std::string v = Number(y);
      // Right-aligned, ending 6 pixels left of the frame, and raised by half the 16-pixel letter
      // height.
      Text(X(x0_) - 6 - 8.0 * static_cast<double>(v.size()), Y(y) - 8, v, kInk);
    }
    // The frame comes after the grid so that it covers the pale lines at the edges.
    Segment(X(x0_), Y(y0_), X(x1_), Y(y0_), kInk, 1);
    Segment(X(x0_), Y(y1_), X(x1_), Y(y1_), kInk, 1);
    Segment(X(x0_), Y(y0_), X(x0_), Y(y1_), kInk, 1);
    Segment(X(x1_), Y(y0_), X(x1_), Y(y1_), kInk, 1);
    Text(picture_.width / 2.0 - 4.0 * static_cast<double>(title.size()), 6, title, kInk);
    Text((X(x0_) + X(x1_)) / 2 - 4.0 * static_cast<double>(xCaption.size()), picture_.height - 20, xCaption, kInk);
    // UpText starts at the bottom, so half the caption's length is added: 9 letters start 36
    // pixels below the middle.
    UpText(4, (Y(y0_) + Y(y1_)) / 2 + 4.0 * static_cast<double>(yCaption.size()), yCaption, kInk);
  }

  // Stops at the shorter list; fewer than two points draw nothing. Dashes count points, not
  // pixels: segments 1 to 3 are drawn, 4 to 7 left out, 8 to 11 drawn, so their length follows the
  // spacing of the points.
  void Line(const std::vector<double>& xs, const std::vector<double>& ys, Rgb colour, bool dashed = false) {
    for (std::size_t i = 1; i < xs.size() && i < ys.size(); ++i)
      if (!dashed || (i / 4) % 2 == 0) Segment(X(xs[i - 1]), Y(ys[i - 1]), X(xs[i]), Y(ys[i]), colour, 2);
  }

  // (x, y) is in plot units and marks the text's top left corner.
  void Label(double x, double y, Rgb colour, const std::string& text) { Text(X(x), Y(y), text, colour); }

  bool Write(const std::string& path) const {
    std::string error;
    if (pc::WritePng(path, picture_, &error)) return true;
    std::fprintf(stderr, "airplot: %s\n", error.c_str());
    return false;
  }

 private:
  // The bottom margin holds two rows of text: the values start 4 pixels below the frame, the
  // caption 24.
  static constexpr double kLeft = 72, kRight = 20, kTop = 30, kBottom = 44;

  static std::string Number(double v) {
    char text[32];
    // Rounding to thousandths turns a sum that misses zero by 1e-17 back into zero, and adding 0.0
    // turns a negative zero into a plain one, so no "-0" is printed.
    std::snprintf(text, sizeof text, "%g", std::round(v * 1000) / 1000 + 0.0);
    return text;
  }

  // All drawing ends here, so this one check lets segments and text run over the picture's edge.
  void Dot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    std::uint8_t* p = &picture_.rgb[static_cast<std::size_t>(3 * (y * picture_.width + x))];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  // There are more steps than pixels along the longer side, which leaves no gaps; the extra one
  // also avoids dividing by zero when both ends coincide. Thickness grows to the right and
  // downwards.
  void Segment(double xa, double ya, double xb, double yb, Rgb c, int thickness) {
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(xb - xa), std::fabs(yb - ya)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      const int x = static_cast<int>(std::lround(xa + (xb - xa) * t));
      const int y = static_cast<int>(std::lround(ya + (yb - ya) * t));
      for (int dy = 0; dy < thickness; ++dy)
        for (int dx = 0; dx < thickness; ++dx) Dot(x + dx, y + dy, c);
    }
  }

  // Bit 0x80 is a glyph row's leftmost pixel. The cast keeps characters above 127 from becoming
  // negative indices.
  void Text(double x, double y, const std::string& text, Rgb c) {
    const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    for (std::size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
          if (pc::kFont8x16[static_cast<unsigned char>(text[i])][row] & (0x80 >> col))
            Dot(left + 8 * static_cast<int>(i) + col, top + row, c);
  }

  // Written upwards from (x, y), the bottom left corner of its first letter.
  void UpText(double x, double y, const std::string& text, Rgb c) {
    // The glyph is turned a quarter: its rows run to the right, its columns upwards, and each
    // letter sits 8 pixels above the last.
    const int left = static_cast<int>(std::lround(x)), bottom = static_cast<int>(std::lround(y));
    for (std::size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
          if (pc::kFont8x16[static_cast<unsigned char>(text[i])][row] & (0x80 >> col))
            Dot(left + row, bottom - 8 * static_cast<int>(i) - col, c);
  }

  double x0_, x1_, y0_, y1_;
  pc::Picture picture_;
};

constexpr double kWind = 5;  // m/s at 10 m, for every plot

// Height is the loop variable but goes on the vertical axis, so the wind fills xs.
bool WindAgainstHeight(const std::string& folder) {
  Plot plot(560, 380, 0, 8, 0, 60);
  plot.Axes("Wind gradient: log profile, z0 0.03 m", "wind, m/s (5 m/s set at 10 m)", "height, m", 1, 10);
  std::vector<double> xs, ys;
  for (double z = 0; z <= 60; z += 0.1) {
    xs.push_back(kWind * WindProfile(z));
    ys.push_back(z);
  }
  plot.Line(xs, ys, kBlue);
  std::vector<double> setX, setY;
  for (double z = 0; z <= 60; z += 0.5) {
    setX.push_back(kWind);
    setY.push_back(z);
  }
  plot.Line(setX, setY, kGrey, true);
  plot.Label(0.2, 57, kGrey, "dashed: without a gradient");
  return plot.Write(folder + "/wind-profile.png");
}

bool GustsAtEachLevel(const std::string& folder) {
  // Flown straight at 15 m/s and 50 m, 30 steps a second, for a minute.
  constexpr double kAirspeed = 15, kHeight = 50, kDt = 1.0 / 30, kSpan = 1.4;
  constexpr double kSeconds = 60;
  Plot plot(720, 440, 0, kSeconds, -6, 6);
  plot.Axes("Gusts along the wind at levels 1, 2, 3", "time, s (flying 15 m/s at 50 m in 5 m/s)", "gust, m/s", 10, 2);
  // Indexed by level from 1, so kInk only fills slot 0; a fourth level would need another colour.
  const Rgb colours[] = {kInk, kGreen, kOrange, kRed};
  for (int level = 1; level <= kMaxGustLevel; ++level) {
    // The wind passed in is the one at 6.096 m, not the one at the flying height.
    const TurbulenceFigures f = TurbulenceFiguresAt(level, kWind * WindProfile(6.096), kHeight, kSpan);
    // State and seed start afresh for each level, so the curves differ only through the level's
    // figures.
    TurbulenceState state;
    std::uint64_t random = kGustSeed;
    std::vector<double> xs, ys;
    for (double t = 0; t <= kSeconds; t += kDt) {
      const Gust g = StepTurbulence(state, f, random, kAirspeed, kDt, 0, 1.0, kSpan);
      xs.push_back(t);
      ys.push_back(g.along);
    }
    plot.Line(xs, ys, colours[level]);
    char text[64];
    std::snprintf(text, sizeof text, "level %d: %.2f m/s", level, f.sigmaU);
    plot.Label(1 + 20 * (level - 1), 5.7, colours[level], text);
  }
  return plot.Write(folder + "/wind-gusts.png");
}

// The labels repeat radius and strength as text and must change with them.
bool ThermalAcross(const std::string& folder) {
  const double radius = 110, strength = 4.5;
  Plot plot(640, 380, -300, 300, -3, 5);
  plot.Axes("A level-3 thermal across its centre", "distance from the centre, m", "rise, m/s", 50, 1);
  std::vector<double> xs, ys;
  for (double r = -300; r <= 300; r += 2) {
    xs.push_back(r);
    // The profile takes a distance, so the sign is dropped and both sides mirror each other.
    ys.push_back(ThermalProfile(std::fabs(r), radius, strength));
  }
  plot.Line({-300, 300}, {0, 0}, kGrey);
  plot.Line(xs, ys, kRed);
  plot.Label(-290, 4.8, kRed, "4.5 m/s at the centre, radius 110 m,");
  plot.Label(-290, 4.3, kRed, "in its prime, above 30 m");
  return plot.Write(folder + "/wind-thermal.png");
}

}  // namespace

// Returns 2 for wrong arguments and 1 when a plot fails. The first failure skips the remaining
// plots, but those already written stay.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: airplot FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!WindAgainstHeight(folder) || !GustsAtEachLevel(folder) || !ThermalAcross(folder)) {
    std::fprintf(stderr, "airplot: cannot write the plots into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
