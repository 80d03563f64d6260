/*
 * Makes document text fit for a message: cut to kQuotedBytes before TerminalText sees it, with
 * "..." marking the cut.
 */
#include "tools/check/excerpt.h"

#include "tools/check/document_check.h"
#include "tools/common/terminal_text.h"

namespace check {

std::string Excerpt(std::string_view text) {
  if (text.size() <= kQuotedBytes) return common::TerminalText(text);
  return common::TerminalText(text.substr(0, kQuotedBytes)) + "...";
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

}  // namespace check
