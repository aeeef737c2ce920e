#include "assembler/assembler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <string>

#include "base/shown_text.h"
#include "base/text.h"
#include "machine/instruction_set.h"
#include "machine/machine.h"

namespace veldan {

namespace {

constexpr int kLastBox = kBoxCount - 1;

// The most bytes of source text that a message quotes; longer text is cut.
constexpr std::size_t kShownLimit = 32;

// A number in the source is read up to this size and held there beyond it: far outside
// every range an operand may have.
constexpr int kBigNumber = 100000;

// A place in a source text: the line, and the column of a byte within its line, both
// counted from 1. A tab is one column, like any other byte.
struct SourcePlace {
  int line = 0;
  int column = 0;
};

Diagnostic DiagnosticAt(SourcePlace place, std::string message) {
  return {place.line, place.column, std::move(message)};
}

// Bytes that some editors leave inside a line: each is an error, and apart from that
// separates the parts of the line as a blank would.
bool IsStrayBreak(char c) { return c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Letters, digits and "_", not starting with a digit.
bool IsName(std::string_view text) {
  return !text.empty() && IsNameStart(text[0]) && std::all_of(text.begin(), text.end(), IsNameChar);
}

// Source text as a message shows it (ShownText), no more than kShownLimit bytes.
std::string Shown(std::string_view text) { return ShownText(text, kShownLimit); }

// Source text in quotes, as a message shows it.
std::string Quote(std::string_view text) { return Quoted(text, kShownLimit); }

// A piece of a line: a word (a run of bytes up to a blank, ":", "#" or ";"), or a ":" or
// "#" on its own.
struct Token {
  enum class Kind { kWord, kColon, kHash };
  Kind kind;
  std::string_view text;
  int column;
};

// The tokens of a line up to its comment. The first `skip` bytes count as blanks.
std::vector<Token> Tokenize(std::string_view line, std::size_t skip) {
  std::vector<Token> tokens;
  std::size_t i = skip;
  while (i < line.size() && line[i] != ';') {
    const char c = line[i];
    const int column = static_cast<int>(i) + 1;
    if (IsBlank(c) || IsStrayBreak(c)) {
      ++i;
    } else if (c == ':' || c == '#') {
      tokens.push_back(
          {c == ':' ? Token::Kind::kColon : Token::Kind::kHash, line.substr(i, 1), column});
      ++i;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i]) && !IsStrayBreak(line[i]) && line[i] != ';' &&
             line[i] != ':' &&
             line[i] != '#') {
        ++i;
      }
      tokens.push_back({Token::Kind::kWord, line.substr(start, i - start), column});
    }
  }
  return tokens;
}

// An operand as written: a decimal number or a label.
struct Operand {
  std::string_view text;
  SourcePlace place;
  bool valid = false;  // false when it is neither, which has been reported
  bool is_label = false;
  int number = 0;  // the number, held at -kBigNumber or kBigNumber beyond them
};

// How a statement's words are made.
enum class Use {
  kAlone,      // the instruction word alone: HLT, RTS, and "LDA #" with a DAT next
  kBox,        // the instruction word plus the box of its operand
  kWithValue,  // the instruction word, then the value of its operand in the next box
  kData,       // the value of its operand
};

struct Statement {
  SourcePlace place;  // of its mnemonic
  Use use = Use::kAlone;
  int word = 0;  // the instruction's word, with AA = 00 for a box instruction
  std::optional<Operand> operand;
  int box = 0;  // where its first word goes; past 99 when the program ran out of boxes
};

struct Label {
  int box;
  SourcePlace place;
};

// One run of the assembler over a source: the first pass reads each line, places its
// statement and defines its labels; the second (Finish) makes the words, now that every
// label is known.
class Assembler {
 public:
  explicit Assembler(std::size_t kept_errors) : kept_errors_(kept_errors) {}

  void ReadLine(std::string_view text, int line, std::size_t skip) {
    for (std::size_t i = skip; i < text.size() && text[i] != ';'; ++i) {
      if (IsStrayBreak(text[i])) {
        Error({line, static_cast<int>(i) + 1},
              "unexpected " + Quote(text.substr(i, 1)) +
                  ": only blanks and tabs separate the parts of a line");
      }
    }
    const std::vector<Token> tokens = Tokenize(text, skip);
    std::size_t i = 0;
    while (i + 1 < tokens.size() && tokens[i].kind == Token::Kind::kWord &&
           tokens[i + 1].kind == Token::Kind::kColon) {
      DefineLabel(tokens[i].text, {line, tokens[i].column});
      i += 2;
    }
    if (i == tokens.size()) return;
    if (tokens[i].kind != Token::Kind::kWord) {
      Error({line, tokens[i].column}, "unexpected " + Quote(tokens[i].text));
      return;
    }
    const Token& mnemonic = tokens[i++];
    const Token* hash = nullptr;
    const Token* operand = nullptr;
    if (i < tokens.size() && tokens[i].kind == Token::Kind::kHash) hash = &tokens[i++];
    if (i < tokens.size() && tokens[i].kind == Token::Kind::kWord) operand = &tokens[i++];
    const Token* extra = i < tokens.size() ? &tokens[i] : nullptr;
    ReadStatement(line, mnemonic, hash, operand, extra);
  }

  // The second pass, after the last line.
  Assembly Finish() {
    if (bare_value_) NoValueAfterHash();
    for (const Operand& label : later_labels_) Resolve(label, 0, 0, "", "");
    Assembly assembly;
    for (const Statement& s : statements_) {
      const auto put = [&](int box, int word) { Put(assembly, box, word, s.place.line); };
      switch (s.use) {
        case Use::kAlone:
          put(s.box, s.word);
          break;
        case Use::kBox:
          put(s.box, s.word + Resolve(s.operand, 0, kLastBox, "box", "0..99"));
          break;
        case Use::kWithValue:
          put(s.box, s.word);
          put(s.box + 1, Resolve(s.operand, kLeastWord, kGreatestWord, "value", "-999..9999"));
          break;
        case Use::kData:
          put(s.box, Resolve(s.operand, kLeastWord, kGreatestWord, "value", "-999..9999"));
          break;
      }
    }
    KeepFirstErrors();
    assembly.errors = std::move(errors_);
    assembly.error_count = error_count_;
    return assembly;
  }

 private:
  void Error(SourcePlace place, std::string message) {
    Keep({DiagnosticAt(place, std::move(message)), std::nullopt});
  }
  void Error(SourcePlace place, std::string message, SourcePlace note_place, std::string note) {
    Keep({DiagnosticAt(place, std::move(message)), DiagnosticAt(note_place, std::move(note))});
  }

  void Keep(SourceError error) {
    ++error_count_;
    errors_.push_back(std::move(error));
    // Now and then, the first kept_errors_ of them, so that no more than twice as many
    // are held.
    if (errors_.size() >= 2 * std::min(kept_errors_, errors_.max_size() / 2)) KeepFirstErrors();
  }

  // Sorts the errors by line and column, each place's in the order they were found, and
  // drops all but the first kept_errors_.
  void KeepFirstErrors() {
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const SourceError& a, const SourceError& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    if (errors_.size() > kept_errors_) errors_.resize(kept_errors_);
  }

  void DefineLabel(std::string_view name, SourcePlace place) {
    if (!IsName(name)) {
      Error(place, "invalid label " + Quote(name));
      return;
    }
    auto [it, added] = labels_.try_emplace(std::string(name), Label{location_, place});
    if (!added) {
      Error(place, "duplicate label " + Quote(name), it->second.place,
            Quote(name) + " was first defined here");
      return;
    }
    if (location_ > kLastBox && !ran_past_)
      Error(place, "label " + Quote(name) + " is past box 99");
  }

  void ReadStatement(int line, const Token& mnemonic, const Token* hash, const Token* operand,
                     const Token* extra) {
    const SourcePlace place{line, mnemonic.column};
    if (!IsMnemonic(mnemonic.text)) {
      std::string message = "unknown mnemonic " + Quote(mnemonic.text);
      // "loop LDA 5": a label without its colon.
      if (operand != nullptr && hash == nullptr && IsMnemonic(operand->text)) {
        message += " (a label ends with ':')";
      }
      Error(place, message);
      return;
    }
    bool took_extra = false;  // whether what follows the operand has been reported
    auto report_extra = [&] {
      if (extra == nullptr || took_extra) return;
      took_extra = true;
      Error({line, extra->column},
            (extra->kind == Token::Kind::kWord ? "extra operand " : "unexpected ") +
                Quote(extra->text));
    };

    if (SameIgnoringCase(mnemonic.text, kOriginMnemonic)) {
      if (hash != nullptr) Error({line, hash->column}, "ORG takes no '#'");
      report_extra();
      if (bare_value_) NoValueAfterHash();
      if (operand == nullptr) {
        Error(place, "ORG needs a box number");
        return;
      }
      const Operand box = ReadOperand(*operand, line);
      if (!box.valid) return;
      if (box.is_label) {
        Error(box.place, "ORG needs a box number, not a label");
      } else if (box.number < 0 || box.number > kLastBox) {
        Error(box.place, "box " + Shown(box.text) + " is outside 0..99");
      } else {
        location_ = box.number;
        ran_past_ = false;
      }
      return;
    }

    Statement s;
    s.place = place;
    if (SameIgnoringCase(mnemonic.text, kDataMnemonic)) {
      if (operand != nullptr) s.operand = ReadOperand(*operand, line);
      if (hash != nullptr) Error({line, hash->column}, "DAT takes no '#'");
      if (operand == nullptr) Error(place, "DAT needs a value");
      s.use = Use::kData;
      report_extra();
      Place(s, 1, /*is_data=*/true);
      return;
    }

    const Instruction* instruction = FindMnemonic(mnemonic.text, hash != nullptr);
    if (instruction == nullptr) {  // "#" after an instruction that has no "#" form
      instruction = FindMnemonic(mnemonic.text, false);
      Error({line, hash->column}, instruction->operand == OperandKind::kBox
                                      ? std::string(instruction->mnemonic) + " takes a box, not '#'"
                                      : std::string(instruction->mnemonic) + " takes no operand");
      took_extra = instruction->operand == OperandKind::kNone;
    }
    s.word = instruction->word;
    const std::string name(instruction->mnemonic);
    int size = 1;
    switch (instruction->operand) {
      case OperandKind::kNone:
        if (operand != nullptr && !took_extra) {
          Error({line, operand->column}, name + " takes no operand");
          took_extra = true;
        }
        s.use = Use::kAlone;
        break;
      case OperandKind::kBox:
        if (operand == nullptr) {
          Error(place, FindMnemonic(name, true) != nullptr
                           ? name + " needs a box, or '#' and a value"
                           : name + " needs a box");
        }
        s.use = Use::kBox;
        break;
      case OperandKind::kValue:
        s.use = operand != nullptr ? Use::kWithValue : Use::kAlone;
        size = operand != nullptr ? 2 : 1;
        break;
    }
    if (instruction->operand != OperandKind::kNone && operand != nullptr) {
      s.operand = ReadOperand(*operand, line);
    }
    report_extra();
    Place(s, size, /*is_data=*/false);
    if (instruction->operand == OperandKind::kValue && operand == nullptr) {
      bare_value_ = BareValue{place, name};
    }
  }

  // Reads an operand's text; reports text that is neither a number nor a label.
  Operand ReadOperand(const Token& token, int line) {
    Operand operand{token.text, {line, token.column}};
    const std::string_view t = token.text;
    if (IsDigit(t[0]) || t[0] == '+' || t[0] == '-') {
      const std::size_t first = IsDigit(t[0]) ? 0 : 1;
      if (first == t.size() || !std::all_of(t.begin() + first, t.end(), IsDigit)) {
        Error(operand.place, "invalid number " + Quote(t));
        return operand;
      }
      int value = 0;
      // Every byte is a digit; a number too long for an int is held at kBigNumber too.
      const auto read = std::from_chars(t.data() + first, t.data() + t.size(), value);
      if (read.ec == std::errc::result_out_of_range) value = kBigNumber;
      value = std::min(value, kBigNumber);
      operand.number = t[0] == '-' ? -value : value;
      operand.valid = true;
    } else if (IsNameStart(t[0])) {
      if (IsName(t)) {
        operand.is_label = true;
        operand.valid = true;
      } else {
        Error(operand.place, "invalid label " + Quote(t));
      }
    } else {
      Error(operand.place, "invalid operand " + Quote(t));
    }
    return operand;
  }

  // Places a statement of `size` boxes at the current location and moves past it.
  void Place(Statement s, int size, bool is_data) {
    if (bare_value_) {
      if (!is_data) NoValueAfterHash();
      bare_value_.reset();
    }
    s.box = location_;
    bool placed = true;
    for (int box = location_; box < location_ + size; ++box) {
      if (box > kLastBox) {
        if (!ran_past_) Error(s.place, "the program runs past box 99");
        ran_past_ = true;
        placed = false;
        break;
      }
      std::optional<SourcePlace>& owner = owners_[static_cast<std::size_t>(box)];
      if (owner) {
        const std::string b = std::to_string(box);
        Error(s.place, "box " + b + " is already used", *owner,
              "box " + b + " was first used here");
        placed = false;
        break;
      }
      owner = s.place;
    }
    location_ += size;
    if (placed) {
      statements_.push_back(std::move(s));  // at most one a box
    } else {
      CheckUnplaced(s);
    }
  }

  // A statement that found no box of its own, which is an error already: its words are
  // never made, so only what is wrong with its operand is left to tell. A number is
  // checked now; a label not yet defined, once every label is known (Finish). So that
  // no more is kept of it, however many such lines a source holds.
  void CheckUnplaced(const Statement& s) {
    if (!s.operand || !s.operand->valid) return;
    if (s.operand->is_label) {
      if (labels_.find(s.operand->text) == labels_.end()) later_labels_.push_back(*s.operand);
      return;
    }
    switch (s.use) {
      case Use::kBox: Resolve(s.operand, 0, kLastBox, "box", "0..99"); break;
      case Use::kWithValue:
      case Use::kData: Resolve(s.operand, kLeastWord, kGreatestWord, "value", "-999..9999"); break;
      case Use::kAlone: break;
    }
  }

  // An "LDA #" (or ADD #, SUB #) without a value, and no DAT right after it.
  void NoValueAfterHash() {
    Error(bare_value_->place,
          bare_value_->mnemonic + " # needs a value after '#', or a DAT statement next");
    bare_value_.reset();
  }

  // The value of an operand that must lie within least..greatest; 0 when there is none
  // or it is wrong, which is reported. A label stands for its box.
  int Resolve(const std::optional<Operand>& operand, int least, int greatest, const char* what,
              const char* range) {
    if (!operand || !operand->valid) return 0;
    if (operand->is_label) {
      auto it = labels_.find(std::string(operand->text));
      if (it == labels_.end()) {
        Error(operand->place, "undefined label " + Quote(operand->text));
        return 0;
      }
      // A label past box 99 was reported where it was defined.
      return it->second.box <= kLastBox ? it->second.box : 0;
    }
    if (operand->number < least || operand->number > greatest) {
      Error(operand->place,
            std::string(what) + " " + Shown(operand->text) + " is outside " + range);
      return 0;
    }
    return operand->number;
  }

  static void Put(Assembly& assembly, int box, int word, int line) {
    if (box > kLastBox) return;
    assembly.words[static_cast<std::size_t>(box)] = static_cast<Word>(word);
    assembly.lines[static_cast<std::size_t>(box)] = line;
    ++assembly.filled;
  }

  struct BareValue {
    SourcePlace place;
    std::string mnemonic;
  };

  std::size_t kept_errors_;
  std::size_t error_count_ = 0;
  std::vector<SourceError> errors_;
  std::vector<Statement> statements_;  // those placed: one a box at most
  std::vector<Operand> later_labels_;  // of statements not placed, labels not yet defined
  std::map<std::string, Label, std::less<>> labels_;
  std::array<std::optional<SourcePlace>, kBoxCount> owners_{};  // the statement in each box
  int location_ = 0;                     // the box the next statement goes to
  bool ran_past_ = false;                // "runs past box 99" reported since the last ORG
  std::optional<BareValue> bare_value_;  // the "LDA #" just placed, which needs a DAT next
};

}  // namespace

Assembly Assemble(std::string_view source, std::size_t kept_errors) {
  Assembler assembler(kept_errors);
  std::size_t skip = source.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // A file whose first line ends in CR alone has CR line ends throughout: it is one long
  // line here, and only this error is told.
  if (const std::size_t cr = LoneCrLineEnd(source); cr != std::string_view::npos) {
    Assembly refused;
    refused.errors.push_back(
        {DiagnosticAt({1, static_cast<int>(cr) + 1},
                      "the lines end in CR alone; save the source with LF or CR LF line ends"),
         std::nullopt});
    refused.error_count = 1;
    return refused;
  }
  int line = 0;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = source.find('\n', at);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(at, end - at);
    if (text.ends_with('\r')) text.remove_suffix(1);  // of CR LF, or ending the file
    assembler.ReadLine(text, ++line, skip);
    skip = 0;
    if (end == source.size()) break;
    at = end + 1;
  }
  return assembler.Finish();
}

std::string SourceErrorText(std::string_view file, const SourceError& error) {
  std::string text = DiagnosticText(file, "error", error) + "\n";
  if (error.note) text += DiagnosticText(file, "note", *error.note) + "\n";
  return text;
}

}  // namespace veldan
