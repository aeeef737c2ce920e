#!/usr/bin/python3
"""Every Markdown link of the README and of docs/ leads somewhere.

A link to a file must lead to a file or folder of the sources (relative to the document,
never out of the source tree); a link with a fragment (`#name`) must name a heading of
its target, by the anchors GitHub gives headings; a link to a web address is only checked
for its form, as the tests run with no network. Code blocks and code spans hold no links.

    tests/docs/links_test.py SOURCE_DIR
"""

import os
import re
import sys
import tempfile
import unittest
import urllib.parse

SOURCE_DIR = None

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
HEADING = re.compile(r"^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(?:[^`]|(?!\1)`)+?\1")
# [text](target "title") and ![alt](target); the text may hold one level of brackets.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(\S+)")
AUTOLINK = re.compile(r"<((?:https?|mailto):[^>\s]*)>")
HTML_ANCHOR = re.compile(r"<a\s[^>]*\b(?:name|id)=\"([^\"]+)\"", re.IGNORECASE)


def prose_lines(text):
    """(line number, line) of each line outside fenced code blocks."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        match = FENCE.match(line)
        if fence is None:
            if match:
                fence = match.group(1)
                continue
            yield number, line
        elif match and match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence) \
                and line.strip() == match.group(1):
            fence = None


def slug(heading):
    """The anchor GitHub gives a heading: its text in lower case, punctuation dropped
    (letters, digits, '_', '-' and blanks kept), each blank a '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link: its text
    text = re.sub(r"<[^>]+>", "", text)  # inline HTML
    text = text.lower()
    text = "".join(c for c in text if c.isalnum() or c in "_- ")
    return text.replace(" ", "-")


def anchors(text):
    """Every anchor of a document: its headings' (the second of one name with -1, ...)
    and those of HTML anchors."""
    found = set()
    counts = {}
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if match:
            base = slug(match.group(2))
            n = counts.get(base, 0)
            counts[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
        found.update(HTML_ANCHOR.findall(line))
    return found


def paragraphs(text):
    """(first line number, lines) of each paragraph outside fenced code blocks."""
    block = []
    for number, line in prose_lines(text):
        if block and (not line.strip() or number != block[-1][0] + 1):
            yield block[0][0], [text for _, text in block]
            block = []
        if line.strip():
            block.append((number, line))
    if block:
        yield block[0][0], [text for _, text in block]


def links(text):
    """(line number, target) of every link of a document; a link's text may run over
    more than one line."""
    for first, lines in paragraphs(text):
        for offset, line in enumerate(lines):
            definition = REFERENCE_DEFINITION.match(line)
            if definition:
                yield first + offset, definition.group(1)
        # Code spans blanked out, line ends kept, so that positions still tell the line.
        prose = CODE_SPAN.sub(lambda span: re.sub(r"[^\n]", " ", span.group(0)),
                              "\n".join(lines))
        found = [(match.start(), match.group(1).strip("<>"))
                 for pattern in (INLINE_LINK, AUTOLINK) for match in pattern.finditer(prose)]
        for start, target in sorted(found):
            yield first + prose.count("\n", 0, start), target


def problem(root, document, target, cache):
    """Why `target`, a link of `document`, leads nowhere; None when it leads somewhere."""
    parts = urllib.parse.urlsplit(target)
    if parts.scheme in ("http", "https"):
        if not parts.netloc or "." not in parts.netloc.split(":")[0] and \
                parts.netloc.split(":")[0] != "localhost":
            return "not a web address"
        return None
    if parts.scheme == "mailto":
        return None if "@" in parts.path else "not a mail address"
    if parts.scheme:
        return f"a link of the scheme '{parts.scheme}'"
    if parts.query:
        return "a query in a link to a file"

    path = urllib.parse.unquote(parts.path)
    if path.startswith("/"):
        return "an absolute path, which leads nowhere outside this repository's site"
    if path:
        resolved = os.path.normpath(os.path.join(os.path.dirname(document), path))
        if os.path.relpath(resolved, root).startswith(os.pardir):
            return "outside the sources"
        if not os.path.exists(resolved):
            return "no such file"
        if path.endswith("/") and not os.path.isdir(resolved):
            return "not a folder"
    else:
        resolved = document
    if parts.fragment:
        if not resolved.endswith(".md") or not os.path.isfile(resolved):
            return "a fragment of something that is no Markdown document"
        if resolved not in cache:
            with open(resolved, encoding="utf-8") as file:
                cache[resolved] = anchors(file.read())
        if urllib.parse.unquote(parts.fragment) not in cache[resolved]:
            return f"no heading '#{parts.fragment}' in {os.path.relpath(resolved, root)}"
    return None


def documents(root):
    """The README and every Markdown document under docs/."""
    found = [os.path.join(root, "README.md")]
    for folder, _, names in os.walk(os.path.join(root, "docs")):
        found += [os.path.join(folder, name) for name in names if name.endswith(".md")]
    return sorted(found)


def broken_links(root):
    """'FILE:LINE: target: why' for every link that leads nowhere."""
    root = os.path.abspath(root)
    cache = {}
    faults = []
    for document in documents(root):
        with open(document, encoding="utf-8") as file:
            text = file.read()
        for number, target in links(text):
            why = problem(root, document, target, cache)
            if why:
                faults.append(f"{os.path.relpath(document, root)}:{number}: {target}: {why}")
    return faults


class TheDocuments(unittest.TestCase):
    def test_every_link_leads_somewhere(self):
        faults = broken_links(SOURCE_DIR)
        self.assertEqual(faults, [], "links that lead nowhere:\n" + "\n".join(faults))

    def test_there_are_links_to_check(self):
        # A reader that found no link would pass any document.
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as file:
            self.assertIn("docs/using.md", [target for _, target in links(file.read())])


class TheChecker(unittest.TestCase):
    """The checker on a small tree of its own: each link that leads nowhere, and none
    that leads somewhere, is found."""

    README = """# A title

```sh
[not a link](nowhere.md) in a code block
## Not a heading
```

See [the guide](docs/guide.md), [its keys](docs/guide.md#the-keys-ctrlc-and-esc),
![a picture](docs/picture.png), [the folder](docs/), [here](#a-title),
<https://example.org/page>, [a site](http://127.0.0.1:8000/) and `[code](gone.md)`.

[A reference]: docs/guide.md#the-keys-1

Broken: [gone](docs/gone.md), [no heading](docs/guide.md#the-keys-2),
[a slug kept whole](docs/guide.md#The-Keys-Ctrl+C-and-Esc), [up](../outside.md),
[not here](#not-a-heading), [a file as folder](docs/guide.md/), [web](https://),
[no dot](http://example/), [of a picture](docs/picture.png#top), [a link over
two lines](docs/gone-too.md).
"""
    GUIDE = """# The guide

## The keys: `Ctrl+C` and *Esc*

## The keys

## The keys

Back to the [README](../README.md#a-title).
"""

    def test_finds_each_broken_link_and_no_other(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            for name, text in (("README.md", self.README), ("docs/guide.md", self.GUIDE),
                               ("docs/picture.png", "")):
                with open(os.path.join(root, name), "w", encoding="utf-8") as file:
                    file.write(text)
            found = [fault.split(": ")[0] + ": " + fault.split(": ")[1]
                     for fault in broken_links(root)]
        self.assertEqual(found, [
            "README.md:14: docs/gone.md",
            "README.md:14: docs/guide.md#the-keys-2",
            "README.md:15: docs/guide.md#The-Keys-Ctrl+C-and-Esc",
            "README.md:15: ../outside.md",
            "README.md:16: #not-a-heading",
            "README.md:16: docs/guide.md/",
            "README.md:16: https://",
            "README.md:17: http://example/",
            "README.md:17: docs/picture.png#top",
            "README.md:17: docs/gone-too.md",
        ])

    def test_anchors_follow_githubs_rule(self):
        cases = [
            ("The screen", "the-screen"),
            ("veldan-run: running and grading programs without a screen",
             "veldan-run-running-and-grading-programs-without-a-screen"),
            ("Installing, and the Debian package", "installing-and-the-debian-package"),
            ("CSV, and the formula guard", "csv-and-the-formula-guard"),
            ("The keys: `Ctrl+C` and *Esc*", "the-keys-ctrlc-and-esc"),
            ("Grading with --check", "grading-with---check"),
            ("A [link](x.md) in a heading", "a-link-in-a-heading"),
            ("snake_case stays", "snake_case-stays"),
            ("C# and closing hashes ##", "c-and-closing-hashes"),
        ]
        for heading, anchor in cases:
            self.assertEqual(anchors("## " + heading), {anchor}, heading)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip().split("\n")[-1], file=sys.stderr)
        sys.exit(2)
    SOURCE_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
