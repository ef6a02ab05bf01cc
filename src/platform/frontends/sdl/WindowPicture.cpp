#include "platform/frontends/sdl/WindowPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(SKYRIG_HAVE_X11)
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "platform/host/capture/MovieFrame.h"
#include "platform/host/capture/Png.h"
#include "platform/machine/Machine.h"
#include "platform/services/DisplayPicture.h"

namespace pc::sdl {

namespace {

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
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software", "swrast"})
    if (std::strstr(text, soft)) return true;
  return false;
}

// True when the user named a renderer (SDL_RENDER_DRIVER): it is used as
// it is, even OpenGL drawn by the CPU.
bool RendererChosen() {
  const char* name = SDL_getenv("SDL_RENDER_DRIVER");
  return name && *name;
}

// False when the window is on an X server that offers no direct rendering
// (no DRI3, DRI2 or NVIDIA's GLX): OpenGL there can only be a rasteriser on
// the CPU, whose context alone starts a worker thread for every core.
// Elsewhere (another video driver, a server that offers it) the renderer
// is made and asked what it is.
bool DirectRenderingOffered(SDL_Window* window) {
#if defined(SKYRIG_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* x = info.info.x11.display;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(x, extension, &opcode, &event, &error)) return true;
  }
  return false;
#else
  (void)window;
  return true;
#endif
}

bool Same(const std::vector<std::uint8_t>& copy, const std::uint8_t* now, std::size_t n) {
  return copy.size() == n && std::memcmp(copy.data(), now, n) == 0;
}

// True unless the window is on an X server without a window manager (one
// that says so on the root window, as the desktop's conventions ask), where
// a request for full screen would go unanswered. Elsewhere SDL's full
// screen is trusted.
bool WindowManagerRuns(SDL_Window* window) {
#if defined(SKYRIG_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  ::Display* x = info.info.x11.display;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names the manager's window, which names itself: a name left
  // behind by a manager that has gone is not enough.
  auto named = [x, check](::Window on) -> ::Window {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window found = 0;
    if (XGetWindowProperty(x, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
      found = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return found;
  };
  const ::Window manager = named(DefaultRootWindow(x));
  return manager != 0 && named(manager) == manager;
#else
  (void)window;
  return true;
#endif
}

}  // namespace

WindowPicture::~WindowPicture() {
  if (staging_) SDL_FreeSurface(staging_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool WindowPicture::open(const char* title, int scale, bool fullscreen, std::string* error) {
  if (scale <= 0) scale = kDefaultScale;
  // Keep the window on the screen: shrink the scale until it fits.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (320 * scale > usable.w || 240 * scale > usable.h)) --scale;
  // Opened as a window first, then full screen as Alt+Enter makes it, so
  // that the way back knows the window's size and place.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // No vsync: the frame pacing is the virtual retrace's, at 70 Hz.
  const bool chosen = RendererChosen();
  if (chosen || DirectRenderingOffered(window_)) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info{};
  bool software = !renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
                  (!chosen && RendersInSoftware(renderer_));
  if (software) {
    // OpenGL drawn by the CPU (a virtual X server, no graphics driver)
    // costs several times what scaling straight into the X server's
    // shared memory does.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
      if (error) *error = SDL_GetError();
      return false;
    }
    SDL_FillRect(surface_, nullptr, 0);
    SDL_UpdateWindowSurface(window_);
    if (fullscreen) setFullscreen(true);
    return true;
  }
  // The renderer's own 32-bit format, so that nothing converts the picture
  // on its way.
  textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    SDL_PixelFormat* format = SDL_AllocFormat(info.texture_formats[i]);
    Layout layout;
    bool fits = format && LayoutOf(format, &layout);
    if (format) SDL_FreeFormat(format);
    if (fits) {
      textureFormat_ = info.texture_formats[i];
      break;
    }
  }
  SDL_PixelFormat* format = SDL_AllocFormat(textureFormat_);
  if (!format || !LayoutOf(format, &textureLayout_)) textureLayout_ = Layout{};
  if (format) SDL_FreeFormat(format);
  targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  if (fullscreen) setFullscreen(true);
  return true;
}

bool WindowPicture::LayoutOf(const SDL_PixelFormat* format, Layout* layout) {
  if (!format || format->BytesPerPixel != 4 || format->Rloss || format->Gloss || format->Bloss) return false;
  if (format->Rshift % 8 || format->Gshift % 8 || format->Bshift % 8) return false;
  layout->red = format->Rshift;
  layout->green = format->Gshift;
  layout->blue = format->Bshift;
  // Whatever the three channels leave: alpha, or bits nobody reads.
  layout->opaque = ~(format->Rmask | format->Gmask | format->Bmask);
  return true;
}

void WindowPicture::render(const Machine& m, const Layout& layout, std::uint32_t* out, int pitch,
                           const std::vector<bool>* rows) {
  DrawPicture(
      m.vga,
      [&layout](const Rgb8& c) {
        return layout.opaque | std::uint32_t{c.r} << layout.red | std::uint32_t{c.g} << layout.green |
               std::uint32_t{c.b} << layout.blue;
      },
      out, pitch, rows);
}

SDL_Rect WindowPicture::PictureRect(int w, int h) {
  const FrameArea a = PictureArea(w, h);
  return SDL_Rect{a.x, a.y, a.width, a.height};
}

void WindowPicture::show(const Machine& m) {
  const PictureSize size = PictureSizeOf(m.vga);
  if (renderer_)
    showAccelerated(m, size.width, size.height);
  else if (window_)
    showOnSurface(m, size.width, size.height);
}

bool WindowPicture::ensureTextures(int width, int height, const SDL_Rect& dst) {
  if (!picture_ || pictureWidth_ != width || pictureHeight_ != height) {
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!picture_) return false;
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);  // opaque: copied, never blended
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    pictureWidth_ = width;
    pictureHeight_ = height;
  }
  const int ew = width * WholeFactor(width, dst.w), eh = height * WholeFactor(height, dst.h);
  if (!enlarged_ || enlargedWidth_ != ew || enlargedHeight_ != eh) {
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, textureFormat_,
                                  targets_ ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING, ew, eh);
    if (!enlarged_) return false;
    SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlargedWidth_ = ew;
    enlargedHeight_ = eh;
  }
  return true;
}

void WindowPicture::showAccelerated(const Machine& m, int width, int height) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect dst = PictureRect(w, h);
  if (dst.w <= 0 || dst.h <= 0 || !ensureTextures(width, height, dst)) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (targets_) {
    // The picture once, into the texture; the rest is the processor's.
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
    render(m, textureLayout_, static_cast<std::uint32_t*>(pixels), pitch / 4, nullptr);
    SDL_UnlockTexture(picture_);
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  } else {
    // No drawing into textures: the whole factors are done here.
    source_.resize(static_cast<std::size_t>(width) * height);
    render(m, textureLayout_, source_.data(), width, nullptr);
    if (scaler_.sourceWidth() != width || scaler_.sourceHeight() != height || scaler_.outputWidth() != enlargedWidth_ ||
        scaler_.outputHeight() != enlargedHeight_)
      scaler_.configure(width, height, enlargedWidth_, enlargedHeight_);
    if (SDL_LockTexture(enlarged_, nullptr, &pixels, &pitch) != 0) return;
    scaler_.scale(source_.data(), nullptr, static_cast<std::uint32_t*>(pixels), pitch, nullptr);
    SDL_UnlockTexture(enlarged_);
  }
  remember(m);
  // A graphics processor's back buffer is undefined after each present.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, enlarged_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  ++shown_;
}

void WindowPicture::showOnSurface(const Machine& m, int width, int height) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return;
  bool whole = !valid_ || surface != surface_;
  surface_ = surface;
  SDL_Rect dst = PictureRect(surface->w, surface->h);
  if (dst.w <= 0 || dst.h <= 0) return;
  Layout layout;
  const bool direct = LayoutOf(surface->format, &layout);
  if (!direct) {
    // A surface of 16 or 24 bits a pixel: scaled in 32 bits, then converted.
    if (!staging_ || staging_->w != dst.w || staging_->h != dst.h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!staging_) return;
      whole = true;
    }
    layout = Layout{};
  }
  if (dst.x != drawn_.x || dst.y != drawn_.y || dst.w != drawn_.w || dst.h != drawn_.h) whole = true;
  if (scaler_.sourceWidth() != width || scaler_.sourceHeight() != height || scaler_.outputWidth() != dst.w ||
      scaler_.outputHeight() != dst.h) {
    scaler_.configure(width, height, dst.w, dst.h);
    whole = true;
  }

  // Only the rows that differ from the picture the window holds are
  // converted, scaled and sent.
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (source_.size() != pixels) {
    source_.assign(pixels, 0);
    whole = true;
  }
  std::array<std::uint8_t, 768> dac;
  PackDac(m.vga, dac);
  if (m.vga.mode() != mode_ || dac != dac_) whole = true;
  changedRows_.assign(static_cast<std::size_t>(height), true);
  if (m.vga.mode() == Vga::kModeGraphics) {
    // Mode 13h: its bytes against the copy of what the window shows.
    if (!whole && graphics_.size() == Vga::kGraphicsBytes)
      for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * Vga::kWidth;
        changedRows_[static_cast<std::size_t>(y)] =
            std::memcmp(m.vga.graphics() + at, &graphics_[at], Vga::kWidth) != 0;
      }
    render(m, layout, source_.data(), width, &changedRows_);
  } else {
    scratch_.resize(pixels);
    render(m, layout, scratch_.data(), width, nullptr);
    if (!whole)
      for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * width;
        changedRows_[static_cast<std::size_t>(y)] =
            std::memcmp(&scratch_[at], &source_[at], static_cast<std::size_t>(width) * sizeof(std::uint32_t)) != 0;
      }
    source_.swap(scratch_);
  }

  spans_.clear();
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(dst.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(dst.x) * 4;
    scaler_.scale(source_.data(), whole ? nullptr : &changedRows_, reinterpret_cast<std::uint32_t*>(origin),
                  surface->pitch, &spans_);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    scaler_.scale(source_.data(), whole ? nullptr : &changedRows_, static_cast<std::uint32_t*>(staging_->pixels),
                  staging_->pitch, &spans_);
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    for (const auto& [first, count] : spans_) {
      SDL_Rect from{0, first, dst.w, count}, to{dst.x, dst.y + first, dst.w, count};
      SDL_BlitSurface(staging_, &from, surface, &to);
    }
  }
  drawn_ = dst;
  remember(m);

  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!spans_.empty()) {
    rects_.clear();
    for (const auto& [first, count] : spans_) rects_.push_back({dst.x, dst.y + first, dst.w, count});
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  ++shown_;
}

bool WindowPicture::changed(const Machine& m) const {
  const Vga& vga = m.vga;
  if (!valid_ || vga.mode() != mode_) return true;
  std::array<std::uint8_t, 768> dac;
  PackDac(vga, dac);
  if (dac != dac_) return true;
  switch (vga.mode()) {
    case Vga::kModeGraphics: return !Same(graphics_, vga.graphics(), Vga::kGraphicsBytes);
    case Vga::kModeVga16:
      return !Same(vga16_, vga.vga16(), static_cast<std::size_t>(Vga::kVga16Width) * Vga::kVga16Height);
    default: return !Same(text_, vga.text(0), 2 * Vga::kTextColumns * Vga::kTextRows);
  }
}

void WindowPicture::remember(const Machine& m) {
  const Vga& vga = m.vga;
  mode_ = vga.mode();
  PackDac(vga, dac_);
  switch (mode_) {
    case Vga::kModeGraphics: graphics_.assign(vga.graphics(), vga.graphics() + Vga::kGraphicsBytes); break;
    case Vga::kModeVga16:
      vga16_.assign(vga.vga16(), vga.vga16() + static_cast<std::size_t>(Vga::kVga16Width) * Vga::kVga16Height);
      break;
    default: text_.assign(vga.text(0), vga.text(0) + 2 * Vga::kTextColumns * Vga::kTextRows); break;
  }
  valid_ = true;
}

void WindowPicture::setFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect screen;
    coversScreen_ = !WindowManagerRuns(window_) &&
                    SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) == 0;
    if (coversScreen_) {
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    } else {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    if (!coversScreen_) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    coversScreen_ = false;
  }
  fullscreen_ = on;
  invalidate();
}

std::string WindowPicture::Screenshot(const Machine& m, std::string* error,
                                      const std::function<bool(const std::string& path)>& kept) {
  const std::string name = WriteNumberedScreenshot("", m.display.snapshot(), error, kept);
  if (name.empty()) return "";
  std::error_code ec;
  auto absolute = std::filesystem::absolute(name, ec);
  return ec ? name : absolute.string();
}

}  // namespace pc::sdl

#if defined(__SANITIZE_ADDRESS__)
// The system's D-Bus library, which SDL's video start-up uses, keeps a
// buffer for the life of the process that LeakSanitizer would report.
// Here, where the window is, so that whatever opens one has it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
