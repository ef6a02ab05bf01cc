#pragma once
// The window: one 4:3 picture of what the display shows. Mode 13h goes
// through the DAC's 256 colours into an ARGB8888 streaming texture (SDL has
// no palettised textures); text mode (8 x 16 font, 640 x 400) and mode 12h
// (640 x 480) come from the display's own picture. Each is stretched to 4:3,
// as a monitor shows the non-square pixels, letterboxed when the window or
// the screen has another shape.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace pc::sdl {

class Video {
 public:
  static constexpr int kDefaultScale = 3;  // 960 x 720

  Video() = default;
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Opens the window at 320 * scale x 240 * scale (scale 0: the default).
  bool open(const char* title, int scale, bool fullscreen, std::string* error);
  SDL_Window* window() const { return window_; }
  std::uint32_t windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

  // True when the display shows something other than the window does.
  bool changed(const Machine& m) const;
  // Draws what the display shows now and puts it in the window.
  void show(const Machine& m);
  // The next show() draws even an unchanged picture (the window was
  // exposed or resized).
  void invalidate() { valid_ = false; }
  void toggleFullscreen();
  std::uint64_t framesShown() const { return shown_; }

  // Writes what the display shows as a PNG in the current directory, under
  // the first free name skyrig-shotNNNN.png. Returns the path, or "" with
  // the reason in `error`.
  static std::string Screenshot(const Machine& m, std::string* error);

 private:
  bool ensureTexture(int width, int height, std::string* error);
  void remember(const Machine& m);
  // The picture in ARGB8888 at its own resolution, into source_.
  void render(const Machine& m);
  // Copies source_ into the locked texture, scaled to its size (nearest
  // pixel, repeated rows copied whole).
  void scaleInto(std::uint32_t* pixels, int pitch, int width, int height) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  // Without a graphics processor the picture is scaled here, once, rather
  // than by SDL's general stretch.
  bool scaleHere_ = false;
  std::vector<std::uint32_t> source_;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  std::uint64_t shown_ = 0;

  // What the window shows, to tell a changed display from an unchanged one.
  bool valid_ = false;
  int mode_ = -1;
  std::vector<std::uint8_t> graphics_, text_, planar_;
  std::array<std::uint8_t, 768> dac_{};
};

}  // namespace pc::sdl
