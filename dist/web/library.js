// The game's own JavaScript beside emscripten's libraries.
mergeInto(LibraryManager.library, {
  // With asyncify, emscripten's fsync would store the whole IndexedDB folder and wait for it, in the
  // middle of SQLite or of a half-written save. The data folder is stored after each frame instead
  // (pre.js), and a save waits for that store once its files are in place (FolderSync).
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return 0;
  },
});
