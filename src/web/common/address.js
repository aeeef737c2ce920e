// The page's address as a carrier of links: a program (#p=) or an exercise (#x=) put into
// it to share, shown and copied for the student, and the links followed as they come,
// from the start of the page or from a link followed later. The page's own changes of
// its address open nothing.

export class Address {
  constructor() {
    this.changing = false;  // the page is changing its own address
  }

  // Replaces the page's address with `path` (its path, query and fragment), opening
  // nothing.
  replace(path) {
    this.changing = true;
    try {
      history.replaceState(null, "", path);
    } finally {
      this.changing = false;
    }
  }

  // The address of the page with `fragment`, and the query but for `drop`, put into the
  // address bar, shown in the share field (#share-link) and copied; resolves to whether
  // the clipboard took it.
  async share(fragment, drop = null) {
    let search = location.search;
    if (drop) {
      const params = new URLSearchParams(search);
      params.delete(drop);
      const rest = params.toString();
      search = rest ? `?${rest}` : "";
    }
    this.replace(location.pathname + search + fragment);
    const field = document.getElementById("share-link");
    field.value = location.href;
    field.closest("label").hidden = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(location.href);
      copied = true;
    } catch (error) {
      // no clipboard for the page (http, or no permission): the address is shown to copy
    }
    field.select();
    return copied;
  }

  // Calls `open()` whenever a link whose fragment starts with `prefix` is followed within
  // the page, the same address again included (a navigation within the page, which
  // changes no fragment and so fires no hashchange).
  follow(prefix, open) {
    if (window.navigation) {
      window.navigation.addEventListener("navigate", (event) => {
        if (this.changing || !event.destination.sameDocument ||
            event.navigationType === "reload" ||
            !new URL(event.destination.url).hash.startsWith(prefix)) {
          return;
        }
        setTimeout(open, 0);
      });
    } else {
      window.addEventListener("hashchange", () => {
        if (!this.changing && location.hash.startsWith(prefix)) open();
      });
    }
  }
}
