#include "platform/host/capture/MovieEncoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/board/Audio.h"
#include "platform/dos/Files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace pc {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Written frames kept for reuse.
constexpr std::size_t kSpareFrames = 24;

struct Codecs {
  const char* container;
  const char* video;
  const char* audio;
};

Codecs CodecsOf(MovieKind kind) {
  switch (kind) {
    case MovieKind::Mp4: return {"mp4", "libx264", "aac"};
    case MovieKind::Mkv: return {"matroska", "ffv1", "flac"};
    case MovieKind::WebM: return {"webm", "libvpx-vp9", "libopus"};
  }
  return {"mp4", "libx264", "aac"};
}

}  // namespace

struct PreparedFrame {
  AVFrame* frame = nullptr;
  ~PreparedFrame() { av_frame_free(&frame); }
};

void PreparedFrameDeleter::operator()(PreparedFrame* frame) const { delete frame; }

struct MovieEncoder::State {
  OutputFile out;
  std::string path;
  int width = 0, height = 0;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* resampler = nullptr;  // to the audio encoder's rate, when it differs
  AVFrame* picture = nullptr;       // the last frame written, for a repeat
  // Frames written before, for prepare() to fill again once the encoder
  // holds them no longer.
  std::mutex spareMutex;
  std::vector<AVFrame*> spare;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t videoPts = 0;
  std::int64_t audioPts = 0;
  // The sound goes straight into the frame being filled, `filled` samples
  // of it so far; nothing is kept anywhere else, so no sample is moved
  // twice, however the machine hands the sound over.
  int filled = 0;
  int audioFrame = 0;                   // samples in each frame the audio encoder takes
  std::vector<std::int16_t> resampled;  // one call's samples at the encoder's rate, passed on at once
  bool failed = false;
  int writeErrno = 0;
  std::string error;

  ~State() { release(); }

  // The steps of open(), in order; each returns the problem, empty when
  // it went well. The temporary file and the muxer writing to it:
  std::string openFile(const Codecs& codecs);
  // The encoders (`name`: the codec's, for a message):
  std::string openPicture(const AVCodec* codec, const char* name, MovieKind kind, int threads);
  std::string openSound(const AVCodec* codec, const char* name, MovieKind kind);
  // The container's streams, the frame the sound is gathered in, and the
  // container's header:
  std::string addStreams();
  std::string makeSoundFrame();
  std::string writeHeader(MovieKind kind);

  void release() {
    swr_free(&resampler);
    av_frame_free(&picture);
    for (AVFrame*& f : spare) av_frame_free(&f);
    spare.clear();
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      format->pb = nullptr;
      avformat_free_context(format);
      format = nullptr;
    }
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  bool fail(const std::string& why) {
    if (!failed) {
      failed = true;
      error = why;
    }
    return false;
  }
  bool failWriting(int code) {
    const int e = writeErrno ? writeErrno : (code == AVERROR(ENOSPC) || code == AVERROR(EFBIG) ? -code : 0);
    return fail(path + ": writing it failed (" + (e ? std::strerror(e) : AvError(code)) + ")");
  }

  static int Write(void* opaque, std::uint8_t* bytes, int size) {
    auto* s = static_cast<State*>(opaque);
    errno = 0;
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), s->out.stream()) != static_cast<std::size_t>(size)) {
      s->writeErrno = errno ? errno : EIO;
      return AVERROR(s->writeErrno);
    }
    return size;
  }
  static int Read(void* opaque, std::uint8_t* bytes, int size) {
    auto* s = static_cast<State*>(opaque);
    const std::size_t n = std::fread(bytes, 1, static_cast<std::size_t>(size), s->out.stream());
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<State*>(opaque);
    std::FILE* f = s->out.stream();
    if (whence & AVSEEK_SIZE) {
      if (std::fflush(f) != 0) return AVERROR(errno);
      struct stat st;
      return ::fstat(::fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
    }
    whence &= ~AVSEEK_FORCE;
    if (::fseeko(f, offset, whence) != 0) return AVERROR(errno);
    return ::ftello(f);
  }

  // Hands what the encoder has ready to the muxer.
  bool drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return fail(path + ": the encoder failed (" + AvError(r) + ")");
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) return failWriting(r);
    }
  }

  bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    const int r = avcodec_send_frame(codec, frame);
    if (r < 0 && r != AVERROR_EOF) return fail(path + ": the encoder failed (" + AvError(r) + ")");
    return drain(codec, stream);
  }

  // Converts `frames` samples of `mono` to the encoder's rate and passes
  // them on; without samples, what the resampler still holds.
  bool resample(const std::int16_t* mono, int frames) {
    const int room = swr_get_out_samples(resampler, frames);
    if (!mono && room <= 0) return true;
    resampled.resize(static_cast<std::size_t>(std::max(room, 0)));
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(resampled.data())};
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(mono)};
    const int made = swr_convert(resampler, out, room, mono ? in : nullptr, frames);
    if (made < 0) return fail(path + ": the sound cannot be resampled (" + AvError(made) + ")");
    return fill(resampled.data(), static_cast<std::size_t>(made));
  }

  // Copies `count` samples into the frame being filled, sending each frame
  // as it fills up.
  bool fill(const std::int16_t* mono, std::size_t count) {
    while (count > 0) {
      if (filled == 0) {
        // The encoder may still hold the frame sent before.
        const int r = av_frame_make_writable(sound);
        if (r < 0) return fail(path + ": " + AvError(r));
      }
      const std::size_t n = std::min(count, static_cast<std::size_t>(audioFrame - filled));
      if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        float* out = reinterpret_cast<float*>(sound->data[0]) + filled;
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(mono[i]) / 32768.0f;
      } else {
        std::memcpy(reinterpret_cast<std::int16_t*>(sound->data[0]) + filled, mono, n * sizeof *mono);
      }
      filled += static_cast<int>(n);
      mono += n;
      count -= n;
      if (filled == audioFrame && !sendSound()) return false;
    }
    return true;
  }

  // Sends the frame being filled (padded with silence to a whole frame
  // when the encoder takes no shorter last one).
  bool sendSound() {
    const bool shortLast =
        audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    const int samples = filled < audioFrame && !shortLast ? audioFrame : filled;
    const std::size_t bytes = audio->sample_fmt == AV_SAMPLE_FMT_FLTP ? sizeof(float) : sizeof(std::int16_t);
    std::memset(sound->data[0] + static_cast<std::size_t>(filled) * bytes, 0,
                static_cast<std::size_t>(samples - filled) * bytes);
    sound->nb_samples = samples;
    sound->pts = audioPts;
    audioPts += samples;
    filled = 0;
    const bool sent = send(audio, audioStream, sound);
    sound->nb_samples = audioFrame;
    return sent;
  }
};

namespace {

// How the picture's encoder works for each kind of file.
void TunePicture(MovieKind kind, int threads, AVCodecContext* video, AVDictionary** options) {
  switch (kind) {
    case MovieKind::Mp4:
      // Sharp at the flat sky: a constant quality well above where
      // blocking shows. This preset leaves out the look-ahead, which runs
      // on the thread that hands the frames over: with it the encoder took
      // a third of a flight's real time, without it a tenth, for a file
      // twice as large.
      video->pix_fmt = AV_PIX_FMT_YUV420P;
      video->gop_size = 140;  // a key frame every two seconds
      av_dict_set(options, "preset", "superfast", 0);
      av_dict_set(options, "crf", "18", 0);
      av_dict_set(options, "profile", "high", 0);
      // x264 would take one and a half threads a core; beyond eight, more
      // frames at once only wait for each other here.
      if (threads == 0) video->thread_count = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
      break;
    case MovieKind::WebM:
      video->pix_fmt = AV_PIX_FMT_YUV420P;
      video->gop_size = 140;
      video->bit_rate = 0;
      av_dict_set(options, "crf", "24", 0);
      // The real-time mode: some three times real time with "good", a
      // third of real time here, at a somewhat larger file.
      av_dict_set(options, "deadline", "realtime", 0);
      av_dict_set(options, "cpu-used", "7", 0);
      av_dict_set(options, "row-mt", "1", 0);
      break;
    case MovieKind::Mkv:
      // The pixels as they are, lossless.
      video->pix_fmt = AV_PIX_FMT_BGR0;
      video->gop_size = 70;
      av_dict_set(options, "level", "3", 0);
      av_dict_set(options, "slices", "12", 0);
      av_dict_set(options, "slicecrc", "1", 0);
      break;
  }
  if (kind != MovieKind::Mkv) {
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_range = AVCOL_RANGE_MPEG;
    video->chroma_sample_location = AVCHROMA_LOC_CENTER;  // as ToYuv420 makes it
  } else {
    video->colorspace = AVCOL_SPC_RGB;
  }
}

// The rate the sound's encoder takes: the mixer's 44100 Hz, or Opus's
// 48000.
int SoundRate(MovieKind kind) { return kind == MovieKind::WebM ? 48000 : static_cast<int>(Audio::kSampleRate); }

// How the sound's encoder works for each kind of file.
void TuneSound(MovieKind kind, AVCodecContext* audio, AVDictionary** options) {
  switch (kind) {
    case MovieKind::Mp4:
      audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
      audio->bit_rate = 128000;
      // AAC's fast coder: a fifth of the default's time, no difference to
      // hear at this rate.
      av_dict_set(options, "aac_coder", "fast", 0);
      break;
    case MovieKind::Mkv: audio->sample_fmt = AV_SAMPLE_FMT_S16; break;
    case MovieKind::WebM:
      audio->sample_fmt = AV_SAMPLE_FMT_S16;
      audio->bit_rate = 96000;
      break;
  }
}

}  // namespace

std::string MovieEncoder::State::openFile(const Codecs& codecs) {
  std::string why;
  if (!out.open(path, OutputFile::Mode::Replace, &why)) return why + " (the video cannot be written)";
  if (avformat_alloc_output_context2(&format, nullptr, codecs.container, nullptr) < 0 || !format)
    return path + ": FFmpeg cannot write " + codecs.container;
  constexpr int kIoBuffer = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  // A pipe or a device cannot seek: without the calls that would, the
  // muxer writes its container as a stream (see the header's options).
  const bool stream = out.isStream();
  io = buffer ? avio_alloc_context(buffer, kIoBuffer, 1, this, stream ? nullptr : &State::Read, &State::Write,
                                   stream ? nullptr : &State::Seek)
              : nullptr;
  if (!io) {
    av_free(buffer);
    return path + ": out of memory";
  }
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  return {};
}

std::string MovieEncoder::State::openPicture(const AVCodec* codec, const char* name, MovieKind kind, int threads) {
  const AVRational frameTime{kRetraceRateDenominator, kRetraceRateNumerator};
  video = avcodec_alloc_context3(codec);
  video->width = width;
  video->height = height;
  video->time_base = frameTime;
  video->framerate = av_inv_q(frameTime);
  video->sample_aspect_ratio = {1, 1};
  video->thread_count = threads;
  AVDictionary* options = nullptr;
  TunePicture(kind, threads, video, &options);
  if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int r = avcodec_open2(video, codec, &options);
  av_dict_free(&options);
  if (r < 0) return path + ": the " + name + " encoder cannot start (" + AvError(r) + ")";
  return {};
}

std::string MovieEncoder::State::openSound(const AVCodec* codec, const char* name, MovieKind kind) {
  audio = avcodec_alloc_context3(codec);
  const int rate = SoundRate(kind);
  audio->sample_rate = rate;
  audio->time_base = {1, rate};
  av_channel_layout_default(&audio->ch_layout, 1);
  AVDictionary* options = nullptr;
  TuneSound(kind, audio, &options);
  if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(audio, codec, &options);
  av_dict_free(&options);
  if (r < 0) return path + ": the " + name + " encoder cannot start (" + AvError(r) + ")";
  audioFrame = audio->frame_size > 0 ? audio->frame_size : 4096;
  // Opus's first packet begins with samples of its own that the player
  // drops (the codec's delay). Matroska names that delay in its header and
  // times each block from the first sample kept, so the frames are timed
  // from the delay on: the first packet then comes at zero like the
  // picture's, where one at minus the delay had the muxer move every
  // stream on by it, the picture a delay behind the sound. MP4 says the
  // same with an edit list and takes the packets as the encoder times them.
  if (kind == MovieKind::WebM) audioPts = audio->initial_padding;
  if (rate != static_cast<int>(Audio::kSampleRate)) {
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    r = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, rate, &mono, AV_SAMPLE_FMT_S16,
                            static_cast<int>(Audio::kSampleRate), 0, nullptr);
    if (r < 0 || swr_init(resampler) < 0) return path + ": the sound cannot be resampled";
  }
  return {};
}

std::string MovieEncoder::State::addStreams() {
  videoStream = avformat_new_stream(format, nullptr);
  audioStream = avformat_new_stream(format, nullptr);
  if (!videoStream || !audioStream) return path + ": out of memory";
  videoStream->time_base = video->time_base;
  videoStream->avg_frame_rate = video->framerate;
  videoStream->r_frame_rate = video->framerate;
  videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
  audioStream->time_base = audio->time_base;
  if (avcodec_parameters_from_context(videoStream->codecpar, video) < 0 ||
      avcodec_parameters_from_context(audioStream->codecpar, audio) < 0)
    return path + ": out of memory";
  return {};
}

std::string MovieEncoder::State::makeSoundFrame() {
  sound = av_frame_alloc();
  packet = av_packet_alloc();
  if (!sound || !packet) return path + ": out of memory";
  sound->format = audio->sample_fmt;
  sound->sample_rate = audio->sample_rate;
  sound->nb_samples = audioFrame;
  if (av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(sound, 0) < 0)
    return path + ": out of memory";
  return {};
}

std::string MovieEncoder::State::writeHeader(MovieKind kind) {
  // An MP4 goes back to its start at the end, to write its index there; to
  // a stream it goes as fragments, each with its own index, a fragment a
  // key frame. The first index waits for the first fragment, so that it can
  // mark where the sound starts past the AAC encoder's priming, as the file
  // does. Matroska and WebM stream as they are.
  AVDictionary* options = nullptr;
  if (out.isStream() && kind == MovieKind::Mp4) av_dict_set(&options, "movflags", "frag_keyframe+delay_moov", 0);
  const int r = avformat_write_header(format, &options);
  av_dict_free(&options);
  if (r < 0) {
    failWriting(r);
    return error;
  }
  return {};
}

MovieEncoder::MovieEncoder() = default;
MovieEncoder::~MovieEncoder() { discard(); }

bool MovieEncoder::isOpen() const { return s_ && s_->out.isOpen(); }
bool MovieEncoder::failed() const { return s_ && s_->failed; }
std::uint64_t MovieEncoder::framesWritten() const { return s_ ? static_cast<std::uint64_t>(s_->videoPts) : 0; }

bool MovieEncoder::open(const std::string& path, MovieKind kind, MovieSize size, int threads, std::string* error) {
  discard();
  // The libraries' own messages would say again, less clearly, what the
  // caller reports once.
  av_log_set_level(AV_LOG_QUIET);
  s_ = std::make_unique<State>();
  State& s = *s_;
  s.path = path;
  s.width = size.width;
  s.height = size.height;
  const Codecs codecs = CodecsOf(kind);
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(codecs.video);
  const AVCodec* audioCodec = avcodec_find_encoder_by_name(codecs.audio);
  std::string problem;
  if (!videoCodec || !audioCodec)
    problem = path + ": this system's FFmpeg has no " + (videoCodec ? codecs.audio : codecs.video) + " encoder";
  // The file, then the picture's and the sound's encoders and their
  // streams, then the container's header: each step only when the one
  // before went well.
  if (problem.empty()) problem = s.openFile(codecs);
  if (problem.empty()) problem = s.openPicture(videoCodec, codecs.video, kind, threads);
  if (problem.empty()) problem = s.openSound(audioCodec, codecs.audio, kind);
  if (problem.empty()) problem = s.addStreams();
  if (problem.empty()) problem = s.makeSoundFrame();
  if (problem.empty()) problem = s.writeHeader(kind);
  if (problem.empty()) return true;
  if (error) *error = problem;
  discard();
  return false;
}

Prepared MovieEncoder::prepare(const std::uint32_t* pixels) const {
  if (!s_ || !s_->video) return nullptr;
  const State& s = *s_;
  Prepared prepared(new PreparedFrame);
  // A frame the encoder is done with, when there is one: fresh memory for
  // every frame costs the kernel more than the copy does.
  {
    std::lock_guard<std::mutex> lock(s_->spareMutex);
    auto& spare = s_->spare;
    for (auto it = spare.begin(); it != spare.end(); ++it)
      if (av_frame_is_writable(*it)) {
        prepared->frame = *it;
        spare.erase(it);
        break;
      }
  }
  AVFrame* f = prepared->frame;
  if (!f) f = prepared->frame = av_frame_alloc();
  if (!f) return nullptr;
  if (f->buf[0]) {
    // Reused: its buffers are the right size already.
  } else {
    f->format = s.video->pix_fmt;
    f->width = s.width;
    f->height = s.height;
    f->color_primaries = s.video->color_primaries;
    f->color_trc = s.video->color_trc;
    f->colorspace = s.video->colorspace;
    f->color_range = s.video->color_range;
    if (av_frame_get_buffer(f, 0) < 0) return nullptr;
  }
  const int stride = 4 * s.width;
  if (f->format == AV_PIX_FMT_YUV420P) {
    ToYuv420(pixels, s.width, s.height, f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
             f->linesize[2]);
  } else {
    for (int y = 0; y < s.height; ++y)
      std::memcpy(f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0],
                  reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * stride,
                  static_cast<std::size_t>(stride));
  }
  return prepared;
}

bool MovieEncoder::writeFrame(Prepared frame) {
  if (!s_ || s_->failed || !s_->format) return false;
  State& s = *s_;
  if (!frame || !frame->frame) return s.fail(s.path + ": the picture could not be made ready for the encoder");
  if (s.picture) {
    std::lock_guard<std::mutex> lock(s.spareMutex);
    if (s.spare.size() < kSpareFrames)
      s.spare.push_back(s.picture);
    else
      av_frame_free(&s.picture);
  }
  s.picture = frame->frame;
  frame->frame = nullptr;
  s.picture->pts = s.videoPts++;
  return s.send(s.video, s.videoStream, s.picture);
}

bool MovieEncoder::repeatFrame() {
  if (!s_ || s_->failed || !s_->format) return false;
  State& s = *s_;
  if (!s.picture) {
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(s.width) * s.height, 0);
    return writeFrame(black.data());
  }
  // The encoder took its own reference to the pixels: the same ones again,
  // a frame later.
  s.picture->pts = s.videoPts++;
  return s.send(s.video, s.videoStream, s.picture);
}

bool MovieEncoder::writeSamples(const std::int16_t* mono, std::size_t frames) {
  if (!s_ || s_->failed || !s_->format) return false;
  State& s = *s_;
  // The resampler takes an int's worth of samples at a time.
  constexpr std::size_t kMost = 1 << 20;
  while (frames > 0) {
    const std::size_t n = std::min(frames, kMost);
    if (!(s.resampler ? s.resample(mono, static_cast<int>(n)) : s.fill(mono, n))) return false;
    mono += n;
    frames -= n;
  }
  return true;
}

bool MovieEncoder::finish(std::string* error) {
  if (!s_) return true;
  State& s = *s_;
  if (!s.failed && s.format) {
    if (s.resampler) s.resample(nullptr, 0);  // what the resampler still holds
    if (!s.failed && s.filled > 0) s.sendSound();
    if (!s.failed) s.send(s.video, s.videoStream, nullptr);
    if (!s.failed) s.send(s.audio, s.audioStream, nullptr);
    if (!s.failed) {
      const int r = av_write_trailer(s.format);
      if (r < 0) s.failWriting(r);
    }
    if (!s.failed) {
      avio_flush(s.io);
      if (s.io->error < 0) s.failWriting(s.io->error);
    }
  }
  if (s.failed) {
    if (error) *error = s.error;
    discard();
    return false;
  }
  s.release();
  std::string why;
  const bool ok = s.out.commit(&why);
  if (!ok && error) *error = why;
  s_.reset();
  return ok;
}

void MovieEncoder::discard() {
  if (!s_) return;
  s_->release();
  s_->out.discard();
  s_.reset();
}

}  // namespace pc
