/*
 * Decodes a movie file to RGB frames and 16-bit sound through FFmpeg, and supplies the frame
 * numbers, reference pictures and PSNR figures to compare it with. DecodeVideo opens the file and
 * a decoder for each of its two streams, then reads packets in file order; each goes to its
 * decoder, and the frames that come out update one shared result or reach the visitor. FFmpeg's
 * log is process-wide, so it is redirected through a global pointer for the length of one call,
 * and two decodings must not overlap.
 */
#include "support/MovieDecode.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>

#include "platform/board/Clock.h"
#include "platform/board/Vga.h"
#include "platform/host/capture/MovieFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace support {

namespace {

// Owns all that FFmpeg allocates for one decoding. The release calls accept null, so DecodeVideo
// can return at any step and only what was made is freed. The format context goes last, since the
// streams belong to it.
struct Decoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* toRgb = nullptr;
  SwrContext* toS16 = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Decoder() {
    sws_freeContext(toRgb);
    swr_free(&toS16);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }
};

// Gives an opened decoder that the caller must free, or null when there is no codec or a step
// fails; a half-made context is freed here.
AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  // The packets' time base, as a player gives it: a decoder that drops
  // samples (Opus's delay) moves its frames' times by what it dropped.
  if (c) c->pkt_timebase = stream->time_base;
  if (!c || avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

// The warnings of the decoding under way (FFmpeg's log is the process's
// own: it is taken only while DecodeVideo runs).
std::vector<std::string>* gWarnings = nullptr;

void TakeWarning(void* context, int level, const char* format, va_list arguments) {
  // FFmpeg's levels grow as messages matter less, so this drops information and debug lines and
  // keeps warnings and errors.
  if (level > AV_LOG_WARNING || !gWarnings) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line(context, level, format, arguments, line, sizeof line, &prefix);
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  gWarnings->push_back(text);
}

// Takes FFmpeg's log for as long as it lives.
struct LogTaken {
  // The pointer is set before the callback goes in and cleared after it comes out, so the callback
  // finds a list while it is installed.
  explicit LogTaken(std::vector<std::string>* warnings) {
    gWarnings = warnings;
    av_log_set_callback(TakeWarning);
  }
  ~LogTaken() {
    av_log_set_callback(av_log_default_callback);
    gWarnings = nullptr;
  }
  // A copy's destructor would give the log back while the first object still needs it.
  LogTaken(const LogTaken&) = delete;
  LogTaken& operator=(const LogTaken&) = delete;
};

}  // namespace

DecodedVideo DecodeVideo(const std::string& path, const FrameVisitor& visit) {
  // The level silences only FFmpeg's default callback; TakeWarning is called whatever it is and
  // filters for itself.
  av_log_set_level(AV_LOG_QUIET);
  DecodedVideo out;
  // This keeps a pointer into the result, so the result is declared before it. The decoder comes
  // after it and is therefore torn down while the log is still taken.
  const LogTaken log(&out.warnings);
  Decoder d;
  if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0) {
    out.error = path + ": cannot be opened as a video";
    return out;
  }
  if (avformat_find_stream_info(d.format, nullptr) < 0) {
    out.error = path + ": its streams cannot be read";
    return out;
  }
  out.container = d.format->iformat->name;
  const int vi = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int ai = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (vi < 0 || ai < 0) {
    out.error = path + ": lacks a picture or a sound stream";
    return out;
  }
  AVStream* vs = d.format->streams[vi];
  AVStream* as = d.format->streams[ai];
  d.video = OpenDecoder(vs);
  d.audio = OpenDecoder(as);
  if (!d.video || !d.audio) {
    out.error = path + ": no decoder for its streams";
    return out;
  }
  out.videoCodec = d.video->codec->name;
  out.audioCodec = d.audio->codec->name;
  out.width = d.video->width;
  out.height = d.video->height;
  out.rateNumerator = vs->avg_frame_rate.num;
  out.rateDenominator = vs->avg_frame_rate.den;
  out.sampleRate = d.audio->sample_rate;
  out.channels = d.audio->ch_layout.nb_channels;
  d.frame = av_frame_alloc();
  d.packet = av_packet_alloc();
  // A stream without an average rate is timed at 70 frames a second, which also keeps the
  // inversion below from dividing by zero. The result still reports the rate as the file gave it.
  const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : AVRational{70, 1};
  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(out.width) * out.height);
  double lastEnd = 0, firstStart = 0;
  bool started = false;

  // Handles the frame just decoded: extends the time covered, counts it and, only if there is a
  // visitor, converts it to RGB. The pixel buffer is reused for the next frame, so a visitor that
  // wants to keep it must copy it.
  auto takeVideo = [&]() {
    const std::int64_t pts = d.frame->best_effort_timestamp;
    const double start = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * av_q2d(vs->time_base);
    const double frameSeconds = av_q2d(av_inv_q(rate));
    if (!started) firstStart = start;
    started = true;
    lastEnd = std::max(lastEnd, start + frameSeconds);
    ++out.frames;
    if (!visit) return;
    // The cached context is reused while size and format stay the same and replaced when they
    // change, so the returned pointer must be stored again each time.
    d.toRgb = sws_getCachedContext(d.toRgb, d.frame->width, d.frame->height,
                                   static_cast<AVPixelFormat>(d.frame->format), out.width, out.height, AV_PIX_FMT_RGB24,
                                   SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!d.toRgb) {
      ++out.decodeErrors;
      return;
    }
    // Uses the frame's own colour matrix and range, with full-range output and neutral brightness,
    // contrast and saturation (1 << 16 is 1.0). It is set for each such frame because the context
    // may be new.
    if (d.frame->colorspace != AVCOL_SPC_UNSPECIFIED && d.frame->colorspace != AVCOL_SPC_RGB) {
      const int* table = sws_getCoefficients(d.frame->colorspace);
      sws_setColorspaceDetails(d.toRgb, table, d.frame->color_range == AVCOL_RANGE_JPEG, table, 1, 0, 1 << 16, 1 << 16);
    }
    std::uint8_t* planes[1] = {rgb.data()};
    const int stride[1] = {3 * out.width};
    sws_scale(d.toRgb, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, stride);
    // Rounding absorbs coarse time stamps: at 70 frames a second, a start stored as 0.014 s gives
    // 0.98 and so frame 1.
    visit(static_cast<std::uint64_t>(std::llround(start * av_q2d(rate))), rgb);
  };
  auto takeAudio = [&]() {
    const int n = d.frame->nb_samples;
    if (d.frame->format == AV_SAMPLE_FMT_S16 || d.frame->format == AV_SAMPLE_FMT_S16P) {
      const auto* s = reinterpret_cast<const std::int16_t*>(d.frame->data[0]);
      // Interleaved samples hold the channels in turn, so stereo steps by 2 to stay on the first;
      // planar data has that channel alone in its first plane.
      const int step = d.frame->format == AV_SAMPLE_FMT_S16 ? d.frame->ch_layout.nb_channels : 1;
      for (int i = 0; i < n; ++i) out.samples.push_back(s[i * step]);
      return;
    }
    // Other sample formats go through a converter to mono 16-bit at the same rate. It is made from
    // the first such frame and kept for the later ones.
    if (!d.toS16) {
      AVChannelLayout mono;
      av_channel_layout_default(&mono, 1);
      if (swr_alloc_set_opts2(&d.toS16, &mono, AV_SAMPLE_FMT_S16, d.frame->sample_rate, &d.frame->ch_layout,
                              static_cast<AVSampleFormat>(d.frame->format), d.frame->sample_rate, 0, nullptr) < 0 ||
          swr_init(d.toS16) < 0) {
        ++out.decodeErrors;
        return;
      }
    }
    // The size asked for is an upper bound; only the samples the converter reports as made are
    // appended.
    std::vector<std::int16_t> s(static_cast<std::size_t>(swr_get_out_samples(d.toS16, n)));
    std::uint8_t* o[1] = {reinterpret_cast<std::uint8_t*>(s.data())};
    const int made = swr_convert(d.toS16, o, static_cast<int>(s.size()),
                                 const_cast<const std::uint8_t**>(d.frame->extended_data), n);
    if (made > 0) out.samples.insert(out.samples.end(), s.begin(), s.begin() + made);
  };
  // Empties the decoder after a packet, which may yield no frame or several. EAGAIN means it wants
  // more input and EOF that it is drained; neither counts as an error.
  auto receive = [&](AVCodecContext* c, bool isVideo) {
    for (;;) {
      const int r = avcodec_receive_frame(c, d.frame);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      if (r < 0) {
        ++out.decodeErrors;
        return;
      }
      if (d.frame->decode_error_flags) ++out.decodeErrors;
      isVideo ? takeVideo() : takeAudio();
      av_frame_unref(d.frame);
    }
  };
  std::int64_t lastDts[2] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE};  // the picture's, the sound's
  double readTo[2] = {0, 0};                                   // the end of the last packet read
  for (;;) {
    const int r = av_read_frame(d.format, d.packet);
    if (r == AVERROR_EOF) break;
    // A failed read sets the error but only ends the loop, so what was decoded up to then is still
    // drained and summed up.
    if (r < 0) {
      out.error = path + ": reading it failed";
      break;
    }
    // Index 0 is the picture and 1 the sound; packets of other streams get -1 and are only
    // released.
    const int which = d.packet->stream_index == vi ? 0 : d.packet->stream_index == ai ? 1 : -1;
    if (which >= 0) {
      const AVStream* st = d.format->streams[d.packet->stream_index];
      const std::int64_t dts = d.packet->dts;
      if (dts != AV_NOPTS_VALUE) {
        // Equal times are reported too, since decoding times must rise strictly within a stream.
        // Packets without one are passed over.
        if (lastDts[which] != AV_NOPTS_VALUE && dts <= lastDts[which])
          out.warnings.push_back(std::string(which ? "sound" : "picture") + ": a packet's decoding time " +
                                 std::to_string(dts) + " is not after the one before, " +
                                 std::to_string(lastDts[which]));
        lastDts[which] = dts;
      }
      const std::int64_t pts = d.packet->pts != AV_NOPTS_VALUE ? d.packet->pts : dts;
      if (pts != AV_NOPTS_VALUE)
        readTo[which] = std::max(readTo[which], static_cast<double>(pts + d.packet->duration) * av_q2d(st->time_base));
      // Measured in the order packets lie in the file: with the picture read to 1.0 s and the
      // sound to 0.9 s, the lag is 0.1 s. Sound that runs ahead leaves the maximum alone.
      out.soundBehind = std::max(out.soundBehind, readTo[0] - readTo[1]);
    }
    AVCodecContext* c = d.packet->stream_index == vi ? d.video : d.packet->stream_index == ai ? d.audio : nullptr;
    if (c) {
      if (avcodec_send_packet(c, d.packet) < 0) ++out.decodeErrors;
      receive(c, c == d.video);
    }
    av_packet_unref(d.packet);
  }
  // A null packet tells a decoder that no more input comes, so that it hands out the frames it
  // still holds back; without this the last ones could be lost.
  avcodec_send_packet(d.video, nullptr);
  receive(d.video, true);
  avcodec_send_packet(d.audio, nullptr);
  receive(d.audio, false);
  out.videoSeconds = started ? lastEnd - firstStart : 0;
  out.pictureStart = firstStart;
  return out;
}

// Turns the time into PIT ticks and counts the retraces from 0 up to and including it. A moment
// before the first retrace gives 1: frame 0 is already being shown, so the change appears in the
// next.
std::uint64_t FrameShowing(double ms) {
  const auto t = static_cast<pc::Time>(ms * static_cast<double>(pc::kPitHz) / 1000.0);
  std::uint64_t retraces = 0;
  for (pc::Time r = pc::Vga::NextRetraceStart(0); r <= t; r = pc::Vga::NextRetraceStart(r)) ++retraces;
  return retraces + 1;
}

// The same sum serves as a count here: the first frame plus one for each retrace. 44100 samples
// make 1000 ms.
std::uint64_t FramesOfRun(std::size_t samples) { return FrameShowing(1000.0 * static_cast<double>(samples) / 44100.0); }

// Runs the picture through MovieFramer and unpacks each pixel to red, green, blue, the layout
// DecodeVideo gives its visitor; 0xFF8040 becomes 255, 128, 64.
std::vector<std::uint8_t> AsFrame(const pc::Picture& picture, int width, int height) {
  pc::MovieFramer framer(width, height);
  const std::vector<std::uint32_t>& frame = framer.frame(picture);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(3 * frame.size());
  for (std::uint32_t p : frame) {
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return rgb;
}

// Pictures of different sizes, or empty ones, give 0, the result of a very poor match. A
// difference of 1 in every byte is a mean square error of 1, about 48.1 dB.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double e = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    sum += e * e;
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

// The weights add up to 1, so an equal error in all three colours scores as in Psnr. Green alone
// off by 10 everywhere is a luma error of 7.152, about 31.0 dB. The mean is taken over pixels, not
// bytes, so the size must be a multiple of 3.
double LumaPsnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty() || a.size() % 3) return 0;
  auto luma = [](const std::uint8_t* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; };
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); i += 3) {
    const double e = luma(&a[i]) - luma(&b[i]);
    sum += e * e;
  }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size() / 3)));
}

}  // namespace support
