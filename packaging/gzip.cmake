# cmake -DIN=file -DOUT=file.gz -P gzip.cmake: the way Debian compresses documentation
# (best compression, no name or time stamp in the header).
execute_process(COMMAND gzip -9n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${IN}: ${result}")
endif()
