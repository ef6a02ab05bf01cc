// The usage text as the user sees it.
#pragma once

// Holds the expected usage text as one character array that the command line tests compare in full
// with captured output, so a tab, blank or newline changed here alone makes those comparisons
// fail.
inline constexpr char kUsageText[] =
    "\n\n"
    "SKYRIG Version 1.3 command line options.\n\n"
    "syntax:\n"
    "\tSKYRIG13 [-qtds?h] [modelname] \n\n"
    "The following options are available : \n"
    "\t-q\t\tQuick Start, skips the logo sequence.\n"
    "\t-t\t\tUse High-Res timer (will reduce framerate).\n"
    "\t-d\t\tTime GraphBuffer dump (forces -t).\n"
    "\t-s\t\tStartup with Setup screen.\n"
    "\t-? -h\tDisplay this help.\n"
    "\n"
    "modelname is the name of a optional airplane model.\n"
    "NOTE that there MUST be both a .POL and a .FM file for an optional model.\n"
    "\n"
    "See documentation for details about the different options.\n"
    "\n\n";
