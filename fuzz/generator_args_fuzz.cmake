rukt_fuzz(generator_args SOURCES generator_args_fuzz.cpp LIBS rukt_generator)
