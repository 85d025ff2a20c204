# The replay builds on scratch folders in /dev/shm and on mmap: POSIX alone.
if(NOT WIN32)
  rukt_fuzz(images SOURCES images_fuzz.cpp LIBS rukt_generator)
endif()
