#pragma once
// What the virtual PC asks of the host: a window and speakers (SDL), or
// files and a script (headless). The services and the machine call these;
// the frontends (frontends/) implement them; system code never sees them.

namespace pc {

class Machine;

class Frontend {
 public:
  virtual ~Frontend() = default;
  // True when the clock follows the host's steady clock.
  virtual bool realTime() const { return false; }
  // Virtual time has moved on: pump host input and, in real time, sleep
  // while the virtual clock runs ahead of the host (or catch up, capped,
  // when it lags). Called at least once per millisecond of virtual time.
  virtual void synchronise(Machine&) {}
  // A complete picture is in display memory; called at the retrace.
  virtual void present(Machine&) {}
  // The program polls without showing anything new (kbhit, a wait loop).
  virtual void idle(Machine&) {}
  // There is a picture to show the display on (a window, or the screenshots
  // of a headless run). A frontend without one takes its keys from the
  // terminal; a program asking for graphics finds no adapter.
  virtual bool hasPicture() { return true; }
};

// The frontend in use, as the services reach it: each call hands the
// frontend the machine it serves. Without one set, a frontend that does
// nothing stands in.
class FrontendSlot {
 public:
  explicit FrontendSlot(Machine& machine) : machine_(machine) {}
  FrontendSlot(const FrontendSlot&) = delete;
  FrontendSlot& operator=(const FrontendSlot&) = delete;

  void set(Frontend* frontend) { frontend_ = frontend ? frontend : &none_; }

  void synchronise() { frontend_->synchronise(machine_); }
  void present() { frontend_->present(machine_); }
  void idle() { frontend_->idle(machine_); }
  bool hasPicture() { return frontend_->hasPicture(); }

 private:
  Machine& machine_;
  Frontend none_;
  Frontend* frontend_ = &none_;
};

}  // namespace pc
