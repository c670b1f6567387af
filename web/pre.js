// Runs inside the program's module before main: mounts the data folder (the drives, the
// print spool, the recovery copies and the earlier versions) on IndexedDB and loads what
// earlier visits left there, once the page holds the drives.
//
// A sync writes only what this tab changed: every change to the data folder notes its path,
// and a sync puts each noted path as it now stands (or deletes it, when it is gone) and
// nothing else. So a tab whose view of the folder is older never removes or replaces a
// file that another tab wrote; emscripten's own sync would write this tab's whole view.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  const dataFolder = "/data";
  FS.mkdir(dataFolder);
  FS.mount(IDBFS, {}, dataFolder);
  // dirty: changes not yet in a sync; syncing: syncs under way; syncs: finished ones.
  const drives = { dirty: false, syncing: false, syncs: 0, failure: "", changed: new Set(), pending: 0, waiting: [] };
  Module["korvidexDrives"] = drives;

  const inData = (path) => typeof path === "string" && path.startsWith(dataFolder + "/");
  const note = (path) => {
    if (!inData(path)) return;
    drives.changed.add(path);
    drives.dirty = true;
  };
  const pathOf = (place) => {
    if (typeof place === "string") return place;
    if (place && place.path) return place.path;              // a stream
    if (place && place.mount) return FS.getPath(place);      // a node
    return null;
  };
  // Every path below a folder, the folder included.
  const treeOf = (path) => {
    const paths = [path];
    try {
      if (!FS.isDir(FS.lstat(path).mode)) return paths;
      for (const name of FS.readdir(path)) if (name !== "." && name !== "..") paths.push(...treeOf(`${path}/${name}`));
    } catch (failure) {
      // Gone already: only the path itself.
    }
    return paths;
  };
  // The file system calls every change goes through, wrapped so that each notes its path.
  const wrap = (name, pathsOf) => {
    const original = FS[name];
    FS[name] = function () {
      const result = original.apply(this, arguments);
      for (const path of pathsOf.apply(null, arguments)) note(pathOf(path));
      return result;
    };
  };
  wrap("write", (stream) => [stream]);
  wrap("mknod", (path) => [path]);
  wrap("mkdir", (path) => [path]);
  wrap("unlink", (path) => [path]);
  wrap("rmdir", (path) => [path]);
  wrap("truncate", (path) => [path]);
  wrap("ftruncate", (fd) => [FS.getStream(fd)]);
  wrap("utime", (path) => [path]);
  wrap("chmod", (path) => [path]);
  // A rename moves everything below it: each old path goes, each new one comes.
  const rename = FS.rename;
  FS.rename = function (from, to) {
    const before = inData(from) ? treeOf(from) : [from];
    const result = rename.apply(this, arguments);
    for (const path of before) {
      note(path);
      if (path.startsWith(from)) note(to + path.slice(from.length));
    }
    return result;
  };

  // One transaction puts the noted paths as they stand. It is begun at once, in the same
  // turn, so that a page that is going away still hands its last changes over.
  const finished = (failure) => {
    drives.pending -= 1;
    drives.syncing = drives.pending > 0;
    drives.syncs += 1;
    drives.failure = failure ? String(failure) : "";
    if (Module["korvidexPage"]) Module["korvidexPage"].drivesSynced(drives.failure);
    if (drives.pending === 0) for (const resolve of drives.waiting.splice(0)) resolve(drives.failure);
  };
  Module["korvidexSyncDrives"] = function sync() {
    const db = IDBFS.dbs[dataFolder];
    if (!drives.dirty || !db || drives.released) return;
    const paths = Array.from(drives.changed).sort();
    drives.changed.clear();
    drives.dirty = false;
    drives.pending += 1;
    drives.syncing = true;
    let transaction;
    try {
      transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
    } catch (failure) {
      for (const path of paths) drives.changed.add(path);
      drives.dirty = true;
      finished(failure);
      return;
    }
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    for (const path of paths) {
      IDBFS.loadLocalEntry(path, (missing, entry) => {
        if (missing) store.delete(path);
        else store.put(entry, path);
      });
    }
    // Every put is asked for: the transaction is committed now rather than at the end of a
    // later turn, which a page that is closing may not get.
    if (typeof transaction.commit === "function") transaction.commit();
    transaction.oncomplete = () => finished("");
    transaction.onabort = () => {
      // What did not go in is noted again for the next sync.
      for (const path of paths) drives.changed.add(path);
      drives.dirty = true;
      finished(transaction.error || "the browser's storage refused the changes");
    };
  };
  // A file flushed by the program (fsync) would make emscripten push the tab's whole view of
  // the folder, and wait for it: the flush instead starts a sync of what changed and
  // returns at once. Loading the folder stays as it is.
  const idbfsSync = IDBFS.syncfs;
  IDBFS.syncfs = function (mount, populate, callback) {
    if (populate) return idbfsSync.apply(this, arguments);
    Module["korvidexSyncDrives"]();
    callback(null);
  };

  // Resolves (with the failure, or "") once everything changed so far is in the browser's
  // storage.
  Module["korvidexDrivesSynced"] = function () {
    Module["korvidexSyncDrives"]();
    if (drives.pending === 0) return Promise.resolve(drives.failure);
    return new Promise((resolve) => drives.waiting.push(resolve));
  };
  // After this the tab writes nothing more to the browser's storage: another tab holds it.
  Module["korvidexReleaseDrives"] = function () { drives.released = true; };
  Module["korvidexHoldDrivesAgain"] = function () {
    drives.released = false;
    Module["korvidexSyncDrives"]();
  };

  // The data folder is loaded only once this tab holds the drives (the page decides). The
  // page's head may have read the storage already, under the drives' lock (index.html): its
  // entries go in as emscripten's own load puts them, parents before what they hold.
  addRunDependency("korvidex-drives");
  const held = Module["korvidexDrivesHeld"] || Promise.resolve();
  const loaded = (failure) => {
    if (failure) drives.failure = String(failure);
    // What the load itself wrote is in the storage already.
    drives.changed.clear();
    drives.dirty = false;
    removeRunDependency("korvidex-drives");
  };
  Promise.all([held, Module["korvidexEarlyDrives"]]).then(([, early]) => {
    if (!early || !early.entries || early.version !== IDBFS.DB_VERSION || early.store !== IDBFS.DB_STORE_NAME) {
      FS.syncfs(true, loaded);
      return;
    }
    IDBFS.dbs[dataFolder] = early.db;
    let failure = null;
    const { paths, values } = early.entries;
    for (let i = 0; i < paths.length && failure === null; ++i) {
      IDBFS.storeLocalEntry(paths[i], values[i], (error) => { failure = error || null; });
    }
    loaded(failure);
  });
});
