#include "platform/host/capture/MovieOut.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/machine/Machine.h"

namespace pc {

namespace {
std::int64_t HostNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
constexpr std::int64_t kProgressIntervalNs = 250'000'000;

// A live flight comes first: the thread that calls this, and the threads it
// starts from now on (the encoders' own), yield the processor to it.
void YieldToTheFlight() {
  const id_t self = static_cast<id_t>(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, self);
  if (errno == 0) ::setpriority(PRIO_PROCESS, self, std::min(nice + 10, 19));
}

bool SamePicture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}
}  // namespace

MovieOut::~MovieOut() {
  stopThreads();
  if (eventPending_) machine_.clock.cancel(event_);
}

void MovieOut::stopThreads() {
  if (!preparing_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  toPrepare_.notify_one();
  preparing_.join();
  writing_.join();
}

bool MovieOut::open(const std::string& path, const Settings& settings, std::string* error) {
  settings_ = settings;
  bool opened = false;
  if (settings.live) {
    // The encoders start their threads as they open: opened on a thread
    // that yields, so do they.
    std::thread([&] {
      YieldToTheFlight();
      opened = encoder_.open(path, settings.kind, settings.size, settings.threads, error);
    }).join();
  } else {
    opened = encoder_.open(path, settings.kind, settings.size, settings.threads, error);
  }
  if (!opened) return false;
  preparing_ = std::thread([this] {
    if (settings_.live) YieldToTheFlight();
    prepareFrames();
  });
  writing_ = std::thread([this] {
    if (settings_.live) YieldToTheFlight();
    writeFrames();
  });
  return true;
}

void MovieOut::start() {
  if (started_ || !preparing_.joinable()) return;
  started_ = true;
  startedAt_ = machine_.now();
  hostStartNs_ = lastShownNs_ = HostNs();
  take();
  retrace(machine_.now());
}

void MovieOut::retrace(Time after) {
  const Time at = machine_.vga.nextRetraceStart(after);
  eventPending_ = true;
  event_ = machine_.clock.schedule(at, [this, at] {
    eventPending_ = false;
    take();
    retrace(at);
  });
}

void MovieOut::take() {
  ++taken_;
  queueSound();
  Picture picture = machine_.display.snapshot();
  const bool same = haveLast_ && SamePicture(picture, last_);
  bool queued = false;  // the picture itself goes to be encoded, not a repeat
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!same && picturesQueued_ >= kPicturesQueued) {
      if (settings_.live)
        ++late_;  // the encoder is behind: the frame before stands in, the flight goes on
      else
        room_.wait(lock, [this] { return picturesQueued_ <= kPicturesQueued / 2; });
    }
    Item item;
    if (!same && picturesQueued_ < kPicturesQueued) {
      item.picture = picture;
      ++picturesQueued_;
      queued = true;
    } else {
      item.kind = Item::Kind::Repeat;
    }
    queue_.push_back(std::move(item));
  }
  toPrepare_.notify_one();
  if (queued) {
    last_ = std::move(picture);
    haveLast_ = true;
  }
  if (settings_.progress) showProgress(false);
}

void MovieOut::write(const std::int16_t* mono, std::size_t frames) {
  if (!started_) return;
  sound_.insert(sound_.end(), mono, mono + frames);
}

void MovieOut::queueSound() {
  if (sound_.empty()) return;
  Item item;
  item.kind = Item::Kind::Sound;
  item.sound.swap(sound_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(item));
  }
  toPrepare_.notify_one();
}

void MovieOut::prepareFrames() {
  MovieFramer framer(settings_.size.width, settings_.size.height);
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      toPrepare_.wait(lock, [this] { return !queue_.empty() || ending_; });
      if (queue_.empty()) {
        prepared_ = true;
        break;
      }
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    if (item.kind == Item::Kind::Picture) {
      item.prepared = encoder_.prepare(framer.frame(item.picture).data());
      item.picture = Picture{};
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready_.push_back(std::move(item));
    }
    toWrite_.notify_one();
  }
  toWrite_.notify_one();
}

void MovieOut::writeFrames() {
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      toWrite_.wait(lock, [this] { return !ready_.empty() || prepared_; });
      if (ready_.empty()) return;
      item = std::move(ready_.front());
      ready_.pop_front();
    }
    switch (item.kind) {
      case Item::Kind::Picture: encoder_.writeFrame(std::move(item.prepared)); break;
      case Item::Kind::Repeat: encoder_.repeatFrame(); break;
      case Item::Kind::Sound: encoder_.writeSamples(item.sound.data(), item.sound.size()); break;
    }
    bool room = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (item.kind == Item::Kind::Picture) room = --picturesQueued_ == kPicturesQueued / 2;
      if (item.kind != Item::Kind::Sound) ++encoded_;
    }
    if (room) room_.notify_one();
  }
}

void MovieOut::showProgress(bool last) {
  const std::int64_t host = HostNs();
  if (!last && host - lastShownNs_ < kProgressIntervalNs) return;
  lastShownNs_ = host;
  std::uint64_t encoded;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encoded = encoded_;
  }
  // Against the script, the run's moment counts up to the script's last
  // event and stays there while the program ends its own way after it.
  const Time end = settings_.scriptEnd;
  const Time now = machine_.now();
  const double reached = static_cast<double>(end > 0 ? std::min(now, end) : now) / static_cast<double>(kPitHz);
  const double flown = static_cast<double>(now - startedAt_) / static_cast<double>(kPitHz);
  const double hostSeconds = static_cast<double>(host - hostStartNs_) / 1e9;
  char of[48] = "";
  if (end > 0) std::snprintf(of, sizeof of, " of %.1f", static_cast<double>(end) / static_cast<double>(kPitHz));
  // The speed once there is enough of the run to measure it, and in the
  // last word however short the run was.
  char speed[48] = "";
  if (hostSeconds > 0.05 || (last && hostSeconds > 0))
    std::snprintf(speed, sizeof speed, ", %.1f times real time", flown / hostSeconds);
  std::fprintf(stderr, "\rvideo-out: %.1f%s s, %llu frames written%s\x1b[K%s", reached, of,
               static_cast<unsigned long long>(encoded), speed, last ? "\n" : "");
  std::fflush(stderr);
}

bool MovieOut::finish(std::string* error) {
  if (eventPending_) {
    machine_.clock.cancel(event_);
    eventPending_ = false;
  }
  queueSound();
  stopThreads();
  // The last word, however short the run: where it ended, at what speed.
  if (settings_.progress) showProgress(true);
  return encoder_.finish(error);
}

}  // namespace pc
