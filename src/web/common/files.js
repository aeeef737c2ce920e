// Files to and from the computer: a download of bytes or text made on the page, a text
// file the student opens (a source, a case file), read as UTF-8 when its size is one the
// simulator's file reader takes, and when a file was last changed.

// Downloads `data` (text or bytes) as the file `name`, of the type `type`.
export function download(name, data, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([data], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The text of `file` (a File), read as UTF-8; or null, once `tell(text)` has said why it
// is not opened. `sizeRefusal(size)` says why a file of that size is not read ("" when it
// is).
export async function readTextFile(file, sizeRefusal, tell) {
  const refusal = sizeRefusal(file.size);
  if (refusal) {
    tell(`Not opened: ${file.name}: ${refusal}.`);
    return null;
  }
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(await file.arrayBuffer());
  } catch (error) {
    tell(`Not opened: ${file.name} is no text file (UTF-8).`);
    return null;
  }
}

// When a stored file or source was last changed, as a list shows it: "10:42" today,
// "12 Dec 2025" on another day.
export function fileTime(time) {
  const date = new Date(time);
  return date.toDateString() === new Date().toDateString() ?
      date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) :
      date.toLocaleDateString([], { day: "numeric", month: "short", year: "numeric" });
}
