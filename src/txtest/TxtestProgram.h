#pragma once
// TEST, the transmitter check: the eight channels of the trainer signal on
// the parallel port's interrupt, shown as dots in three groups of boxes,
// and the offset `adjustvalue` that centres them, moved with UP and DOWN.
#include <cstdint>

#include "platform/dos/Interrupts.h"

// Channel that the next measured interval belongs to, 0..7 (-1 for a
// moment after a sync gap).
extern std::int16_t poscount;
// Offset added to every measured interval.
extern std::int16_t adjustvalue;
// Last decoded value per channel (channel 1 of the transmitter is entry 0),
// and the value at which each channel's dot was last drawn.
extern std::int16_t values[8];
extern std::int16_t ovalues[8];
// PIT channel 0 counts latched at the previous pulse and at this one.
extern std::uint16_t ocount;
extern std::uint16_t icount;
// The interrupt 0Fh vector found at start.
extern pc::InterruptHandler oldint;

// The pulse handler on interrupt 0Fh (IRQ 7): one call per pulse.
void newint();
// One dot, 3 pixels wide and 4 high, around (x, y) in colour c.
void mypixel(int x, int y, int c);
// Puts the globals back to their start values.
void ResetState();
// The program: 0 at its normal end, 1 when there is no graphics screen.
int TxTestMain();
