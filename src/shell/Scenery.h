#pragma once
// Scenery objects: every "STAT*.POL" file of the current directory is
// offered to the scenery loader at start-up. The loader takes every name
// and loads nothing; the flying field has no scenery yet.

// The loader: 1 (accepted) for every name.
int LoadScenery(const char* name);

// Hands each name matching "STAT*.POL" in the current directory, in the
// order of the directory search, to `loader`; returns how many it offered.
int LoadSceneryFiles(int (*loader)(const char* name) = LoadScenery);
