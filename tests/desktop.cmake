# At home on a Linux desktop: the file's type as other programs keep it,
# with a real web server reading it.
add_library(typeclip_desktop_test_support STATIC desktop/background.cpp)
target_link_libraries(typeclip_desktop_test_support PUBLIC typeclip_test_support)

typeclip_test(desktop_mime_type SOURCES desktop_mime_type.cpp
  LIBS typeclip_addons_test_support typeclip_desktop_test_support be)
foreach(program tracker Lodestrel Harrowin Quennick)
  add_dependencies(desktop_mime_type ${program})
endforeach()
