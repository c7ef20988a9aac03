// The page around the game: the two-tab rule, the game's command line from the page's address, where
// the hashed files are, and the status line while it loads. Loaded before the game's own script.
(function () {
  'use strict';
  var statusLine = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  function say(text) {
    statusLine.textContent = text;
    statusLine.classList.toggle('hidden', !text);
  }

  // The build's file names carry their content hash (web-site.py fills these in).
  var files = { 'nubo-connect.wasm': '@GAME_WASM@', 'nubo-connect.data': '@GAME_DATA@' };
  var gameScript = '@GAME_JS@';

  // The saves are one folder per origin: the game in a second tab would write over the first tab's
  // progress with its own older copy, so only one tab plays.
  var oneTab = 'nubo-connect-saves';

  function commandLine() {
    var params = new URLSearchParams(location.search);
    // The data folder is the one kept in IndexedDB (pre.js); the gateway is this page's own server.
    var args = ['--data-dir', '/data', '--gateway', location.origin];
    // The bot's screenshots stay in the page's memory (pre.js hands them out).
    if (params.get('autoplay') === '1') args.push('--autoplay', '--screenshots', '/shots');
    if (params.get('verbose') === '1') args.push('--verbose');
    return args;
  }

  // When frames run and what each costs, for the figures in bench/ (a few numbers, kept in memory).
  var timings = window.nuboTimings = { firstFrame: 0, frames: [] };
  var frameStart = 0;

  function start() {
    window.Module = {
      preMainLoop: function () { frameStart = performance.now(); },
      postMainLoop: function () {
        var end = performance.now();
        if (!timings.firstFrame) timings.firstFrame = end;
        if (timings.frames.length < 100000) timings.frames.push([end, end - frameStart]);
      },
      canvas: canvas,
      arguments: commandLine(),
      locateFile: function (name) { return files[name] || name; },
      // The game decodes its own pictures and sounds.
      noImageDecoding: true,
      noAudioDecoding: true,
      print: function (text) { console.log(text); },
      // The game's log goes to standard error at every level; a fault shows as an exception.
      printErr: function (text) { console.warn(text); },
      setStatus: function (text) { say(text ? 'Loading…' : ''); },
      onRuntimeInitialized: function () { say(''); canvas.focus(); }
    };
    var script = document.createElement('script');
    script.src = gameScript;
    document.body.appendChild(script);
  }

  function refuse() {
    say('Nubo Connect is already open in another tab of this browser. Play there, or close it and reload this page.');
    window.nuboSecondTab = true;
  }

  if (navigator.locks && navigator.locks.request) {
    // Held for as long as this page lives; a second page gets no lock and says so.
    navigator.locks.request(oneTab, { ifAvailable: true }, function (lock) {
      if (!lock) { refuse(); return undefined; }
      start();
      return new Promise(function () {});
    });
  } else {
    start();
  }
})();
