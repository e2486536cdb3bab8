/*
 * Formats one diagnostic line in memory and passes it to stderr in a single fwrite, unless the
 * area's switch variable is unset.
 */
#include "platform/sys/log_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

void LogArea::operator()(const char* format, ...) const {
  if (onlyWhenSet != nullptr && std::getenv(onlyWhenSet) == nullptr) return;
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  // vsnprintf uses up its va_list, so the measuring pass runs on a copy and args stays fresh for
  // the second pass.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string line(name);
  line += ": ";
  if (length > 0) {
    const size_t at = line.size();
    line.resize(at + static_cast<size_t>(length) + 1);
    std::vsnprintf(line.data() + at, static_cast<size_t>(length) + 1, format, args);
    line.resize(at + static_cast<size_t>(length));
  }
  va_end(args);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace plat
