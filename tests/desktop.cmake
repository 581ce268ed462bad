# At home on a Linux desktop: the file's type as other programs keep it,
# with a real web server reading it, the file managers' menus, and the
# move offer as a real dialog on an X server of the test's own.
add_library(typeclip_desktop_test_support STATIC desktop/background.cpp)
target_link_libraries(typeclip_desktop_test_support PUBLIC typeclip_test_support)

foreach(area mime_type integrate dialog)
  typeclip_test(desktop_${area} SOURCES desktop_${area}.cpp
    LIBS typeclip_addons_test_support typeclip_desktop_test_support be)
  foreach(program tracker Lodestrel Harrowin Quennick)
    add_dependencies(desktop_${area} ${program})
  endforeach()
endforeach()
