# folivane-cli(1) from the program's own --help and --version, compressed as Debian keeps manuals.
# Run with -DHELP2MAN= -DPROGRAM= -DINCLUDE= -DOUTPUT= (OUTPUT ends in .1.gz).
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
# Started by its name, so that the usage line names the command and not the build folder.
get_filename_component(folder "${PROGRAM}" DIRECTORY)
get_filename_component(name "${PROGRAM}" NAME)
set(ENV{PATH} "${folder}:$ENV{PATH}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --include=${INCLUDE} --output=${page} ${name}
  TIMEOUT 60 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man on ${PROGRAM} failed: ${status}")
endif()
# The help names this machine's number of cores as the --jobs default; the manual does not.
file(READ ${page} text)
string(REGEX REPLACE ", [0-9]+ here\\)" ")" text "${text}")
file(WRITE ${page} "${text}")
execute_process(COMMAND gzip -9nf ${page} TIMEOUT 60 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed: ${status}")
endif()
