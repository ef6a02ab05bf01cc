/*
 * Searches the current directory for scenery files and counts each name offered, whatever the
 * loader returns for it.
 */
#include "shell/Scenery.h"

#include "platform/dos/Files.h"

int LoadScenery(const char*) { return 1; }

int LoadSceneryFiles(int (*loader)(const char* name)) {
  int offered = 0;
  pc::FileSearch search;
  for (bool found = search.First("STAT*.POL"); found; found = search.Next()) {
    loader(search.name().c_str());
    ++offered;
  }
  return offered;
}
