// veldan-asm as a process: the files it writes and leaves alone, what it prints on
// standard output and standard error, and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/version.h"
#include "files/program_format.h"
#include "machine/instruction_set.h"
#include "support/process.h"
#include "support/scratch_directory.h"

namespace veldan::testing {
namespace {

namespace fs = std::filesystem;

// A scratch directory `work` to run veldan-asm in.
class AsmToolTest : public ::testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& args) {
    return RunProcess(VELDAN_ASM_BINARY, args, "", work.path());
  }

  void Write(const std::string& name, const std::string& bytes) { work.Write(name, bytes); }
  std::string Read(const std::string& name) { return work.Read(name); }
  // Every file and directory under `work`, by its path there.
  std::set<std::string> Listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
      names.insert(fs::relative(entry.path(), work.path()).string());
    }
    return names;
  }

  ScratchDirectory work;
};

const char kAddSource[] =
    "; adds two numbers\n"
    "        INP a\n"
    "        INP b\n"
    "        LDA a\n"
    "        ADD b\n"
    "        STA a\n"
    "        OUT a\n"
    "        HLT\n"
    "a:      DAT 0\n"
    "b:      DAT 0\n";

std::string AddProgram() {
  ProgramWords words{};
  const Word boxes[] = {107, 108, 307, 508, 407, 207};
  std::copy(std::begin(boxes), std::end(boxes), words.begin());
  return ProgramText(words);
}

TEST_F(AsmToolTest, WritesTheProgramUnderTheSourceNameWithObj) {
  Write("add.vas", kAddSource);
  const ProcessResult run = Run({"add.vas"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Read("add.OBJ"), AddProgram());
  EXPECT_EQ(Listing(), (std::set<std::string>{"add.vas", "add.OBJ"}));
}

TEST_F(AsmToolTest, TheDefaultNameKeepsTheDirectoryAndReplacesOnlyTheLastExtension) {
  fs::create_directory(work.File("lab.1"));
  Write("lab.1/sum.v2.vas", kAddSource);
  Write("lab.1/plain", kAddSource);
  Write("-dash.vas", kAddSource);
  EXPECT_EQ(Run({"lab.1/sum.v2.vas"}).status, 0);
  EXPECT_EQ(Run({"lab.1/plain"}).status, 0);
  EXPECT_EQ(Run({"--", "-dash.vas"}).status, 0);
  EXPECT_EQ(Read("lab.1/sum.v2.OBJ"), AddProgram());
  EXPECT_EQ(Read("lab.1/plain.OBJ"), AddProgram());
  EXPECT_EQ(Read("-dash.OBJ"), AddProgram());
}

TEST_F(AsmToolTest, TakesEachOptionInItsLongAndShortForms) {
  Write("add.vas", kAddSource);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--output", "a.OBJ", "add.vas"},
        {"add.vas", "--output=b.OBJ"},
        {"-oc.OBJ", "add.vas"}}) {
    const ProcessResult run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
  }
  for (const char* name : {"a.OBJ", "b.OBJ", "c.OBJ"}) EXPECT_EQ(Read(name), AddProgram()) << name;
  EXPECT_EQ(Listing(), (std::set<std::string>{"add.vas", "a.OBJ", "b.OBJ", "c.OBJ"}));

  const ProcessResult listing = Run({"--disassemble", "a.OBJ"});
  EXPECT_EQ(listing.status, 0);
  EXPECT_TRUE(listing.out.starts_with("        INP 07      ; 00   107\n")) << listing.out;
}

TEST_F(AsmToolTest, WritesWhereDashOSaysReplacingAnEarlierFile) {
  fs::create_directory(work.File("out"));
  Write("add.vas", kAddSource);
  Write("out/12.OBJ", "an earlier file\r\n");
  const ProcessResult run = Run({"-o", "out/12.OBJ", "add.vas"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Read("out/12.OBJ"), AddProgram());
  EXPECT_EQ(Listing(), (std::set<std::string>{"add.vas", "out", "out/12.OBJ"}));
}

TEST_F(AsmToolTest, ASourceWithErrorsWritesNothingAndReportsThemAll) {
  Write("add.vas", "  INP a\n  FOO\n  JMP nowhere\n  INP 100\na: DAT 0\n");
  Write("add.OBJ", "an earlier file\r\n");
  const ProcessResult run = Run({"add.vas"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "add.vas:2:3: error: unknown mnemonic 'FOO'\n"
            "add.vas:3:7: error: undefined label 'nowhere'\n"
            "add.vas:4:7: error: box 100 is outside 0..99\n"
            "veldan-asm: 3 errors, no program file written\n");
  EXPECT_EQ(Read("add.OBJ"), "an earlier file\r\n");
  EXPECT_EQ(Listing(), (std::set<std::string>{"add.vas", "add.OBJ"}));
}

TEST_F(AsmToolTest, NamesTheSourceAsGivenInItsErrors) {
  fs::create_directory(work.File("lab"));
  Write("lab/one.vas", "HLT 5\n");
  const ProcessResult run = Run({"lab/one.vas"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "lab/one.vas:1:5: error: HLT takes no operand\n"
            "veldan-asm: 1 error, no program file written\n");
}

struct FailureCase {
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST_F(AsmToolTest, AFailureIsOneLineAndWritesNothing) {
  Write("add.vas", kAddSource);
  Write("p.OBJ", AddProgram());
  Write("empty.OBJ", "");
  Write("one.OBJ", "7");
  fs::create_directory(work.File("sub"));
  ASSERT_EQ(::mkfifo(work.File("pipe.OBJ").c_str(), 0644), 0);
  const std::string help = " (see veldan-asm --help)\n";
  const FailureCase cases[] = {
      {{"nope.vas"}, 1, "veldan-asm: error: cannot read 'nope.vas': File not found\n"},
      {{"sub"}, 1, "veldan-asm: error: cannot read 'sub': Path/File access error\n"},
      {{"add.vas", "-o", "missing/x.OBJ"},
       1,
       "veldan-asm: error: cannot write 'missing/x.OBJ': Path/File access error\n"},
      // No warning of the name Load cannot find: nothing was written under it.
      {{"add.vas", "-o", "missing/7"},
       1,
       "veldan-asm: error: cannot write 'missing/7': Path/File access error\n"},
      {{"-d", "nope.OBJ"}, 1, "veldan-asm: error: cannot read 'nope.OBJ': File not found\n"},
      {{"-d", "empty.OBJ"},
       1,
       "veldan-asm: error: cannot read 'empty.OBJ': No program in the file\n"},
      {{"-d", "one.OBJ"}, 1, "veldan-asm: error: cannot read 'one.OBJ': No program in the file\n"},
      {{"x\x1b]0;t\x07\n.vas"},
       1,
       "veldan-asm: error: cannot read 'x\\x1B]0;t\\x07\\x0A.vas': File not found\n"},
      {{"add.vas", "-o", "pipe.OBJ"},
       1,
       "veldan-asm: error: cannot write 'pipe.OBJ': Path/File access error\n"},
      {{"-x", "add.vas"}, 2, "veldan-asm: error: unknown option '-x'" + help},
      {{"--outptu=x", "add.vas"}, 2, "veldan-asm: error: unknown option '--outptu'" + help},
      {{}, 2, "veldan-asm: error: no source file" + help},
      {{"add.vas", "p.vas"}, 2, "veldan-asm: error: more than one source file" + help},
      {{"add.vas", "-o"}, 2, "veldan-asm: error: -o needs a file name" + help},
      {{"-o", "a", "-o", "b", "add.vas"}, 2, "veldan-asm: error: -o is given twice" + help},
      {{"-o", "a", "add.vas", "--output=b"},
       2,
       "veldan-asm: error: --output is given twice" + help},
      {{"-d", "p.OBJ", "--disassemble"},
       2,
       "veldan-asm: error: --disassemble is given twice" + help},
      {{"--help=me"}, 2, "veldan-asm: error: --help takes no value" + help},
      {{"--help="}, 2, "veldan-asm: error: --help takes no value" + help},
      {{"-d"}, 2, "veldan-asm: error: no program file" + help},
      {{"-d", "p.OBJ", "add.vas"}, 2, "veldan-asm: error: more than one program file" + help},
      {{"-d", "p.OBJ", "-o", "x"},
       2,
       "veldan-asm: error: -o does not go with -d: the listing goes to standard output" + help},
      {{"p.OBJ"},
       2,
       "veldan-asm: error: the program file 'p.OBJ' would replace the source; name another "
       "with -o" +
           help},
      {{"add.vas", "-o", "sub/"}, 2, "veldan-asm: error: 'sub/' names no file" + help},
  };
  const std::set<std::string> before = Listing();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.err);
    const ProcessResult run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Listing(), before);
  }
  EXPECT_EQ(Read("p.OBJ"), AddProgram());
  EXPECT_EQ(fs::status(work.File("pipe.OBJ")).type(), fs::file_type::fifo);
}

TEST_F(AsmToolTest, AnOutputThatIsTheSourceIsRefusedHoweverItIsNamed) {
  fs::create_directory(work.File("d"));
  Write("d/add.vas", kAddSource);
  fs::create_symlink("add.vas", work.File("d/link.vas"));
  fs::create_hard_link(work.File("d/add.vas"), work.File("d/hard.vas"));
  const std::set<std::string> before = Listing();
  for (const std::string& output :
       {std::string("./add.vas"), work.File("d/add.vas"), std::string("../d/add.vas"),
        std::string("link.vas"), std::string("hard.vas")}) {
    SCOPED_TRACE(output);
    const ProcessResult run =
        RunProcess(VELDAN_ASM_BINARY, {"add.vas", "-o", output}, "", work.File("d"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "veldan-asm: error: the program file '" + output +
                           "' would replace the source; name another with -o (see veldan-asm "
                           "--help)\n");
    EXPECT_EQ(Read("d/add.vas"), kAddSource);
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(AsmToolTest, WarnsOfANameLoadCannotFindAndWritesItAllTheSame) {
  Write("add.vas", kAddSource);
  fs::create_directory(work.File("lab"));
  for (const char* name : {"7", "07.OBJ", "7.obj", "10000.OBJ", "0.OBJ", "lab/5.OBJ.bak"}) {
    const ProcessResult run = Run({"add.vas", "-o", name});
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.err, std::string("veldan-asm: warning: '") + name +
                           "' is written, but Load finds only 1.OBJ to 9999.OBJ\n");
    EXPECT_EQ(Read(name), AddProgram()) << name;
  }
  for (const char* name : {"1.OBJ", "9999.OBJ", "lab/12.OBJ", "add.OBJ", "lab/sum.obj"}) {
    const ProcessResult run = Run({"add.vas", "-o", name});
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.err, "") << name;
  }
}

TEST_F(AsmToolTest, AListingOfAFileThatEndsEarlyHintsAtAPlainCause) {
  Write("add.vas", kAddSource);
  std::string lf_lines;
  for (int k = 0; k < 100; ++k) lf_lines += "1000\n";
  Write("lf.OBJ", lf_lines);
  Write("short.OBJ", "1000\r\n");
  const std::string ended = "': Input past end of file\n";
  const std::pair<const char*, std::string> cases[] = {
      {"add.vas", "veldan-asm: error: cannot read 'add.vas" + ended +
                      "veldan-asm: hint: this looks like an assembler source: assemble it with "
                      "veldan-asm\n"},
      {"lf.OBJ", "veldan-asm: error: cannot read 'lf.OBJ" + ended +
                     "veldan-asm: hint: the file has LF line ends; program files end each line "
                     "with CR LF\n"},
      {"short.OBJ", "veldan-asm: error: cannot read 'short.OBJ" + ended},
  };
  for (const auto& [file, err] : cases) {
    const ProcessResult run = Run({"-d", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);
  }
}

TEST_F(AsmToolTest, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const ProcessResult help = Run({"add.vas", option});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: veldan-asm SOURCE [-o FILE]\n")) << help.out;
    for (const Instruction& instruction : kInstructions) {
      EXPECT_NE(help.out.find(instruction.mnemonic), std::string::npos) << instruction.mnemonic;
    }
  }
  const ProcessResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, "veldan-asm " + std::string(kVersion) + "\n");
  EXPECT_EQ(Listing(), std::set<std::string>{});
}

TEST_F(AsmToolTest, DisassemblesToStandardOutput) {
  Write("7.OBJ", AddProgram());
  const ProcessResult run = Run({"-d", "7.OBJ"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "        INP 07      ; 00   107\n"
            "        INP 08      ; 01   108\n"
            "        LDA 07      ; 02   307\n"
            "        ADD 08      ; 03   508\n"
            "        STA 07      ; 04   407\n"
            "        OUT 07      ; 05   207\n"
            "        HLT         ; 06     0\n"
            "                    ; 07 to 99 hold 0\n");
  EXPECT_EQ(Listing(), std::set<std::string>{"7.OBJ"});
}

TEST_F(AsmToolTest, RefusesToListValuesNoSourceCanWrite) {
  ProgramWords words{};
  words[5] = 10000;
  words[60] = -1000;
  Write("big.OBJ", ProgramText(words));
  const ProcessResult run = Run({"big.OBJ", "-d"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "big.OBJ: error: box 5 holds 10000, outside -999..9999\n"
            "big.OBJ: error: box 60 holds -1000, outside -999..9999\n");
}

// Every example: assembled, listed and assembled again, it gives the same file; and each
// has its cases beside it.
TEST_F(AsmToolTest, EveryExampleListsBackToTheSameFile) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(VELDAN_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".vas") continue;
    ++examples;
    const fs::path source = entry.path();
    SCOPED_TRACE(source.string());
    EXPECT_TRUE(fs::exists(fs::path(source).replace_extension(".cases")));

    const ProcessResult first = Run({source.string(), "-o", "first.OBJ"});
    ASSERT_EQ(first.status, 0) << first.err;
    const ProcessResult listing = Run({"-d", "first.OBJ"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    Write("listing.vas", listing.out);
    const ProcessResult again = Run({"listing.vas", "-o", "again.OBJ"});
    ASSERT_EQ(again.status, 0) << again.err << listing.out;
    EXPECT_EQ(Read("again.OBJ"), Read("first.OBJ"));
    EXPECT_EQ(Read("first.OBJ").size(), 600u);
  }
  EXPECT_GE(examples, 6);
}

}  // namespace
}  // namespace veldan::testing
