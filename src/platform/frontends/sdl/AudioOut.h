#pragma once
// The sound device: one SDL output stream at 44100 Hz, mono, fed by the
// machine's mixer (the OPL2 and the PC speaker) through a bounded queue.
// The mixer runs on the program's thread and pushes into the queue as an
// AudioSink (at each picture, up to its retrace, before the program waits
// for it); the device's callback only copies out of it. The queue keeps
// what the device takes at a time and 6 ms more in reserve (more on a busy
// host), and no more (SampleQueue.h). A register write leaves for the
// device some 20 to 30 ms later: besides the reserve, the queue must last
// through the frontend's late start, where the clock, and so the mixer,
// stands still for most of a frame.
#include <SDL2/SDL.h>

#include <string>

#include "platform/board/Audio.h"
#include "platform/host/SampleQueue.h"

namespace pc {
class Machine;
}

namespace pc::sdl {

class AudioOut : public AudioSink {
 public:
  static constexpr int kDeviceFrames = 512;
  // What the queue keeps at a pop: the device's buffer and a reserve for a
  // program thread that is late (a busy host).
  static constexpr std::size_t kKeepFrames = kDeviceFrames + Audio::kSampleRate * 6 / 1000;
  // The device starts (again) once that much lies in the queue.
  static constexpr std::size_t kStartFrames = kKeepFrames;
  // A delay beyond the reserve longer than this is dropped at once: a
  // sound server that runs dry on its side takes fewer samples than its
  // rate, more than the slow skipping can follow.
  static constexpr std::size_t kJumpFrames = Audio::kSampleRate * 6 / 1000;
  // More is dropped: the device has stalled.
  static constexpr std::size_t kMaxFrames = Audio::kSampleRate * 150 / 1000;

  // On a busy host the reserve grows after underruns up to 36 ms, in steps
  // of 6 ms, and gives a step back after half a minute without one: a
  // sound server held up there asks for several buffers at once when it
  // goes on, and the queue must hold them.
  static constexpr std::size_t kMostKeepFrames = kDeviceFrames + Audio::kSampleRate * 36 / 1000;
  static constexpr std::size_t kKeepStepFrames = Audio::kSampleRate * 6 / 1000;
  static constexpr std::size_t kCalmPops = Audio::kSampleRate * 30 / kDeviceFrames;

  AudioOut() : queue_(kStartFrames, kMaxFrames, kKeepFrames, kJumpFrames) {
    queue_.adaptReserve(kMostKeepFrames, kKeepStepFrames, kCalmPops);
  }
  ~AudioOut() override;
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // Opens the default output device and attaches to the mixer. False, with
  // the reason, when there is no device: the program then runs silent.
  bool open(Machine& m, std::string* error);
  void close();
  bool isOpen() const { return device_ != 0; }

  void write(const std::int16_t* mono, std::size_t frames) override { queue_.push(mono, frames); }
  const SampleQueue& queue() const { return queue_; }
  // Hears every buffer as it leaves for the device, on the device's thread
  // (a measurement of the latency listens here); set it before the device
  // plays, or while it is paused.
  using Listener = void (*)(void* user, const std::int16_t* mono, std::size_t frames);
  void setListener(Listener listener, void* user) {
    listener_ = listener;
    listenerUser_ = user;
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SampleQueue queue_;
  SDL_AudioDeviceID device_ = 0;
  Machine* machine_ = nullptr;
  Listener listener_ = nullptr;
  void* listenerUser_ = nullptr;
};

}  // namespace pc::sdl
