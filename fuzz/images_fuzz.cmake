rukt_fuzz(images SOURCES images_fuzz.cpp LIBS rukt_generator)
