/*
 * Turns the emulated display's current contents into ARGB pixels and stretches them to a centred
 * 4:3 picture in an SDL window. open() has to succeed before show() draws, because it picks the
 * renderer and with it who does the stretching, SDL or scaleInto(). show() then converts the
 * display into source_, uploads that to a texture, records the raw display bytes and palette, and
 * presents. changed() compares the machine with that record, so a caller can skip frames that
 * would look the same. Screenshots go past the window and its state altogether.
 */
#include "platform/frontends/sdl/Video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host/Png.h"
#include "platform/machine/Machine.h"

namespace pc::sdl {

namespace {

// Widens 6-bit DAC levels to 8 bits so that full scale stays full scale: 63 gives 255, 32 gives
// 129. The mask drops the two high bits, so no channel can spill into its neighbour.
std::uint32_t Argb(std::uint8_t r6, std::uint8_t g6, std::uint8_t b6) {
  auto expand = [](std::uint8_t six) -> std::uint32_t { return (six & 0x3Fu) * 255u / 63u; };
  return 0xFF000000u | expand(r6) << 16 | expand(g6) << 8 | expand(b6);
}

// Flattens the palette to three bytes an entry, so that changed() can compare all 256 colours with
// the remembered ones in one array comparison.
void PackDac(const Vga& vga, std::array<std::uint8_t, 768>& out) {
  for (int i = 0; i < 256; ++i) {
    Rgb c = vga.dac(i);
    out[3 * i] = c.r;
    out[3 * i + 1] = c.g;
    out[3 * i + 2] = c.b;
  }
}

// True when the renderer is OpenGL on a rasteriser that runs on the CPU.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  // Only the prefix is compared, so the OpenGL ES renderers ("opengles2") are examined too.
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  // Needs a current OpenGL context, which the renderer just created provides. Any lookup that
  // fails counts as "not software", so the renderer is kept.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software", "swrast"})
    if (std::strstr(text, soft)) return true;
  return false;
}

// The size is tested first: it keeps memcmp inside the copy and makes a copy that was never filled
// count as different.
bool Same(const std::vector<std::uint8_t>& copy, const std::uint8_t* now, std::size_t n) {
  return copy.size() == n && std::memcmp(copy.data(), now, n) == 0;
}

}  // namespace

// Released in reverse order of creation, since the texture belongs to the renderer and the
// renderer to the window. The null checks cover an open() that failed halfway.
Video::~Video() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Video::open(const char* title, int scale, bool fullscreen, std::string* error) {
  if (scale <= 0) scale = kDefaultScale;
  // Keep the window on the screen: shrink the scale until it fits.
  SDL_Rect usable;
  // With 1280 x 700 usable, scale 3 (960 x 720) is too high and becomes 2 (640 x 480). Scale 1 is
  // kept even if it does not fit, and without known bounds the scale stays as asked.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (320 * scale > usable.w || 240 * scale > usable.h)) --scale;
  // SDL reads this hint when a texture is created, so it must be set before ensureTexture() first
  // runs.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // No vsync: the frame pacing is the virtual retrace's, at 70 Hz.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && !SDL_getenv("SDL_RENDER_DRIVER") && RendersInSoftware(renderer_)) {
    // OpenGL drawn by the CPU (a virtual X server, no graphics driver)
    // costs several times what SDL's own software renderer does straight
    // into the X server's shared memory.
    SDL_DestroyRenderer(renderer_);
    // Keeps SDL from presenting the window's surface through an accelerated renderer, which would
    // bring OpenGL back in. It has to precede the software renderer's creation.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  SDL_RendererInfo info;
  // Asked of the renderer finally in use, so it also holds when SDL chose its software renderer at
  // the first attempt.
  scaleHere_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // This colour stays set: show() relies on it when it clears the letterbox bars to black.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

bool Video::ensureTexture(int width, int height, std::string* error) {
  if (texture_ && textureWidth_ == width && textureHeight_ == height) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  // Opaque: copied, never blended.
  if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  // After a failure the size is zeroed along with the null texture, so the next call tries again.
  textureWidth_ = texture_ ? width : 0;
  textureHeight_ = texture_ ? height : 0;
  if (!texture_ && error) *error = SDL_GetError();
  return texture_ != nullptr;
}

// The mode is compared before any buffer, because only the buffer of the remembered mode is up to
// date. The palette comes next, so a fade that leaves the pixel bytes alone is still noticed.
bool Video::changed(const Machine& m) const {
  const Vga& vga = m.vga;
  if (!valid_ || vga.mode() != mode_) return true;
  std::array<std::uint8_t, 768> dac;
  PackDac(vga, dac);
  if (dac != dac_) return true;
  switch (vga.mode()) {
    case Vga::kModeGraphics: return !Same(graphics_, vga.graphics(), Vga::kGraphicsBytes);
    case Vga::kModePlanar:
      return !Same(planar_, vga.planar(), static_cast<std::size_t>(Vga::kPlanarWidth) * Vga::kPlanarHeight);
    default: return !Same(text_, vga.text(0), 2 * Vga::kTextColumns * Vga::kTextRows);
  }
}

// Copies only the current mode's buffer, and must cover the same bytes that changed() compares.
// Setting valid_ ends the effect of invalidate().
void Video::remember(const Machine& m) {
  const Vga& vga = m.vga;
  mode_ = vga.mode();
  PackDac(vga, dac_);
  switch (mode_) {
    case Vga::kModeGraphics: graphics_.assign(vga.graphics(), vga.graphics() + Vga::kGraphicsBytes); break;
    case Vga::kModePlanar:
      planar_.assign(vga.planar(), vga.planar() + static_cast<std::size_t>(Vga::kPlanarWidth) * Vga::kPlanarHeight);
      break;
    default: text_.assign(vga.text(0), vga.text(0) + 2 * Vga::kTextColumns * Vga::kTextRows); break;
  }
  valid_ = true;
}

void Video::render(const Machine& m) {
  const Vga& vga = m.vga;
  if (vga.mode() == Vga::kModeGraphics) {
    // Mode 13h through the DAC's 256 colours.
    sourceWidth_ = Vga::kWidth;
    sourceHeight_ = Vga::kHeight;
    source_.resize(Vga::kGraphicsBytes);
    // Each palette entry is converted once per frame, leaving one table lookup per pixel.
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
      Rgb c = vga.dac(i);
      colours[i] = Argb(c.r, c.g, c.b);
    }
    const std::uint8_t* src = vga.graphics();
    for (std::size_t i = 0; i < Vga::kGraphicsBytes; ++i) source_[i] = colours[src[i]];
    return;
  }
  if (vga.mode() == Vga::kModePlanar) {
    // Mode 12h in its 16 colours, as the screenshots show it.
    sourceWidth_ = Vga::kPlanarWidth;
    sourceHeight_ = Vga::kPlanarHeight;
    const std::size_t n = static_cast<std::size_t>(Vga::kPlanarWidth) * Vga::kPlanarHeight;
    source_.resize(n);
    std::array<std::uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) {
      const Rgb& c = Vga::EgaPalette()[static_cast<std::size_t>(i)];
      colours[static_cast<std::size_t>(i)] = Argb(c.r, c.g, c.b);
    }
    const std::uint8_t* src = vga.planar();
    // The mask keeps the index inside the 16-entry table whatever the high bits hold.
    for (std::size_t i = 0; i < n; ++i) source_[i] = colours[src[i] & 0x0F];
    return;
  }
  Picture p = m.display.snapshot();
  // A negative size becomes 0, which leaves source_ empty and makes show() return without drawing.
  sourceWidth_ = std::max(p.width, 0);
  sourceHeight_ = std::max(p.height, 0);
  source_.resize(static_cast<std::size_t>(sourceWidth_) * sourceHeight_);
  for (std::size_t i = 0; i < source_.size(); ++i) {
    const std::uint8_t* c = &p.rgb[3 * i];
    // The snapshot's channels are used as full 8-bit values, so they skip the 6-bit expansion in
    // Argb().
    source_[i] = 0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
  }
}

void Video::scaleInto(std::uint32_t* pixels, int pitch, int width, int height) const {
  std::vector<int> column(static_cast<std::size_t>(width));
  // Source column for each output column, worked out once for all rows. From 320 to 960 wide, x =
  // 5 reads column 1; the last x still falls below sourceWidth_.
  for (int x = 0; x < width; ++x) column[x] = static_cast<int>(static_cast<long>(x) * sourceWidth_ / width);
  // The pitch is in bytes and may exceed the visible row, so rows are stepped by it and not by
  // width.
  const std::size_t stride = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
  int previous = -1;
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + y * stride;
    int sy = static_cast<int>(static_cast<long>(y) * sourceHeight_ / height);
    // From 200 to 720 rows, outputs 0 to 3 all read source row 0 and 4 to 7 read row 1, so only
    // the first of each run is looked up pixel by pixel. Starting previous at -1 makes row 0 take
    // the full path, so the copy never reaches above the buffer.
    if (sy == previous) {
      std::memcpy(row, row - stride, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
      continue;
    }
    previous = sy;
    const std::uint32_t* src = &source_[static_cast<std::size_t>(sy) * sourceWidth_];
    for (int x = 0; x < width; ++x) row[x] = src[column[x]];
  }
}

void Video::show(const Machine& m) {
  if (!renderer_) return;
  render(m);
  if (sourceWidth_ <= 0 || sourceHeight_ <= 0) return;

  // The 4:3 picture, as large as the window allows, centred.
  int w = 0, h = 0;
  // Measured in pixels, which on a high-DPI screen can outnumber the window's own units.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect dst{0, 0, w, h};
  // Cross-multiplied to compare shapes in integers. 1920 x 1080 is wider than 4:3 and gives 1440 x
  // 1080 at x = 240; 1000 x 900 is narrower and gives 1000 x 750 at y = 75.
  if (w * 3 > h * 4) {
    dst.w = h * 4 / 3;
    dst.x = (w - dst.w) / 2;
  } else {
    dst.h = w * 3 / 4;
    dst.y = (h - dst.h) / 2;
  }
  if (dst.w <= 0 || dst.h <= 0) return;

  // When scaling here, the texture has the final size and SDL copies it one to one; otherwise it
  // keeps the source size and the renderer stretches it.
  const int tw = scaleHere_ ? dst.w : sourceWidth_;
  const int th = scaleHere_ ? dst.h : sourceHeight_;
  if (!ensureTexture(tw, th, nullptr)) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  if (scaleHere_) {
    scaleInto(static_cast<std::uint32_t*>(pixels), pitch, tw, th);
  } else {
    for (int y = 0; y < th; ++y)
      std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, &source_[static_cast<std::size_t>(y) * tw],
                  static_cast<std::size_t>(tw) * sizeof(std::uint32_t));
  }
  SDL_UnlockTexture(texture_);
  // Recorded only once the pixels are in the texture: the early returns above leave the old
  // record, so changed() goes on reporting the difference.
  remember(m);

  // A graphics processor's back buffer is undefined after each present; the
  // software renderer's keeps the last frame, so only the bars of a
  // letterboxed picture need clearing.
  if (!scaleHere_ || dst.w != w || dst.h != h) SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  ++shown_;
}

void Video::toggleFullscreen() {
  if (!window_) return;
  // SDL's desktop fullscreen flag contains the plain fullscreen bit, so this test holds for either
  // kind.
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  invalidate();
}

std::string Video::Screenshot(const Machine& m, std::string* error) {
  std::string path;
  // The search starts from 1 at every call, so gaps are filled: with 0001 and 0003 present, 0002
  // is taken.
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "skyrig-shot%04d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(name, ec)) {
      path = name;
      break;
    }
  }
  if (path.empty()) {
    if (error) *error = "no free screenshot name (skyrig-shot0001.png .. skyrig-shot9999.png all exist)";
    return "";
  }
  if (!WritePng(path, m.display.snapshot(), error)) return "";
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // The picture is already written by now, so a failure to resolve the full path still returns the
  // relative name, not an error.
  return ec ? path : absolute.string();
}

}  // namespace pc::sdl
