#include "assembler/tool.h"

#include <filesystem>
#include <vector>

#include "assembler/assembler.h"
#include "assembler/disassembler.h"
#include "base/shown_text.h"
#include "base/text.h"
#include "base/version.h"
#include "cli/option_parser.h"
#include "files/program_disk.h"
#include "files/program_format.h"
#include "machine/instruction_set.h"

namespace veldan {

namespace {

constexpr std::string_view kTool = "veldan-asm";

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "a file name"},
    {"disassemble", 'd'},
    {"help", 'h'},
    {"version"},
};

// The mnemonics of the instructions whose operand is of `kind`, apart by blanks, each
// with " #" for the "#" form.
std::string Mnemonics(OperandKind kind) {
  std::string list;
  for (const Instruction& instruction : kInstructions) {
    if (instruction.operand != kind) continue;
    if (!list.empty()) list += ' ';
    list += instruction.mnemonic;
    if (kind == OperandKind::kValue) list += " #";
  }
  return list;
}

void WriteHelp(std::ostream& out) {
  out << "Usage: veldan-asm SOURCE [-o FILE]\n"
         "       veldan-asm -d FILE\n"
         "\n"
         "Assembles a source file of mnemonics into a program file, written as Save\n"
         "writes it; or, with -d, lists a program file as source.\n"
         "\n"
         "  -o, --output FILE  the program file to write; by default SOURCE with its\n"
         "                     extension replaced by .OBJ (add.vas gives add.OBJ). The\n"
         "                     simulator's Load finds files named by a number, such as\n"
         "                     12.OBJ\n"
         "  -d, --disassemble  print the listing of the program file FILE on standard\n"
         "                     output: for each box a statement, and its box and word as\n"
         "                     a comment; a long run of 0s is one comment and an ORG.\n"
         "                     The listing assembles back to the same file\n"
         "  -h, --help         print this help and end\n"
         "      --version      print the version and end\n"
         "Each option is given at most once. A value follows its option as the next\n"
         "argument, or after \"=\" (--output=12.OBJ). \"--\" ends the options; \"-\" is\n"
         "the file named -.\n"
         "\n"
         "Source, one statement a line:  [label:] [MNEMONIC [operand]] [; comment]\n"
         "  "
      << Mnemonics(OperandKind::kNone)
      << "\n"
         "      no operand\n"
         "  "
      << Mnemonics(OperandKind::kValue)
      << "\n"
         "      a value -999..9999 after the #: two boxes, the instruction and the value\n"
         "  "
      << Mnemonics(OperandKind::kBox)
      << "\n"
         "      a box 0..99\n"
         "  DAT  a word -999..9999, in one box\n"
         "  ORG  a box 0..99, where the statements that follow go, forwards or back\n"
         "An operand is a decimal number (a sign and leading zeros allowed) or a label,\n"
         "which stands for the number of its box: LDA #x loads the number of box x,\n"
         "LDA x what box x holds. LDA # alone takes its value from a DAT right after\n"
         "it, as listings write it. A label is letters, digits and _, not starting\n"
         "with a digit, and case counts; mnemonics may be in either case.\n"
         "Statements go to box 0, 1, 2, ... in order; a box that no statement fills\n"
         "holds 0, and two in one box are an error. docs/assembler.md has it all.\n"
         "\n"
         "Errors are reported as FILE:LINE:COLUMN: error: MESSAGE, all of them, and then\n"
         "no program file is written.\n"
         "Exit status: 0 done; 1 errors in the source or the program file, or a file\n"
         "that cannot be read or written; 2 a command line that is not understood.\n";
}

int BadCommand(std::ostream& err, std::string_view message) {
  err << kTool << ": error: " << ShownText(message) << " (see veldan-asm --help)\n";
  return kToolBadCommand;
}

int Failed(std::ostream& err, std::string_view message) {
  err << kTool << ": error: " << message << '\n';
  return kToolFailed;
}

// "cannot read 'PATH': MESSAGE" for a file that could not be read, and a hint on a line
// of its own when the cause is plain.
int CannotRead(std::ostream& err, std::string_view path, std::string_view why,
               std::string_view hint = "") {
  Failed(err, Join("cannot read ", Quoted(path), ": ", why));
  if (!hint.empty()) err << kTool << ": hint: " << hint << '\n';
  return kToolFailed;
}

// Warns when Load cannot find the program file `program` by a number.
void WarnOfNameLoadCannotFind(std::string_view program, std::ostream& err) {
  const std::string name = std::filesystem::path(program).filename().string();
  if (IsProgramFileName(name)) return;
  // Only a name that starts with a digit is taken for one meant to be found by number.
  if (name.empty() || name[0] < '0' || name[0] > '9') return;
  err << kTool << ": warning: " << Quoted(program) << " is written, but Load finds only "
      << ProgramFileName(kFirstFileNumber) << " to " << ProgramFileName(kLastFileNumber)
      << '\n';
}

int AssembleFile(std::string_view source, std::string_view program, std::ostream& err) {
  std::string text;
  std::uint64_t size = 0;
  if (const FileError error = ReadFile(source, text, &size); error != FileError::kNone) {
    return CannotRead(err, source, ReadErrorMessage(error, size));
  }
  const Assembly assembly = Assemble(text);
  if (!assembly.errors.empty()) {
    const std::string shown = ShownText(source);
    for (const SourceError& error : assembly.errors) err << SourceErrorText(shown, error);
    err << kTool << ": " << Counted(assembly.errors.size(), "error", "errors")
        << ", no program file written\n";
    return kToolFailed;
  }
  if (const FileError error = WriteProgramFile(program, assembly.words);
      error != FileError::kNone) {
    return Failed(err,
                  "cannot write " + Quoted(program) + ": " + std::string(FileErrorMessage(error)));
  }
  WarnOfNameLoadCannotFind(program, err);
  return kToolDone;
}

int DisassembleFile(std::string_view path, std::ostream& out, std::ostream& err) {
  ProgramWords words{};
  if (ProgramFileFailure failure; ReadProgramFile(path, words, &failure) != FileError::kNone) {
    return CannotRead(err, path, failure.message, failure.hint);
  }
  const Disassembly disassembly = Disassemble(words);
  if (!disassembly.errors.empty()) {
    for (const Diagnostic& error : disassembly.errors) {
      err << DiagnosticText(ShownText(path), "error", error) << '\n';
    }
    return kToolFailed;
  }
  out << disassembly.listing;
  out.flush();
  if (!out) return Failed(err, "cannot write the listing to standard output");
  return kToolDone;
}

}  // namespace

std::string DefaultProgramPath(std::string_view source) {
  return std::filesystem::path(source).replace_extension(".OBJ").string();
}

int RunAssemblerTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(kOptions, argc, argv, line, error)) return BadCommand(err, error);
  if (line.Has("help")) {
    WriteHelp(out);
    return kToolDone;
  }
  if (line.Has("version")) {
    out << kTool << ' ' << kVersion << '\n';
    return kToolDone;
  }
  const bool disassemble = line.Has("disassemble");
  const std::string* output = line.Value("output");
  const std::vector<std::string>& files = line.operands;

  const std::string_view kind = disassemble ? "program file" : "source file";
  if (files.empty()) return BadCommand(err, "no " + std::string(kind));
  if (files.size() > 1) return BadCommand(err, "more than one " + std::string(kind));
  if (disassemble) {
    if (output)
      return BadCommand(err, "-o does not go with -d: the listing goes to standard output");
    return DisassembleFile(files[0], out, err);
  }
  const std::string program = output != nullptr ? *output : DefaultProgramPath(files[0]);
  if (std::filesystem::path(program).filename().empty()) {
    return BadCommand(err, Quoted(program) + " names no file");
  }
  if (SameFile(program, files[0])) {
    return BadCommand(err, "the program file " + Quoted(program) +
                               " would replace the source; name another with -o");
  }
  return AssembleFile(files[0], program, err);
}

}  // namespace veldan
