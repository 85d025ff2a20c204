# The replay makes its scratch folders with mkdtemp: POSIX alone.
if(NOT WIN32)
  rukt_fuzz(generator_names SOURCES generator_names_fuzz.cpp LIBS rukt_generator)
endif()
