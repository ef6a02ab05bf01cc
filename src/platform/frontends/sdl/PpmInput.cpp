/*
 * Gives the machine's parallel port its pulses, from captured sound or from stick positions. For
 * sound, SDL's thread appends samples and arrival times under a mutex; poll() on the program's
 * thread takes them out, finds the edges and places each one in machine time. For a gamepad,
 * poll() encodes the positions as a frame and hands the port a train that starts at a given time.
 * Both follow the port's interrupt enable at every poll, and both tell the recorder, if set, what
 * the port was given.
 */
#include "platform/frontends/sdl/PpmInput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "platform/frontends/sdl/SoundLibrary.h"
#include "platform/host/pacing/RealTimePacer.h"
#include "platform/host/script/InputRecorder.h"
#include "platform/machine/Machine.h"

namespace pc::sdl {

namespace {
// Adding half the divisor rounds to the nearest clock instead of down.
Time RoundClocks(std::uint64_t us) { return (us * kPitHz + 500000) / 1000000; }
}  // namespace

// --- audio

PpmAudioInput::~PpmAudioInput() {
  // Closing waits for a running callback, so the mutex and the buffers outlive its last use.
  if (device_) SDL_CloseAudioDevice(device_);
}

bool PpmAudioInput::openDevice() {
  SilenceSoundLibraryErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "No audio input for the transmitter (SDL: %s): --ppm=audio hears nothing.\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kCaptureFrames;
  want.callback = &PpmAudioInput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const char* name = deviceName_.empty() ? nullptr : deviceName_.c_str();
  // Only the rate may differ from what was asked; SDL converts the rest, so the callback can count
  // on mono floats. The rate obtained goes into rate_, on which all sample times depend.
  device_ = SDL_OpenAudioDevice(name, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    if (name)
      std::fprintf(stderr,
                   "No audio input \"%s\" for the transmitter (SDL: %s): --ppm=audio hears nothing; "
                   "--list-devices shows the capture devices.\n",
                   name, SDL_GetError());
    else
      std::fprintf(stderr, "No audio input for the transmitter (SDL: %s): --ppm=audio hears nothing.\n",
                   SDL_GetError());
    return false;
  }
  rate_ = have.freq > 0 ? have.freq : 44100;
  std::fprintf(stderr, "Transmitter: listening on %s at %d Hz.\n", sourceName().c_str(), static_cast<int>(rate_));
  return true;
}

std::string PpmAudioInput::sourceName() const {
  std::string named = deviceName_;
  if (named.empty()) {
    char* name = nullptr;
    SDL_AudioSpec format{};
    if (SDL_GetDefaultAudioInfo(&name, &format, 1) == 0 && name) named = name;
    // SDL allocates the name for the caller, who has to free it.
    SDL_free(name);
  }
  return named.empty() ? "the default audio input" : "the audio input \"" + named + "\"";
}

void PpmAudioInput::Callback(void* self, Uint8* stream, int bytes) {
  auto* in = static_cast<PpmAudioInput*>(self);
  auto samples = reinterpret_cast<const float*>(stream);
  std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
  // The steady clock is the one the pacer follows.
  std::int64_t arrived =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::lock_guard lock(in->mutex_);
  // Bounded: a program that stops polling loses old sound, not memory;
  // the stream then starts afresh.
  if (in->incoming_.size() > 4 * 48000) {
    // The limit is 192000 samples, about 4.4 seconds at 44100 Hz. The count goes back to 0 with
    // the buffers, and restart_ has poll() renew the edge finder, whose positions must count from
    // the same sample 0.
    in->incoming_.clear();
    in->chunks_.clear();
    in->delivered_ = 0;
    in->restart_ = true;
  }
  in->incoming_.insert(in->incoming_.end(), samples, samples + count);
  in->delivered_ += count;
  in->chunks_.push_back({arrived, in->delivered_});
}

void PpmAudioInput::setRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  if (running) {
    // One failure is final: without failed_, every poll would try the device again and print the
    // message again.
    if (!device_ && !failed_ && !openDevice()) failed_ = true;
    if (!device_) return;
    {
      // Sound from before the pause does not join on to what comes next. All is reset before the
      // device runs, so that the buffer, the finder and the estimates agree on sample 0.
      std::lock_guard lock(mutex_);
      incoming_.clear();
      chunks_.clear();
      delivered_ = 0;
    }
    freshStream();
    SDL_PauseAudioDevice(device_, 0);
  } else if (device_) {
    SDL_PauseAudioDevice(device_, 1);
  }
}

void PpmAudioInput::freshStream() {
  finder_ = std::make_unique<PpmEdgeFinder>(rate_);
  placer_.freshStream(rate_);
  starts_.clear();
}

void PpmAudioInput::poll(Machine& m, const RealTimePacer& pacer) {
  setRunning(m.lpt.irqEnabled());
  if (!running_ || !device_) return;
  std::vector<Chunk> chunks;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short, so the capture thread hardly waits; the edge finding is done
    // after it is released.
    work_.swap(incoming_);
    incoming_.clear();
    chunks.swap(chunks_);
    if (restart_) {
      restart_ = false;
      freshStream();
    }
  }
  // Each chunk tells when its last sample had arrived at the latest, and so
  // when sample 0 was taken at the latest.
  for (const Chunk& c : chunks) {
    // At 44100 Hz, a chunk with endSample 44100 that arrived at 5.000 s puts sample 0 at 4.000 s.
    // Had it arrived 10 ms late it would say 4.010 s, which is why the smallest estimate is used
    // below.
    auto span = static_cast<std::int64_t>(static_cast<double>(c.endSample) * 1e9 / rate_);
    starts_.emplace_back(c.arrivedNs, c.arrivedNs - span);
  }
  while (!starts_.empty() && starts_.back().first - starts_.front().first > 500'000'000) starts_.pop_front();
  if (work_.empty() || starts_.empty()) return;
  std::int64_t start = starts_.front().second;
  for (const auto& s : starts_) start = std::min(start, s.second);

  pulses_.clear();
  finder_->feed(work_.data(), work_.size(), pulses_);
  work_.clear();
  for (double position : pulses_) {
    const std::optional<Time> at = placer_.place(position, start, m.now(), pacer);
    // A pulse the placer gives no time for is dropped, for the port and the recorder alike.
    if (!at) continue;
    m.lpt.pulse(*at);
    if (recorder_) recorder_->pulse(m.now(), *at);
  }
}

// --- gamepad

void PpmGamepadSource::stop(Machine& m) {
  // An empty frame ends the train; running_ sees to it that this is sent once and not at every
  // poll.
  if (running_) setTrain(m, {}, m.now());
  running_ = false;
}

void PpmGamepadSource::poll(Machine& m, const std::array<double, kPpmChannels>& positions) {
  if (!m.lpt.irqEnabled()) {
    stop(m);
    return;
  }
  std::vector<int> frame = PpmFrame(positions);
  const Time now = m.now();
  if (!running_) {
    frame_ = frame;
    trainStart_ = now;
    setTrain(m, frame_, trainStart_);
    running_ = true;
    return;
  }
  bool moved = false;
  // The comparison is with the frame now playing, so a flicker of one unit is ignored, while a
  // slow drift adds up until it reaches 2 and counts.
  for (std::size_t i = 0; i < frame.size(); ++i) moved |= std::abs(frame[i] - frame_[i]) >= 2;
  if (!moved) return;
  // Only in the sync gap: after this frame's last pulse, before the next
  // frame's first.
  const std::uint64_t frameUs = m.lpt.frameUs();
  // No frame length means no gap to find, and the division below needs a divisor other than zero.
  if (frameUs == 0) return;
  // With frames of 20000 us and 50000 us elapsed, k is 2: this frame began at 40000 and the next
  // begins at 60000. If the intervals in frame_ add up to 12000, the last pulse is at 52000, so a
  // change waits now but is taken at 53000. One clock is kept free at either end. A change that
  // has to wait is not stored; the next poll encodes the positions afresh.
  const std::uint64_t elapsedUs = MicrosecondsFromClocks(now - trainStart_);
  const std::uint64_t k = elapsedUs / frameUs;
  const Time frameStart = trainStart_ + RoundClocks(k * frameUs);
  const Time next = trainStart_ + RoundClocks((k + 1) * frameUs);
  const auto lastOffset = static_cast<std::uint64_t>(std::accumulate(frame_.begin(), frame_.end(), 0));
  if (now <= frameStart + RoundClocks(lastOffset) + 1 || now + 1 >= next) return;
  frame_ = frame;
  // The new train starts exactly where the old one's next frame was due, so the frame rhythm is
  // unbroken.
  trainStart_ = next;
  setTrain(m, frame_, trainStart_);
}

void PpmGamepadSource::setTrain(Machine& m, std::vector<int> frame, Time from) {
  // The recorder comes first, because the frame is moved away in the next step.
  if (recorder_) recorder_->pulseTrain(m.now(), frame, from);
  m.lpt.setPulseTrain(std::move(frame), from);
}

}  // namespace pc::sdl
