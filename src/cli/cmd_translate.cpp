#include <ostream>

#include "cli/cli.h"
#include "core/base/number_text.h"
#include "core/i18n/messages.h"

namespace geno::cli {

// translate KEY [name=value ...]: values that read as numbers are numbers,
// so that `n=2` picks a plural variant.
int runTranslate(std::span<const std::string> args, Io io) {
  if (args.empty()) {
    io.err << "usage: genogramme-cli translate KEY [name=value ...]\n";
    return kUsage;
  }
  i18n::Params params;
  for (const std::string& arg : args.subspan(1)) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      io.err << "parameter without name=value form: " << arg << "\n";
      return kUsage;
    }
    const std::string value = arg.substr(eq + 1);
    const auto number = parseNumber(value);
    params.insert_or_assign(arg.substr(0, eq), number ? i18n::Param(*number) : i18n::Param(value));
  }
  io.out << (params.empty() ? i18n::translate(args.front()) : i18n::translate(args.front(), params)) << "\n";
  return kOk;
}

}  // namespace geno::cli
