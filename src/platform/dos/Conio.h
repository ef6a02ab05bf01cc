#pragma once
// The console library a DOS program links: keys from the BIOS key buffer,
// colour text at the cursor, delays and the speaker tone. Every wait goes
// through the machine, so interrupts get in and headless time moves.

namespace pc {

int kbhit();
// One key without echo; an extended key comes as 0, then its scan code.
int getch();
void clrscr();
void textcolor(int colour);
void textbackground(int colour);
// Column x, row y, counted from 1.
void gotoxy(int x, int y);
int wherex();
int wherey();
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
void delay(unsigned milliseconds);
void sound(unsigned hertz);
void nosound();

// The user asked the program to end (the window closed, a script's quit).
// Programs may poll it; besides, kbhit/getch deliver one Esc (27) after a
// close request, so programs that only read keys end their normal way.
bool CloseRequested();
// As delay, but over at once when the user asks the program to end (before
// or during the wait): false then. A long pause that a program would sit
// out after the window closed.
bool DelayUnlessClosed(unsigned milliseconds);

}  // namespace pc
