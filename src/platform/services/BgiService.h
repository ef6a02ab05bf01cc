#pragma once
// The state behind the graphics library of platform/dos/Bgi.h: whether the
// graphics mode is on, the drawing colour, the last result and the mode to
// go back to.
namespace pc {

class Bios;
class Board;
class FrontendSlot;

class Bgi {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  Bgi(Board& board, Bios& bios, FrontendSlot& frontend) : board_(board), bios_(bios), frontend_(frontend) {}
  Bgi(const Bgi&) = delete;
  Bgi& operator=(const Bgi&) = delete;

  void init(int* driver, int* mode);
  int takeResult();
  void setColour(int colour);
  int colour() const { return colour_; }
  void rectangle(int left, int top, int right, int bottom);
  void putPixel(int x, int y, int colour);
  void close();
  bool active() const { return active_; }

  static const char* ErrorMessage(int code);

 private:
  // False (and grNoInitGraph left) when the graphics mode is off.
  bool ready();
  void plot(int x, int y, int colour);

  Board& board_;
  Bios& bios_;
  FrontendSlot& frontend_;
  bool active_ = false;
  int colour_ = 15;
  int result_ = 0;
  int previousMode_ = 3;
};

}  // namespace pc
