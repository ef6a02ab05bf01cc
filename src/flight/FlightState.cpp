/*
 * Gives the shared flight record its storage; inputs, variables and rates all start at zero.
 */
#include "flight/FlightState.h"

FlightState flightState;
