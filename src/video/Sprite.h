#pragma once
// A small transparent bitmap that saves the background under it before it
// is drawn and can put it back. The bitmap carries a margin of four pixels
// of the key colour on every side, so a sprite moved by up to four pixels
// between two draws leaves no trail on the display.
#include <cstdint>

class Sprite {
 public:
  // image is a w x h block of bytes, row after row. target is the surface
  // the sprite is drawn on (the graph buffer; null means the display);
  // useBuffer 1 means target is off-screen, so Draw also copies what it
  // drew to the display.
  Sprite(int w, int h, int keyColour, const std::uint8_t* image, std::uint8_t* target, int useBuffer);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // Saves the background and draws the image with its top-left corner at
  // (x, y), clipped to the screen.
  void Draw(int x, int y);
  // Puts the background saved by the last Draw back on target.
  void Restore();

  std::uint8_t* target;
  std::int16_t useBuffer;
  std::int16_t ok = 0;
  std::int16_t width, height;
  std::int16_t keyColour;
  std::uint8_t* pixels = nullptr;
  std::int16_t savedX = -1, savedY = -1;
  std::uint8_t* saveBuffer = nullptr;

 private:
  std::uint8_t* Surface() const;
};
