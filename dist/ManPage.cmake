# Writes the man page of the game from its own --help and --version, so the page never drifts from
# the program: cmake -DPROGRAM=path/to/nubo-connect -DOUTPUT=nubo-connect.6 -P ManPage.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^nubo-connect " "" version "${version}")
# The page's date: SOURCE_DATE_EPOCH when set (string(TIMESTAMP) honours it), so two package builds
# of one commit write the same page.
string(TIMESTAMP date "%Y-%m-%d" UTC)

# roff takes a leading dot or quote as a request and a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# CMake lists split at ";": keep the text's own semicolons out of the way while splitting lines.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(in_paragraph FALSE)
foreach(line IN LISTS lines)
  string(REPLACE "@SEMICOLON@" ";" line "${line}")
  if(line MATCHES "^[Uu]sage:")
    continue()
  endif()
  if(line MATCHES "^  (\\\\-[^ ].*[^ ]|\\\\-[^ ]+)  +(.*)$")
    string(APPEND options ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
    set(in_paragraph FALSE)
  elseif(line MATCHES "^  +(.+)$")
    string(APPEND options "${CMAKE_MATCH_1}\n")
  elseif(line STREQUAL "")
    set(in_paragraph FALSE)
  else()
    # A paragraph break, except right under the section heading (which starts one itself).
    if(NOT in_paragraph AND NOT options STREQUAL "")
      string(APPEND options ".PP\n")
      set(in_paragraph TRUE)
    endif()
    string(APPEND options "${line}\n")
  endif()
endforeach()

set(page ".TH NUBO\\-CONNECT 6 ${date} \"nubo\\-connect ${version}\" \"Games\"
.SH NAME
nubo\\-connect \\- a tile\\-matching connect puzzle
.SH SYNOPSIS
.B nubo\\-connect
[\\fIoptions\\fR]
.SH DESCRIPTION
Pick two tiles with the same picture; the pair goes when a path of at most three straight lines joins
them without crossing another tile. The game opens a window; with \\fB\\-\\-headless\\fR it runs without one
and can save its frames as PNG pictures.
.SH OPTIONS
${options}.SH FILES
.TP
.I $XDG_DATA_HOME/nubo\\-connect/
saved progress and settings (\\fI~/.local/share/nubo\\-connect/\\fR when XDG_DATA_HOME is not set)
.SH ENVIRONMENT
.TP
.B NUBO_DATA_DIR
the writable folder, as \\fB\\-\\-data\\-dir\\fR
.TP
.B NUBO_GATEWAY
the web gateway, as \\fB\\-\\-gateway\\fR
.TP
.B NUBO_LOG
the log level: error, warning (the default), debug (as \\fB\\-\\-verbose\\fR) or trace
.TP
.B NUBO_RESOURCES_DIR
where the game's pictures and sounds are
.SH EXIT STATUS
0 after a normal end; 2 for a bad option or script; 1 when the game could not start.
")
include(${CMAKE_CURRENT_LIST_DIR}/RoffLines.cmake)
nubo_roff_wrap(page)
file(WRITE ${OUTPUT} "${page}")
