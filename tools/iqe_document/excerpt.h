// How the checker's report shows text taken from the document: a bounded
// start of it, with the control bytes escaped, so that neither a huge line
// nor an escape sequence in a name reaches the terminal whole.
#pragma once

#include <string>
#include <string_view>

namespace iqe_document {

// The first kQuotedBytes bytes of `text` as the terminal may show them,
// followed by "..." when there was more.
std::string Excerpt(std::string_view text);

// The excerpt between double quotes.
std::string Quoted(std::string_view text);

}  // namespace iqe_document
