// artgen: draws the pictures and the palette of skyrig.res.
//
//   artgen OUTPUT_FOLDER [FONT_FOLDER]
//
// writes sky.png, mount.png, rc1a.png, rc2.png, rc3.png, rc4.png,
// banner.png, jstick.png, jstick1.png, jstick2.png, jstick3.png (indexed,
// each with the whole palette) and palette.gpl. Text comes from the
// Terminus console fonts (console-setup-linux). The logo is drawn for the
// field it is shown on: where the intro turns part of it into its plate, it
// repaints a few shades of the field so that the plate's colours fit.
#include <cstdio>
#include <fstream>
#include <string>

#include "Art.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: artgen OUTPUT_FOLDER [FONT_FOLDER]\n");
    return 1;
  }
  std::string out = argv[1];
  std::string fontDir = argc > 2 ? argv[2] : "/usr/share/consolefonts";
  Fonts fonts;
  struct {
    Font* font;
    const char* file;
  } wanted[] = {{&fonts.big, "Lat15-TerminusBold32x16.psf.gz"},
                {&fonts.medium, "Lat15-TerminusBold20x10.psf.gz"},
                {&fonts.text, "Lat15-TerminusBold16.psf.gz"},
                {&fonts.small, "Lat15-TerminusBold14.psf.gz"}};
  for (auto& w : wanted)
    if (!w.font->Load(fontDir + "/" + w.file)) {
      std::fprintf(stderr, "artgen: cannot read the font %s/%s\n", fontDir.c_str(), w.file);
      return 1;
    }

  ArtPalette pal = MakePalette();
  Indexed sky = PaintSky(pal), mount = PaintMountains(pal), logo = PaintLogo(pal, fonts);
  const int plateColours = FitLogoToPlate(logo, FlyingField(sky, mount), pal);
  if (plateColours > kPlateColours) {
    std::fprintf(stderr, "artgen: the intro's plate would hold %d colours, no more than %d fit\n", plateColours,
                 kPlateColours);
    return 1;
  }
  struct {
    const char* name;
    Indexed img;
  } pictures[] = {
      {"sky", sky},
      {"mount", mount},
      {"rc1a", logo},
      {"rc2", PaintAirplane(Scheme::RedWhite, true, false)},
      {"rc3", PaintAirplane(Scheme::YellowBlue, true, true)},
      {"rc4", PaintAirplane(Scheme::BlueWhite, false, false)},
      {"banner", PaintBanner(fonts)},
      {"jstick", PaintJoystickHelp(fonts)},
      {"jstick1", PaintStickName(fonts, 1)},
      {"jstick2", PaintStickName(fonts, 2)},
      {"jstick3", PaintCursor()},
  };
  for (auto& p : pictures) {
    std::string path = out + "/" + p.name + ".png";
    if (!WritePng(path, p.img, pal)) {
      std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::ofstream gpl(out + "/palette.gpl");
  gpl << "GIMP Palette\nName: skyrig\nColumns: 16\n#\n";
  for (int i = 0; i < 256; ++i)
    gpl << (pal.rgb[i][0] * 255 + 31) / 63 << ' ' << (pal.rgb[i][1] * 255 + 31) / 63 << ' '
        << (pal.rgb[i][2] * 255 + 31) / 63 << "\tentry " << i << '\n';
  if (!gpl) {
    std::fprintf(stderr, "artgen: cannot write %s/palette.gpl\n", out.c_str());
    return 1;
  }
  return 0;
}
