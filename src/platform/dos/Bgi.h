#pragma once
// The graphics library, as a DOS program links it: initgraph finds the
// adapter and switches to its graphics mode, and the drawing calls work on
// the 640 x 480 screen in the 16 colours of mode 12h (x to the right, y
// downwards, (0, 0) at the top left). The VGA driver is part of the
// platform: no driver file is looked for. Console text written while the
// graphics mode is on lands on the screen in 8 x 16 cells (80 x 30).
//
// Each call leaves its result for graphresult; drawing calls made before
// initgraph (or after closegraph) draw nothing and leave grNoInitGraph.

namespace pc {

// Driver numbers for initgraph: DETECT asks for detection.
constexpr int DETECT = 0;
constexpr int VGA = 9;
// The modes of the VGA driver; only VGAHI (640 x 480, 16 colours) is here.
constexpr int VGALO = 0;
constexpr int VGAMED = 1;
constexpr int VGAHI = 2;

// Results of graphresult.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoLoadMem = -5;
constexpr int grNoScanMem = -6;
constexpr int grNoFloodMem = -7;
constexpr int grFontNotFound = -8;
constexpr int grNoFontMem = -9;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;
constexpr int grIOerror = -12;
constexpr int grInvalidFont = -13;
constexpr int grInvalidFontNum = -14;
constexpr int grInvalidVersion = -18;

// With *graphdriver DETECT, finds the adapter: a VGA when the display has a
// picture to show (a window, or the headless screen), none otherwise
// (grNotDetected). On success *graphdriver is VGA, *graphmode VGAHI, the
// screen is cleared to colour 0 and the drawing colour is 15. On failure
// *graphdriver holds the error code and the mode is left as it was.
// `pathtodriver` names the folder of driver files; none are needed.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
// The result of the last graphics call; reading it resets it to grOk.
int graphresult();
// The text for a result code.
const char* grapherrormsg(int errorcode);
// The drawing colour, 0..15 (higher bits are dropped, as the four planes
// take only four).
void setcolor(int color);
int getcolor();
// The largest x and y on the screen (639 and 479).
int getmaxx();
int getmaxy();
// The outline of a rectangle, one pixel wide, in the drawing colour; the
// corners may come in either order. Pixels off the screen are clipped.
void rectangle(int left, int top, int right, int bottom);
// One pixel in `color` (0..15); a pixel off the screen is not drawn.
void putpixel(int x, int y, int color);
// Back to the video mode that was on before initgraph.
void closegraph();

}  // namespace pc
