// iconc under node (the web build): its PNG files are compressed with node's own zlib.
Module["korvidexZlib"] = (bytes) => require("zlib").deflateSync(bytes, { level: 9 });
