#pragma once
// The sound device: one SDL output stream at 44100 Hz, mono, fed by the
// machine's mixer (the OPL2 and the PC speaker) through a bounded queue.
// The mixer runs on the program's thread and pushes into the queue as an
// AudioSink (at each picture, up to its retrace, before the program waits
// for it); when the device asks for more than the queue holds (the program
// waits with the clock standing still, or the host has kept its thread
// from running), the device's thread has the mixer render the rest from
// the chips as they stand (Audio::renderAhead). So the device never runs
// dry while the program goes on (HeldUpWatch.h), and a register write
// leaves for the device with the next buffer the device takes after it,
// or behind what little the queue holds (SampleQueue.h).
#include <SDL2/SDL.h>

#include <string>

#include "platform/board/Audio.h"
#include "platform/host/pacing/HeldUpWatch.h"
#include "platform/host/pacing/SampleQueue.h"

namespace pc {
class Machine;
}

namespace pc::sdl {

class AudioOut : public AudioSink {
 public:
  static constexpr int kDeviceFrames = 512;
  // What the queue keeps at a pop: the buffer the device takes. Anything
  // that stays beyond it only delays the sound.
  static constexpr std::size_t kKeepFrames = kDeviceFrames;
  // The device starts (again) once that much lies in the queue; what the
  // program has not rendered yet the device's thread renders.
  static constexpr std::size_t kStartFrames = kKeepFrames;
  // A delay beyond what the queue keeps longer than this is dropped at
  // once: a sound server that runs dry on its side takes fewer samples
  // than its rate, more than the slow skipping can follow.
  static constexpr std::size_t kJumpFrames = Audio::kSampleRate * 6 / 1000;
  // More is dropped: the device has stalled.
  static constexpr std::size_t kMaxFrames = Audio::kSampleRate * 150 / 1000;

  AudioOut() : queue_(kStartFrames, kMaxFrames, kKeepFrames, kJumpFrames) {}
  ~AudioOut() override;
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the default output device and attaches to the mixer. False, with
  // the reason, when there is no device: the program then runs silent.
  bool open(Machine& m, std::string* error);
  void close();
  bool isOpen() const { return device_ != 0; }

  void write(const std::int16_t* mono, std::size_t frames) override { queue_.push(mono, frames); }
  bool live() const override { return true; }
  const SampleQueue& queue() const { return queue_; }
  // Hears every buffer as it leaves for the device, on the device's thread
  // (a measurement of the latency listens here); it may be set at any time.
  using Listener = void (*)(void* user, const std::int16_t* mono, std::size_t frames);
  void setListener(Listener listener, void* user);

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SampleQueue queue_;
  HeldUpWatch heldUp_;  // the device's thread's own
  SDL_AudioDeviceID device_ = 0;
  Machine* machine_ = nullptr;
  Listener listener_ = nullptr;
  void* listenerUser_ = nullptr;
};

}  // namespace pc::sdl
