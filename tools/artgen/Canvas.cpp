/*
 * Computes colours in floats on the 0..63 scale and reduces them to palette entries. Ramp stores
 * the rounded steps between two colours; Nearest and RampPick choose an entry for each pixel,
 * shifted by the Bayer pattern so that neighbouring pixels mix two shades. The palette must be
 * filled before Nearest or WritePng reads it.
 */
#include "Canvas.h"

#include <cmath>
#include <cstdio>

#include "platform/host/capture/Png.h"

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void ArtPalette::Set(int i, int r, int g, int b) {
  rgb[i][0] = std::uint8_t(r);
  rgb[i][1] = std::uint8_t(g);
  rgb[i][2] = std::uint8_t(b);
}

void ArtPalette::Ramp(int first, int count, Rgb a, Rgb b) {
  for (int k = 0; k < count; ++k) {
    // A single entry takes a, which avoids dividing by zero.
    Rgb c = Mix(a, b, count > 1 ? float(k) / float(count - 1) : 0.f);
    Set(first + k, int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)));
  }
}

void Indexed::Fill(int x0, int y0, int x1, int y1, std::uint8_t c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Put(x, y, c);
}

float Bayer(int x, int y) {
  static const int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // The masks repeat the pattern every 8 pixels; values run from -0.492 to 0.492 and average zero,
  // so dithering keeps the mean brightness.
  return (m[y & 7][x & 7] + 0.5f) / 64.f - 0.5f;
}

// The entries must not be empty; on a tie the earlier one wins.
std::uint8_t Nearest(const ArtPalette& pal, const std::vector<int>& entries, Rgb c, int x, int y, float strength) {
  float d = Bayer(x, y) * strength;
  c = {c.r + d, c.g + d, c.b + d};
  int best = entries.front();
  float bestDist = 1e30f;
  for (int e : entries) {
    Rgb p = pal.Colour(e);
    // Weighted by how the eye sees the components.
    float dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
    float dist = 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = e;
    }
  }
  return std::uint8_t(best);
}

std::uint8_t RampPick(const std::vector<int>& ramp, float t, int x, int y) {
  // With 5 entries, t = 0.625 lies midway between 2 and 3, so half the pixels take each; t = 0.5
  // gives 2 everywhere.
  float f = t * float(ramp.size() - 1) + Bayer(x, y) + 0.5f;
  int i = int(std::floor(f));
  if (i < 0) i = 0;
  if (i >= int(ramp.size())) i = int(ramp.size()) - 1;
  return std::uint8_t(ramp[i]);
}

std::vector<int> Range(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

bool WritePng(const std::string& path, const Indexed& img, const ArtPalette& pal) {
  pc::IndexedPicture picture;
  picture.width = img.w;
  picture.height = img.h;
  picture.pixels = img.px;
  // Adding 31 rounds to the nearest: 32 becomes 130, and 63 becomes 255.
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) picture.palette.push_back(static_cast<std::uint8_t>((pal.rgb[i][k] * 255 + 31) / 63));
  std::string error;
  return pc::WriteIndexedPng(path, picture, error);
}
