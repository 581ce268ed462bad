# The test support itself: its process runner ends what a test started.
typeclip_test(support_process SOURCES support_process.cpp)
