// Text placed into HTML pages that the programs write.
#pragma once

#include <string>
#include <string_view>

namespace tesmora::platform {

// The text with & < > " ' written as character references, so that it stays
// text wherever it stands in a page.
std::string EscapeHtml(std::string_view text);

} // namespace tesmora::platform
