/*
 * Sorts a command line into platform options and program arguments. One pass over argv stores what
 * begins with "--" in a PlatformOptions and moves the rest down into the freed places, so the
 * caller goes on with a shorter argv. A value that fails its check sets a problem text; the first
 * such text becomes the result's error, and the pass still runs to the end.
 */
#include "platform/host/PlatformOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/dos/Printable.h"
#include "platform/host/VideoFrame.h"

namespace pc {

namespace {
// The name includes its "=", which keeps "--ppm=" from matching "--ppm-device=x". `out` changes
// only on a match, and "--input=" matches with an empty value.
bool Value(std::string_view arg, std::string_view name, std::string& out) {
  if (arg.substr(0, name.size()) != name) return false;
  out = std::string(arg.substr(name.size()));
  return true;
}
}  // namespace

// argv needs a writable slot at argv[argc], as main's has. For {prog, --headless, a.exe} it leaves
// {prog, a.exe, null} and argc 2.
bool TakePlatformOptions(int& argc, char** argv, PlatformOptions& o, std::string* error) {
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.substr(0, 2) != "--") {
      argv[kept++] = argv[i];
      continue;
    }
    std::string v;
    std::string problem;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (Value(a, "--input=", v)) {
      if (v.empty()) problem = "--input needs a file name";
      o.input = v;
    } else if (Value(a, "--audio-out=", v)) {
      if (v.empty()) problem = "--audio-out needs a file name";
      o.audioOut = v;
    } else if (Value(a, "--video-out=", v)) {
      VideoKind kind;
      // The kind is used only for this check; what is stored is the name.
      if (v.empty())
        problem = "--video-out needs a file name";
      else
        VideoKindOf(v, &kind, &problem);
      o.videoOut = v;
    } else if (Value(a, "--video-size=", v)) {
      VideoSize size;
      if (ParseVideoSize(v, &size, &problem)) {
        o.videoWidth = size.width;
        o.videoHeight = size.height;
      }
    } else if (Value(a, "--ppm=", v)) {
      if (v != "audio" && v != "gamepad" && v != "off")
        problem = "--ppm must be audio, gamepad or off";
      else
        o.ppm = v;
    } else if (Value(a, "--opl=", v)) {
      if (v != "nuked" && v != "fast")
        problem = "--opl must be nuked or fast";
      else
        o.opl = v;
    } else if (Value(a, "--scale=", v)) {
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Comparing p with the end refuses trailing characters: "3x" parses as 3 but stops at the x.
      if (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 16)
        problem = "--scale must be 1 to 16";
      else
        o.scale = n;
    } else if (a == "--list-devices") {
      o.listDevices = true;
    } else if (Value(a, "--dir=", v)) {
      if (v.empty()) problem = "--dir needs a folder";
      o.dir = v;
    } else if (Value(a, "--record=", v)) {
      if (v.empty()) problem = "--record needs a file name";
      o.record = v;
    } else if (Value(a, "--ppm-device=", v)) {
      if (v.empty()) problem = "--ppm-device needs a device name (--list-devices shows them)";
      o.ppmDevice = v;
    } else if (Value(a, "--watchdog=", v)) {
      double s = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
      // from_chars also reads "inf" and "nan", and a NaN would slip through both range
      // comparisons, so isfinite is tested first.
      if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(s) || s <= 0 || s > 86400)
        problem = "--watchdog must be seconds, more than 0 and at most 86400 (a day)";
      else
        o.watchdogSeconds = s;
    } else {
      problem = "unknown platform option " + Printable(a);
    }
    // Later problems are dropped, but the loop continues so that no "--" argument stays in argv.
    if (!problem.empty() && ok) {
      ok = false;
      if (error) *error = problem;
    }
  }
  argv[kept] = nullptr;
  argc = kept;
  return ok;
}

}  // namespace pc
