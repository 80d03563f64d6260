// The text iqe-check prints: what the document holds, then its findings.
#pragma once

#include <string>

#include "tools/iqe_document/document_check.h"

namespace iqe_document {

// `name` starts each line, as compilers name the file they report on, its
// control bytes shown as \xNN.
std::string FormatReport(const CheckResult& result, const std::string& name);

}  // namespace iqe_document
