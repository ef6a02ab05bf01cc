/*
 * Defines the shared flight state and resets it together with the parameters.
 */
#include "flight/FlightState.h"

#include "flight/FlightParams.h"

FlightState flightState;

void ResetFlight() {
  flightState = FlightState{};
  // Discards values loaded from a .FM file.
  flightParams = FlightParams{};
}
