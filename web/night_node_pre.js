// Put in front of quelmaris-night.js for Node.js: the host's environment
// seen by getenv (TZDIR, TZ), as a native program sees it. Emscripten's
// own defaults (USER, HOME, LANG and the like) give way to the host's.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
