#pragma once
// The mouse driver behind interrupt 33h: motion counters, the button count
// and whether a program has reset it (the SDL frontend captures the pointer
// only then).
namespace pc {
class Board;

class MouseService {
 public:
  static constexpr int kButtons = 2;

  explicit MouseService(Board& board) : board_(board) {}
  MouseService(const MouseService&) = delete;
  MouseService& operator=(const MouseService&) = delete;

  // Installs the driver (vector 33h) at power-on.
  void powerOn();
  // Takes the driver out (vector 33h null) or puts it back.
  void setInstalled(bool installed);
  bool installed() const;

  // Function 00h: counters cleared; returns the button count.
  int reset();
  bool wasReset() const { return reset_; }
  // True once a program has read the motion counters since the reset: only
  // then is the pointer worth taking from the desktop.
  bool motionRead() const { return reset_ && motionRead_; }
  // Function 0Bh.
  void readMotion(int* dx, int* dy);

  // The input side: the pointer moved by (dx, dy) mickeys.
  void move(int dx, int dy);

  // The handler that stands for the driver's code on vector 33h.
  static void Entry();

 private:
  Board& board_;
  long dx_ = 0;
  long dy_ = 0;
  bool reset_ = false;
  bool motionRead_ = false;
};
}  // namespace pc
