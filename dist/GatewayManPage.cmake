# Writes the man page of nubo-gateway with help2man from its own --help, the sections of
# nubo-gateway.h2m added and the version from its --version:
# cmake -DPROGRAM=... -DINCLUDE=nubo-gateway.h2m -DOUTPUT=nubo-gateway.8 -P GatewayManPage.cmake
find_program(HELP2MAN help2man REQUIRED)
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=8 --include=${INCLUDE}
          --manual=System\ Administration --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed")
endif()
# help2man dates the page "Month YEAR" (from SOURCE_DATE_EPOCH when set); man page tools read an ISO
# date without guessing.
file(READ ${OUTPUT} page)
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(REGEX REPLACE "\n\\.TH ([^ ]+) \"8\" \"[^\"]*\"" "\n.TH \\1 8 ${date}" page "${page}")
include(${CMAKE_CURRENT_LIST_DIR}/RoffLines.cmake)
nubo_roff_wrap(page)
file(WRITE ${OUTPUT} "${page}")
