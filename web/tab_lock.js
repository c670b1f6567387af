// One tab at a time holds the drives. The holder keeps a Web Lock for as long as it holds
// them; another tab of the same site waits for the lock, and may ask the holder over a
// BroadcastChannel to let go: the holder then brings its recovery copy and the drives up to
// date and releases the lock, which the asking tab is given at once. A tab that closes lets
// go by itself. Without Web Locks (an old browser) every tab holds the drives, as before.
const kName = "korvidex-drives";
const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(kName) : null;

let release = null;  // set while this tab holds the lock: lets it go
let beforeLettingGo = async () => {};

// Asks for the lock; resolves to whether it was given. With `ifAvailable` it is given only
// when nobody holds it, else the request waits its turn.
function requestLock(ifAvailable) {
  return new Promise((given) => {
    navigator.locks.request(kName, { ifAvailable }, (lock) => {
      if (lock === null) {
        given(false);
        return undefined;
      }
      given(true);
      return new Promise((letGo) => { release = letGo; });
    });
  });
}

export function holds() { return release !== null || !("locks" in navigator); }

// The head of the page asks for the lock at once (index.html); when it was given, it is this
// module's to hold and let go from then on.
let earlyLock = window.korvidexEarlyDrives || null;
async function takeEarlyLock() {
  const early = earlyLock && await earlyLock;
  earlyLock = null;
  if (!early) return false;
  release = early.letGo;
  return true;
}

// Resolves once this tab holds the drives. When another tab holds them, `elsewhere()` is
// called first (to say so and offer to take them over); the drives come when that tab lets
// go, because it was asked to or because it closed.
export async function holdDrives(elsewhere) {
  if (!("locks" in navigator) || release !== null) return;
  if (await takeEarlyLock() || await requestLock(true)) return;
  elsewhere();
  await requestLock(false);
}

// Asks the tab that holds the drives to let go of them.
export function askToTakeOver() { if (channel) channel.postMessage({ type: "let-go" }); }

// `prepare` runs before this tab lets go when another asks; the lock goes once it is done.
export function whenAskedToLetGo(prepare) { beforeLettingGo = prepare; }

if (channel) {
  channel.addEventListener("message", async (event) => {
    if (!event.data || event.data.type !== "let-go" || release === null) return;
    const letGo = release;
    release = null;
    try {
      await beforeLettingGo();
    } finally {
      letGo();
    }
  });
}
