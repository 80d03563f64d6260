// The text iqe-check prints: what the document holds, then its findings.
#pragma once

#include <string>

#include "tools/check/document_check.h"

namespace check {

// `name` starts each line, as compilers name the file they report on, its
// control bytes shown as \xNN.
std::string FormatReport(const CheckResult& result, const std::string& name);

}  // namespace check
