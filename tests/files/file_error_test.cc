// What the user is told for each file failure, checked against what docs/program-files.md
// promises: its table of messages and the system errors behind each.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "files/file_error.h"

namespace veldan::testing {
namespace {

// The table of "When it goes wrong": each message, with the errno names its cause names.
std::map<std::string, std::set<std::string>> DocumentedMessages() {
  std::ifstream file(VELDAN_SOURCE_DIR "/docs/program-files.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string doc = text.str();
  const std::size_t table = doc.find("| Message ", doc.find("## When it goes wrong"));
  std::map<std::string, std::set<std::string>> messages;
  if (table == std::string::npos) return messages;

  std::istringstream rows(doc.substr(table));
  std::string row;
  std::string message;  // a row with an empty first cell goes on with the one above
  const std::regex cells(R"re(^\|\s*(?:"([^"]*)")?\s*\|(.*)\|\s*$)re");
  const std::regex errno_name(R"(\bE[A-Z0-9]+\b)");
  while (std::getline(rows, row) && row.starts_with('|')) {
    std::smatch match;
    if (!std::regex_match(row, match, cells)) continue;
    if (match[1].matched) message = match[1];
    if (message.empty()) continue;
    std::set<std::string>& names = messages[message];
    const std::string cause = match[2];
    for (auto it = std::sregex_iterator(cause.begin(), cause.end(), errno_name);
         it != std::sregex_iterator(); ++it) {
      names.insert(it->str());
    }
  }
  return messages;
}

// Every errno name the table may use, and its value on this system.
#define VELDAN_ERRNO(name) {#name, name}
const std::map<std::string, int> kErrnoValues = {
    VELDAN_ERRNO(ENOSPC),    VELDAN_ERRNO(EDQUOT),       VELDAN_ERRNO(EFBIG),
    VELDAN_ERRNO(EROFS),     VELDAN_ERRNO(ETXTBSY),      VELDAN_ERRNO(EBUSY),
    VELDAN_ERRNO(EACCES),    VELDAN_ERRNO(EPERM),        VELDAN_ERRNO(EISDIR),
    VELDAN_ERRNO(ENOTDIR),   VELDAN_ERRNO(ENOENT),       VELDAN_ERRNO(ELOOP),
    VELDAN_ERRNO(ENAMETOOLONG), VELDAN_ERRNO(EEXIST),    VELDAN_ERRNO(ENOTEMPTY),
    VELDAN_ERRNO(EXDEV),     VELDAN_ERRNO(EMFILE),       VELDAN_ERRNO(ENFILE),
    VELDAN_ERRNO(EMLINK),    VELDAN_ERRNO(ENOMEDIUM),    VELDAN_ERRNO(EMEDIUMTYPE),
    VELDAN_ERRNO(EIO),
};
#undef VELDAN_ERRNO

TEST(FileError, EachSystemErrorGivesTheMessageTheFormatPromises) {
  const auto messages = DocumentedMessages();
  ASSERT_GE(messages.size(), 10u) << "the table of docs/program-files.md was not found";
  std::set<int> documented;
  for (const auto& [message, names] : messages) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const auto value = kErrnoValues.find(name);
      ASSERT_NE(value, kErrnoValues.end()) << "an errno the test does not know";
      EXPECT_EQ(FileErrorMessage(FileErrorFromErrno(value->second)), message);
      documented.insert(value->second);
    }
  }
  // "every other error", 0 included
  for (int other : {0, EINVAL, ENXIO, EAGAIN, ENOMEM, EOVERFLOW}) {
    EXPECT_FALSE(documented.count(other)) << other;
    EXPECT_EQ(FileErrorMessage(FileErrorFromErrno(other)), "Device I/O error") << other;
  }
}

TEST(FileError, EveryKindHasTheOneMessageTheFormatNames) {
  const auto messages = DocumentedMessages();
  std::set<std::string> given;
  for (int k = static_cast<int>(FileError::kNone) + 1;
       k <= static_cast<int>(FileError::kTooLarge); ++k) {
    const std::string_view message = FileErrorMessage(static_cast<FileError>(k));
    EXPECT_TRUE(messages.count(std::string(message))) << "not in the table: " << message;
    EXPECT_TRUE(given.insert(std::string(message)).second) << "given twice: " << message;
  }
  EXPECT_EQ(given.size(), messages.size()) << "a message in the table that no kind gives";
  EXPECT_EQ(FileErrorMessage(FileError::kNone), "");
}

TEST(FileError, ATooLargeFileIsToldWithItsSize) {
  EXPECT_EQ(TooLargeMessage(kMaxFileBytes + 1),
            "File too large: 16777217 bytes, over the limit of 16 MiB");
}

}  // namespace
}  // namespace veldan::testing
