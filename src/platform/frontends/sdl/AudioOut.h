#pragma once
// The sound device: one SDL output stream at 44100 Hz, mono, fed by the
// machine's mixer (the OPL2 and the PC speaker) through a bounded queue.
// The mixer runs on the program's thread and pushes into the queue as an
// AudioSink; the device's callback only copies out of it. The queue starts
// the device at 15 ms and never holds more than 36 ms, so a register write
// is heard within about 50 ms with the device's own 512-sample buffer.
#include <SDL2/SDL.h>

#include <string>

#include "platform/frontends/sdl/SampleQueue.h"
#include "platform/machine/Audio.h"

namespace pc {
class Machine;
}

namespace pc::sdl {

class AudioOut : public AudioSink {
 public:
  static constexpr std::size_t kStartFrames = Audio::kSampleRate * 15 / 1000;
  static constexpr std::size_t kMaxFrames = Audio::kSampleRate * 36 / 1000;
  static constexpr int kDeviceFrames = 512;
  // The longest a sample waits between the mixer and the loudspeaker.
  static_assert((kMaxFrames + kDeviceFrames) * 1000 / Audio::kSampleRate <= 50,
                "a register write must be heard within 50 ms");

  AudioOut() : queue_(kStartFrames, kMaxFrames) {}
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

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SampleQueue queue_;
  SDL_AudioDeviceID device_ = 0;
  Machine* machine_ = nullptr;
};

}  // namespace pc::sdl
