#pragma once
// Keys from the terminal, for a run without a picture: what is typed on
// standard input goes into the BIOS key buffer, one key a character, as
// the keyboard would give it (Enter for a line end). A terminal is read
// without echo and without waiting for a whole line, and is given back as
// it was when the process ends. The end of the input is a close request.
namespace pc {

class Machine;

class TerminalKeys {
 public:
  TerminalKeys() = default;
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // Takes what has been typed so far, without waiting.
  void poll(Machine& machine);
  // Gives the terminal its own settings back (safe twice).
  void restore();
  bool ended() const { return ended_; }

 private:
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace pc
