# The transcripts of tests/transcripts/: each file a scene of commands and
# what they print, played by one small runner, one CTest test a file.
#     build/tests/transcript --update tests/transcripts/*.t
# writes what the commands print now into the files (review the diff).
add_executable(transcript transcript.cpp)
target_link_libraries(transcript PRIVATE typeclip_test_support)
set_target_properties(transcript PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
foreach(program tracker Lodestrel Harrowin Quennick addons_record
    faults_clipboard_helper)
  if(TARGET ${program})
    add_dependencies(transcript ${program})
  endif()
endforeach()

file(GLOB transcripts CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/transcripts/*.t)
foreach(file ${transcripts})
  get_filename_component(scene ${file} NAME_WE)
  add_test(NAME transcript.${scene} COMMAND transcript ${file})
  set_tests_properties(transcript.${scene} PROPERTIES TIMEOUT 120
    SKIP_RETURN_CODE 77)
endforeach()
