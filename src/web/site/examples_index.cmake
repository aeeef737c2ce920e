# Writes the index of the page's Examples menu (cmake -P, when the page is built):
#   -DNAMES=add,countdown,...  the examples, in the menu's order
#   -DSOURCE_DIR=...           the folder of NAME.vas and NAME.cases
#   -DOUTPUT=.../index.json    [{"name": "add", "title": "Input and add", "about": "..."}]
# The title is the first comment line of each source up to its first ": ", and the rest
# of that line is `about`; a line without ": " is all title.
string(REPLACE "," ";" names "${NAMES}")

function(json_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" " " text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(entries)
foreach(name ${names})
  # The first line, read whole: file(STRINGS) would escape its semicolons.
  file(READ ${SOURCE_DIR}/${name}.vas text LIMIT 4096)
  string(REGEX MATCH "^[^\n]*" first "${text}")
  string(REGEX REPLACE "^[ \t]*;[ \t]*" "" first "${first}")
  string(REGEX REPLACE "[ \t\r]+$" "" first "${first}")
  string(REGEX REPLACE ",$" "" first "${first}")
  string(FIND "${first}" ": " colon)
  if(colon EQUAL -1)
    set(title "${first}")
    set(about "")
  else()
    string(SUBSTRING "${first}" 0 ${colon} title)
    math(EXPR rest "${colon} + 2")
    string(SUBSTRING "${first}" ${rest} -1 about)
  endif()
  if(title STREQUAL "")
    set(title "${name}")
  endif()
  json_string("${name}" name_json)
  json_string("${title}" title_json)
  json_string("${about}" about_json)
  list(APPEND entries "  {\"name\": ${name_json}, \"title\": ${title_json}, \"about\": ${about_json}}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${OUTPUT}.tmp "[\n${body}\n]\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
