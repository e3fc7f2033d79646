# Turns the string table file into a C++ source that holds its bytes, so the
# library carries the very text that is shipped as the resource file.
# Usage: cmake -DINPUT=<table> -DOUTPUT=<source> -P ZVEmbedStrings.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
# Twenty bytes a line keeps the generated file readable.
set(bytes "")
set(pos 0)
while(pos LESS hex_length)
  string(SUBSTRING "${hex}" ${pos} 40 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
  string(APPEND bytes "    ${chunk}\n")
  math(EXPR pos "${pos} + 40")
endwhile()
set(text "// Generated from ZVCoreMySQLDump_Res.strings by ZVEmbedStrings.cmake; do not edit.
#include \"ZVCoreMySQLDump/module/ZVStringTable.h\"

namespace zv {
namespace {
const char kTableText[] = {
${bytes}    '\\0'};
}  // namespace

std::string_view CompiledStringTableText() { return {kTableText, sizeof kTableText - 1}; }

}  // namespace zv
")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
