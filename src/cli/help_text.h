#pragma once
// zrctl's help, in two forms made from the same texts: the --help page, and the zrctl(1) manual
// page in roff (the hidden --man option; the build writes the installed page with it), so the
// manual always says what the command table says.

#include <iosfwd>
#include <string_view>

namespace zr::cli {

void printHelp(std::ostream& out);
// `version` is the program version named in the page's footer.
void printManPage(std::ostream& out, std::string_view version);

}  // namespace zr::cli
