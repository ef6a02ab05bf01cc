// What SDL2's own JavaScript (its sound) calls by name: pulled into the
// browser's build through this one function, which nothing calls.
mergeInto(LibraryManager.library, {
  skyrig_sdl_js_deps__deps: ["$autoResumeAudioContext", "$dynCall"],
  skyrig_sdl_js_deps: function () {},
});
