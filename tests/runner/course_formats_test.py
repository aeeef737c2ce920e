#!/usr/bin/python3
"""veldan-run --check's reports for other programs, read by those programs' own readers:
the gradebook by Python's csv module, TAP by Perl's prove and TAP::Parser, JUnit XML by
ElementTree and junitparser, and the results of Gradescope and PrairieLearn checked
against the fields their documentation requires (JSON Schemas in tests/runner/schemas).

    course_formats_test.py VELDAN_RUN SOURCE_DIR
"""
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import jsonschema
import junitparser

RUN = SOURCE = None

# The sum until zero, right (Alice's) and wrong (Bob's: BMI where BEQ belongs), as
# program files; and as a source.
RIGHT = [130, 330, 1007, 531, 431, 700, 0, 231, 0]
WRONG = [130, 330, 907, 531, 431, 700, 0, 231, 0]
RIGHT_SOURCE = """loop: INP n
      LDA n
      BEQ done
      ADD sum
      STA sum
      JMP loop
done: OUT sum
      HLT
      ORG 30
n:    DAT 0
sum:  DAT 0
"""


# Characters in a student's names that a reader would take for a line end (U+2028, U+2029,
# NEL, VT, FS), that reorder the text shown around them (the bidirectional controls), or that
# XML cannot carry (U+FFFE, U+FFFF): every report shows them escaped.
HOSTILE = ["\u2028", "\u2029", "\u0085", "\u200e", "\u200f", "\u061c", "\u202a", "\u202b",
           "\u202c", "\u202d", "\u202e", "\u2066", "\u2067", "\u2068", "\u2069", "\ufffe",
           "\uffff", "\x0b", "\x1c"]
# Format characters that names legitimately hold: the zero-width joiner and non-joiner and
# the soft hyphen stand as they are.
KEPT = ["\u200d", "\u200c", "\u00ad"]


def program_file(words):
    words = words + [0] * (100 - len(words))
    return "".join("%4d\r\n" % w for w in words).encode()


class Course(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="veldan-formats-")
        self.cases = os.path.join(SOURCE, "examples/grading/sum.cases")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return path

    def class_folder(self):
        """A folder of submissions of every kind, and entries that are none."""
        self.write("class/alice.OBJ", program_file(RIGHT))
        self.write("class/bob.OBJ", program_file(WRONG))
        self.write("class/carol.vas", RIGHT_SOURCE)
        self.write("class/dave.vas", "  INP n\n  LDB n\nn: DAT 0\n")
        self.write("class/dave.OBJ", program_file(RIGHT))  # stale: set aside
        self.write("class/=HYPERLINK(1).OBJ", program_file(WRONG))
        self.write("class/+plus.OBJ", program_file(RIGHT))
        self.write("class/-minus.OBJ", program_file(RIGHT))
        self.write("class/@at.OBJ", program_file(RIGHT))
        self.write("class/odd # TODO no.OBJ", program_file(WRONG))
        self.write("class/notes.txt", "notes")
        self.write("class/text.OBJ", "hello, world\r\n")
        os.mkdir(os.path.join(self.dir, "class/sub"))
        os.symlink("alice.OBJ", os.path.join(self.dir, "class/frank.OBJ"))
        return os.path.join(self.dir, "class")

    def run_veldan(self, *args, status=(0, 1)):
        run = subprocess.run([RUN, *args], capture_output=True, cwd=self.dir)
        self.assertIn(run.returncode, status, run.stderr.decode())
        return run.stdout.decode("utf-8")

    def test_gradebook_reads_back_a_row_a_submission_with_no_formula(self):
        out = self.run_veldan("--check", self.cases, "--format", "gradebook", self.class_folder())
        rows = list(csv.DictReader(io.StringIO(out, newline="")))
        self.assertEqual(list(rows[0].keys()), ["student", "file", "points", "points possible",
                                                "cases passed", "cases failed", "status",
                                                "reason"])
        by_file = {os.path.basename(row["file"].lstrip("'")): row for row in rows}
        self.assertEqual(by_file["alice.OBJ"]["points"], "6")
        self.assertEqual(by_file["alice.OBJ"]["points possible"], "6")
        self.assertEqual(by_file["alice.OBJ"]["status"], "graded")
        self.assertEqual(by_file["bob.OBJ"]["cases failed"], "5")
        self.assertEqual(by_file["carol.vas"]["student"], "carol")
        self.assertEqual(by_file["carol.vas"]["points"], "6")
        self.assertEqual(by_file["dave.vas"]["status"], "not graded")
        self.assertIn("does not assemble", by_file["dave.vas"]["reason"])
        self.assertEqual(by_file["dave.OBJ"]["status"], "skipped")
        self.assertEqual(by_file["frank.OBJ"]["reason"], "a link: hand in the file itself")
        self.assertEqual(by_file["text.OBJ"]["status"], "not graded")
        self.assertEqual(by_file["notes.txt"]["status"], "skipped")
        self.assertEqual(by_file["sub"]["reason"], "a folder")
        # No field starts as a formula does: the guard's "'" stands in front.
        for row in rows:
            for value in row.values():
                self.assertFalse(value[:1] in ("=", "+", "-", "@", "\t", "\r"), value)
        for student in ("=HYPERLINK(1)", "+plus", "-minus", "@at"):
            self.assertIn("'" + student, [row["student"] for row in rows])
        # Every student without full marks, graded or not, is a row like any other.
        self.assertEqual(sorted(r["student"] for r in rows
                                if r["status"] != "skipped" and r["points"] != "6"),
                         ["'=HYPERLINK(1)", "bob", "dave", "frank", "odd # TODO no", "text"])

    def test_csv_keeps_its_rows_and_guards_formulas_too(self):
        out = self.run_veldan("--check", self.cases, "--csv", self.class_folder())
        rows = list(csv.reader(io.StringIO(out, newline="")))
        self.assertEqual(rows[0], ["file", "case", "passed", "points", "difference"])
        self.assertTrue(any(row[0].endswith("bob.OBJ") and row[2] == "false" for row in rows))
        self.assertTrue(all(not row[0].startswith("=") for row in rows))
        self.assertTrue(any(row[0].startswith("'=") or "/=HYPERLINK" in row[0] for row in rows))

    def test_json_totals_agree_with_the_text_reports_last_line(self):
        folder = self.class_folder()
        text = self.run_veldan("--check", self.cases, folder)
        last = text.splitlines()[-1]
        counts = re.fullmatch(r"(\d+) submissions: (\d+) passed every case, (\d+) failed some, "
                              r"(\d+) not graded, (\d+) skipped", last)
        self.assertTrue(counts, last)
        submissions, whole, some, not_graded, skipped = map(int, counts.groups())
        document = json.loads(self.run_veldan("--check", self.cases, "--json", folder))
        statuses = [f["status"] for f in document["files"]]
        self.assertEqual(document["not_graded"], not_graded)
        self.assertEqual(document["skipped"], skipped)
        self.assertEqual(statuses.count("not graded"), not_graded)
        self.assertEqual(statuses.count("skipped"), skipped)
        self.assertEqual(len(statuses) - skipped, submissions)
        self.assertEqual(sum(f["failed"] == 0 for f in document["files"]
                             if f["status"] == "graded"), whole)
        self.assertGreater(skipped, 0)

    def tap(self):
        out = self.run_veldan("--check", self.cases, "--format", "tap", self.class_folder())
        return self.write("grades.tap", out), out

    def test_tap_is_read_by_prove_with_no_parse_error(self):
        path, out = self.tap()
        self.assertTrue(out.startswith("TAP version 13\n"))
        run = subprocess.run(["prove", "--exec", "cat", path], capture_output=True, text=True)
        self.assertNotIn("Parse errors", run.stdout + run.stderr)
        self.assertIn("Failed", run.stdout)  # Bob's cases
        self.assertNotEqual(run.returncode, 0)

    def test_tap_counts_as_tap_parser_reads_them_and_no_name_makes_a_todo(self):
        path, out = self.tap()
        script = r"""
use TAP::Parser;
open(my $f, '<', $ARGV[0]) or die;
my $parser = TAP::Parser->new({ tap => do { local $/; <$f> } });
while (my $result = $parser->next) {}
print join(' ', scalar($parser->tests_run), scalar($parser->passed), scalar($parser->failed),
                scalar($parser->skipped), scalar($parser->todo), scalar($parser->parse_errors)),
      "\n";
print "$_\n" for $parser->parse_errors;
"""
        run = subprocess.run(["perl", "-e", script, path], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        counts = [int(n) for n in run.stdout.split("\n")[0].split()]
        tests, passed, failed, skipped, todo, errors = counts
        self.assertEqual(errors, 0, run.stdout)
        self.assertEqual(todo, 0)  # "odd # TODO no.OBJ" fails as it should
        self.assertEqual(tests, passed + failed)
        submissions = [line for line in out.splitlines() if line.startswith(("ok", "not ok"))]
        self.assertEqual(tests, len(submissions))
        self.assertEqual(out.rstrip().splitlines()[-1], "1..%d" % tests)
        # 11 submissions of 5 cases each, and 3 entries skipped (dave.OBJ set aside beside
        # dave.vas, notes.txt, sub).
        self.assertEqual(tests, 11 * 5 + 3)
        self.assertEqual(skipped, 3)

    def junit(self):
        out = self.run_veldan("--check", self.cases, "--format", "junit", self.class_folder())
        return self.write("grades.xml", out), out

    def test_junit_counts_and_a_junit_reader(self):
        path, out = self.junit()
        root = ElementTree.fromstring(out.encode())
        self.assertEqual(root.tag, "testsuites")
        suites = {os.path.basename(s.get("name")): s for s in root.findall("testsuite")}
        self.assertEqual(suites["alice.OBJ"].get("tests"), "5")
        self.assertEqual(suites["alice.OBJ"].get("failures"), "0")
        self.assertEqual(suites["bob.OBJ"].get("failures"), "5")
        self.assertEqual(len(suites["bob.OBJ"].findall("testcase/failure")), 5)
        self.assertEqual(suites["dave.vas"].get("errors"), "5")
        # Why it was not graded, a line each: the reason and the source's error.
        why = suites["dave.vas"].find("testcase/error").text.split("\n")
        self.assertEqual(why[0], "not graded: the source does not assemble (1 error)")
        self.assertTrue(why[1].endswith("dave.vas:2:3: error: unknown mnemonic 'LDB'"), why)
        self.assertEqual(suites["sub"].get("skipped"), "1")
        for attribute in ("tests", "failures", "errors", "skipped"):
            self.assertEqual(int(root.get(attribute)),
                             sum(int(s.get(attribute)) for s in suites.values()), attribute)
        # junitparser reads the same counts.
        xml = junitparser.JUnitXml.fromfile(path)
        read = {os.path.basename(suite.name): suite for suite in xml}
        self.assertEqual(read["bob.OBJ"].failures, 5)
        self.assertEqual(read["dave.vas"].errors, 5)
        self.assertEqual(read["alice.OBJ"].tests, 5)
        bob_cases = list(read["bob.OBJ"])
        self.assertEqual(bob_cases[0].name, "sums three numbers")
        self.assertIn("expected 9, got 12", bob_cases[0].result[0].message)
        self.assertIn("hidden", [case.name for case in bob_cases][-1])

    def test_junit_names_read_back_as_they_are_whatever_marks_they_hold(self):
        # Quotes end an attribute, and "<" and "&" start markup, unless escaped: in a file's
        # name, in a case's name that passed and in one that failed.
        names = ['say "hi"', "it's", "a < b & c", "x > y", "&amp; as text"]
        cases = "".join("case %s\ninput 0\noutput %d\n" % (name, k % 2)
                        for k, name in enumerate(names))
        self.write("odd.cases", cases)
        submission = self.write('o"brien <&>\'s.OBJ', program_file(RIGHT))
        out = self.run_veldan("--check", "odd.cases", "--format", "junit", submission)
        path = self.write("odd.xml", out)
        root = ElementTree.fromstring(out.encode())
        suite = root.find("testsuite")
        self.assertEqual(suite.get("name"), submission)
        self.assertEqual([case.get("name") for case in suite.findall("testcase")], names)
        self.assertEqual([case.get("classname") for case in suite.findall("testcase")],
                         [submission] * len(names))
        self.assertEqual(suite.get("failures"), "2")
        read = list(junitparser.JUnitXml.fromfile(path))
        self.assertEqual(read[0].name, submission)
        self.assertEqual([case.name for case in read[0]], names)

    def hostile_class(self):
        """For each character, a file name, a case's name and hint, a source line quoted in
        an error, and entries skipped whose reasons name it."""
        cases = ""
        for c in HOSTILE + KEPT:
            tag = "%04X" % ord(c)
            self.write("hostile/eve%s%s.OBJ" % (tag, c), program_file(WRONG))
            self.write("hostile/src%s%s.vas" % (tag, c), "x%s:  HLT\n" % c)
            self.write("hostile/set%s%s.OBJ" % (tag, c), program_file(RIGHT))
            self.write("hostile/set%s%s.vas" % (tag, c), RIGHT_SOURCE)
            self.write("hostile/note%s%s.txt" % (tag, c), "notes")
            cases += "case sum %s%s\ninput 5 0\noutput 5\nhint read %s until the zero\n" % (
                tag, c, c)
        self.write("hostile%s.cases" % "".join(HOSTILE), cases)
        return "hostile%s.cases" % "".join(HOSTILE), os.path.join(self.dir, "hostile")

    def assert_shown(self, text, where):
        for c in HOSTILE:
            self.assertNotIn(c, text, "U+%04X in %s" % (ord(c), where))

    def assert_one_record_a_line(self, text, where):
        # As Python's splitlines and JavaScript's /^...$/m read them: no line within a line.
        self.assertEqual(text.splitlines(), re.split("\r?\n", text)[:-1], where)

    def test_no_character_of_a_students_names_breaks_or_forges_a_report(self):
        cases, folder = self.hostile_class()
        reports = {}
        for format_name in ("text", "csv", "gradebook", "tap", "junit", "json"):
            run = subprocess.run([RUN, "--check", cases, "--format", format_name, folder],
                                 capture_output=True, cwd=self.dir)
            self.assertEqual(run.returncode, 1, run.stderr)
            out, err = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
            reports[format_name] = out
            self.assert_shown(err, "standard error with " + format_name)
            self.assert_one_record_a_line(err, "standard error with " + format_name)
            self.assert_shown(out, format_name)
            self.assert_one_record_a_line(out, format_name)
        # Each line of the text report names its file; the kept characters stand as they are.
        text = reports["text"].splitlines()
        self.assertTrue(all(line.startswith(folder + "/") for line in text[:-1]), text)
        for c in KEPT:
            self.assertIn("eve%04X%s.OBJ: FAILED" % (ord(c), c), reports["text"])
            self.assertIn("FAIL sum %04X%s: out of input" % (ord(c), c), reports["text"])
        # Each reader reads its format, a record a line where the format has lines.
        for format_name in ("csv", "gradebook"):
            rows = list(csv.reader(io.StringIO(reports[format_name], newline="")))
            self.assertEqual(len(rows), len(reports[format_name].splitlines()), format_name)
        tap = self.write("hostile.tap", reports["tap"])
        run = subprocess.run(["prove", "--exec", "cat", tap], capture_output=True, text=True)
        self.assertNotIn("Parse errors", run.stdout + run.stderr)
        ElementTree.fromstring(reports["junit"].encode())
        junitparser.JUnitXml.fromfile(self.write("hostile.xml", reports["junit"]))
        document = json.loads(reports["json"])
        for entry in document["files"]:
            self.assert_shown(entry["file"] + entry["student"], "JSON names")
            for case in entry["cases"]:
                self.assert_shown(case["name"], "JSON case names")
        # What a student reads from a course platform, for a source that quotes the
        # character in its error.
        for c in HOSTILE:
            source = os.path.join(folder, "src%04X%s.vas" % (ord(c), c))
            for format_name in ("gradescope", "prairielearn"):
                document = json.loads(self.run_veldan("--check", cases, "--format", format_name,
                                                      source))
                self.assert_shown(json.dumps(document, ensure_ascii=False), format_name)

    def interrupted(self, format_name, signal_number, *paths, jobs=None):
        """Grades `paths` (the second loops for ever) and sends the signal once the second's
        grading has begun; gives the exit status, the report and standard error."""
        cases = self.write("zero.cases", "case a lone zero\ninput 0\noutput 0\n")
        # The trace tells when the loop's grading begins; on threads, there is none, and the
        # first submission's lines tell it.
        follow = ["--jobs", jobs] if jobs else ["--case", "a lone zero", "--trace"]
        run = subprocess.Popen([RUN, "--check", cases, "--max-steps", "4000000000000",
                                "--format", format_name, *follow, *paths],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir)
        stream, mark = ((run.stdout, paths[0]) if jobs else
                        (run.stderr, paths[-2] + ": case a lone zero\n"))
        begun = b""
        while mark.encode() not in begun:
            block = os.read(stream.fileno(), 1 << 16)
            self.assertTrue(block, begun[-2000:])
            begun += block
        run.send_signal(signal_number)
        out, err = run.communicate()
        if stream is run.stdout:
            out = begun + out
        else:
            err = begun + err
        return run.returncode, out.decode(), err.decode()

    def test_an_interrupted_grading_says_so_and_reports_only_what_was_graded(self):
        right = self.write("class/a.OBJ", program_file(RIGHT))
        loop = self.write("class/b.OBJ", program_file([700]))  # JMP 0, for ever
        also = self.write("class/c.OBJ", program_file(RIGHT))
        said = "interrupted after 1 of 3 submissions"
        for format_name, signal_number, jobs in (
                ("text", signal.SIGINT, None), ("text", signal.SIGTERM, None),
                ("text", signal.SIGHUP, None), ("text", signal.SIGINT, "2"),
                ("json", signal.SIGINT, None), ("tap", signal.SIGINT, None),
                ("junit", signal.SIGINT, None), ("gradebook", signal.SIGINT, "2")):
            with self.subTest(format=format_name, signal=signal_number, jobs=jobs):
                status, out, err = self.interrupted(format_name, signal_number, right, loop, also,
                                                    jobs=jobs)
                # The signal's own end, for the status a shell expects.
                self.assertEqual(status, -signal_number)
                self.assertTrue(err.endswith("veldan-run: %s by %s\n" % (
                    said, signal.Signals(signal_number).name)), err[-300:])
                self.assertNotIn(loop, out)
                self.assertNotIn(also, out)
                if format_name == "text":
                    self.assertEqual(out.splitlines()[-1], said + ": 1 passed every case, "
                                     "0 failed some, 0 not graded, 0 skipped")
                elif format_name == "json":
                    document = json.loads(out)
                    self.assertIs(document["interrupted"], True)
                    self.assertEqual([f["file"] for f in document["files"]], [right])
                elif format_name == "tap":
                    self.assertEqual(out.splitlines()[-1], "Bail out! " + said)
                    run = subprocess.run(["prove", "--exec", "cat", self.write("i.tap", out)],
                                         capture_output=True, text=True)
                    self.assertIn("Bailout called", run.stdout + run.stderr)
                elif format_name == "junit":
                    root = ElementTree.fromstring(out.encode())
                    suites = root.findall("testsuite")
                    self.assertEqual([s.get("name") for s in suites], [right, "interrupted"])
                    self.assertEqual(suites[1].find("testcase/error").get("message"), said)
                    self.assertEqual(root.get("errors"), "1")
                else:
                    rows = list(csv.DictReader(io.StringIO(out, newline="")))
                    self.assertEqual([row["file"] for row in rows], [right])
        # A report of one submission is not written at all: no grade rather than 0.
        for format_name in ("gradescope", "prairielearn"):
            status, out, err = self.interrupted(format_name, signal.SIGTERM, loop, loop)
            self.assertEqual((status, out), (-signal.SIGTERM, ""))

    def platform(self, format_name, schema_name, *paths):
        with open(os.path.join(SOURCE, "tests/runner/schemas", schema_name)) as f:
            schema = json.load(f)
        out = self.run_veldan("--check", self.cases, "--format", format_name, *paths)
        document = json.loads(out)
        jsonschema.validate(document, schema)
        return document

    def test_gradescope_results_have_the_fields_gradescope_requires(self):
        folder = self.class_folder()
        right = self.platform("gradescope", "gradescope-results.schema.json",
                              os.path.join(folder, "carol.vas"))
        self.assertEqual(right["score"], 6)
        self.assertEqual([t["status"] for t in right["tests"]], ["passed"] * 5)
        self.assertEqual(sum(t["max_score"] for t in right["tests"]), 6)
        wrong = self.platform("gradescope", "gradescope-results.schema.json",
                              os.path.join(folder, "bob.OBJ"))
        self.assertEqual(wrong["score"], 0)
        first, hidden = wrong["tests"][0], wrong["tests"][-1]
        self.assertIn("expected output: 9", first["output"])
        self.assertEqual(first["visibility"], "visible")
        # A hidden case: its inputs and expected values are kept from the student.
        self.assertEqual(hidden["visibility"], "hidden")
        self.assertNotIn("55", hidden["output"])
        self.assertNotIn("1 2 3", hidden["output"])
        broken = self.platform("gradescope", "gradescope-results.schema.json",
                               os.path.join(folder, "dave.vas"))
        self.assertEqual(broken["score"], 0)
        self.assertIn("unknown mnemonic 'LDB'", broken["output"])
        # A folder holding one student's source, and a folder holding two programs.
        self.write("one/sum.vas", RIGHT_SOURCE)
        self.write("one/README.txt", "mine")
        one = self.platform("gradescope", "gradescope-results.schema.json",
                            os.path.join(self.dir, "one"))
        self.assertEqual(one["score"], 6)
        self.assertIn("README.txt: skipped", one["output"])
        self.write("two/a.vas", RIGHT_SOURCE)
        self.write("two/b.vas", RIGHT_SOURCE)
        two = self.platform("gradescope", "gradescope-results.schema.json",
                            os.path.join(self.dir, "two"))
        self.assertEqual(two["score"], 0)
        self.assertIn("more than one", two["output"])

    def test_prairielearn_results_have_the_fields_prairielearn_requires(self):
        folder = self.class_folder()
        schema = "prairielearn-results.schema.json"
        right = self.platform("prairielearn", schema, os.path.join(folder, "carol.vas"))
        self.assertEqual(right["gradable"], True)
        self.assertEqual(right["score"], 1)
        self.assertEqual(sum(t["max_points"] for t in right["tests"]), 6)
        wrong = self.platform("prairielearn", schema, os.path.join(folder, "bob.OBJ"))
        self.assertEqual(wrong["score"], 0)
        self.assertNotIn("55", wrong["tests"][-1]["message"] + wrong["tests"][-1]["output"])
        # A submission that cannot be graded spends no attempt.
        for broken in ("dave.vas", "text.OBJ", "frank.OBJ"):
            result = self.platform("prairielearn", schema, os.path.join(folder, broken))
            self.assertEqual(result["gradable"], False, broken)
            self.assertTrue(result["format_errors"], broken)
        # A submission partly right scores the share of the points it earned.
        self.write("half.cases", "case right\ninput 0\noutput 0\npoints 3\n"
                                 "case wrong\ninput 5 0\noutput 6\npoints 1\n"
                                 "case also wrong\ninput 0\noutput 1\npoints 2\n")
        with open(os.path.join(SOURCE, "tests/runner/schemas", schema)) as f:
            half = json.loads(self.run_veldan("--check", "half.cases", "--format", "prairielearn",
                                              os.path.join(folder, "alice.OBJ")))
            jsonschema.validate(half, json.load(f))
        self.assertEqual(half["score"], 0.5)
        self.assertEqual([t["points"] for t in half["tests"]], [3, 0, 0])
        self.write("empty/README.txt", "nothing handed in")
        empty = self.platform("prairielearn", schema, os.path.join(self.dir, "empty"))
        self.assertEqual(empty["gradable"], False)


if __name__ == "__main__":
    RUN, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
