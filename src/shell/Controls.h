// The pilot-input step of every pass: the control devices and the keyboard
// become the four control values, and the key commands set the requests,
// the view settings and the messages. And the stick display.
#pragma once

// BIOS-style key codes of the commands that arrive as extended keys (0, then
// the scan code).
inline constexpr int kScanF1 = 59;
inline constexpr int kScanF2 = 60;
inline constexpr int kScanF3 = 61;
inline constexpr int kScanF4 = 62;
inline constexpr int kScanUp = 72;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanCentre = 76;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kKeyEsc = 27;

// Reads the devices and at most one waiting key, applies the key's command
// and limits the throttle to 0 .. 100.
void ReadControls();

// Carries out the command of one key: character is the key's character, or
// 0 for an extended key whose scan code is then in scan.
void ApplyKey(int character, int scan);

// The two stick gauges in the top-left corner of the graph buffer.
void DrawSticks();
