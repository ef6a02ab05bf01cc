#pragma once
// Interrupt vectors and the CPU's interrupt flag. A handler is a plain
// function; it runs with interrupts disabled, and hardware interrupts are
// delivered at the next platform call made with them enabled.
namespace pc {
using InterruptHandler = void (*)();
InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);
void disable();
void enable();
}  // namespace pc
