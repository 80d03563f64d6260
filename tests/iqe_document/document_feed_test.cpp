// A document fed in pieces, as a writer's stream hands it over: whatever the
// pieces, the report is the one read from the whole text, and every byte is
// counted.
#include "tools/iqe_document/document_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/report.h"

namespace {

// The report on `text` fed in pieces of `piece` bytes.
std::string FedReport(const std::string& text, size_t piece, uint64_t& fed) {
  iqe_document::DocumentFeed feed;
  for (size_t at = 0; at < text.size(); at += piece)
    feed.Feed(text.data() + at, std::min(piece, text.size() - at));
  fed = feed.bytesFed();
  return iqe_document::FormatReport(feed.Finish(), "x.iqe");
}

struct FeedCase {
  const char* name;
  std::string text;
};

const std::string kLong(iqe_document::kLongestLineChecked + 3, 'x');

// Pieces cut between a carriage return and its line feed, inside a line too
// long to check and before a last line without its line feed.
const FeedCase kFeedCases[] = {
    {"Sample", test_support::ReadFile(KESTROVE_FIXTURES "/sample.iqe")},
    {"CarriageReturns", "# Inter-Quake Export\r\njoint \"a\" -1\r\npq 0 0 0 0 0 0 1\r\nvq\r\n"},
    {"NoLastLineFeed", "# Inter-Quake Export\njoint \"a\" -1\nvq"},
    {"LineTooLong", "# Inter-Quake Export\n#" + kLong + "\r\nvq\n#" + kLong},
    {"Empty", ""},
};

class DocumentFeedPieces : public testing::TestWithParam<FeedCase> {};

TEST_P(DocumentFeedPieces, GiveTheReportOfTheWholeText) {
  const FeedCase& c = GetParam();
  const std::string whole = iqe_document::FormatReport(iqe_document::CheckText(c.text), "x.iqe");
  for (const size_t piece : {size_t(1), size_t(2), size_t(7), size_t(4096), c.text.size() + 1}) {
    uint64_t fed = 0;
    EXPECT_EQ(FedReport(c.text, piece, fed), whole) << "pieces of " << piece;
    EXPECT_EQ(fed, c.text.size()) << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(Check, DocumentFeedPieces, testing::ValuesIn(kFeedCases),
                         [](const testing::TestParamInfo<FeedCase>& info) {
                           return info.param.name;
                         });

}  // namespace
