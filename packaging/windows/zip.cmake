# Writes the portable zip from the staged programs:
#   cmake -DZIP_PROGRAM=<zip> -DZIP=<file> -DSTAGE=<folder> -P zip.cmake
# The entries go in a fixed order without Unix extras (owner, access times), with times in
# UTC and, when SOURCE_DATE_EPOCH is set, at that time: the same programs give the same zip.
set(entries LICENSE.txt README.txt Rukt.hlp THIRD-PARTY-NOTICES.txt ruk.exe rukt.exe)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" ${entries}
                  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ENV{TZ} UTC)
file(REMOVE ${ZIP})
execute_process(COMMAND ${ZIP_PROGRAM} -X -D -q -9 ${ZIP} ${entries}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
