// Runs inside the program's module before main: mounts the data folder, the drives and the
// print spool, on IndexedDB and loads what an earlier visit left there. Changes to it are
// noted, and synced back while the program waits, one sync at a time.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  const dataFolder = "/data";
  FS.mkdir(dataFolder);
  FS.mount(IDBFS, {}, dataFolder);
  const drives = { dirty: false, syncing: false, syncs: 0, failure: "" };
  Module["korvidexDrives"] = drives;

  const inData = (path) => typeof path === "string" && (path === dataFolder || path.startsWith(dataFolder + "/"));
  const noteChange = (path) => { if (inData(path)) drives.dirty = true; };
  // The file system calls every change goes through, wrapped so that a write anywhere in the
  // data folder marks it for the next sync.
  const wrap = (name, pathOf) => {
    const original = FS[name];
    FS[name] = function () {
      const result = original.apply(this, arguments);
      noteChange(pathOf.apply(null, arguments));
      return result;
    };
  };
  wrap("write", (stream) => stream && stream.path);
  wrap("mknod", (path) => path);
  wrap("rename", (from) => from);
  wrap("unlink", (path) => path);
  wrap("rmdir", (path) => path);
  wrap("mkdir", (path) => path);
  wrap("truncate", (path) => path);
  wrap("ftruncate", (fd) => { const stream = FS.getStream(fd); return stream && stream.path; });

  // Starts a sync when something changed and none is running; when more changed during a
  // sync, the next one follows it at once.
  Module["korvidexSyncDrives"] = function sync() {
    if (!drives.dirty || drives.syncing) return;
    drives.dirty = false;
    drives.syncing = true;
    FS.syncfs(false, (failure) => {
      drives.syncing = false;
      drives.syncs += 1;
      drives.failure = failure ? String(failure) : "";
      if (failure) drives.dirty = true;
      if (Module["korvidexPage"]) Module["korvidexPage"].drivesSynced(drives.failure);
      if (drives.dirty && !failure) sync();
    });
  };

  addRunDependency("korvidex-drives");
  FS.syncfs(true, (failure) => {
    if (failure) drives.failure = String(failure);
    removeRunDependency("korvidex-drives");
  });
});
