// Inside the game's module, before it runs: the resources' place, and the data folder kept in
// IndexedDB. The folder is read in before main starts; every change to it (a write, a rename, a
// removal) is stored back right after the frame that made it, all of a frame's changes in one
// IndexedDB transaction, so a save's file and its .bak copy land together or not at all.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['NUBO_RESOURCES_DIR'] = '/resources';
  // SDL would pause inside its own calls (SDL_Delay) through asyncify, which only the saves use.
  ENV['SDL_EMSCRIPTEN_ASYNCIFY'] = '0';
  var root = '/data';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);

  var saving = false;  // a store to IndexedDB is running
  var again = false;   // and more changed meanwhile
  var timer = 0;
  var waiting = [];    // the saves waiting for the next store to commit
  var retries = 0;     // stores run again in a row because the folder changed under them
  function store() {
    if (saving) { again = true; return; }
    saving = true;
    again = false;
    var told = waiting;
    waiting = [];
    trace('storing');
    if (storeDelay) setTimeout(commit, storeDelay); else commit();
    function commit() { FS.syncfs(false, committed); }
    function committed(err) {
      saving = false;
      // A file the store listed may be renamed or removed by the game before the store reads it
      // (a save's temporary file): the folder changed under it, so store it again as it is now
      // before telling anyone, a few times at most.
      if (err && again && retries < 5) {
        retries++;
        waiting = told.concat(waiting);
        store();
        return;
      }
      retries = 0;
      var why = err ? String(err && err.message || err) : '';
      if (err) console.error('saves: cannot store the data folder in IndexedDB: ' + why);
      trace('committed', why);
      told.forEach(function (done) { done(why); });
      if (again || waiting.length) store();
    }
  }
  // A save waits on this: stores every change made so far and settles once IndexedDB has committed
  // them ('' then), or with the browser's reason when it did not.
  Module['storeData'] = function () {
    trace('asked');
    return new Promise(function (done) {
      waiting.push(done);
      if (timer) { clearTimeout(timer); timer = 0; }
      // A store that runs already may have missed this save's files: the next one holds them.
      if (saving) again = true; else store();
    });
  };
  // The browser test's trace of the saves (?savetrace=1): when each store committed, when the game
  // went on after a save, in order.
  // With storedelay=MS every store starts that much later, so the test can reload in the middle.
  var query = new URLSearchParams(location.search);
  var traced = query.get('savetrace') === '1' ? (window.nuboSaveTrace = []) : null;
  var storeDelay = traced ? Math.min(Number(query.get('storedelay')) || 0, 60000) : 0;
  function trace(what, detail) { if (traced) traced.push([what, performance.now(), detail || '']); }
  Module['traceSave'] = trace;
  function changed(path) {
    if (typeof path !== 'string' || (path !== root && path.indexOf(root + '/') !== 0)) return;
    if (!timer) timer = setTimeout(function () { timer = 0; store(); }, 0);
  }
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      changed(pathOf.apply(null, arguments));
      return result;
    };
  }
  watch('write', function (stream) { return stream && stream.path; });
  watch('truncate', function (path) { return typeof path === 'string' ? path : (path && path.path); });
  watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('rename', function (from, to) { changed(from); return to; });
  watch('unlink', function (path) { return path; });
  watch('rmdir', function (path) { return path; });
  watch('mkdir', function (path) { return path; });
  // A screenshot the bot took (--screenshots /shots), as base64 PNG; null when there is none.
  Module['readShot'] = function (name) {
    var path = '/shots/' + String(name).replace(/[^A-Za-z0-9_.-]/g, '') + '.png';
    if (!FS.analyzePath(path).exists) return null;
    var bytes = FS.readFile(path), text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  // Whether every change is in IndexedDB (the browser test waits on it before it reloads).
  Module['savesStored'] = function () { return !saving && !timer; };
  // Leaving the page stores what a frame may still hold.
  addEventListener('pagehide', function () { if (timer) { clearTimeout(timer); timer = 0; store(); } });

  addRunDependency('nubo-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('saves: cannot read the data folder from IndexedDB: ' + err);
    removeRunDependency('nubo-data');
  });
});
