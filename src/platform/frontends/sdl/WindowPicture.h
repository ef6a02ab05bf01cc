#pragma once
// The window's picture: one 4:3 picture of what the display shows, in the
// colours the screenshots and the video have (DrawPicture of
// DisplayPicture.h, in the window's own pixel format: SDL has no
// palettised textures). It is stretched to 4:3, as a monitor shows the
// non-square pixels, letterboxed when the window or the screen has another
// shape, and scaled evenly (see AreaScaler.h), so that every row of the
// picture is as high as every other at any size.
//
// Two ways to the screen, one conversion of the picture per frame in each:
// - with a graphics processor, the picture goes at its own resolution into
//   a streaming texture in the renderer's own format; the processor
//   enlarges it by the largest whole factor that fits into a target
//   texture and from there bilinearly into the window (sharp bilinear);
// - without one (a virtual X server, or OpenGL drawn by the CPU), there is
//   no renderer: the picture is scaled by area straight into the window's
//   surface, in the surface's format, and only the rows that changed are
//   drawn and sent to the screen.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/capture/AreaScaler.h"

namespace pc {
class Machine;
}

namespace pc::sdl {

class WindowPicture {
 public:
  static constexpr int kDefaultScale = 3;  // 960 x 720

  WindowPicture() = default;
  ~WindowPicture();
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // Opens the window at 320 * scale x 240 * scale (scale 0: the default).
  bool open(const char* title, int scale, bool fullscreen, std::string* error);
  SDL_Window* window() const { return window_; }
  std::uint32_t windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  // True when a graphics processor scales the picture.
  bool accelerated() const { return renderer_ != nullptr; }

  // True when the display shows something other than the window does.
  bool changed(const Machine& m) const;
  // Draws what the display shows now and puts it in the window.
  void show(const Machine& m);
  // The next show() draws even an unchanged picture (the window was
  // exposed or resized).
  void invalidate() { valid_ = false; }
  // Full screen on the desktop's resolution and back. With a window
  // manager, SDL's full screen; on a bare X server, where nobody would
  // act on that request, the window itself covers the screen. Back, the
  // window takes its size and place again exactly.
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  std::uint64_t framesShown() const { return shown_; }

  // Writes what the display shows as a new PNG in the current directory,
  // under the first name skyrig-shotNNNN.png that nothing holds. Returns
  // the path, or "" with the reason in `error`.
  static std::string Screenshot(const Machine& m, std::string* error,
                                const std::function<bool(const std::string& path)>& kept = {});

 private:
  // A 32-bit pixel layout of 8-bit channels: where red, green and blue go,
  // and the bits always set.
  struct Layout {
    int red = 16, green = 8, blue = 0;
    std::uint32_t opaque = 0xFF000000u;
  };
  static bool LayoutOf(const SDL_PixelFormat* format, Layout* layout);

  // The picture at its own resolution in `layout`, into `out` (rows
  // `pitch` pixels apart); only the `rows` flagged, if given.
  void render(const Machine& m, const Layout& layout, std::uint32_t* out, int pitch, const std::vector<bool>* rows);
  void remember(const Machine& m);
  // The 4:3 rectangle the picture takes in an output of w x h.
  static SDL_Rect PictureRect(int w, int h);

  void showAccelerated(const Machine& m, int width, int height);
  void showOnSurface(const Machine& m, int width, int height);
  bool ensureTextures(int width, int height, const SDL_Rect& dst);

  SDL_Window* window_ = nullptr;
  std::uint64_t shown_ = 0;
  bool fullscreen_ = false;
  bool coversScreen_ = false;  // full screen by the window's own size (no window manager)
  SDL_Rect windowed_{};        // where the window was before full screen

  // With a graphics processor.
  SDL_Renderer* renderer_ = nullptr;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  Layout textureLayout_;
  bool targets_ = false;  // the renderer draws into textures
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* enlarged_ = nullptr;  // the picture by the whole factors
  int pictureWidth_ = 0, pictureHeight_ = 0, enlargedWidth_ = 0, enlargedHeight_ = 0;

  // Without one: the window's surface.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;  // for a surface of another kind of pixel
  SDL_Rect drawn_{};                // where the picture went last time
  AreaScaler scaler_;
  std::vector<std::uint32_t> source_, scratch_;  // the picture as the window holds it
  std::vector<bool> changedRows_;
  std::vector<AreaScaler::RowSpan> spans_;
  std::vector<SDL_Rect> rects_;

  // What the window shows, to tell a changed display from an unchanged one.
  bool valid_ = false;
  int mode_ = -1;
  std::vector<std::uint8_t> graphics_, text_, vga16_;
  std::array<std::uint8_t, 768> dac_{};
};

}  // namespace pc::sdl
