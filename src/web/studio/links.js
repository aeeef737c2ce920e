// Share links: a program in the page's address, as a fragment "#p=" and the program
// compressed (deflate) and written in base64url: the letter "s" and a source, or "w" and
// the program file of the 100 words; or an exercise, as "#x=" and the letter "x" and its
// case file, the hidden cases included. Nothing is sent anywhere: the fragment stays in the
// browser. Plain JavaScript with no page of its own, so that the studio's worker runs it
// and Node tests it.
//
// A link is inflated as a stream fed in slices of kSliceBytes compressed bytes, stopped
// at kLargestShared between two slices: a browser inflates a whole chunk before anyone
// sees any of it, and deflate makes at most about a thousand bytes of one, so that a
// crafted link costs no more than its cap and a slice.

export const kLinkPrefix = "#p=";
export const kExercisePrefix = "#x=";

// The fragment's start for a link of `kind`.
const prefixOf = (kind) => (kind === "x" ? kExercisePrefix : kLinkPrefix);
// The most bytes a shared program unpacks to, its kind letter included.
export const kLargestShared = 1 << 20;
// The longest address Chromium opens (its URL limit, 2 MiB); other browsers take more.
export const kLongestAddress = 2 * 1024 * 1024;
const kSliceBytes = 1024;

// Why a program cannot be shared or opened: `reason` "too large" (with the sizes that
// tell how large it may be), "address too long" or "unreadable".
export class LinkError extends Error {
  constructor(reason, details = {}) {
    super(reason);
    this.reason = reason;
    Object.assign(this, details);
  }
}

export function base64url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The bytes of base64url `text`; throws a LinkError for anything else.
export function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError("unreadable");
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function readAll(readable) {
  return new Uint8Array(await new Response(readable).arrayBuffer());
}

// The fragment that holds `kind` ("s", "w" or "x") and `text`, for an address that starts
// with `base` (the page's address without its fragment). Throws a LinkError "too large"
// when the text would not open again (more than kLargestShared bytes: `bytes`, `largest`),
// and "address too long" when the address would pass kLongestAddress (`length`,
// `longest`, and `fits`: about how many bytes of such a text would fit).
export async function packProgram(kind, text, base = "") {
  const bytes = new TextEncoder().encode(kind + text);
  if (bytes.length > kLargestShared) {
    throw new LinkError("too large", { bytes: bytes.length - 1, largest: kLargestShared - 1 });
  }
  const packed = await readAll(new Blob([bytes]).stream()
      .pipeThrough(new CompressionStream("deflate-raw")));
  const fragment = prefixOf(kind) + base64url(packed);
  const length = base.length + fragment.length;
  if (length > kLongestAddress) {
    const fits = Math.floor((bytes.length - 1) * (kLongestAddress - base.length) / length);
    throw new LinkError("address too long", { length, longest: kLongestAddress, fits });
  }
  return fragment;
}

// Inflates `bytes` (raw deflate), no further than `cap` bytes out: throws a LinkError
// "too large" as soon as a slice takes it past the cap, "unreadable" for bytes that are
// no deflate stream.
export async function inflateCapped(bytes, cap = kLargestShared) {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const chunks = [];
  let size = 0;
  let tooLarge = false;
  const reading = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      size += value.length;
      if (size > cap) {
        tooLarge = true;
        await reader.cancel();
        return;
      }
      chunks.push(value);
    }
  })();
  try {
    for (let at = 0; at < bytes.length && !tooLarge; at += kSliceBytes) {
      await writer.write(bytes.subarray(at, at + kSliceBytes));
    }
    if (!tooLarge) await writer.close();
  } catch (error) {
    // the reader cancelled the stream (too large), or the bytes are no deflate stream
  }
  try {
    await reading;
  } catch (error) {
    throw new LinkError("unreadable");
  }
  if (tooLarge) throw new LinkError("too large", { largest: cap });
  const out = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

// What a fragment holds: { kind, text }. Throws a LinkError: "unreadable" when it is no
// program or exercise of this page (cut short, say), "too large" past kLargestShared.
export async function unpackProgram(fragment) {
  const exercise = fragment.startsWith(kExercisePrefix);
  if (!exercise && !fragment.startsWith(kLinkPrefix)) throw new LinkError("unreadable");
  const bytes = await inflateCapped(fromBase64url(fragment.slice(kLinkPrefix.length)));
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (error) {
    throw new LinkError("unreadable");
  }
  const kind = text.slice(0, 1);
  if (exercise ? kind !== "x" : kind !== "s" && kind !== "w") throw new LinkError("unreadable");
  return { kind, text: text.slice(1) };
}
