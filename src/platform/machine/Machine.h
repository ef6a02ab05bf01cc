#pragma once
// The virtual PC: the board with the BIOS and DOS services on it and the
// frontend that serves it. One instance serves the program; tests make a
// fresh one with Machine::reset().
#include "platform/board/Board.h"
#include "platform/dos/Interrupts.h"
#include "platform/services/BgiService.h"
#include "platform/services/BiosService.h"
#include "platform/services/Console.h"
#include "platform/services/DisplayService.h"
#include "platform/services/Frontend.h"
#include "platform/services/MouseService.h"

namespace pc {

class Machine : public Board {
 public:
  Machine();
  ~Machine() override;

  static Machine& get() { return current_ ? *current_ : powerOn(); }
  // Throws the current machine away and powers on a new one (tests).
  static void reset();

 private:
  FrontendSlot frontend_{*this};  // before the services, which keep it

 public:
  // The services, in the order they power on.
  Bios bios;
  Console console;
  MouseService mouse;
  Display display;
  Bgi bgi;  // the graphics library's state

  void setFrontend(Frontend* frontend) { frontend_.set(frontend); }

 protected:
  void synchroniseHost() override { frontend_.synchronise(); }

 private:
  // The first call of get() (or a call after the machine was thrown away).
  static Machine& powerOn();

  static Machine* current_;
};

}  // namespace pc
