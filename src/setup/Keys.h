// Key codes as the keyboard hands them to the programs: a character, or 0
// and then the scan code for an extended key. The setup screens and the
// flight's key commands read the same codes.
#pragma once

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeySpace = 32;

// Scan codes of the extended keys.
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
