// Reads back a video file the programs wrote, through FFmpeg's own
// decoders: every frame as 8-bit RGB, the sound as 16-bit samples, and
// what the file says of itself. Only in a build with the video writer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/DisplayService.h"

namespace support {

struct DecodedVideo {
  std::string error;  // empty when the file could be opened and read through
  int decodeErrors = 0;
  std::string container;  // the demuxer's name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm")
  std::string videoCodec, audioCodec;
  int width = 0, height = 0;
  int rateNumerator = 0, rateDenominator = 1;  // the video stream's frame rate
  std::uint64_t frames = 0;
  double videoSeconds = 0;  // from the first frame's start to the last one's end
  double pictureStart = 0;  // the first frame's start, in seconds
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // the first channel
  // What FFmpeg's libraries said while reading and decoding it, warnings
  // and errors, one a line; and a packet whose decoding time is not after
  // the one before it in its stream, which a program that copies or
  // converts the file would be warned of.
  std::vector<std::string> warnings;
  // How far, at most, the sound read so far trailed the picture read so
  // far, in seconds of the streams' time: about a frame when the file
  // keeps its sound beside its pictures, the whole run when the sound
  // comes after them.
  double soundBehind = 0;
};

// `frame` (may be empty) is called with each frame's number (its start
// time in frames of the stream's rate, rounded) and its pixels (RGB,
// width * height * 3 bytes).
using FrameVisitor = std::function<void(std::uint64_t index, const std::vector<std::uint8_t>& rgb)>;
DecodedVideo DecodeVideo(const std::string& path, const FrameVisitor& frame = {});

// The number of the video frame that shows what the display memory held
// at `ms` of a run: a headless program draws its picture at once and waits
// for the retrace, which shows it from the next frame of scan-out on.
std::uint64_t FrameShowing(double ms);
// The frames of a run whose sound is `samples` long at 44100 Hz: the first,
// then one a retrace up to the run's end.
std::uint64_t FramesOfRun(std::size_t samples);
// A picture of the display (a screenshot) as a video frame of that size
// shows it, as RGB.
std::vector<std::uint8_t> AsFrame(const pc::Picture& picture, int width, int height);

// The peak signal-to-noise ratio of two RGB pictures of one size, in dB
// (infinity when they are equal).
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// The same of their brightness alone (BT.709's luma): what a video of
// 4:2:0 colour keeps at full resolution, where blocking and blur show.
double LumaPsnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace support
