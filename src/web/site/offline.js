// The page's side of its service worker (page_service_worker.js): it registers the
// worker, which keeps the page's files so that the page opens with no network once
// visited, and tells the student when a new version of the page is ready and when it has
// been taken. Browsers run service workers only for https and for localhost (127.0.0.1
// included); elsewhere the page works as before, online only.
//
// The document's data-offline tells how it stands, for people and tests alike: "ready"
// once this build is kept for use offline, "none" where the browser keeps nothing.

const kWorker = "page_service_worker.js";
// The build this browser ran last, to tell the student of a new version.
const kLastBuild = "veldan.build";

// `tell(text)` tells the student; `controlled()` is called once the worker has taken
// charge of the page, whose files fetched before then it has not seen.
export function startOffline(tell, controlled = () => {}) {
  const root = document.documentElement;
  if (!("serviceWorker" in navigator) || !window.isSecureContext) {
    root.dataset.offline = "none";
    return;
  }
  const workers = navigator.serviceWorker;
  workers.addEventListener("message", ({ data }) => {
    if (!data || typeof data.build !== "string") return;
    root.dataset.offline = "ready";
    root.dataset.build = data.build;
    let last = null;
    try {
      last = localStorage.getItem(kLastBuild);
      localStorage.setItem(kLastBuild, data.build);
    } catch (error) {
      // no storage: nothing to compare with
    }
    if (last !== null && last !== data.build) {
      tell("VELDAN has been brought up to date since your last visit.");
    }
  });
  const askBuild = () => workers.controller?.postMessage("build");
  workers.addEventListener("controllerchange", () => {
    askBuild();
    controlled();
  });
  askBuild();
  workers.register(kWorker).then((registration) => {
    registration.addEventListener("updatefound", () => {
      const coming = registration.installing;
      if (!coming) return;
      coming.addEventListener("statechange", () => {
        if (coming.state === "installed" && workers.controller) {
          tell("A new version of VELDAN is ready: it opens at your next visit, once every " +
               "tab of this page is closed.");
        }
      });
    });
  }, () => {
    root.dataset.offline = "none";
  });
}
