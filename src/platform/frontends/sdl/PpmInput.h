#pragma once
// Transmitter pulses into the parallel port, for --ppm=audio and
// --ppm=gamepad. Neither runs unless the program has enabled the port's
// interrupt (control bit 4): the audio input is opened only then.
//
// Audio: the capture callback only copies samples, with the host time of
// their arrival, into a buffer; the program's thread runs the edge finder
// and hands each pulse to the port at the time host/PulsePlacer.h gives it:
// its sample's place in the stream, a lead later, so that every pulse
// reaches the program as its own interrupt.
//
// Gamepad: the stick positions become a PPM train; a new train replaces
// the old one only in the sync gap, between the last pulse of a frame and
// the first of the next, so no frame is ever cut short.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/board/Clock.h"
#include "platform/host/devices/PpmEdgeFinder.h"
#include "platform/host/devices/PpmEncoder.h"
#include "platform/host/devices/PulsePlacer.h"

namespace pc {
class InputRecorder;
class Machine;
class RealTimePacer;
}  // namespace pc

namespace pc::sdl {

class PpmAudioInput {
 public:
  // Samples the capture device hands over at a time: a pulse waits for
  // the last of them before the program can see it.
  static constexpr int kCaptureFrames = 256;

  PpmAudioInput() = default;
  ~PpmAudioInput();
  PpmAudioInput(const PpmAudioInput&) = delete;
  PpmAudioInput& operator=(const PpmAudioInput&) = delete;

  // Called from the frontend's synchronise: opens or pauses the capture
  // device as the port's interrupt is enabled or not, and passes the pulses
  // found so far to the port.
  void poll(Machine& m, const RealTimePacer& pacer);
  // The capture device by its SDL name (--ppm-device); empty: the default.
  void setDevice(std::string name) { deviceName_ = std::move(name); }
  // Notes every pulse handed to the port (--record).
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  // The capture device, for messages: `the audio input "NAME"`.
  std::string sourceName() const;

 private:
  struct Chunk {
    std::int64_t arrivedNs;
    std::uint64_t endSample;  // samples delivered up to the end of this chunk
  };
  static void Callback(void* self, Uint8* stream, int bytes);
  bool openDevice();
  void setRunning(bool running);
  // A new stream of samples: the edge finder and what it knew start over.
  void freshStream();

  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;
  bool running_ = false;
  double rate_ = 44100;
  std::unique_ptr<PpmEdgeFinder> finder_;

  std::mutex mutex_;  // guards the four below, held for a copy only
  std::vector<float> incoming_;
  std::vector<Chunk> chunks_;
  std::uint64_t delivered_ = 0;
  bool restart_ = false;

  std::vector<float> work_;
  std::vector<double> pulses_;
  // Estimates of the host time of sample 0, one per chunk, from the last
  // half second: the smallest is the one least delayed by the system.
  std::deque<std::pair<std::int64_t, std::int64_t>> starts_;  // (arrived, estimate)
  PulsePlacer placer_;
  std::string deviceName_;
  InputRecorder* recorder_ = nullptr;
};

class PpmGamepadSource {
 public:
  // Called from synchronise with the gamepad's current positions.
  void poll(Machine& m, const std::array<double, kPpmChannels>& positions);
  // Notes every train handed to the port (--record).
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  // No gamepad: the pulses stop, rather than play its last positions on.
  void stop(Machine& m);

 private:
  void setTrain(Machine& m, std::vector<int> frame, Time from);
  InputRecorder* recorder_ = nullptr;
  bool running_ = false;
  std::vector<int> frame_;
  Time trainStart_ = 0;
};

}  // namespace pc::sdl
