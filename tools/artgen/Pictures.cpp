/*
 * Computes the palette, the sky and mountain backdrops, the text panels and the logo. Hashed noise
 * stands in for random numbers, so every run gives the same pixels. The palette has to exist
 * before the sky, which matches its colours against it; the other painters write entry numbers
 * directly. The sky wraps in both directions and the skyline sideways. Panels and logo are built
 * in layers, each written over the one before.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Art.h"

namespace {

constexpr float kPi = 3.14159265f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Eases from 0 at a to 1 at b, flat at both ends. a and b must differ, since their difference is
// the divisor.
float Smooth(float a, float b, float v) {
  float t = Clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}

// The same inputs give the same value, at least 0 and below 1: only 24 bits are kept, which a
// float holds exactly. Unsigned arithmetic makes the overflow in the products well defined.
float Hash(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// Value noise on an nx x ny lattice that wraps: u in [0, nx), v in [0, ny).
float WrapNoise(float u, float v, int nx, int ny, int seed) {
  int x0 = int(std::floor(u)), y0 = int(std::floor(v));
  float fx = u - float(x0), fy = v - float(y0);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // The double remainder brings negative coordinates into range too: with nx = 4, x = -1 becomes
  // 3. PaintSky needs this when it samples three rows below row 0.
  auto at = [&](int x, int y) { return Hash(((x % nx) + nx) % nx, ((y % ny) + ny) % ny, seed); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over a width x period area that tiles both ways.
float TileFbm(float x, float y, float width, float period, int nx, int ny, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // The lattice doubles with each octave and so still fits the area a whole number of times,
    // which keeps the finer noise seamless. Separate seeds stop the octaves from repeating one
    // pattern.
    sum += amp * WrapNoise(x / width * float(nx), y / period * float(ny), nx, ny, seed + o * 17);
    norm += amp;
    amp *= 0.5f;
    nx *= 2;
    ny *= 2;
  }
  return sum / norm;
}

}  // namespace

// Channels run from 0 to 63. Painters pick ramp entries by position, so direction matters: the
// ramps go from dark to light, except the sky's, which starts at the pale horizon and ends at the
// deep zenith.
ArtPalette MakePalette() {
  ArtPalette p;
  // Fixed entries.
  p.Set(col::kBlack, 0, 0, 0);
  p.Set(col::kBannerBack, 4, 7, 20);
  p.Set(col::kBannerText, 63, 58, 34);
  p.Set(col::kBoxDark, 16, 16, 19);
  p.Set(col::kBoxField, 40, 41, 44);
  p.Set(col::kBoxLight, 59, 59, 61);
  p.Set(col::kGauge, 6, 8, 13);
  p.Set(col::kGaugeCentre, 40, 44, 50);
  p.Set(col::kGaugeMark, 63, 18, 8);
  p.Set(col::kDistanceBar, 63, 34, 0);
  p.Set(col::kGrass, 17, 35, 10);
  p.Set(col::kHeightBar, 8, 44, 63);
  p.Set(col::kSpeedBar, 58, 16, 54);
  p.Set(col::kPowerBar, 34, 63, 8);
  p.Set(col::kTitle, 52, 58, 63);
  p.Set(col::kHud, 63, 61, 6);

  auto ramp = [&](const std::vector<int>& entries, Rgb a, Rgb b) {
    for (std::size_t k = 0; k < entries.size(); ++k) {
      // Five entries get the weights 0, 0.25, 0.5, 0.75 and 1, so both end colours are included; a
      // single entry takes weight 0 without dividing by zero.
      Rgb c = Mix(a, b, entries.size() > 1 ? float(k) / float(entries.size() - 1) : 0.f);
      p.Set(entries[k], int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)));
    }
  };
  ramp(col::kGreys, {7, 7, 8}, {62, 62, 63});
  ramp(col::kReds, {24, 3, 2}, {63, 30, 22});
  ramp(col::kYellows, {40, 28, 0}, {63, 62, 36});
  ramp(col::kBlues, {4, 9, 28}, {24, 40, 63});
  ramp(col::kCanopy, {5, 10, 20}, {34, 48, 60});
  ramp(col::kOranges, {44, 16, 0}, {63, 42, 10});
  // Gold: dark brown through orange to pale yellow.
  const Rgb gold[] = {{14, 5, 0},   {26, 10, 0},  {38, 16, 0},  {48, 24, 2},  {55, 32, 4}, {60, 40, 8},
                      {63, 47, 12}, {63, 53, 20}, {63, 58, 30}, {63, 62, 44}, {63, 63, 56}};
  for (int k = 0; k < 11; ++k) p.Set(col::kGold[k], int(gold[k].r), int(gold[k].g), int(gold[k].b));
  ramp(col::kTrees, {4, 12, 6}, {13, 27, 9});
  ramp(col::kHills, {9, 21, 9}, {30, 43, 16});
  ramp(col::kFar, {19, 24, 38}, {40, 44, 54});
  ramp(col::kSky, {47, 55, 62}, {9, 21, 46});
  p.Set(104, 20, 39, 12);
  p.Set(105, 24, 42, 14);
  ramp(col::kClouds, {29, 34, 45}, {63, 63, 63});
  p.Set(124, 36, 48, 20);
  p.Set(125, 44, 52, 28);
  p.Set(126, 40, 20, 10);  // brown: wood, earth
  p.Set(127, 26, 12, 6);
  // Above 127: entries the intro takes over for its plate; a grey ramp
  // until then, and a loud colour on 255 so that transparency shows in an
  // editor.
  for (int i = 128; i < 255; ++i) p.Set(i, (i - 128) / 2, (i - 128) / 2, (i - 128) / 2);
  p.Set(255, 63, 0, 63);
  return p;
}

Indexed PaintSky(const ArtPalette& pal) {
  // Row 0 is the horizon; the picture repeats every 198 rows upwards and
  // every 320 columns, so brightness and clouds are periodic in both.
  constexpr int W = 320, P = 198;
  Indexed img(W, 200, 0);
  std::vector<int> entries = col::kSky;
  entries.insert(entries.end(), col::kClouds.begin(), col::kClouds.end());
  Rgb horizon = pal.Colour(col::kSky.front()), zenith = pal.Colour(col::kSky.back());
  Rgb white = {63, 63, 63}, shade = {33, 38, 49};
  auto density = [&](float x, float y) { return TileFbm(x, y, W, P, 4, 5, 5, 11); };
  for (int j = 0; j < P; ++j) {
    // Distance to the nearer horizon, row 0 or its repeat at row 198: rows 10 and 188 both give
    // 10. The glow falls from 1 there to about 0.08 at row 99.
    float d = float(std::min(j, P - j));
    float glow = std::exp(-(d / 62.f) * (d / 62.f));
    Rgb base = Mix(zenith, horizon, glow);
    for (int x = 0; x < W; ++x) {
      float fx = float(x), fy = float(j);
      float n = density(fx, fy);
      float patch = TileFbm(fx, fy, W, P, 2, 1, 2, 77);  // where the sky is clear
      // patch raises both thresholds: a density of 0.5 gives a cover of about 0.68 where patch is
      // 0, but none where it is 1, as the range then starts at 0.56.
      float cover = Smooth(0.40f + 0.16f * patch, 0.56f + 0.10f * patch, n);
      // Tops (towards higher rows) catch the light, undersides are grey.
      float lit = Clamp01(0.62f + 6.0f * (density(fx, fy - 3) - density(fx, fy + 3)));
      Rgb cloud = Mix(shade, white, lit);
      cloud = Mix(cloud, horizon, 0.35f * glow);  // haze near the horizon
      Rgb c = Mix(base, cloud, cover);
      img.at(x, j) = Nearest(pal, entries, c, x, j, 1.6f);
    }
  }
  for (int j = P; j < 200; ++j) std::memcpy(&img.at(0, j), &img.at(0, j - P), W);
  return img;
}

// Pixels above the ridge stay transparent for the sky. FlyingField lays row 0 on row 15 of its
// backdrop, which puts the horizon, row 35, on backdrop row 50, where the sky's row 0 lies; these
// constants have to move together.
Indexed PaintMountains(const ArtPalette& pal) {
  (void)pal;
  constexpr int W = 320, H = 50, kHorizon = 35;
  Indexed img(W, H, col::kTransparent);
  // f counts waves across the width and must be a whole number for the skyline to join itself at
  // columns 319 and 0.
  auto wave = [](float x, float f, float phase) { return std::sin(2 * kPi * f * x / W + phase); };
  auto far = [&](float x) {
    return 15 + 7 * wave(x, 3, 0.4f) + 5 * wave(x, 7, 1.1f) + 2.5f * wave(x, 13, 2.3f) + 1.2f * wave(x, 31, 0.7f) +
           0.6f * wave(x, 59, 1.9f);
  };
  auto nearHill = [&](float x) {
    return 5 + 2.6f * wave(x, 4, 2.0f) + 1.8f * wave(x, 9, 0.3f) + 0.9f * wave(x, 19, 1.0f);
  };
  for (int x = 0; x < W; ++x) {
    float fx = float(x);
    float hf = std::max(3.f, far(fx));
    // Both slopes are twice the rise per column: six columns divided by three here, two columns
    // undivided below. Positive means the ground climbs to the right and so faces left, the lit
    // side.
    float slopeF = (far(fx + 3) - far(fx - 3)) / 3.f;
    float hn = std::max(1.f, nearHill(fx));
    float slopeN = nearHill(fx + 1) - nearHill(fx - 1);
    for (int y = 0; y <= kHorizon; ++y) {
      float above = float(kHorizon - y) + 0.5f;  // height over the horizon
      // Trees on the near hills: a ragged top edge.
      float treeTop = hn + 1.2f * Hash(x / 2, 0, 5) + 0.8f * Hash(x, 1, 6);
      // The near hills are tested first and so hide the mountains behind them. Trees fill the band
      // from 1.2 below the hill line to their ragged tops, less than 2 above it.
      if (above < treeTop) {
        bool tree = above > hn - 1.2f;
        if (tree) {
          img.at(x, y) = RampPick(col::kTrees, 0.35f + 0.4f * Hash(x, y, 9), x, y);
        } else {
          float t = 0.45f + 0.10f * slopeN + 0.05f * (above / 10.f) +
                    0.15f * (TileFbm(fx, float(y), W, 40, 16, 4, 2, 3) - 0.5f);
          img.at(x, y) = RampPick(col::kHills, Clamp01(t), x, y);
        }
      } else if (above < hf) {
        float depth = hf - above;  // distance below the ridge
        float t = 0.55f + 0.22f * std::tanh(slopeF) - 0.25f * Clamp01(above / 30.f) + 0.25f * Clamp01(1 - above / 8.f);
        t += 0.18f * (TileFbm(fx, float(y) * 2, W, 100, 32, 8, 2, 4) - 0.5f);
        // Snow needs both height and nearness to the ridge: a ridge of 30 carries it down to about
        // 24, one of 22 for little more than two pixels. Hashing in blocks of 3 by 2 pixels frays
        // the snow line.
        bool snow = above > 19.5f + 2.5f * Hash(x / 3, y / 2, 12) && depth < 0.45f * (hf - 17.f);
        if (snow)
          img.at(x, y) = slopeF > 0 ? std::uint8_t(col::kClouds.back()) : std::uint8_t(col::kClouds[8]);
        else
          img.at(x, y) = RampPick(col::kFar, Clamp01(t), x, y);
      }
    }
    // Below the horizon: hedges and fields that fade into the ground colour.
    for (int y = kHorizon + 1; y < H; ++y) {
      float below = float(y - kHorizon);
      if (below < 2.5f + 1.5f * Hash(x / 4, 2, 7)) {
        img.at(x, y) = RampPick(col::kTrees, 0.2f + 0.5f * Hash(x, y, 8), x, y);
        continue;
      }
      float field = TileFbm(fx, below * 3, W, 64, 10, 2, 2, 21);
      float t = Clamp01(0.15f + 0.9f * field);
      // Row 4 below the horizon keeps its field shade, row 8 is halfway to the end of the ramp,
      // and from row 12 the plain ground colour stands, so the picture runs into the ground that
      // FlyingField fills in.
      float toGround = Smooth(4, 12, below);
      t = t + (1.0f - t) * toGround;  // the last ramp entry is the ground colour
      img.at(x, y) = below >= 12 ? std::uint8_t(col::kGrass) : RampPick(col::kMeadow, t, x, y);
    }
  }
  return img;
}

// Writes only the set pixels of a glyph, so what lies behind the text stays. Each byte advances by
// one cell of font.w; there is no wrapping, and a newline would count as a glyph.
void DrawText(Indexed& img, const Font& font, int x, int y, const char* text, int colour) {
  for (int i = 0; text[i]; ++i)
    for (int gy = 0; gy < font.h; ++gy)
      for (int gx = 0; gx < font.w; ++gx)
        if (font.Pixel(static_cast<unsigned char>(text[i]), gx, gy))
          img.Put(x + i * font.w + gx, y + gy, std::uint8_t(colour));
}

void DrawTextCentred(Indexed& img, const Font& font, int y, const char* text, int colour) {
  DrawText(img, font, (img.w - font.TextWidth(text)) / 2, y, text, colour);
}

Indexed PaintBanner(const Fonts& fonts) {
  // Index 0 is the panel, 1 the text; the intro maps them to its colours.
  Indexed img(100, 400, 0);
  int y = 6;
  DrawTextCentred(img, fonts.big, y, "SKYRIG", 1);
  y += 34;
  struct Line {
    const char* text;
    int gap;  // rows after the line
  } lines[] = {
      {"Version 1.3", 26}, {"RC flight", 16},   {"simulator", 30},   {"- Keys -", 22},  {"Arrows stick", 16},
      {"d e  power", 16},  {"F1-F4 power", 16}, {"z x  rudder", 16}, {"+ -  zoom", 16}, {"y Y  eye", 16},
      {"h  sticks", 16},   {"a  level", 16},    {"s instructor", 0},
  };
  for (const Line& l : lines) {
    DrawTextCentred(img, fonts.text, y, l.text, 1);
    y += 16 + l.gap;
  }
  y += 0;
  DrawTextCentred(img, fonts.text, y, "i  restart", 1);
  y += 16;
  DrawTextCentred(img, fonts.text, y, "Esc  quit", 1);
  y += 40;
  DrawTextCentred(img, fonts.text, y, "Have a good", 1);
  y += 16;
  DrawTextCentred(img, fonts.text, y, "flight!", 1);
  return img;
}

namespace {

// A bevelled panel filling the picture.
void Panel(Indexed& img, int face, int light, int dark) {
  img.Fill(0, 0, img.w - 1, img.h - 1, std::uint8_t(face));
  for (int x = 0; x < img.w; ++x) {
    img.at(x, 0) = std::uint8_t(light);
    img.at(x, img.h - 1) = std::uint8_t(dark);
  }
  for (int y = 0; y < img.h; ++y) {
    img.at(0, y) = std::uint8_t(light);
    img.at(img.w - 1, y) = std::uint8_t(dark);
  }
}

// The shadow goes first, one pixel down and right, so that the letters cover it where the two
// overlap.
void ShadowText(Indexed& img, const Font& font, int y, const char* text, int colour) {
  int x = (img.w - font.TextWidth(text)) / 2;
  DrawText(img, font, x + 1, y + 1, text, col::kBlack);
  DrawText(img, font, x, y, text, colour);
}

}  // namespace

Indexed PaintJoystickHelp(const Fonts& fonts) {
  Indexed img(176, 60, 0);
  Panel(img, col::kBlues[0], col::kBlues[2], col::kBlack);
  ShadowText(img, fonts.small, 2, "JOYSTICK CALIBRATION", col::kYellows[3]);
  ShadowText(img, fonts.small, 16, "Move the stick to its", col::kGreys.back());
  ShadowText(img, fonts.small, 30, "limits, centre it and", col::kGreys.back());
  ShadowText(img, fonts.small, 44, "press a button.", col::kGreys.back());
  return img;
}

Indexed PaintStickName(const Fonts& fonts, int stick) {
  Indexed img(100, 25, 0);
  Panel(img, col::kBlues[1], col::kBlues[3], col::kBlack);
  ShadowText(img, fonts.medium, 2, stick == 1 ? "STICK 1" : "STICK 2", col::kGreys.back());
  return img;
}

// Builds a mask of the enlarged letters and takes shadow, outline and face from it, then adds
// trail, airplane and ribbon. Untouched pixels stay transparent; FitLogoToPlate may fill some of
// them, so it has to run afterwards.
Indexed PaintLogo(const ArtPalette& pal, const Fonts& fonts) {
  (void)pal;
  constexpr int W = 200, H = 128;
  Indexed img(W, H, col::kTransparent);
  // "SKYRIG": the 16 x 32 glyphs drawn twice as large, their outline
  // smoothed by sampling the glyph between its pixels.
  const char* word = "SKYRIG";
  const Font& f = fonts.big;
  constexpr int kScale = 2, kTop = 36;
  int left = (W - 6 * f.w * kScale) / 2;
  std::vector<float> cover(std::size_t(W) * H, 0.f);
  for (int i = 0; i < 6; ++i)
    for (int y = 0; y < f.h * kScale; ++y)
      for (int x = 0; x < f.w * kScale; ++x) {
        // Maps the centre of an enlarged pixel back to glyph coordinates. x = 0 lands at -0.25, so
        // glyph column 0 weighs 0.75 and column -1, which Pixel reports as empty, weighs 0.25.
        float gx = (float(x) + 0.5f) / kScale - 0.5f, gy = (float(y) + 0.5f) / kScale - 0.5f;
        int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
        float fx = gx - float(x0), fy = gy - float(y0);
        auto p = [&](int a, int b) { return f.Pixel(static_cast<unsigned char>(word[i]), a, b) ? 1.f : 0.f; };
        float v = (p(x0, y0) * (1 - fx) + p(x0 + 1, y0) * fx) * (1 - fy) +
                  (p(x0, y0 + 1) * (1 - fx) + p(x0 + 1, y0 + 1) * fx) * fy;
        int px = left + i * f.w * kScale + x, py = kTop - 8 + y;
        if (px >= 0 && px < W && py >= 0 && py < H) cover[std::size_t(py) * W + px] = v;
      }
  auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < W && y < H && cover[std::size_t(y) * W + x] >= 0.5f;
  };
  // Letter bounds, for the gradient.
  int top = H, bottom = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (inside(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  // Drop shadow, then a dark outline two pixels wide, then the gold face.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (inside(x - 3, y - 3)) img.at(x, y) = col::kBlack;
  // The limit of 5 leaves out only the four corners of the 5 by 5 neighbourhood, which rounds the
  // outline. The letters themselves are filled too, and the face then covers them.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx)
          if (dx * dx + dy * dy <= 5 && inside(x + dx, y + dy)) near = true;
      if (near) img.at(x, y) = std::uint8_t(col::kGold[0]);
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (!inside(x, y)) continue;
      float t = float(y - top) / float(std::max(1, bottom - top));
      // Bright top, a darker band across the middle like polished metal,
      // light again towards the bottom edge.
      float v = 0.95f - 0.75f * t;
      if (t > 0.48f) v = 0.55f + 0.4f * (t - 0.48f);
      // Edges facing up-left lit, down-right shaded.
      if (!inside(x - 1, y - 1)) v += 0.25f;
      if (!inside(x + 1, y + 1)) v -= 0.3f;
      img.at(x, y) = RampPick(col::kGold, Clamp01(v) * 0.9f + 0.1f, x, y);
    }
  // The airplane above the name, with its trail.
  Indexed plane = PaintAirplane(Scheme::RedWhite, true, false);
  // The trail rises from row 30 to row 16 along a parabola. At its left end about a third of the
  // pixels are set, near the airplane almost all, so it dissolves with distance.
  for (int x = 8; x < 116; ++x) {
    float t = float(x - 8) / 108.f;
    int y = int(std::lround(30 - 14 * t * t));
    for (int k = 0; k < 2; ++k)
      if (Hash(x, k, 3) < 0.35f + 0.65f * t)
        img.Put(x, y + k, std::uint8_t(t > 0.5f ? col::kClouds.back() : col::kClouds[9]));
  }
  for (int y = 0; y < plane.h; ++y)
    for (int x = 0; x < plane.w; ++x)
      if (plane.get(x, y) != col::kTransparent) img.Put(112 + x, 6 + y, plane.get(x, y));
  // The ribbon with the subtitle.
  const char* sub = "RC FLIGHT SIMULATOR";
  int ribbonTop = 102, ribbonBottom = 121;
  int rl = (W - fonts.text.TextWidth(sub)) / 2 - 8, rr = W - 1 - rl;
  for (int y = ribbonTop; y <= ribbonBottom; ++y)
    for (int x = rl; x <= rr; ++x) {
      // Later tests overrule earlier ones, so the dark side edges also run through the light top
      // rows.
      int c = col::kReds[2];
      if (y == ribbonTop) c = col::kReds[4];
      if (y == ribbonTop + 1) c = col::kReds[3];
      if (y >= ribbonBottom - 1) c = col::kReds[0];
      if (x == rl || x == rr) c = col::kReds[0];
      img.at(x, y) = std::uint8_t(c);
    }
  int sx = (W - fonts.text.TextWidth(sub)) / 2;
  DrawText(img, fonts.text, sx + 1, ribbonTop + 3, sub, col::kReds[0]);
  DrawText(img, fonts.text, sx, ribbonTop + 2, sub, col::kGreys.back());
  return img;
}
