#include "platform/frontends/sdl/AudioOut.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/machine/Machine.h"

namespace pc::sdl {

AudioOut::~AudioOut() { close(); }

bool AudioOut::open(Machine& m, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(Audio::kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceFrames;
  want.callback = &AudioOut::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device takes, so the callback always sees
  // 44100 Hz mono 16-bit.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  machine_ = &m;
  m.audio.attach(this);
  // This thread makes the pictures and the sound between its waits; on a
  // busy host it should have the processor back soon after each one. SDL
  // raises its own device thread the same way. A host that allows neither
  // (no privilege, no RealtimeKit) leaves it as it was.
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to finish
  if (machine_) machine_->audio.detach(this);
  if (const std::uint64_t n = queue_.underruns())
    std::fprintf(stderr, "Sound: the device ran dry %llu times (the host was too busy to keep up).\n",
                 static_cast<unsigned long long>(n));
  device_ = 0;
  machine_ = nullptr;
}

void AudioOut::setListener(Listener listener, void* user) {
  if (device_ != 0) SDL_LockAudioDevice(device_);  // not while the callback runs
  listener_ = listener;
  listenerUser_ = user;
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOut::Callback(void* self, Uint8* stream, int bytes) {
  auto* out = static_cast<AudioOut*>(self);
  auto* mono = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
  // What the program has not yet rendered is rendered here, from the chips
  // as they stand, while the program goes on; it reaches this queue through
  // write().
  const std::size_t wanted = std::max(frames, kStartFrames);
  const std::size_t held = out->queue_.size();
  const auto hostNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (out->heldUp_.goingOn(out->machine_->audio.renderedFrames(), hostNs) && held < wanted)
    out->machine_->audio.renderAhead(wanted - held);
  out->queue_.pop(mono, frames);
  if (out->listener_) out->listener_(out->listenerUser_, mono, frames);
}

}  // namespace pc::sdl
