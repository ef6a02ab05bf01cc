// Run under node: the program sees node's environment, as a native program
// sees its own, finds its data beside its own file, and is called by its
// own name (skyrig-node.js is "skyrig").
Module.thisProgram = process.argv[1].replace(/\\/g, "/").replace(/-node\.js$/, "");
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  Object.assign(ENV, process.env);
  ENV.SKYRIG_PROGRAM_FOLDER = __dirname;
});
