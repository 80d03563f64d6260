/*
 * Cuts document text to kQuotedBytes before escaping it, so the limit counts bytes of the document
 * and the escaped result can be longer.
 */
#include "tools/iqe_document/excerpt.h"

#include "tools/common/terminal_text.h"
#include "tools/iqe_document/document_check.h"

namespace iqe_document {

std::string Excerpt(std::string_view text) {
  if (text.size() <= kQuotedBytes) return common::TerminalText(text);
  return common::TerminalText(text.substr(0, kQuotedBytes)) + "...";
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

}  // namespace iqe_document
