#pragma once
// Says when a program reads the game port and no stick is plugged in: the
// program would otherwise fly on without a word (the simulator on its
// keys). Once, at the first firing of the one-shots that finds no axis;
// once more at the first firing after a stick has been plugged in. Pure
// code: the frontend hands in the port's state and says the lines where
// the pilot sees them.
#include <cstdint>
#include <string>

namespace pc {

class StickWatch {
 public:
  enum class Change { None, Missing, Found };

  // The port now: how often the program has fired its one-shots, and
  // whether any axis is there.
  Change update(std::uint64_t fires, bool present);
  bool missing() const { return missing_; }

  static std::string MissingLine();
  // `stick` names the stick ("the joystick \"X\"").
  static std::string FoundLine(const std::string& stick);

 private:
  std::uint64_t fires_ = 0;
  bool missing_ = false;
};

}  // namespace pc
