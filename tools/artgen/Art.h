#pragma once
// The palette layout of skyrig.res and the painters of its pictures.
#include <vector>

#include "Canvas.h"
#include "Font.h"

// Fixed entries the program draws with.
namespace col {
constexpr int kBlack = 0;
constexpr int kBannerBack = 6, kBannerText = 106;
constexpr int kBoxDark = 12, kBoxField = 15, kBoxLight = 20;
constexpr int kGauge = 16, kGaugeCentre = 22, kGaugeMark = 31;
constexpr int kDistanceBar = 38, kGrass = 50, kHeightBar = 52, kSpeedBar = 103, kPowerBar = 118;
constexpr int kTitle = 66, kHud = 123;
constexpr int kTransparent = 255;

// Ramps, dark to light unless said otherwise.
const std::vector<int> kGreys = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
const std::vector<int> kReds = {13, 14, 17, 18, 19};
const std::vector<int> kYellows = {21, 23, 24, 25, 26};
const std::vector<int> kBlues = {27, 28, 29, 30};
const std::vector<int> kCanopy = {32, 33, 34};
const std::vector<int> kOranges = {35, 36, 37};
const std::vector<int> kGold = Range(39, 11);
const std::vector<int> kTrees = {51, 53, 54, 55};
const std::vector<int> kHills = Range(56, 10);
const std::vector<int> kFar = Range(67, 8);
const std::vector<int> kSky = Range(75, 28);  // horizon first, zenith last
const std::vector<int> kMeadow = {55, 104, 105, 50};
const std::vector<int> kClouds = {107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 119, 120, 121, 122};
const std::vector<int> kHillLights = {124, 125};
}  // namespace col

struct Fonts {
  Font big;     // 16 x 32 bold
  Font medium;  // 10 x 20 bold
  Font text;    // 8 x 16 bold
  Font small;   // 8 x 14 bold
};

ArtPalette MakePalette();

Indexed PaintSky(const ArtPalette& pal);
Indexed PaintMountains(const ArtPalette& pal);
Indexed PaintLogo(const ArtPalette& pal, const Fonts& fonts);

// The colours the intro's plate can take, three palette entries each from
// 128 up.
constexpr int kPlateColours = 42;
// The intro's flying field (320 x 200) composed from the sky and the
// mountains as the simulator does it.
Indexed FlyingField(const Indexed& sky, const Indexed& mount);
// Lets the square of the logo sequence that becomes its plate hold no more
// than kPlateColours colours: the logo repaints field pixels it leaves
// visible there with the nearest colour the square keeps. Returns the
// number of colours the square holds then.
int FitLogoToPlate(Indexed& logo, const Indexed& field, const ArtPalette& pal);
Indexed PaintBanner(const Fonts& fonts);
Indexed PaintJoystickHelp(const Fonts& fonts);
Indexed PaintStickName(const Fonts& fonts, int stick);

// Side views of model airplanes, 80 x 16 on 255.
enum class Scheme { RedWhite, YellowBlue, BlueWhite };
Indexed PaintAirplane(Scheme scheme, bool noseRight, bool lowWing);
Indexed PaintCursor();

// Text in one index, top-left corner at (x, y); cells of the font's size.
void DrawText(Indexed& img, const Font& font, int x, int y, const char* text, int colour);
void DrawTextCentred(Indexed& img, const Font& font, int y, const char* text, int colour);
