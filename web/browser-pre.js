// Run in the browser: the data are preloaded into /skyrig, the pilot's
// files live in /home/pilot, kept in IndexedDB (the page mounts it).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SKYRIG_PROGRAM_FOLDER = "/skyrig";
  if (Module.skyrigPreRun) Module.skyrigPreRun();
});
