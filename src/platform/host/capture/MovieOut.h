#pragma once
// --video-out: the run as a video. At every retrace of the display the
// picture it then holds becomes a frame (MovieFramer: scaled as the window
// scales it), and everything the mixer plays becomes the sound; threads of
// its own scale and encode (MovieEncoder), so the machine only copies.
//
// Frame k of the video is what the display shows from the start of its
// k-th frame of scan-out: the picture its memory held at the retrace
// before (frame 0: the memory at the start), so picture and sound keep the
// machine's own time. A picture the same as the one before is sent as a
// repeat, without a copy.
//
// Two threads of its own do the work: one scales each picture into a frame
// and converts it for the encoder, the other encodes, frame by frame behind
// it, with the encoders' own threads.
//
// Headless the machine waits whenever kPicturesQueued pictures are still
// to be encoded, until half of them are: nothing is lost and the run stays
// the same. Live (a
// window, or the host's clock) the machine never waits, and the threads
// that encode yield the processor to it: a picture that finds the queue
// full is counted late and the frame before stands in for it, so the video
// keeps its length and the sound, which is never dropped, stays in step.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/board/Audio.h"
#include "platform/board/Clock.h"
#include "platform/host/capture/MovieEncoder.h"
#include "platform/host/capture/MovieFrame.h"
#include "platform/services/DisplayService.h"

namespace pc {

class Machine;

class MovieOut : public AudioSink {
 public:
  // About a quarter of a second: enough for a live run's encoder to take a
  // slow frame (its start, a key frame) in its stride.
  static constexpr std::size_t kPicturesQueued = 16;

  struct Settings {
    MovieKind kind = MovieKind::Mp4;
    MovieSize size;
    bool live = false;      // the machine must never wait for the encoder
    bool progress = false;  // show the progress on standard error
    Time scriptEnd = 0;     // the input script's last event, for the progress (0: none)
    int threads = 0;        // for the encoders; 0: as many as there are cores
  };

  explicit MovieOut(Machine& machine) : machine_(machine) {}
  ~MovieOut() override;
  MovieOut(const MovieOut&) = delete;
  MovieOut& operator=(const MovieOut&) = delete;

  // Makes the file's temporary file and the encoders; false, with the
  // reason in `error`.
  bool open(const std::string& path, const Settings& settings, std::string* error);
  // Takes the first frame now and one at every retrace from here on, and
  // the sound from now (attach it to the mixer at the same moment).
  void start();
  void write(const std::int16_t* mono, std::size_t frames) override;
  // Stops taking frames, encodes what is queued and completes the file;
  // false, with the reason in `error`, when it could not be written (the
  // name then keeps what it held). Detach it from the mixer first.
  bool finish(std::string* error);

  std::uint64_t framesTaken() const { return taken_; }
  std::uint64_t lateFrames() const { return late_; }

 private:
  struct Item {
    enum class Kind { Picture, Repeat, Sound } kind = Kind::Picture;
    Picture picture;
    Prepared prepared;  // the picture made a frame, ready for the encoder
    std::vector<std::int16_t> sound;
  };

  void retrace(Time at);
  void take();
  void queueSound();
  void stopThreads();
  void prepareFrames();
  void writeFrames();
  void showProgress(bool last);

  Machine& machine_;
  Settings settings_;
  MovieEncoder encoder_;
  bool started_ = false;
  Clock::EventId event_ = 0;
  bool eventPending_ = false;
  Picture last_;  // the last picture queued
  bool haveLast_ = false;
  std::vector<std::int16_t> sound_;  // samples not yet queued
  std::uint64_t taken_ = 0;
  std::uint64_t late_ = 0;
  // Progress.
  Time startedAt_ = 0;
  std::int64_t hostStartNs_ = 0;
  std::int64_t lastShownNs_ = 0;

  std::mutex mutex_;
  std::condition_variable toPrepare_;  // queue_ has an item, or the end came
  std::condition_variable toWrite_;    // ready_ has an item, or everything was passed on
  std::condition_variable room_;       // a headless run may go on: half the pictures are written
  std::deque<Item> queue_;             // for the preparing thread
  std::deque<Item> ready_;             // for the writing thread, in the same order
  std::size_t picturesQueued_ = 0;     // pictures taken and not yet written
  std::uint64_t encoded_ = 0;          // frames sent to the encoder
  bool ending_ = false;                // nothing more comes
  bool prepared_ = false;              // the preparing thread has passed everything on
  std::thread preparing_, writing_;
};

}  // namespace pc
