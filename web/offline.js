// Offline and installed: the service worker keeps the site in the browser, so that a later
// visit starts without a network, and the page can be installed as an app (its manifest).
// When a newer build has been fetched, a notice says so; it starts at the next visit, or at
// once with "Use it now".
const notice = document.getElementById("update-notice");
const useNow = document.getElementById("update-now");

function offerUpdate(worker) {
  notice.hidden = false;
  useNow.onclick = () => worker.postMessage("take-over");
}

export async function keepSiteOffline() {
  if (!("serviceWorker" in navigator)) return;
  try {
    const registration = await navigator.serviceWorker.register("service_worker.js");
    // A page that ran on an older worker reloads once the newer one has taken over.
    let ranOnWorker = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (ranOnWorker) location.reload();
      ranOnWorker = true;
    });
    if (registration.waiting && navigator.serviceWorker.controller) offerUpdate(registration.waiting);
    registration.addEventListener("updatefound", () => {
      const worker = registration.installing;
      worker.addEventListener("statechange", () => {
        if (worker.state === "installed" && navigator.serviceWorker.controller) offerUpdate(worker);
      });
    });
  } catch (failure) {
    // Without a worker (a private window, a browser that refuses it) the page works online.
  }
}
