rukt_fuzz(record SOURCES record_fuzz.cpp LIBS rukt_ui rukt_test_support)
