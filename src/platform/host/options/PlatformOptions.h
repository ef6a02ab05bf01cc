#pragma once
// The platform's own command-line options. They begin with "--" and are
// taken out of the command line before the program sees the rest.
#include <string>
#include <vector>

namespace pc {

struct PlatformOptions {
  bool headless = false;
  std::string input;          // --input=FILE
  std::string audioOut;       // --audio-out=FILE.wav
  std::string ppm = "audio";  // --ppm=audio|gamepad|off
  std::string opl = "nuked";  // --opl=nuked|fast: the FM chip's emulator
  bool fullscreen = false;
  int scale = 0;  // --scale=N, 0 for the frontend's choice
  // --watchdog=SECONDS: a headless run stops this long after the script's
  // last event (or after start without a script).
  double watchdogSeconds = 30.0;
  std::string dir;           // --dir=PATH: the user's folder instead of the default
  std::string record;        // --record=FILE: the live input as an input script
  std::string ppmDevice;     // --ppm-device=NAME: the capture device for --ppm=audio
  bool listDevices = false;  // --list-devices
  bool help = false;         // --help: the options are listed and the run ends
  // --show-output: in a window, standard output on the text screen too, and
  // the window kept on it after the program's end (a key, a close or 10 s).
  bool showOutput = false;
  std::string videoOut;  // --video-out=FILE: .mp4, .mkv or .webm
  int videoWidth = 960;  // --video-size=WxH, only with --video-out
  int videoHeight = 720;
  bool videoSizeGiven = false;
};

// Takes every argument that begins with "--" out of argv (argv[0] stays)
// and updates argc. Returns false with a message in `error` for an option
// it does not know, a bad value, or an option that needs another one that
// was not given (--video-size without --video-out).
bool TakePlatformOptions(int& argc, char** argv, PlatformOptions& options, std::string* error);

// What --help prints: a usage line for `program` and every option the
// parser takes, each with its value and meaning, one a line, from the same
// table the parser reads.
std::string PlatformOptionsHelp(const std::string& program);

}  // namespace pc
