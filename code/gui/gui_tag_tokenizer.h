#pragma once

#include "util/a_tag_tokenizer.h"

namespace GUI {

// The wide tag reader of static texts ("<#key=value#>").
using TagTokenizer = ::TagTokenizer<char16_t>;

}  // namespace GUI
