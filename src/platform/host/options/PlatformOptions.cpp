/*
 * Takes the double-dash arguments out of argv and words their help, both from one table whose rows
 * carry a function that checks and stores the value. TakePlatformOptions finds the row by name and
 * hands it the text after the equals sign; the row's function answers with a problem or an empty
 * string. Parsing goes on after a problem, so argv is cleaned to its end and later options still
 * take effect, but only the first problem is reported.
 */
#include "platform/host/options/PlatformOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/dos/NumberText.h"
#include "platform/dos/Printable.h"
#include "platform/host/capture/MovieFrame.h"

namespace pc {

namespace {

// One platform option: how it is spelt, the value it takes after "=" (null
// for a switch), what --help says of it, and how it is taken: the problem
// with its value, empty when there is none. A valued option given without
// "=" is taken with an empty value.
struct OptionEntry {
  const char* name;
  const char* value;
  const char* meaning;
  std::string (*take)(const std::string& value, PlatformOptions& o);
};

// A switch: sets its flag.
template <bool PlatformOptions::*Flag>
std::string Switch(const std::string&, PlatformOptions& o) {
  // The flag is a template argument, so each switch becomes a plain function that fits the table's
  // pointer.
  o.*Flag = true;
  return {};
}

// A value that must not be empty: kept, or `missing` said.
std::string Named(std::string& field, const std::string& v, const char* missing) {
  // The field is overwritten even by an empty value; the text returned then makes the whole parse
  // fail.
  field = v;
  return v.empty() ? missing : std::string();
}

std::string Scale(const std::string& v, PlatformOptions& o) {
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be a number: "4x" stops before the x, an empty text fails to convert, and
  // a number too large for int comes back as an error. The scale is stored only after these tests,
  // so a bad value leaves the old one.
  if (ec != std::errc() || p != v.data() + v.size() || n < 1 || n > 16) return "--scale must be 1 to 16";
  o.scale = n;
  return {};
}

std::string Watchdog(const std::string& v, PlatformOptions& o) {
  double s = 0;
  auto [p, ec] = DecimalFromChars(v.data(), v.data() + v.size(), s);
  // NaN would slip through both comparisons, since each is false for it; isfinite is what refuses
  // it. 86400 itself passes, 0 does not.
  if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(s) || s <= 0 || s > 86400)
    return "--watchdog must be seconds, more than 0 and at most 86400 (a day)";
  o.watchdogSeconds = s;
  return {};
}

// Every platform option, in the order --help lists them: the parser and
// the help both read this table and nothing else.
const OptionEntry kOptions[] = {
    {"--headless", nullptr, "deterministic clock, no window, no audio device", Switch<&PlatformOptions::headless>},
    {"--input", "FILE", "scripted input (in a window, with the live devices)",
     [](const std::string& v, PlatformOptions& o) { return Named(o.input, v, "--input needs a file name"); }},
    {"--audio-out", "FILE.wav", "write everything the sound chips play to a WAV file",
     [](const std::string& v, PlatformOptions& o) { return Named(o.audioOut, v, "--audio-out needs a file name"); }},
    {"--video-out", "FILE", "write the pictures and the sound to a .mp4, .mkv or .webm video",
     [](const std::string& v, PlatformOptions& o) {
       o.videoOut = v;
       if (v.empty()) return std::string("--video-out needs a file name");
       MovieKind kind;
       std::string problem;
       // Called for its problem text alone; the kind it finds is dropped here.
       MovieKindOf(v, &kind, &problem);
       return problem;
     }},
    {"--video-size", "WxH", "the frame size of --video-out's video (960x720)",
     [](const std::string& v, PlatformOptions& o) {
       // The default of 960 by 720 cannot show whether a size was given, so this flag does, for
       // the check at the end of TakePlatformOptions.
       o.videoSizeGiven = true;
       MovieSize size;
       std::string problem;
       // Width and height change together or not at all: a size that does not parse leaves the
       // defaults.
       if (ParseVideoSize(v, &size, &problem)) {
         o.videoWidth = size.width;
         o.videoHeight = size.height;
       }
       return problem;
     }},
    {"--ppm", "audio|gamepad|off", "where transmitter pulses come from (default audio)",
     [](const std::string& v, PlatformOptions& o) {
       if (v != "audio" && v != "gamepad" && v != "off") return std::string("--ppm must be audio, gamepad or off");
       o.ppm = v;
       return std::string();
     }},
    {"--ppm-device", "NAME", "the capture device for --ppm=audio (--list-devices)",
     [](const std::string& v, PlatformOptions& o) {
       return Named(o.ppmDevice, v, "--ppm-device needs a device name (--list-devices shows them)");
     }},
    {"--list-devices", nullptr, "list the capture devices and the joysticks, and end",
     Switch<&PlatformOptions::listDevices>},
    {"--opl", "nuked|fast", "the FM chip's emulator: its true sound, or cheaper",
     [](const std::string& v, PlatformOptions& o) {
       if (v != "nuked" && v != "fast") return std::string("--opl must be nuked or fast");
       o.opl = v;
       return std::string();
     }},
    {"--fullscreen", nullptr, "start in full screen (Alt+Enter toggles it)", Switch<&PlatformOptions::fullscreen>},
    {"--scale", "N", "a window of 320N x 240N pixels, N from 1 to 16", Scale},
    {"--dir", "PATH", "the folder for your own files instead of the default",
     [](const std::string& v, PlatformOptions& o) { return Named(o.dir, v, "--dir needs a folder"); }},
    {"--record", "FILE", "in a window: write the live input as an input script",
     [](const std::string& v, PlatformOptions& o) { return Named(o.record, v, "--record needs a file name"); }},
    {"--show-output", nullptr,
     "in a window: the program's standard output on its text screen too, kept there after its end until a key, a "
     "close or 10 s (the desktop entry's farewell)",
     Switch<&PlatformOptions::showOutput>},
    {"--watchdog", "SECONDS", "headless: end this long after the script's end (30)", Watchdog},
    {"--help", nullptr, "show these options and end", Switch<&PlatformOptions::help>},
};

std::string Spelling(const OptionEntry& entry) {
  return entry.value ? std::string(entry.name) + "=" + entry.value : std::string(entry.name);
}

}  // namespace

bool TakePlatformOptions(int& argc, char** argv, PlatformOptions& o, std::string* error) {
  // The next free slot of argv. It never passes i, so closing the gaps in place overwrites no
  // argument still to be read: prog, --headless, a, --scale=2, b becomes prog, a, b with argc 3.
  int kept = 1;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // An argument with a single dash belongs to the program. A bare "--" does not end the options:
    // it is looked up like the rest and refused as unknown.
    if (a.substr(0, 2) != "--") {
      argv[kept++] = argv[i];
      continue;
    }
    // Only the first equals sign splits, so a value may hold more of them: --input=a=b gives the
    // value "a=b". Without one, the name is the whole argument.
    const std::size_t equals = a.find('=');
    const std::string_view name = a.substr(0, equals);
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& s : kOptions)
      if (name == s.name) entry = &s;
    std::string problem;
    // A switch is refused with any equals sign, even with nothing after it, as in "--help=". A
    // valued option without one gets an empty value and leaves the complaint to its own function.
    if (!entry)
      problem = "unknown platform option " + Printable(a) + " (--help lists them)";
    else if (!entry->value && equals != std::string_view::npos)
      problem = std::string(entry->name) + " takes no value";
    else
      problem = entry->take(equals == std::string_view::npos ? std::string() : std::string(a.substr(equals + 1)), o);
    if (!problem.empty() && ok) {
      ok = false;
      if (error) *error = problem;
    }
  }
  // A size for no video would be dropped without a word.
  if (ok && o.videoSizeGiven && o.videoOut.empty()) {
    ok = false;
    if (error) *error = "--video-size is the size of a video: it needs --video-out=FILE";
  }
  // Keeps argv ending in a null pointer, as C programs expect, now at its shorter length.
  argv[kept] = nullptr;
  argc = kept;
  return ok;
}

std::string PlatformOptionsHelp(const std::string& program) {
  constexpr std::size_t kColumns = 80;
  std::size_t column = 0;  // where the meanings begin
  // The 4 is two spaces before the spelling and at least two after it. The longest,
  // --ppm=audio|gamepad|off, has 23 characters, so the meanings begin after 27 and have 53 columns
  // left.
  for (const OptionEntry& entry : kOptions) column = std::max(column, Spelling(entry).size() + 4);
  std::string text = "Usage: " + program + " [platform options] [the program's own arguments]\n\n" +
                     "The platform's options, the same for every program on the virtual PC:\n";
  for (const OptionEntry& entry : kOptions) {
    std::string line = "  " + Spelling(entry);
    line.resize(column, ' ');
    // The meaning word by word, going on below itself past the last column.
    std::string_view meaning = entry.meaning;
    bool first = true;
    while (!meaning.empty()) {
      const std::size_t space = meaning.find(' ');
      const std::string_view word = meaning.substr(0, space);
      meaning = space == std::string_view::npos ? std::string_view() : meaning.substr(space + 1);
      // The 1 is the space before the word; a line of exactly 80 still fits. The first word of a
      // line is never wrapped, so a word wider than the column gets a line to itself instead of
      // leaving an empty one.
      if (!first && line.size() + 1 + word.size() > kColumns) {
        text += line + "\n";
        line.assign(column, ' ');
        first = true;
      }
      if (!first) line += ' ';
      line += word;
      first = false;
    }
    // The loop writes a line out only when the next word overflows it, so the last one is still
    // pending here.
    text += line + "\n";
  }
  return text;
}

}  // namespace pc
