// Share links in Node, as the studio's worker makes and reads them: a program goes into a
// fragment and comes back whole; a fragment too large, cut short or crafted to inflate
// without end is refused, and the refusal costs no more than the cap.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import zlib from "node:zlib";

import {
  LinkError, base64url, fromBase64url, inflateCapped, kExercisePrefix, kLargestShared,
  kLinkPrefix, kLongestAddress, packProgram, unpackProgram,
} from "../../../src/web/studio/links.js";

const reasonOf = async (promise) => {
  try {
    await promise;
  } catch (error) {
    assert.ok(error instanceof LinkError, `a LinkError, not ${error}`);
    return error;
  }
  assert.fail("not refused");
};

describe("share links", () => {
  test("a source, a program file and an exercise come back as they went, any character " +
       "included", async () => {
    for (const [kind, text] of [["s", "; café ü €\n  INP n\n  HLT\nn: DAT 0\n"],
                                ["w", "   7\r\n".repeat(100)], ["s", ""],
                                ["x", "title Sum\ncase a\ninput 1\nhidden\n"]]) {
      const fragment = await packProgram(kind, text);
      assert.match(fragment, kind === "x" ? /^#x=[A-Za-z0-9_-]*$/ : /^#p=[A-Za-z0-9_-]*$/);
      assert.deepEqual(await unpackProgram(fragment), { kind, text });
    }
    // An exercise's prefix holds an exercise only, a program's a program only.
    const exercise = await packProgram("x", "case a\n");
    const source = await packProgram("s", "HLT\n");
    for (const crossed of [kLinkPrefix + exercise.slice(3), kExercisePrefix + source.slice(3)]) {
      assert.equal((await reasonOf(unpackProgram(crossed))).reason, "unreadable", crossed);
    }
  });

  test("base64url reads back every byte, and refuses what is not base64url", () => {
    const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
    assert.deepEqual(fromBase64url(base64url(bytes)), bytes);
    for (const bad of ["a+b/", "abc=", "a b", "abcde"]) {
      assert.throws(() => fromBase64url(bad), LinkError, bad);
    }
  });

  test("a source that would not open again, or whose address is too long, is refused " +
       "with the sizes that tell how large it may be", async () => {
    const tooLarge = await reasonOf(packProgram("s", "x".repeat(kLargestShared)));
    assert.equal(tooLarge.reason, "too large");
    assert.equal(tooLarge.bytes, kLargestShared);
    assert.equal(tooLarge.largest, kLargestShared - 1);
    // Random letters hardly compress: 700,000 of them need some 550,000 characters of
    // address, which a base address of 1.8 MB takes past the limit.
    let text = "";
    for (let i = 0; i < 700000; ++i) text += String.fromCharCode(97 + Math.floor(Math.random() * 26));
    const base = "http://127.0.0.1/" + "x".repeat(1800000);
    const long = await reasonOf(packProgram("s", text, base));
    assert.equal(long.reason, "address too long");
    assert.equal(long.longest, kLongestAddress);
    assert.ok(long.length > kLongestAddress);
    assert.ok(long.fits > 0 && long.fits < text.length, `fits ${long.fits}`);
    // What it says fits does fit.
    const fitting = await packProgram("s", text.slice(0, long.fits), base);
    assert.ok(base.length + fitting.length <= kLongestAddress);
  });

  test("a fragment cut short, or no program of this page, is unreadable", async () => {
    const whole = await packProgram("s", "; a program that is long enough to cut\n".repeat(20));
    for (const fragment of [whole.slice(0, whole.length / 2), kLinkPrefix + "AAAA",
                            kLinkPrefix + base64url(zlib.deflateRawSync("x program")),
                            kLinkPrefix + base64url(zlib.deflateRawSync(Buffer.from([0x73, 0xff]))),
                            "#q=abc"]) {
      assert.equal((await reasonOf(unpackProgram(fragment))).reason, "unreadable", fragment);
    }
  });

  test("a link that inflates a hundredfold past its cap is refused at the cap", async () => {
    const bomb = zlib.deflateRawSync(Buffer.alloc(128 << 20), { level: 9 });  // about 128 KB
    const started = process.hrtime.bigint();
    const refused = await reasonOf(inflateCapped(new Uint8Array(bomb)));
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    assert.equal(refused.reason, "too large");
    console.log(`# a ${bomb.length}-byte link that inflates to 128 MiB: refused in ${ms.toFixed(1)} ms`);
    // Just at the cap, it is whole.
    const atCap = await inflateCapped(new Uint8Array(zlib.deflateRawSync(Buffer.alloc(1000, 7))),
                                      1000);
    assert.equal(atCap.length, 1000);
    assert.equal((await reasonOf(inflateCapped(
        new Uint8Array(zlib.deflateRawSync(Buffer.alloc(1001, 7))), 1000))).reason, "too large");
  });
});
