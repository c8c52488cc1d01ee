# Turns the WHATWG label table and indexes into C++ tables.
# Usage: cmake -DSOURCE_DIR=<whatwg folder> -DOUTPUT=<file.inc> -DMULTI_BYTE_OUTPUT=<file.inc>
#        -P generate_tables.cmake
file(READ "${SOURCE_DIR}/encodings.json" doc)
set(labels "")
set(tables "")

function(read_index name out)
  string(TOLOWER "${name}" file_name)
  if(file_name STREQUAL "iso-8859-8-i")
    set(file_name "iso-8859-8")  # same index, differs only in directionality
  endif()
  file(STRINGS "${SOURCE_DIR}/index-${file_name}.txt" lines REGEX "^ *[0-9]+\t0x[0-9A-Fa-f]+")
  set(points "")
  foreach(i RANGE 127)
    list(APPEND points "0")
  endforeach()
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^ *([0-9]+)\t(0x[0-9A-Fa-f]+)" _ "${line}")
    list(REMOVE_AT points ${CMAKE_MATCH_1})
    list(INSERT points ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  list(JOIN points "," joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

string(JSON group_count LENGTH "${doc}")
math(EXPR last_group "${group_count} - 1")
foreach(g RANGE ${last_group})
  string(JSON heading GET "${doc}" ${g} heading)
  string(JSON encoding_count LENGTH "${doc}" ${g} encodings)
  math(EXPR last_encoding "${encoding_count} - 1")
  foreach(e RANGE ${last_encoding})
    string(JSON name GET "${doc}" ${g} encodings ${e} name)
    string(JSON label_count LENGTH "${doc}" ${g} encodings ${e} labels)
    math(EXPR last_label "${label_count} - 1")
    foreach(l RANGE ${last_label})
      string(JSON label GET "${doc}" ${g} encodings ${e} labels ${l})
      string(APPEND labels "    {\"${label}\", \"${name}\"},\n")
    endforeach()
    if(heading STREQUAL "Legacy single-byte encodings")
      read_index("${name}" points)
      string(APPEND tables "    {\"${name}\", {${points}}},\n")
    endif()
  endforeach()
endforeach()

function(write_if_changed path text)
  file(WRITE "${path}.tmp" "${text}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.tmp")
endfunction()

write_if_changed("${OUTPUT}" "// Generated from the WHATWG encoding tables; do not edit.
inline constexpr LabelEntry kLabels[] = {\n${labels}};
inline constexpr SingleByteIndex kSingleByteIndexes[] = {\n${tables}};\n")

# The multi-byte indexes go out as their (pointer, code point) lines; the decoder lays them out as
# dense arrays at compile time. Going through the lines with list operations keeps this step under
# a second, where a loop over some 70,000 lines in CMake's language would take many.
set(multi_byte "// Generated from the WHATWG multi-byte indexes; do not edit.\n")
foreach(index_and_name jis0208:Jis0208 jis0212:Jis0212 euc-kr:EucKr gb18030:Gb18030 big5:Big5
                       gb18030-ranges:Gb18030Ranges)
  string(REPLACE ":" ";" index_and_name "${index_and_name}")
  list(GET index_and_name 0 index)
  list(GET index_and_name 1 name)
  file(STRINGS "${SOURCE_DIR}/index-${index}.txt" lines REGEX "^ *[0-9]+\t0x[0-9A-Fa-f]+")
  list(TRANSFORM lines REPLACE "^ *([0-9]+)\t(0x[0-9A-Fa-f]+).*$" "{\\1, \\2}")
  list(JOIN lines ",\n" entries)
  string(APPEND multi_byte "inline constexpr IndexEntry k${name}Entries[] = {\n${entries}};\n")
endforeach()
write_if_changed("${MULTI_BYTE_OUTPUT}" "${multi_byte}")
